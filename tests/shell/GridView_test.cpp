// The grid's view: rows from the dataset, cells painted from the grid's drawing, clicks and
// keys as the operator's actions.

#include "ShellTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/forms/Edit.h"
#include "platform/forms/FormDesign.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Navigator.h"
#include "platform/forms/UserActions.h"
#include "shell/DesktopLook.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <set>

namespace shell::test {
namespace {

using namespace plat;

// Three records behind a dataset, data source and grid of two columns. The dataset and source are
// members, so they are still there while the base's TearDown runs; a test may change the grid's
// options or load other records before it calls Show.
class GridViewTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        cds_.LoadRecords({TFieldDef("CODIGO", TFieldType::String, 2, "Código"),
                          TFieldDef("NOME", TFieldType::String, 40, "Nome")},
                         {{TValue("01"), TValue("Matriz")},
                          {TValue("02"), TValue("Filial Campinas")},
                          {TValue("03"), TValue("Filial Curitiba")}});
        dts_.SetDataSet(&cds_);
        form_ = &NewForm();
        grid_ = &Design<TDBGrid>(*form_, "dbgLista").Bounds(0, 0, 400, 200).Get();
        // No dgTabs and no dgColumnResize here; the tests of Tab and of dragged widths set their
        // own options.
        grid_->SetOptions({dgTitles, dgIndicator, dgColLines, dgRowLines, dgEditing});
        grid_->SetDataSource(&dts_);
        // No caption is given, so the title falls back to the field's label, "Código".
        grid_->AddColumn("CODIGO", 60);
        grid_->AddColumn("NOME", 200).Title.Caption = "Razão social";
    }
    void TearDown() override {
        TShellTest::TearDown();
        form_ = nullptr;
    }
    // The view the shell made for the grid; null if its focus widget is no table view.
    QTableView* Table() { return qobject_cast<QTableView*>(FocusWidgetOf(*grid_)); }
    // In viewport coordinates at the current scroll position. A row scrolled out of sight gives a
    // point outside the viewport, which the scrolling test relies on.
    QPoint CellCentre(int row, int col) {
        return Table()->visualRect(Table()->model()->index(row, col)).center();
    }

    TClientDataSet cds_{"cdsLista"};
    TDataSource dts_{"dtsLista"};
    TForm* form_ = nullptr;
    TDBGrid* grid_ = nullptr;
};

TEST_F(GridViewTest, ShowsTheViewRowsUnderTheColumnTitles) {
    Show(*form_);
    QTableView* t = Table();
    ASSERT_NE(t, nullptr);
    auto* m = t->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Razão social"));
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("Filial Campinas"));
    EXPECT_EQ(t->columnWidth(1), 200 + 1); // the width and its grid line
    // A record appended in the model is a row at once; a hidden column goes.
    Application().Dispatch([&] {
        // The row count is read right after Dispatch, with no turn of the event loop in between,
        // so the model must have followed by then.
        cds_.Append();
        cds_.FieldByName("CODIGO").SetText("04");
        cds_.Post();
    });
    EXPECT_EQ(m->rowCount(), 4);
    // Three columns less the hidden one leave two: NOME moves to position 0 and the added CODIGO
    // comes at 1.
    grid_->Columns(0).Visible = false;
    grid_->AddColumn("CODIGO", 30);
    EXPECT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
}

TEST_F(GridViewTest, OwnerDrawnCellsArePaintedFromTheRecording) {
    grid_->DefaultDrawing = false;
    grid_->OnDrawColumnCell = [](TDBGrid& g, const TRect& rect, int, TColumn& column,
                                 TGridDrawState) {
        // Branches in red, the head office as it is.
        TField* f = g.DataSet()->FindField("NOME");
        // A search limited to position 0: true only if the name starts with "Filial", so records 2
        // and 3 are red.
        bool branch = f && f->DisplayText().rfind("Filial", 0) == 0;
        g.Canvas().Brush.Color = branch ? clRed : clWindow;
        g.Canvas().Font.Color = clWindowText;
        g.Canvas().FillRect(rect);
        g.Canvas().TextOut(rect.Left + 2, rect.Top + 2, column.Field()->DisplayText());
    };
    Show(*form_);
    QImage shot = Table()->viewport()->grab().toImage();
    // The column is 60 wide, so 20 to the right of its centre is about 50 from the left edge, past
    // the two digits that start at 2. The pixel read is the fill, not a letter.
    auto at = [&](int row) { return shot.pixelColor(CellCentre(row, 0) + QPoint(20, 0)); };
    EXPECT_NE(at(0), QColor(Qt::red));
    EXPECT_EQ(at(1), QColor(Qt::red));
    EXPECT_EQ(at(2), QColor(Qt::red));
}

