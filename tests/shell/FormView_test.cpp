// The renderer: the widgets show the model, and input reaches the model only as the operator's
// actions.

#include "ShellTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/DBEdit.h"
#include "platform/forms/Edit.h"
#include "platform/forms/FormDesign.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/UserActions.h"
#include "shell/DesktopLook.h"
#include "shell/detail/DatePopup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace shell::test {
namespace {

using namespace plat;

/// A small screen: a panel with two edits, a third edit, a command button and a label.
struct TSample {
    // These are references to controls living in the form, so a sample must not be used after its
    // form is gone.
    TForm& Form;
    TPanel& Pan;
    TEdit& A;
    TEdit& B;
    TEdit& C;
    TSpeedButton& Button;
    TLabel& Label;

    // Members are initialised in the order they are declared, not the order written here. Pan must
    // stay declared before A and B, which take its address as their parent. A and B have tab
    // orders 0 and 1 inside the panel, while C's order counts among the form's own children.
    explicit TSample(TForm& f)
        : Form(f), Pan(Design<TPanel>(f, "panTopo").Bounds(0, 0, 600, 80).Align(alTop)),
          A(Design<TEdit>(f, "edtA", &Pan).Bounds(10, 10, 100, 22).TabOrder(0)),
          B(Design<TEdit>(f, "edtB", &Pan).Bounds(120, 10, 100, 22).TabOrder(1)),
          C(Design<TEdit>(f, "edtC").Bounds(10, 100, 100, 22).TabOrder(1)),
          Button(Design<TSpeedButton>(f, "sbtGravar")
                     .Bounds(250, 100, 60, 24)
                     .Hint("Gravar")
                     .Kind(ckSave)),
          Label(Design<TLabel>(f, "lblTitulo").Bounds(10, 140, 200, 16).Caption("Título")) {}
};

class FormViewTest : public TShellTest {};

// ---------------------------------------------------------------- what the widgets show

struct LookCase {
    const char* Name;
    // Change touches the model only, and Check then reads the widgets. A case that changed a
    // widget directly would no longer test the path from model to view.
    std::function<void(TSample&)> Change;
    std::function<void(TSample&, TFormView&)> Check;
};

class FormViewLook : public TShellTest, public ::testing::WithParamInterface<LookCase> {};

// The view is shown before the change, so each case tests the update of living widgets and not
// their first construction. No events are processed between Change and Check here, so an update
// that waited for the event loop would fail.
TEST_P(FormViewLook, ModelChangeShowsAtOnce) {
    TSample s(NewForm());
    TFormView& view = Show(s.Form);
    GetParam().Change(s);
    GetParam().Check(s, view);
}

// Gives null when the control is not drawn by a QLineEdit. The cases below dereference the result
// at once, so it is meant for plain edits.
QLineEdit* Line(TFormView& v, const TControl& c) {
    return qobject_cast<QLineEdit*>(v.WidgetOf(c));
}

INSTANTIATE_TEST_SUITE_P(
    Properties, FormViewLook,
    ::testing::Values(
        LookCase{"LabelCaptionWithoutAccelerator",
                 [](TSample& s) { s.Label.SetCaption("Situação &atual"); },
                 [](TSample& s, TFormView& v) {
                     // The ampersand only marks the accelerator letter in the model's caption, so
                     // the label has to show the text without it.
                     EXPECT_EQ(qobject_cast<QLabel*>(v.WidgetOf(s.Label))->text(),
                               QStringLiteral("Situação atual"));
                 }},
        LookCase{"EditText", [](TSample& s) { s.A.SetText("Olá"); },
                 [](TSample& s, TFormView& v) {
                     EXPECT_EQ(Line(v, s.A)->text(), QStringLiteral("Olá"));
                 }},
        LookCase{"Disabled", [](TSample& s) { s.B.SetEnabled(false); },
                 [](TSample& s, TFormView& v) { EXPECT_FALSE(v.WidgetOf(s.B)->isEnabled()); }},
        LookCase{"DisabledContainerDisablesChildren", [](TSample& s) { s.Pan.SetEnabled(false); },
                 [](TSample& s, TFormView& v) { EXPECT_FALSE(v.WidgetOf(s.A)->isEnabled()); }},
        LookCase{"ColoursGivenInsideADisabledContainerAreTheEnabledOnes",
                 [](TSample& s) {
                     // The order is the point of this case: the colour arrives between disabling
                     // and enabling. If the view took its colours from the palette's current group
                     // at that moment, the greyed ones would remain after the panel is enabled
                     // again.
                     s.Pan.SetEnabled(false);
                     s.A.SetColor(clInfoBk); // the look is worked out while greyed
                     s.Pan.SetEnabled(true);
                 },
                 [](TSample& s, TFormView& v) {
                     const QPalette& p = Line(v, s.A)->palette();
                     // The Active group is named outright, so the check does not depend on which
                     // state the widget is in when it is read.
                     EXPECT_EQ(p.color(QPalette::Active, QPalette::Text),
                               QApplication::palette().color(QPalette::Active, QPalette::Text));
                     EXPECT_EQ(
                         p.color(QPalette::Active, QPalette::Base),
                         QApplication::palette().color(QPalette::Active, QPalette::ToolTipBase));
                 }},
        LookCase{"Hidden", [](TSample& s) { s.C.SetVisible(false); },
                 [](TSample& s, TFormView& v) { EXPECT_FALSE(v.WidgetOf(s.C)->isVisible()); }},
        LookCase{"InfoColourIsThePalettesToolTipBase", [](TSample& s) { s.A.SetColor(clInfoBk); },
                 [](TSample& s, TFormView& v) {
                     // clInfoBk is a system colour and not a fixed one. It has to follow the
                     // desktop's palette, so the expected value is read from there as well.
                     EXPECT_EQ(v.WidgetOf(s.A)->palette().color(QPalette::Base),
                               QApplication::palette().color(QPalette::ToolTipBase));
                 }},
        LookCase{"ButtonFaceColourIsThePalettesButton", [](TSample& s) { s.A.SetColor(clBtnFace); },
                 [](TSample& s, TFormView& v) {
                     EXPECT_EQ(v.WidgetOf(s.A)->palette().color(QPalette::Base),
                               QApplication::palette().color(QPalette::Button));
                 }},
        LookCase{"PlainFontColourAndBold",
                 [](TSample& s) {
                     s.Label.SetFontColor(clRed);
                     s.Label.SetFontBold(true);
                 },
                 [](TSample& s, TFormView& v) {
                     QWidget* w = v.WidgetOf(s.Label);
                     // Red, made as dark as its background needs to read it.
                     const QColor text = w->palette().color(QPalette::WindowText);
                     // The exact shade depends on the palette's background, so the hue and the
                     // contrast are checked instead of pure red.
                     EXPECT_EQ(text.toHsl().hslHue(), QColor(Qt::red).toHsl().hslHue());
                     EXPECT_GE(ContrastRatio(text, w->palette().color(QPalette::Window)),
                               kMinContrast);
                     EXPECT_TRUE(w->font().bold());
                 }},
        LookCase{"Bounds", [](TSample& s) { s.C.SetBounds(30, 200, 150, 25); },
                 [](TSample& s, TFormView& v) {
                     EXPECT_EQ(v.WidgetOf(s.C)->geometry(), QRect(30, 200, 150, 25));
                 }},
        LookCase{"TopAlignedPanelTakesTheWidth", [](TSample& s) { s.Pan.SetBounds(0, 0, 10, 50); },
                 [](TSample& s, TFormView& v) {
                     QWidget* w = v.WidgetOf(s.Pan);
                     // The model asked for a width of 10. Top alignment overrides it with the full
                     // client width and keeps only the height of 50.
                     EXPECT_EQ(w->width(), v.ClientArea()->width());
                     EXPECT_EQ(w->height(), 50);
                 }},
        LookCase{"CommandButtonHint", [](TSample& s) { s.Button.SetHint("Gravar a operação"); },
                 [](TSample& s, TFormView& v) {
                     auto* b = qobject_cast<QToolButton*>(v.WidgetOf(s.Button));
                     EXPECT_EQ(b->toolTip(), QStringLiteral("Gravar a operação"));
                     // Without this policy a click would take Qt's focus from the field being
                     // edited and set off its exit handling.
                     EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
                     EXPECT_FALSE(b->icon().isNull()); // a glyph for a known command
                 }},
        LookCase{"FormCaption", [](TSample& s) { s.Form.SetCaption("Transferência Contábil"); },
                 [](TSample&, TFormView& v) {
                     EXPECT_EQ(v.windowTitle(), QStringLiteral("Transferência Contábil"));
                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FormViewTest, CommandGlyphsFollowTheButtonsKindNotItsHint) {
    TForm& f = NewForm();
    // One hint for all: only the kind tells the commands apart.
    auto command = [&](const char* name, int left, TCommandKind kind) -> TSpeedButton& {
        // The fluent builder converts to a reference to the control on return. Everything but
        // name, position and kind is the same for all four buttons, so a difference in glyph can
        // come only from the kind.
        return Design<TSpeedButton>(f, name).Bounds(left, 10, 25, 25).Hint("Cancelar").Kind(kind);
    };
    TSpeedButton& cancel = command("sbtCancelar", 10, ckCancel);
    TSpeedButton& operation = command("sbtCancelaTrans", 40, ckCancelOperation);
    TSpeedButton& posting = command("sbtCancelaConta", 70, ckCancelPosting);
    TSpeedButton& own = command("sbtOutro", 100, ckCustom);
    TFormView& v = Show(f);
    auto button = [&](const TControl& c) { return qobject_cast<QToolButton*>(v.WidgetOf(c)); };
    // QIcon has no equality operator, so the icons are rendered at 16 by 16 and compared as
    // images.
    auto glyph = [&](const TControl& c) { return button(c)->icon().pixmap(16, 16).toImage(); };
    for (const TControl* c : {&cancel, &operation, &posting})
        ASSERT_FALSE(button(*c)->icon().isNull()) << c->Name();
    EXPECT_NE(glyph(cancel), glyph(operation));
    EXPECT_NE(glyph(cancel), glyph(posting));
    EXPECT_NE(glyph(operation), glyph(posting));
    // A command of its own shows its hint's first letters; given a kind later, its glyph.
    EXPECT_TRUE(button(own)->icon().isNull());
    EXPECT_FALSE(button(own)->text().isEmpty());
    // The number of letters is left open: any beginning of the hint will do, as long as it is not
    // empty.
    EXPECT_TRUE(QStringLiteral("Cancelar").startsWith(button(own)->text()));
    // The kind changes while the button is on screen, so the view has to replace the letters with
    // an icon. The style check below makes sure that the text is no longer drawn beside it.
    own.SetKind(ckBatch);
    EXPECT_FALSE(button(own)->icon().isNull());
    EXPECT_EQ(button(own)->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// ---------------------------------------------------------------- focus and keys

TEST_F(FormViewTest, ClickFocusesThroughTheModelAndTypingIsFilteredByIt) {
    TSample s(NewForm());
    int changes = 0;
    s.B.OnKeyPress = [](TControl&, char32_t& key) {
        // Setting the key to 0 swallows it. The range covers plain a to z only, so the accented
        // letters typed below still pass.
        if (key >= U'a' && key <= U'z')
            key = 0; // letters are refused by the screen
    };
    s.B.OnChange = [&](TControl&) { ++changes; };
    Show(s.Form);
    ClickOn(WidgetOf(s.B));
    ASSERT_EQ(s.Form.ActiveControl(), &s.B);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(s.B));
    TypeText(QStringLiteral("1a2Çé3"));
    EXPECT_EQ(s.B.Text(), "12Çé3");
    // Six keys are typed and the a is refused, which leaves five changes. A refused key must not
    // count as one.
    EXPECT_EQ(changes, 5);
    auto* line = WidgetOf<QLineEdit>(s.B);
    EXPECT_EQ(line->text(), QStringLiteral("12Çé3"));
    // Positions count characters and not bytes: the model's UTF-8 text is seven bytes long here,
    // yet the cursor stands at 5.
    EXPECT_EQ(line->cursorPosition(), 5);
    // Left moves the cursor from 5 to 4, between é and 3, so Backspace removes the é and leaves
    // the cursor at 3. Working in bytes would cut the two-byte letter in half.
    Key(Qt::Key_Left);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(s.B.Text(), "12Ç3");
    EXPECT_EQ(line->text(), QStringLiteral("12Ç3"));
    EXPECT_EQ(line->cursorPosition(), s.B.SelStart());
}

TEST_F(FormViewTest, TabFollowsTheModelsOrderNotTheWidgets) {
    TSample s(NewForm());
    s.A.SetTabOrder(1);
    // The widgets were designed with A first, so Qt's own tab chain could lead to a different
    // order from the one expected here.
    s.B.SetTabOrder(0); // B before A inside the panel
    Show(s.Form);
    ClickOn(WidgetOf(s.B));
    std::vector<TWinControl*> order;
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Tab);
        order.push_back(s.Form.ActiveControl());
        // Checked after every Tab, so the model's focus and Qt's may not drift apart even for one
        // step.
        EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(*s.Form.ActiveControl()));
    }
    // From B, Tab goes to A, the panel's last edit, then out of the panel to C, and from there
    // wraps round to B.
    EXPECT_EQ(order, (std::vector<TWinControl*>{&s.A, &s.C, &s.B}));
    // Alt and a label's accelerator go to the label's control.
    s.Label.SetCaption("&Código");
    s.Label.SetFocusControl(&s.C);
    Key(Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(s.Form.ActiveControl(), &s.C);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(s.C));
    // Going backwards from C enters the panel at its last control in the model's order, which is A
    // and not B.
    Key(Qt::Key_Backtab);
    EXPECT_EQ(s.Form.ActiveControl(), &s.A);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(s.A));
}

TEST_F(FormViewTest, RefusedExitShowsTheMessageOnceAndKeepsTheFocus) {
    TSample s(NewForm());
    int exits = 0;
    s.A.OnExit = [&](TControl&) {
        ++exits;
        // An EOperatorError thrown from OnExit refuses the move: the text is shown in a message
        // box and the control stays active.
        throw EOperatorError("Empresa não cadastrada!");
    };
    Show(s.Form);
    ClickOn(WidgetOf(s.A));
    // This has to be armed before the click, because the box opens while the click is still being
    // handled. The returned record is filled in by the time the click comes back.
    auto box = AnswerNextBox();
    ClickOn(WidgetOf(s.C));
    EXPECT_EQ(box->Text, QStringLiteral("Empresa não cadastrada!"));
    EXPECT_EQ(box->Icon, QMessageBox::Critical);
    EXPECT_EQ(box->Buttons, QStringList{QStringLiteral("OK")});
    // The box took Qt's focus and gave it back: that is no move in the model.
    QTest::qWait(30);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(s.Form.ActiveControl(), &s.A);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(s.A));
    // Keys still go to the field the model kept.
    TypeText(QStringLiteral("7"));
    EXPECT_EQ(s.A.Text(), "7");
}

