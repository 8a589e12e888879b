/*
 * Keeps Qt widgets in step with model controls and turns input on them into operator actions.
 * Refresh and AfterAction copy model values into a widget; HandleEvent and signal connections
 * catch mouse, key and click input and send it through form_.Act, mostly as TUser calls. The model
 * has the last word, so views that Qt may have changed ahead of it are set back from the model
 * after the action. A view starts by giving its widget to the form to watch, which is how events
 * reach HandleEvent. MakeControlView chooses the view class, testing derived control types before
 * their bases.
 */
#include "shell/detail/ControlViews.h"

#include "platform/forms/Application.h"
#include "platform/forms/Button.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Navigator.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/UserActions.h"
#include "shell/FormView.h"
#include "shell/detail/DatePopup.h"
#include "shell/detail/GridView.h"
#include "shell/detail/QtMapping.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace shell::detail {

using namespace plat;

namespace {
/// True when the refresh shows one of the properties (a full refresh shows them all).
bool Is(TRefresh property, std::initializer_list<TProperty> names) {
    // An empty property is settled by the left side, so *property is read only when it holds a
    // value.
    return !property || std::find(names.begin(), names.end(), *property) != names.end();
}

// Qt sends a double click in place of the second press of a quick pair, so both count as presses.
bool IsPress(QEvent* e) {
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
}

// The wheel is not in this list: it passes on to Qt unless a view takes it itself, as the page
// control does.
bool IsMouse(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

/// Captions of widgets other than menus lose their '&': a Qt mnemonic would act on the widget
/// behind the model's back.
QString Plain(const std::string& caption) {
    return Q(StripAccelerator(caption));
}
} // namespace

// ---------------------------------------------------------------- base

TControlView::TControlView(TFormView& form, TControl& c, QWidget* widget)
    : form_(form), c_(c), widget_(widget) {
    // NoFocus bars focus by click and by Tab only; a setFocus call from code still works, so focus
    // can be placed where the model has it.
    widget_->setFocusPolicy(Qt::NoFocus);
    // Views whose input arrives at an inner widget (a viewport, a tab bar, a combo's line edit)
    // have that one watched as well.
    form_.Watch(widget_, *this);
}

// The widget is not deleted here. Destroying context_ cuts the connections whose lambdas hold this
// view.
TControlView::~TControlView() = default;

// Each test stands alone, so an empty property runs all of them. Overriding views mostly call this
// first and then add their own properties; the tab sheet replaces it.
void TControlView::Refresh(TRefresh property) {
    if (Is(property, {TProperty::Visible}))
        widget_->setVisible(c_.Visible());
    if (Is(property, {TProperty::Enabled}))
        widget_->setEnabled(c_.Enabled());
    if (Is(property, {TProperty::Hint}))
        widget_->setToolTip(Q(c_.Hint()));
    if (Is(property, {TProperty::Color, TProperty::Font}))
        ApplyLook(*widget_, c_, BackgroundRole(), TextRole());
}

// Uses up mouse events so that the Qt widget never reacts to them itself; keys and other events
// pass.
bool TControlView::HandleEvent(QObject*, QEvent* e) {
    return IsMouse(e);
}

// Uses up every mouse event, moves and releases included, so Qt neither places a caret nor starts
// a selection of its own. The result is true for a press even when the model did not accept the
// focus.
bool TControlView::FocusOnPress(QEvent* e) {
    if (!IsPress(e))
        return IsMouse(e);
    // Only windowed controls can take focus, and one that already has it gets no second Focus
    // action.
    if (auto* wc = dynamic_cast<TWinControl*>(&c_); wc && !wc->Focused())
        form_.Act([wc] { TUser::Focus(*wc); });
    return true;
}

namespace {

// ---------------------------------------------------------------- edits

class TEditView : public TControlView {
public:
    TEditView(TFormView& f, TCustomEdit& e, QWidget* parent)
        : TControlView(f, e, new QLineEdit(parent)), edit_(e),
          line_(static_cast<QLineEdit*>(widget_)) {
        // Dropped text would land in the widget without ever passing through the model.
        line_->setAcceptDrops(false);
        line_->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The mask and the data field count as text changes here, since both can alter what the edit
    // displays.
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        if (Is(p, {TProperty::Text, TProperty::EditMask, TProperty::DataField, TProperty::ReadOnly,
                   TProperty::MaxLength}))
            ShowText();
    }
    void AfterAction() override { ShowText(); }
    bool HandleEvent(QObject*, QEvent* e) override { return FocusOnPress(e); }

protected:
    // Qt paints entry fields with the Base and Text roles, so the control's colours must go there
    // and not to the Window roles of the base view.
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole TextRole() const override { return QPalette::Text; }
    void ShowText() {
        auto* masked = dynamic_cast<TMaskEdit*>(&edit_);
        QString t = Q(masked && masked->IsMasked() ? masked->EditText() : edit_.Text());
        // Equal text is not written again, because setText drops the selection and the undo
        // history.
        if (line_->text() != t)
            line_->setText(t);
        // Must follow setText, which leaves the caret at the end: with "abc" and SelStart 1 the
        // caret goes to 3 and then back to 1.
        line_->setCursorPosition(edit_.SelStart());
        line_->setReadOnly(edit_.ReadOnly());
    }