TEST_F(GridViewTest, OwnerDrawnTextIsReadableOnTheFillUnderIt) {
    // The written-off look of a list: the inactive caption's colour on the info background.
    grid_->DefaultDrawing = false;
    // Both colours come from the desktop's scheme and need not contrast, so the text has to be
    // made readable when it is painted.
    grid_->OnDrawColumnCell = [](TDBGrid& g, const TRect& rect, int, TColumn&, TGridDrawState) {
        g.Canvas().Brush.Color = clInfoBk;
        g.Canvas().Font.Color = clInactiveCaption;
        g.Canvas().FillRect(rect);
        g.Canvas().TextOut(rect.Left + 3, rect.Top + 3, "HHHHHH");
    };
    Show(*form_);
    const QImage shot = Table()->viewport()->grab().toImage();
    const QRect cell = Table()->visualRect(Table()->model()->index(0, 1));
    // Near the right edge of a column 200 wide, where the short text at the left does not reach,
    // so this is the plain fill.
    const QColor background = shot.pixelColor(cell.right() - 2, cell.center().y());
    // 1 is the ratio of a colour with itself, so it is the lowest start for a maximum.
    double best = 1;
    // The best pixel counts, not the average: the smoothed edges of the letters blend into the
    // fill and have less contrast than the middle of a stroke.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.left() + 60; ++x)
            best = std::max(best, ContrastRatio(shot.pixelColor(x, y), background));
    EXPECT_GE(best, kMinContrast) << "the text's colour on " << background.name().toStdString();
}

TEST_F(GridViewTest, ClickAndArrowKeysMoveTheDatasetsCursor) {
    int cellClicks = 0;
    grid_->OnCellClick = [&](TDBGrid&, TColumn&) { ++cellClicks; };
    Show(*form_);
    ClickOn(Table()->viewport(), CellCentre(2, 1));
    EXPECT_EQ(form_->ActiveControl(), grid_);
    EXPECT_EQ(QApplication::focusWidget(), Table());
    // Records count from 1, view rows and columns from 0: a click on row 2, column 1 gives record
    // 3 and selected index 1.
    EXPECT_EQ(cds_.RecNo(), 3);
    EXPECT_EQ(grid_->SelectedIndex(), 1);
    EXPECT_EQ(cellClicks, 1);
    // The vertical header carries the cursor's mark, on the current record's row.
    EXPECT_EQ(Table()->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("▶"));
    Key(Qt::Key_Up);
    EXPECT_EQ(cds_.RecNo(), 2);
    // The wheel moves the record too.
    QWheelEvent down(CellCentre(0, 0), Table()->viewport()->mapToGlobal(CellCentre(0, 0)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Table()->viewport(), &down);
    EXPECT_EQ(cds_.RecNo(), 3);
}

TEST_F(GridViewTest, TitleClicksAndDraggedWidthsReachTheGridAndTheWidthsStayOverRowChanges) {
    grid_->SetOptions({dgTitles, dgIndicator, dgColLines, dgRowLines, dgColumnResize});
    std::vector<std::string> clicked;
    grid_->OnTitleClick = [&](TDBGrid&, TColumn& c) { clicked.push_back(c.FieldName); };
    Show(*form_);
    QHeaderView* titles = Table()->horizontalHeader();
    // 20 inside the section keeps clear of its edge, where a press would start a resize instead of
    // a title click.
    ClickOn(titles->viewport(),
            QPoint(titles->sectionViewportPosition(1) + 20, titles->height() / 2));
    EXPECT_EQ(clicked, std::vector<std::string>{"NOME"});

    titles->resizeSection(0, 150); // as the operator's drag of its edge ends
    EXPECT_EQ(grid_->Columns(0).Width, 150 - 1) << "the width less its grid line";
    Application().Dispatch([&] { cds_.Next(); });
    // Brings the views up to date from their controls. The grid holds 149, and the view adds the
    // line again to get 150; a width stored with its line would grow to 151 here.
    TFormView::RefreshAll();
    EXPECT_EQ(Table()->columnWidth(0), 150) << "a row change keeps what was dragged";
}

TEST_F(GridViewTest, CtrlTabLeavesTheGridAndCtrlShiftTabComesBack) {
    // With dgTabs the grid keeps Tab for its cells, so Ctrl+Tab is the way out to the next
    // control.
    grid_->SetOptions({dgTitles, dgTabs, dgColLines, dgRowLines});
    auto& after = Design<TEdit>(*form_, "edtDepois").Bounds(0, 210, 100, 22).Get();
    Show(*form_);
    ClickOn(Table()->viewport(), CellCentre(0, 0));
    Key(Qt::Key_Tab);
    EXPECT_EQ(form_->ActiveControl(), grid_) << "Tab moves between the cells";
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form_->ActiveControl(), &after);
    EXPECT_EQ(QApplication::focusWidget(), FocusWidgetOf(after));
    // Qt reports Tab with Shift as Key_Backtab, so the test sends that key along with the
    // modifier.
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form_->ActiveControl(), grid_);
}