TEST_F(FormViewTest, FocusMovedByCodeMovesQtsFocus) {
    TSample s(NewForm());
    // The handler moves the focus while the move from A to B is under way. C must win over the
    // clicked B, in the model and in Qt.
    s.A.OnExit = [&](TControl&) { s.C.SetFocus(); }; // the screen redirects the move
    Show(s.Form);
    ClickOn(WidgetOf(s.A));
    ClickOn(WidgetOf(s.B));
    EXPECT_EQ(s.Form.ActiveControl(), &s.C);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(s.C));
    // Disabling the focused control drops the model's focus to the form; Qt's follows.
    Application().Dispatch([&] { s.C.SetEnabled(false); });
    // A null active control means that the form itself has the focus. The view widget then holds
    // Qt's focus, so that keys still reach the form, as the Tab below shows.
    EXPECT_EQ(s.Form.ActiveControl(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &static_cast<QWidget&>(*view_));
    // Tab from the form itself finds the first control in the model's order.
    Key(Qt::Key_Tab);
    EXPECT_EQ(s.Form.ActiveControl(), &s.A);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(s.A));
}

TEST_F(FormViewTest, CommandButtonRunsWithoutLeavingTheField) {
    TSample s(NewForm());
    int exits = 0, clicks = 0;
    s.A.OnExit = [&](TControl&) { ++exits; };
    s.Button.OnClick = [&](TControl&) { ++clicks; };
    Show(s.Form);
    ClickOn(WidgetOf(s.A));
    ClickOn(WidgetOf(s.Button));
    EXPECT_EQ(clicks, 1);
    // The exit handler is where a screen validates a field, so a command button must run without
    // setting it off.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(s.A));
    s.Button.SetEnabled(false);
    // A disabled button ignores the click, and the count stays at 1.
    ClickOn(WidgetOf(s.Button));
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormViewTest, MenuAcceleratorsAndShortcutsRunTheItemWithoutMovingTheFocus) {
    TSample s(NewForm());
    auto& menu = s.Form.Add<TMainMenu>("mnuPrincipal");
    auto& top = s.Form.Add<TMenuItem>("mnuManutencao");
    top.SetCaption("&Manutenção");
    menu.Add(top);
    auto& item = s.Form.Add<TMenuItem>("mnuIncluir");
    item.SetCaption("&Incluir");
    item.SetShortCut(CtrlKey('I'));
    // The sub-item is attached through its parent item, while the top item was added to the menu
    // itself. Only the top item appears as an action of the menu bar.
    item.SetParent(&top);
    int clicks = 0;
    item.OnClick = [&](TMenuItem&) { ++clicks; };
    s.Form.SetMenu(&menu);
    Show(s.Form);
    QMenuBar* bar = view_->MenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&Manutenção"));
    QMenu* sub = bar->actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    // Qt shows what follows the tab character in the menu's shortcut column. The accelerator's
    // ampersand is kept here, unlike in a label, because QMenu draws it itself.
    EXPECT_EQ(sub->actions()[0]->text(), QStringLiteral("&Incluir\tCtrl+I"));

    ClickOn(WidgetOf(s.A));
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(s.Form.ActiveControl(), &s.A);
    // The shortcut is used up before the focused edit sees it, so no character is typed.
    EXPECT_EQ(s.A.Text(), "");
    // Triggering the action takes the path of a choice in the menu without having to open it.
    sub->actions()[0]->trigger();
    EXPECT_EQ(clicks, 2);
    item.SetEnabled(false);
    EXPECT_FALSE(sub->actions()[0]->isEnabled());
    // Disabling the item must stop the keyboard shortcut too, and not just grey the menu entry.
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);
}