    TCustomEdit& edit_;
    QLineEdit* line_;
};

/// A date edit: the masked edit with a button that opens the calendar. The chosen day is typed
/// into the edit as the operator would type it.
class TDateEditView : public TEditView {
public:
    TDateEditView(TFormView& f, TDateEdit& d, QWidget* parent) : TEditView(f, d, parent), date_(d) {
        // Qt shows the action as a small button inside the line edit, with a triggered signal of
        // its own.
        QAction* open = line_->addAction(line_->style()->standardIcon(QStyle::SP_ArrowDown),
                                         QLineEdit::TrailingPosition);
        open->setToolTip(QStringLiteral("Calendário"));
        QObject::connect(open, &QAction::triggered, &context_, [this] { OpenCalendar(); });
    }

    // Gets the focus first, picks the day to start from, then opens the popup. Nothing is written
    // to the edit until a day is chosen.
    void OpenCalendar() {
        TDateEdit* d = &date_;
        if (!d->Focused())
            form_.Act([d] { TUser::Focus(*d); });
        // Focus is asked again because the action may have been refused or the focus kept
        // elsewhere; then no calendar opens.
        if (!d->Focused() || d->ReadOnly())
            return;
        // Today stands unless the edit holds a date that converts, so an empty edit opens on today
        // too.
        QDate current = QDate::currentDate();
        try {
            if (!d->IsEmptyText()) {
                auto parts = d->Date().Decode();
                current = QDate(parts.year, parts.month, parts.day);
            }
        } catch (const EConvertError&) {
            // A half-typed date: the calendar opens on today.
        }
        QStringList names;
        // The popup uses these names only when there are exactly seven; otherwise it takes the
        // short names of its own locale.
        for (const auto& n : d->DayNames())
            names << Q(n);
        // The popup deletes itself when closed, so no pointer to it is kept after this method.
        auto* popup = new TDatePopup(line_, current, names);
        // The popup copies this callback and closes before calling it, so the action runs with the
        // calendar already gone.
        popup->OnChosen = [this, d](QDate chosen) {
            // Day and month are padded with zeros, so 5 March 2024 becomes "05/03/2024" and each
            // digit falls on its own place in the edit.
            std::string text = U8(chosen.toString(QStringLiteral("dd/MM/yyyy")));
            form_.Act([d, text] {
                // Typing starts at the caret, so it is moved to the first place; otherwise the
                // day's digits could land in the month or year.
                TUser::PressKey(*d, vk::Home);
                TUser::Type(*d, text);
            });
        };
        // A popup is a window of its own and is moved in screen coordinates: its top left corner
        // meets the bottom left of the edit.
        popup->move(line_->mapToGlobal(QPoint(0, line_->height())));
        popup->show();
    }

private:
    TDateEdit& date_;
};

class TMemoView : public TControlView {
public:
    TMemoView(TFormView& f, TMemo& m, QWidget* parent)
        : TControlView(f, m, new QPlainTextEdit(parent)), memo_(m),
          text_(static_cast<QPlainTextEdit*>(widget_)) {
        text_->setAcceptDrops(false);
        text_->setContextMenuPolicy(Qt::NoContextMenu);
        text_->viewport()->setFocusPolicy(Qt::NoFocus);
        // A plain text edit is a scroll area whose viewport receives the mouse, so watching the
        // outer widget alone would miss clicks in the text.
        f.Watch(text_->viewport(), *this);
    }
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        if (Is(p, {TProperty::Text, TProperty::DataField, TProperty::ReadOnly}))
            ShowText();
    }
    void AfterAction() override { ShowText(); }
    bool HandleEvent(QObject*, QEvent* e) override { return FocusOnPress(e); }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole TextRole() const override { return QPalette::Text; }

private:
    void ShowText() {
        QString t = Q(memo_.Text());
        // setPlainText resets the caret and the undo history, so it runs only on a real
        // difference.
        if (text_->toPlainText() != t)
            text_->setPlainText(t);
        QTextCursor cur = text_->textCursor();
        // A text cursor does not accept a position past the end, so SelStart is capped: 12 in a
        // text of 10 characters gives 10.
        cur.setPosition(std::min<int>(memo_.SelStart(), int(t.size())));
        text_->setTextCursor(cur);
        text_->setReadOnly(memo_.ReadOnly());
    }
    TMemo& memo_;
    QPlainTextEdit* text_;
};

// ---------------------------------------------------------------- choices

class TComboView : public TControlView {
public:
    TComboView(TFormView& f, TComboBox& c, QWidget* parent)
        : TControlView(f, c, new QComboBox(parent)), combo_(c),
          box_(static_cast<QComboBox*>(widget_)) {
        box_->setInsertPolicy(QComboBox::NoInsert);
        // Qt sends activated only for the operator's own choice, not when Refresh sets the index,
        // so no loop arises.
        QObject::connect(box_, &QComboBox::activated, &context_, [this](int i) {
            TComboBox* c = &combo_;
            form_.Act([c, i] { TUser::Choose(*c, i); });
            // Qt has already switched to the chosen item; showing the model again puts the old one
            // back if the choice was not accepted.
            Refresh({});
        });
    }
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        if (!Is(p, {TProperty::Items, TProperty::ItemIndex, TProperty::Text, TProperty::Style,
                    TProperty::DataField}))
            return;
        // Rebuilding the list moves the current index several times; the blocker keeps those steps
        // from being signalled.
        QSignalBlocker block(box_);
        bool editable = combo_.Style() == csDropDown;
        if (box_->isEditable() != editable) {
            box_->setEditable(editable);
            if (editable) {
                // Qt creates a new line edit whenever the box becomes editable and deletes it when
                // it stops, so this setup belongs here and not in the constructor.
                box_->lineEdit()->setFocusPolicy(Qt::NoFocus);
                box_->lineEdit()->setAcceptDrops(false);
                form_.Watch(box_->lineEdit(), *this);
            }
        }
        QStringList items;
        for (const auto& i : combo_.Items())
            items << Q(i);
        QStringList shown;
        for (int i = 0; i < box_->count(); ++i)
            shown << box_->itemText(i);
        // The list is rebuilt only when an entry differs, which spares a reload after every
        // action.
        if (items != shown) {
            box_->clear();
            box_->addItems(items);
        }
        // Set after the list, because clearing and filling it changes the current index. An
        // ItemIndex of -1 leaves nothing selected.
        box_->setCurrentIndex(combo_.ItemIndex());
        // Comes last, since setting the index overwrites the edit line; this way text that is not
        // in the list is kept.
        if (editable)
            box_->setEditText(Q(combo_.Text()));
    }
    // Naming one property skips the base's look and visibility but still passes the check above,
    // so list, index and text are all compared again.
    void AfterAction() override { Refresh(TProperty::ItemIndex); }
    bool HandleEvent(QObject*, QEvent* e) override {
        TComboBox* c = &combo_;
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            bool alt = k->modifiers() & Qt::AltModifier;
            if (k->key() == Qt::Key_F4 || (alt && k->key() == Qt::Key_Down)) {
                box_->showPopup();
                return true;
            }
            if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && !alt) {
                // With three items, Down from 2 gives 3 and is ignored, while Down from -1 gives
                // 0, the first item. The key is used up either way, so Qt does not move the
                // selection itself.
                int i = c->ItemIndex() + (k->key() == Qt::Key_Down ? 1 : -1);
                if (i >= 0 && i < int(c->Items().size()))
                    form_.Act([c, i] { TUser::Choose(*c, i); });
                return true;
            }
            return false;
        }
        if (IsPress(e)) {
            if (!c->Focused())
                form_.Act([c] { TUser::Focus(*c); });
            // The list opens only once the model has given the focus. A double click may focus but
            // does not open the list again.
            if (c->Focused() && e->type() == QEvent::MouseButtonPress)
                box_->showPopup();
            return true;
        }
        return IsMouse(e);
    }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole TextRole() const override { return QPalette::Text; }