TEST_F(GridViewTest, ANavigatorsLongCaptionIsCutWithAnEllipsisAndShownWholeAsItsTip) {
    auto& nav = Design<TDBNavigator>(*form_, "dbnLista").Bounds(0, 210, 160, 25).Get();
    nav.SetDataSource(&dts_);
    nav.SetCaptionField("NOME");
    Application().Dispatch([&] {
        cds_.Edit();
        // 37 characters fit the field's 40 but not a navigator 160 wide that also holds its
        // buttons.
        cds_.FieldByName("NOME").SetAsString("Filial Campinas - Distrito Industrial");
        cds_.Post();
    });
    Show(*form_);
    auto* caption = WidgetOf(nav)->findChild<QLabel*>(QStringLiteral("lblLegenda"));
    ASSERT_NE(caption, nullptr);
    // U+2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(caption->text().endsWith(QChar(0x2026))) << caption->text().toStdString();
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width());
    EXPECT_EQ(caption->toolTip(), QStringLiteral("Filial Campinas - Distrito Industrial"));
}

TEST_F(GridViewTest, RowChangesReachQtAsRowSignalsNotAReset) {
    Show(*form_);
    QAbstractItemModel* m = Table()->model();
    // The spies start after Show, so the first filling of the view is not counted.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    // Gives the rows reported as changed since the last call and empties the spy, so each step
    // below is checked by itself. Overlapping reports of a row count once.
    auto changedRows = [&] {
        std::set<int> rows;
        for (const auto& args : changed) {
            auto from = args[0].value<QModelIndex>(), to = args[1].value<QModelIndex>();
            for (int r = from.row(); r <= to.row(); ++r)
                rows.insert(r);
        }
        changed.clear();
        return rows;
    };

    // Inserted between the first two, typed into and posted.
    Application().Dispatch([&] {
        // Next goes to record 2 and Insert puts the new record before it, so it becomes row 1 and
        // "02" moves down to row 2.
        cds_.Next();
        cds_.Insert();
        cds_.FieldByName("CODIGO").SetText("05");
        cds_.Post();
    });
    ASSERT_EQ(inserted.size(), 1);
    // The arguments are the parent, the first row and the last row, so 1 and 1 mean a single row.
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("05"));
    EXPECT_EQ(m->index(2, 0).data().toString(), QStringLiteral("02"));
    // Row 2 now shows "02" but is not reported: a row that was only pushed down needs no repaint
    // of its data.
    EXPECT_EQ(changedRows(), std::set<int>{1});
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("▶"));

    // Edited: only its row changes.
    Application().Dispatch([&] {
        cds_.Last();
        cds_.Edit();
        cds_.FieldByName("NOME").SetText("Filial Sorocaba");
        cds_.Post();
    });
    // Row 1 lost the cursor's mark to row 3, yet only row 3 is reported. The mark belongs to the
    // header's data, not to the cells'.
    EXPECT_EQ(changedRows(), std::set<int>{3});
    EXPECT_EQ(m->index(3, 1).data().toString(), QStringLiteral("Filial Sorocaba"));
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), QString());
    EXPECT_EQ(m->headerData(3, Qt::Vertical).toString(), QStringLiteral("▶"));

    // Deleted: the row goes, the cursor's indicator moves to the row that takes its place.
    Application().Dispatch([&] {
        cds_.First();
        cds_.Delete();
    });
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 0);
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("05"));
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
    // Counted over the insert, the edit and the delete together. A reset would make Qt's view drop
    // its selection and current cell.
    EXPECT_EQ(resets.size(), 0);

    // A new content is a reset, once.
    Application().Dispatch([&] { cds_.EmptyDataSet(); });
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(GridViewTest, ALongListDrawsOnlyTheRowsInSight) {
    std::vector<std::vector<TValue>> rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back({TValue("01"), TValue("Filial " + std::to_string(i))});
    // Takes the place of the fixture's three records, before the view exists.
    cds_.LoadRecords({TFieldDef("CODIGO", TFieldType::String, 2, "Código"),
                      TFieldDef("NOME", TFieldType::String, 40, "Nome")},
                     std::move(rows));
    std::set<int> drawn;
    // DefaultDrawing stays on; the handler only notes which rows the grid is asked to draw.
    grid_->OnDrawColumnCell = [&](TDBGrid& g, const TRect&, int, TColumn&, TGridDrawState) {
        drawn.insert(g.DrawingRow());
    };
    Show(*form_);
    // Renders at once, so the handler has run for the visible cells before the set is looked at.
    Table()->viewport()->grab();
    // The whole rows that fit the grid's height of 200, and one more for a row cut at the edge.
    // With rows of 20 that would be 11. The title takes some of the height too, so the limit is
    // not tight.
    const int inSight = 200 / grid_->DefaultRowHeight + 1;
    EXPECT_FALSE(drawn.empty());
    EXPECT_LE(int(drawn.size()), inSight);
    // A row changed far down the list: the rows in sight are drawn again, and no others.
    drawn.clear();
    Application().Dispatch([&] {
        cds_.Last();
        cds_.Edit();
        cds_.FieldByName("NOME").SetText("Filial Sorocaba");
        cds_.Post();
    });
    Table()->viewport()->grab();
    EXPECT_FALSE(drawn.empty());
    EXPECT_LE(int(drawn.size()), inSight);
    // Rows count from 0, so the last of 5000 is 4999.
    EXPECT_TRUE(drawn.count(4999)) << "the cursor's row was scrolled into sight";
    EXPECT_EQ(Table()->model()->index(4999, 1).data().toString(),
              QStringLiteral("Filial Sorocaba"));
}