// ---------------------------------------------------------------- kinds of controls

TEST_F(FormViewTest, PageChangeIsTheOperatorsAndMayBeRefused) {
    TForm& f = NewForm();
    auto& pgc = Design<TPageControl>(f, "pgcDados").Bounds(0, 0, 400, 300).Get();
    auto& t1 = Design<TTabSheet>(f, "tshLista", &pgc).Caption("Lista").Get();
    auto& t2 = Design<TTabSheet>(f, "tshDados", &pgc).Caption("Dados da Operação").Get();
    auto& e2 = Design<TEdit>(f, "edtNoSegundo", &t2).Bounds(10, 10, 80, 22).Get();
    bool allow = true;
    int changes = 0;
    // OnChanging is asked before the page changes and may veto it through ok. OnChange runs only
    // after a change that was let through.
    pgc.OnChanging = [&](TPageControl&, bool& ok) { ok = allow; };
    pgc.OnChange = [&](TControl&) { ++changes; };
    Show(f);
    auto* tabs = WidgetOf<QTabWidget>(pgc);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Dados da Operação"));
    // No page was made active by the test, so the first sheet is the one shown.
    EXPECT_EQ(tabs->currentWidget(), WidgetOf(t1));
    EXPECT_FALSE(WidgetOf(e2)->isVisible());

    QTabBar* bar = tabs->tabBar();
    ClickOn(bar, bar->tabRect(1).center());
    EXPECT_EQ(pgc.ActivePage(), &t2);
    EXPECT_EQ(tabs->currentWidget(), WidgetOf(t2));
    EXPECT_EQ(changes, 1);
    // Clicking a tab gives the focus to the page control itself and not to the first edit of the
    // new page.
    EXPECT_EQ(f.ActiveControl(), &pgc);
    EXPECT_TRUE(WidgetOf(e2)->isVisible());

    allow = false;
    ClickOn(bar, bar->tabRect(0).center());
    EXPECT_EQ(pgc.ActivePage(), &t2);
    // After a refusal the tab widget must show the model's page, not the tab that was clicked. The
    // change count stays at 1 as well.
    EXPECT_EQ(tabs->currentWidget(), WidgetOf(t2));
    EXPECT_EQ(changes, 1);

    t1.SetVisible(false);
    EXPECT_FALSE(tabs->isTabVisible(0));
    // The veto is still in force here, since allow is false, and the page's tab is hidden. The
    // change goes through all the same, because code setting the page does not ask OnChanging.
    pgc.SetActivePage(&t1); // by code: no handler
    EXPECT_EQ(tabs->currentWidget(), WidgetOf(t1));
}