private:
    TComboBox& combo_;
    QComboBox* box_;
};

class TRadioView : public TControlView {
public:
    TRadioView(TFormView& f, TRadioButton& r, QWidget* parent)
        : TControlView(f, r, new QRadioButton(parent)), radio_(r),
          button_(static_cast<QRadioButton*>(widget_)) {
        // With auto-exclusive on, Qt would uncheck sibling buttons itself and refuse to uncheck
        // the checked one, so setChecked(false) from the model would have no effect.
        button_->setAutoExclusive(false);
    }
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        if (Is(p, {TProperty::Caption}))
            button_->setText(Plain(radio_.Caption()));
        if (Is(p, {TProperty::Checked}))
            button_->setChecked(radio_.Checked());
    }
    bool HandleEvent(QObject*, QEvent* e) override {
        // Space goes to the model as a keystroke: the radio checks itself and opens its list.
        TRadioButton* r = &radio_;
        // The press is used up before Qt can toggle the button, and the mark is then drawn from
        // the model. A double click is swallowed without a second choice.
        if (e->type() == QEvent::MouseButtonPress) {
            form_.Act([r] { TUser::ChooseRadio(*r); });
            Refresh(TProperty::Checked);
            return true;
        }
        return IsMouse(e);
    }

private:
    TRadioButton& radio_;
    QRadioButton* button_;
};