TEST_F(GridViewTest, CursorRowIsScrolledIntoView) {
    std::vector<std::vector<TValue>> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(
            {TValue(QString::number(i).rightJustified(2, '0').toStdString()), TValue("Filial")});
    cds_.LoadRecords({TFieldDef("CODIGO", TFieldType::String, 2, "Código"),
                      TFieldDef("NOME", TFieldType::String, 40, "Nome")},
                     std::move(rows));
    Show(*form_);
    ClickOn(Table()->viewport(), CellCentre(0, 0));
    for (int i = 0; i < 30; ++i)
        Key(Qt::Key_Down);
    // 30 steps from record 1 end on record 31, which is view row 30.
    ASSERT_EQ(cds_.RecNo(), 31);
    // The points are worked out after the scrolling, so the first row's now lies above the
    // viewport.
    EXPECT_FALSE(Table()->viewport()->rect().contains(CellCentre(0, 0)));
    EXPECT_TRUE(Table()->viewport()->rect().contains(CellCentre(30, 0)));
}

TEST_F(GridViewTest, TypingShowsTheInCellEditorAndTheEllipsisRunsItsHandler) {
    // Set before Show; the button is looked for only once the cell is being edited.
    grid_->Columns(1).ButtonStyle = cbsEllipsis;
    int presses = 0;
    grid_->OnEditButtonClick = [&](TControl&) { ++presses; };
    Show(*form_);
    ClickOn(Table()->viewport(), CellCentre(0, 1));
    TypeText(QStringLiteral("Sé"));
    auto editors = Table()->viewport()->findChildren<QLineEdit*>();
    // One editor for the whole grid, a child of the viewport, though two characters were typed.
    ASSERT_EQ(editors.size(), 1);
    EXPECT_TRUE(editors[0]->isVisible());
    // Compared with the grid's own editor rather than with the typed text: what matters is that
    // the widget and the control behind it agree, accented letter included.
    EXPECT_EQ(editors[0]->text(), QString::fromStdString(grid_->InplaceEditor().Text()));
    EXPECT_TRUE(grid_->EditorMode());
    auto buttons = Table()->viewport()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    ASSERT_TRUE(buttons[0]->isVisible());
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("…"));
    buttons[0]->click();
    EXPECT_EQ(presses, 1);
}