TEST_F(FormViewTest, ComboAndRadioChoicesAreTheOperators) {
    TForm& f = NewForm();
    auto& cbb = Design<TComboBox>(f, "cbbTipo").Bounds(10, 10, 150, 22).Get();
    cbb.SetStyle(csDropDownList);
    cbb.SetItems({"Contábil", "Fiscal"});
    auto& r1 =
        Design<TRadioButton>(f, "rbtContabil").Bounds(10, 50, 100, 20).Caption("&Contábil").Get();
    auto& r2 =
        Design<TRadioButton>(f, "rbtFiscal").Bounds(10, 80, 100, 20).Caption("&Fiscal").Get();
    // Checked before the handlers are attached, as the starting state that the later click has to
    // undo.
    r1.SetChecked(true);
    int comboChanges = 0, radioClicks = 0;
    cbb.OnChange = [&](TControl&) { ++comboChanges; };
    r2.OnClick = [&](TControl&) { ++radioClicks; };
    Show(f);

    auto* box = WidgetOf<QComboBox>(cbb);
    ASSERT_EQ(box->count(), 2);
    // Nothing is chosen at first, and the box must show that instead of falling back to its first
    // item.
    EXPECT_EQ(box->currentIndex(), -1);
    ClickOn(box);
    QApplication::processEvents();
    // The click opens the drop-down list. It is closed again so that the Down key goes to the box
    // itself and not to the popup.
    box->hidePopup();
    ASSERT_EQ(f.ActiveControl(), &cbb);
    Key(Qt::Key_Down);
    // Down moves from no choice, -1, to the first item and counts as the first change. The
    // activated signal below makes the second.
    EXPECT_EQ(cbb.ItemIndex(), 0);
    // Qt sends activated only for a user's choice, even of the same item, whereas
    // currentIndexChanged also follows changes by code. That makes it the right signal for telling
    // the operator's actions apart.
    emit box->activated(1); // what choosing in the drop-down list sends
    EXPECT_EQ(cbb.ItemIndex(), 1);
    EXPECT_EQ(comboChanges, 2);
    EXPECT_EQ(box->currentIndex(), 1);
    cbb.SetItemIndex(0);
    EXPECT_EQ(box->currentIndex(), 0);

    auto* q2 = WidgetOf<QRadioButton>(r2);
    EXPECT_EQ(q2->text(), QStringLiteral("Fiscal"));
    ClickOn(q2);
    EXPECT_TRUE(r2.Checked());
    // Choosing one button clears the other in the model, and both widgets have to follow.
    EXPECT_FALSE(r1.Checked());
    EXPECT_TRUE(q2->isChecked());
    EXPECT_FALSE(WidgetOf<QRadioButton>(r1)->isChecked());
    EXPECT_EQ(radioClicks, 1);
    EXPECT_EQ(f.ActiveControl(), &r2);
}