// ---------------------------------------------------------------- commands and texts

/// The desktop's icon for a kind of command (none for a command of its own).
std::optional<QStyle::StandardPixmap> CommandIcon(TCommandKind kind) {
    switch (kind) {
    case ckCustom:
        return std::nullopt;
    case ckInclude:
        return QStyle::SP_FileDialogNewFolder;
    case ckAlter:
        return QStyle::SP_FileDialogDetailedView;
    case ckDelete:
        return QStyle::SP_TrashIcon;
    case ckConfirm:
        return QStyle::SP_DialogApplyButton;
    case ckCancel:
        return QStyle::SP_DialogCancelButton;
    case ckSearch:
        return QStyle::SP_FileDialogContentsView;
    case ckVerify:
        return QStyle::SP_BrowserReload;
    case ckPrint:
        return QStyle::SP_FileIcon;
    case ckClose:
        return QStyle::SP_DialogCloseButton;
    case ckSave:
        return QStyle::SP_DialogSaveButton;
    case ckLoadCharacteristics:
        return QStyle::SP_DialogOpenButton;
    case ckProcess:
        return QStyle::SP_MediaPlay;
    case ckCancelOperation:
        return QStyle::SP_MediaStop;
    case ckPost:
        return QStyle::SP_DialogYesButton;
    case ckCancelPosting:
        return QStyle::SP_DialogDiscardButton;
    case ckBatch:
        return QStyle::SP_FileDialogListView;
    }
    // Reached only by a value the switch does not name; it gets no icon, like ckCustom.
    return std::nullopt;
}