TEST_F(GridViewTest, PickListChoiceIsTypedIntoTheCell) {
    // A pick list also gives the cell a button, here opening a menu with one entry for each text.
    grid_->Columns(1).PickList = {"Matriz", "Filial"};
    Show(*form_);
    ClickOn(Table()->viewport(), CellCentre(1, 1));
    auto buttons = Table()->viewport()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    ASSERT_TRUE(buttons[0]->isVisible());
    // Queued before the click, because the open menu holds the click until it closes; the timer
    // fires inside the menu's own loop.
    QTimer::singleShot(20, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 2);
        menu->actions()[0]->trigger();
        // Triggering an action from code does not close its menu, so it is closed here to let the
        // click return.
        menu->close();
    });
    buttons[0]->click();
    // The cell clicked holds "Filial Campinas", so "Matriz" can only have come from the menu.
    EXPECT_EQ(grid_->InplaceEditor().Text(), "Matriz");
}

} // namespace
} // namespace shell::test

namespace shell::test {
namespace {

/// The grid's context menu: the desktop's own entries for every table, then the screen's.
class GridMenuTest : public GridViewTest {
protected:
    void SetUp() override {
        GridViewTest::SetUp();
        auto& popup = form_->Add<TPopupMenu>("pmLista");
        auto& item = form_->Add<TMenuItem>("mnuProjetar");
        item.SetCaption("Projeção da depreciação…");
        // Notes the record current when the entry runs, which shows whether the row was moved to
        // before the choice.
        item.OnClick = [this](TMenuItem&) { chosenAt_ = cds_.RecNo(); };
        auto& off = form_->Add<TMenuItem>("mnuFechado");
        off.SetCaption("Relatório do período…");
        popup.Add(item);
        popup.Add(off);
        // The state of the entries is the screen's, set as the menu opens.
        popup.OnPopup = [&off, this](TPopupMenu&) {
            ++popups_;
            // Enabled on the first record only. As the menu is opened on records 2 and 3, the
            // entry must show as disabled each time, which proves that this handler ran after the
            // cursor had moved.
            off.SetEnabled(cds_.RecNo() == 1);
        };
        grid_->SetPopupMenu(&popup);
    }
    // 0 means not chosen yet, since records count from 1.
    int chosenAt_ = 0;
    // Counts the openings, so that one key press opening the menu twice would be noticed.
    int popups_ = 0;
};

TEST_F(GridMenuTest, RightClickAndTheMenuKeysOpenTheMenuAndItsEntriesRunOnTheRowTheyWereFor) {
    Show(*form_);
    // "-" stands for the separator and the square brackets for a disabled entry. The first two
    // come from the desktop, the rest from the popup of the set-up.
    const QStringList expected{QStringLiteral("Copiar"), QStringLiteral("Exportar CSV…"),
                               QStringLiteral("-"), QStringLiteral("Projeção da depreciação…"),
                               QStringLiteral("[Relatório do período…]")};
    // A right-click on the third row moves there first, as a left click does.
    auto seen = AnswerNextMenu(QStringLiteral("Projeção da depreciação…"));
    // The cursor is still on record 1 here. If the menu opened before the move, the report entry
    // would be enabled and listed without brackets.
    RightClickOn(Table()->viewport(), CellCentre(2, 1));
    ASSERT_TRUE(seen->Opened);
    EXPECT_EQ(seen->Entries, expected);
    EXPECT_EQ(chosenAt_, 3);
    EXPECT_EQ(popups_, 1);
    EXPECT_EQ(form_->ActiveControl(), grid_);

    // The offscreen platform leaves no window active once a popup is gone.
    auto backToTheWindow = [this] {
        // Without an active window the next key would not reach the table.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    };
    backToTheWindow();
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (const Case& c : {Case{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
                          Case{"Menu", Qt::Key_Menu, Qt::NoModifier}}) {
        SCOPED_TRACE(c.name);
        // Each pass goes up from record 3 to 2 and back down at its end, so both keys are tried
        // from the same place.
        Key(Qt::Key_Up);
        seen = AnswerNextMenu(QStringLiteral("Copiar"));
        Key(c.key, c.mods);
        ASSERT_TRUE(seen->Opened);
        EXPECT_EQ(seen->Entries, expected);
        EXPECT_EQ(cds_.RecNo(), 2) << "the key only opens the menu";
        // The copied row is its cells parted by a tab and ended by a newline.
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("02\tFilial Campinas\n"));
        backToTheWindow();
        Key(Qt::Key_Down);
    }
    // The window system's own event for the Menu key opens it at the cell, once.
    seen = AnswerNextMenu();
    // Sent straight to the table with the keyboard as its reason, since Key() sends only the key
    // press and not this event.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1),
                          Table()->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(Table(), &key);
    EXPECT_TRUE(seen->Opened);
    // One right-click, two menu keys and this event make four; a key press that opened the menu
    // twice would give more.
    EXPECT_EQ(popups_, 4);
}

} // namespace
} // namespace shell::test