TEST_F(FormViewTest, BoundEditTypesIntoItsFieldWhenLeft) {
    TClientDataSet cds("cdsEmpresa");
    cds.LoadRecords({TFieldDef("NMEMPRESA", TFieldType::String, 40, "Empresa")},
                    {{TValue("Zep Indústria")}});
    TDataSource dts("dtsEmpresa");
    dts.SetDataSet(&cds);
    TSample s(NewForm());
    auto& dbe = Design<TDBEdit>(s.Form, "dbeNome").Bounds(10, 200, 200, 22).Get();
    dbe.Bind(&dts, "NMEMPRESA");
    Show(s.Form);
    auto* line = WidgetOf<QLineEdit>(dbe);
    EXPECT_EQ(line->text(), QStringLiteral("Zep Indústria"));
    ClickOn(line);
    Key(Qt::Key_End);
    TypeText(QStringLiteral(" Ltda"));
    // The first typed character puts the data set into Edit state, but the field keeps its old
    // value until the control is left.
    EXPECT_EQ(cds.State(), TDataSetState::Edit);
    EXPECT_EQ(cds.FieldByName("NMEMPRESA").AsString(), "Zep Indústria"); // still pending
    // Moving to another control is what writes the typed text into the field.
    ClickOn(WidgetOf(s.C));
    EXPECT_EQ(cds.FieldByName("NMEMPRESA").AsString(), "Zep Indústria Ltda");
    // Cancel throws the edited record away, and the line must return to the stored value through
    // the data binding, without any typing.
    Application().Dispatch([&] { cds.Cancel(); });
    EXPECT_EQ(line->text(), QStringLiteral("Zep Indústria"));
}