/// A command button, or a button in the tab order (whose keys reach it through the model).
class TButtonView : public TControlView {
public:
    // Takes a plain TControl because both TButton and TSpeedButton are drawn by this view.
    TButtonView(TFormView& f, TControl& b, QWidget* parent)
        : TControlView(f, b, new QToolButton(parent)), button_(static_cast<QToolButton*>(widget_)) {
        button_->setAutoRaise(true);
        button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        TControl* c = &c_;
        QObject::connect(button_, &QToolButton::clicked, &context_,
                         [this, c] { form_.Act([c] { TUser::Click(*c); }); });
    }
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        // Bounds matters because the width decides between caption and glyph, and Kind because it
        // selects the icon.
        if (!Is(p, {TProperty::Caption, TProperty::Hint, TProperty::Bounds, TProperty::Kind}))
            return;
        // Four pixels of the width are held back: a control 60 wide has room for 56, so a caption
        // of 50 is shown whole and one of 70 makes it a glyph button.
        int room = c_.Bounds().Width - 4;
        QString caption = Plain(c_.Caption());
        if (!caption.isEmpty() && button_->fontMetrics().horizontalAdvance(caption) <= room) {
            // The text-only style also hides an icon set by an earlier refresh.
            button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button_->setText(caption);
            return;
        }
        // A glyph button: its caption (when any) does not fit, and its hint names the command.
        // A command of a standard kind gets the desktop's icon for it, any other its first
        // letters.
        QString name = caption.isEmpty() ? Q(c_.Hint()) : caption;
        // A TButton is no TSpeedButton, so the cast gives null and it is treated as ckCustom,
        // ending up with letters.
        auto* command = dynamic_cast<TSpeedButton*>(&c_);
        if (auto icon = CommandIcon(command ? command->Kind() : ckCustom)) {
            button_->setIcon(button_->style()->standardIcon(*icon));
            button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            button_->setIcon({});
            button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
            QString text = name;
            // Letters are cut from the end until the rest fits, but one always stays, even when it
            // is wider than the room.
            while (text.size() > 1 && button_->fontMetrics().horizontalAdvance(text) > room)
                text.chop(1);
            button_->setText(text);
        }
        // The base refresh has already set the control's own hint, so the name fills in only where
        // there is none.
        if (button_->toolTip().isEmpty())
            button_->setToolTip(name);
    }
    // Lets everything through: the tool button needs the real press and release to emit clicked,
    // which carries the action.
    bool HandleEvent(QObject*, QEvent*) override { return false; }

private:
    QToolButton* button_;
};

class TLabelView : public TControlView {
public:
    TLabelView(TFormView& f, TControl& l, QLabel* label)
        : TControlView(f, l, label), label_(label) {}
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        if (Is(p, {TProperty::Caption}))
            label_->setText(Plain(c_.Caption()));
    }
    bool HandleEvent(QObject*, QEvent* e) override {
        // A label without an OnClick handler runs no action; its press is just used up below.
        if (e->type() == QEvent::MouseButtonPress && c_.OnClick) {
            TControl* c = &c_;
            form_.Act([c] { TUser::Click(*c); });
            return true;
        }
        return IsMouse(e);
    }

protected:
    QLabel* label_;
};

/// Panels draw their caption in the middle, as a label does.
class TPanelView : public TLabelView {
public:
    TPanelView(TFormView& f, TWinControl& p, QWidget* parent)
        : TLabelView(f, p, new QLabel(parent)) {
        label_->setAlignment(Qt::AlignCenter);
        label_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    }
};

class TGroupBoxView : public TControlView {
public:
    TGroupBoxView(TFormView& f, TWinControl& g, QWidget* parent)
        : TControlView(f, g, new QGroupBox(parent)), box_(static_cast<QGroupBox*>(widget_)) {}
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        if (Is(p, {TProperty::Caption}))
            box_->setTitle(Plain(c_.Caption()));
    }

private:
    QGroupBox* box_;
};

/// A one-line text that shows "…" where it is cut, the whole text as its tip.
class TElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Keeps the uncut text apart from the displayed one, so a label that grows wider can show more
    // of it again.
    void SetFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        Elide();
    }

private:
    void Elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, width())); }
    QString full_;
};

class TNavigatorView : public TControlView {
public:
    TNavigatorView(TFormView& f, TDBNavigator& n, QWidget* parent)
        : TControlView(f, n, new QWidget(parent)), nav_(n) {
        auto* row = new QHBoxLayout(widget_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        const std::pair<TNavigateBtn, const char*> buttons[] = {
            {nbFirst, "|◀"}, {nbPrior, "◀"}, {nbNext, "▶"}, {nbLast, "▶|"}};
        for (auto [b, text] : buttons) {
            auto* tb = new QToolButton(widget_);
            tb->setText(QString::fromUtf8(text));
            tb->setFocusPolicy(Qt::NoFocus);
            TDBNavigator* nav = &nav_;
            // The copy b = b is needed because a structured binding cannot be captured by name
            // before C++20.
            QObject::connect(tb, &QToolButton::clicked, &context_, [this, nav, b = b] {
                // BtnClick is not a TUser call, so it is put through the dispatcher here, which
                // shows operator errors itself. The button and navigator are captured by value
                // because the lambdas outlive this loop.
                form_.Act([nav, b] { Application().Dispatch([nav, b] { nav->BtnClick(b); }); });
            });
            row->addWidget(tb);
            buttons_.emplace_back(b, tb);
        }
        caption_ = new TElidedLabel(widget_);
        caption_->setObjectName(QStringLiteral("lblLegenda"));
        // The label fits what room there is: a long caption is cut with "…", never in a letter.
        caption_->setMinimumWidth(1);
        row->addWidget(caption_, 1);
    }
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        // Any property change brings buttons and caption up to date, since both are worked out
        // from the navigator's present state.
        AfterAction();
    }
    void AfterAction() override {
        for (auto& [b, tb] : buttons_)
            tb->setEnabled(nav_.ButtonEnabled(b));
        caption_->SetFullText(Q(nav_.FieldCaption()));
    }

private:
    TDBNavigator& nav_;
    std::vector<std::pair<TNavigateBtn, QToolButton*>> buttons_;
    TElidedLabel* caption_;
};

// ---------------------------------------------------------------- pages

class TPageControlView;

class TTabSheetView : public TControlView {
public:
    TTabSheetView(TFormView& f, TTabSheet& s, QWidget* parent)
        : TControlView(f, s, new QWidget(parent)), sheet_(s) {}
    // Defined after TPageControlView, because it calls that class's PageChanged.
    void Refresh(TRefresh p) override;

private:
    TTabSheet& sheet_;
};

class TPageControlView : public TControlView {
public:
    TPageControlView(TFormView& f, TPageControl& pc, QWidget* parent)
        : TControlView(f, pc, new QTabWidget(parent)), pages_(pc),
          tabs_(static_cast<QTabWidget*>(widget_)) {
        tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
        f.Watch(tabs_->tabBar(), *this);
    }
    // Keys are handled on the tab bar, so the bar and not the tab widget stands for the control's
    // focus.
    QWidget* FocusWidget() const override { return tabs_->tabBar(); }
    void ChildAdded(TControlView& child) override {
        auto* sheet = dynamic_cast<TTabSheet*>(&child.Control());
        if (!sheet)
            return;
        QSignalBlocker block(tabs_);
        // Qt appends the tab when PageIndex lies past the end. The first insertion also makes that
        // tab current, hence the ShowActive that follows.
        tabs_->insertTab(sheet->PageIndex(), child.Widget(), Plain(sheet->Caption()));
        ShowActive();
    }
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        if (Is(p, {TProperty::ActivePage}))
            ShowActive();
    }
    // Brings the current tab back to the model's active page. With no active page, or one that has
    // no widget yet, the tabs stay as they are.
    void ShowActive() {
        QSignalBlocker block(tabs_);
        if (TTabSheet* a = pages_.ActivePage())
            if (QWidget* w = form_.WidgetOf(*a))
                tabs_->setCurrentWidget(w);
    }
    void PageChanged(TTabSheet& s) {
        int i = tabs_->indexOf(form_.WidgetOf(s));
        // A sheet not yet inserted as a tab has no index, and there is nothing to update.
        if (i < 0)
            return;
        tabs_->setTabText(i, Plain(s.Caption()));
        tabs_->setTabVisible(i, s.Visible());
        tabs_->setTabEnabled(i, s.Enabled());
        // Hiding or disabling the current tab makes Qt move to another, so the model's page is put
        // back.
        ShowActive();
    }
    bool HandleEvent(QObject* watched, QEvent* e) override {
        if (watched != tabs_->tabBar())
            return IsMouse(e);
        TPageControl* pc = &pages_;
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // A press beside the tabs gives -1, for which SheetAt returns null and no action runs.
            int i = tabs_->tabBar()->tabAt(m->position().toPoint());
            if (auto* s = SheetAt(i))
                form_.Act([pc, s] { TUser::ChangePage(*pc, *s); });
            ShowActive();
            return true;
        }
        // Qt would switch tabs on the wheel without asking the model.
        if (e->type() == QEvent::Wheel)
            return true;
        if (e->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent*>(e)->key();
            if (key != Qt::Key_Left && key != Qt::Key_Right)
                return false;
            int step = key == Qt::Key_Right ? 1 : -1;
            // Steps over hidden and disabled pages and does not wrap: with tab 0 current and tab 1
            // disabled, Right goes to tab 2; when none is left in that direction, nothing changes.
            for (int i = tabs_->currentIndex() + step; i >= 0 && i < tabs_->count(); i += step)
                if (auto* s = SheetAt(i); s && s->Visible() && s->Enabled()) {
                    form_.Act([pc, s] { TUser::ChangePage(*pc, *s); });
                    break;
                }
            ShowActive();
            return true;
        }
        return IsMouse(e);
    }