TEST_F(FormViewTest, MemoTakesReturnAsALineBreak) {
    TForm& f = NewForm();
    auto& memo = Design<TMemo>(f, "dbmObservacao").Bounds(10, 10, 300, 80).Get();
    Show(f);
    auto* text = WidgetOf<QPlainTextEdit>(memo);
    ASSERT_NE(text, nullptr);
    // A QPlainTextEdit is a scroll area and receives its mouse events on the viewport, so the
    // click has to go there.
    ClickOn(text->viewport());
    TypeText(QStringLiteral("Laudo nº 7"));
    Key(Qt::Key_Return);
    TypeText(QStringLiteral("Avaliação"));
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"Laudo nº 7", "Avaliação"}));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Laudo nº 7\nAvaliação"));
    // Both sides count the line break as one position: 10 characters, the break and 9 more put the
    // cursor at 20.
    EXPECT_EQ(text->textCursor().position(), memo.SelStart());
}

TEST_F(FormViewTest, MaskedEditShowsBlanksAndTypesIntoPositions) {
    TForm& f = NewForm();
    auto& med = Design<TMaskEdit>(f, "medData").Bounds(10, 10, 100, 22).Get();
    med.SetEditMask("!99/99/0000;1;_");
    Show(f);
    auto* line = WidgetOf<QLineEdit>(med);
    // An empty masked edit already shows its fixed slashes, with the mask's blank character in
    // every open position.
    EXPECT_EQ(line->text(), QStringLiteral("__/__/____"));
    ClickOn(line);
    TypeText(QStringLiteral("150320"));
    // Six digits fill the first six open positions and step over the slashes; the last two places
    // of the year stay blank. The text therefore differs from what was typed, and the cursor has
    // to come from the model.
    EXPECT_EQ(line->text(), QStringLiteral("15/03/20__"));
    EXPECT_EQ(line->cursorPosition(), med.SelStart());
}