private:
    TTabSheet* SheetAt(int i) const {
        if (i < 0)
            return nullptr;
        QWidget* w = tabs_->widget(i);
        // Pages are matched by widget, not by number, so a tab's position need not equal the
        // page's index in the model.
        for (int p = 0; p < pages_.PageCount(); ++p)
            if (form_.WidgetOf(pages_.Pages(p)) == w)
                return &pages_.Pages(p);
        return nullptr;
    }
    TPageControl& pages_;
    QTabWidget* tabs_;
};

void TTabSheetView::Refresh(TRefresh p) {
    // The page control shows and hides its pages; a page's own visibility is its tab's.
    if (Is(p, {TProperty::Enabled}))
        widget_->setEnabled(sheet_.Enabled());
    if (Is(p, {TProperty::Color, TProperty::Font}))
        ApplyLook(*widget_, c_, BackgroundRole(), TextRole());
    // These three also show on the tab, which belongs to the page control's view. A sheet without
    // a page control, or whose page control has no such view, is skipped.
    if (Is(p, {TProperty::Caption, TProperty::Visible, TProperty::Enabled}))
        if (TPageControl* pc = sheet_.PageControl())
            if (auto* pv = dynamic_cast<TPageControlView*>(form_.ViewOf(*pc)))
                pv->PageChanged(sheet_);
}

/// A container of another kind: a plain frame.
class TContainerView : public TControlView {
public:
    TContainerView(TFormView& f, TWinControl& w, QWidget* parent)
        : TControlView(f, w, new QFrame(parent)) {}
};

} // namespace

// The first matching cast wins, so the order counts. A type placed after its base would never be
// reached.
std::unique_ptr<TControlView> MakeControlView(TFormView& form, TControl& c, QWidget* parent) {
    if (auto* g = dynamic_cast<TDBGrid*>(&c))
        return MakeGridView(form, *g, parent);
    if (auto* pc = dynamic_cast<TPageControl*>(&c))
        return std::make_unique<TPageControlView>(form, *pc, parent);
    if (auto* s = dynamic_cast<TTabSheet*>(&c))
        return std::make_unique<TTabSheetView>(form, *s, parent);
    if (auto* cb = dynamic_cast<TComboBox*>(&c))
        return std::make_unique<TComboView>(form, *cb, parent);
    if (auto* r = dynamic_cast<TRadioButton*>(&c))
        return std::make_unique<TRadioView>(form, *r, parent);
    if (auto* m = dynamic_cast<TMemo*>(&c))
        return std::make_unique<TMemoView>(form, *m, parent);
    // A TDateEdit is also a TCustomEdit; tested later, it would become a plain edit without the
    // calendar.
    if (auto* d = dynamic_cast<TDateEdit*>(&c))
        return std::make_unique<TDateEditView>(form, *d, parent);
    if (auto* e = dynamic_cast<TCustomEdit*>(&c))
        return std::make_unique<TEditView>(form, *e, parent);
    if (auto* gb = dynamic_cast<TGroupBox*>(&c))
        return std::make_unique<TGroupBoxView>(form, *gb, parent);
    if (auto* p = dynamic_cast<TPanel*>(&c))
        return std::make_unique<TPanelView>(form, *p, parent);
    if (auto* b = dynamic_cast<TButton*>(&c))
        return std::make_unique<TButtonView>(form, *b, parent);
    // Takes the windowed controls that nothing above matched, so a new windowed kind needs its
    // test before this one.
    if (auto* w = dynamic_cast<TWinControl*>(&c))
        return std::make_unique<TContainerView>(form, *w, parent);
    if (auto* b = dynamic_cast<TSpeedButton*>(&c))
        return std::make_unique<TButtonView>(form, *b, parent);
    if (auto* n = dynamic_cast<TDBNavigator*>(&c))
        return std::make_unique<TNavigatorView>(form, *n, parent);
    // Whatever is left is drawn as a label showing its caption, so the result is never null here.
    return std::make_unique<TLabelView>(form, c, new QLabel(parent));
}

} // namespace shell::detail