TEST_F(FormViewTest, DateEditCalendarHeadsDaysWithTheEditsNamesAndTypesTheChosenDay) {
    TForm& f = NewForm();
    auto& dep = Design<TDateEdit>(f, "depDtInicial").Bounds(10, 10, 120, 22).Get();
    dep.SetDayNames({"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"});
    int changes = 0;
    dep.OnChange = [&](TControl&) { ++changes; };
    Show(f);
    auto* line = WidgetOf<QLineEdit>(dep);
    auto actions = line->actions();
    // The line edit has a single action, the one that opens the calendar.
    ASSERT_EQ(actions.size(), 1);
    actions[0]->trigger();
    // Opening the calendar first makes the edit the active control, just as a click into it would.
    ASSERT_EQ(f.ActiveControl(), &dep);
    auto* popup = dynamic_cast<detail::TDatePopup*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QStringList names;
    // The headings are found by object name, weekday0 to weekday6. Index 0 is the first given
    // name, Domingo, so the calendar must also start its weeks on Sunday or the names would stand
    // over the wrong columns.
    for (int i = 0; i < 7; ++i)
        names << popup->findChild<QLabel*>(QStringLiteral("weekday%1").arg(i))->text();
    EXPECT_EQ(names,
              (QStringList{"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"}));
    EXPECT_EQ(popup->Calendar()->firstDayOfWeek(), Qt::Sunday);
    // Emitting clicked stands for the operator picking a day. The text, the date value and the
    // widget must then agree on it.
    emit popup->Calendar()->clicked(QDate(2026, 3, 15));
    EXPECT_EQ(dep.Text(), "15/03/2026");
    EXPECT_EQ(dep.Date(), TDateTime::Encode(2026, 3, 15));
    EXPECT_EQ(line->text(), QStringLiteral("15/03/2026"));
    // Only that OnChange ran is required, not how often, since the chosen day may arrive in
    // several steps.
    EXPECT_GT(changes, 0);
}

} // namespace
} // namespace shell::test
