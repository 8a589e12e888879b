/*
 * Drives a data-bound grid through simulated user actions and checks how the grid, its dataset and
 * its event handlers respond. One fixture supplies a small editable list with three columns, a
 * second a six-row list whose rows can be marked. Keys, clicks and typing go in through TUser;
 * results are read back from the dataset's state and fields, the grid's cursor and editor, the
 * painted canvas, or logs that handlers fill. A dialog has to be announced on `ui` before the
 * action that raises it. Where many small variations matter, a table pairs each action with its
 * expected result.
 */
#include "FormsTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserActions.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>

using namespace plat;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace plat {
// Makes a failed comparison print a row change as, say, "Inserted 2". It has to stay in the
// namespace of TRowChange, because GoogleTest finds it by argument-dependent lookup.
void PrintTo(const TRowChange& c, std::ostream* os) {
    // The kind's numeric value is the index, so the names must keep the order of the enumerators,
    // and a new kind needs its name here or the read runs past the array.
    static const char* const kinds[] = {"Inserted", "Removed", "Changed", "Reset"};
    *os << kinds[static_cast<int>(c.What)] << " " << c.Row;
}
} // namespace plat

namespace {

// A value that is not text becomes an empty string, so a field nobody has filled can be joined
// into an expected text such as "000001/".
std::string ValueText(const TValue& v) {
    return v.IsText() ? v.Text() : std::string();
}

// Two posted rows, "000001" and "000002", with SIDE and VALUE left unset. The three columns differ
// on purpose: CODE has an ellipsis button, SIDE a pick list of two entries, VALUE neither.
class Grid : public zeptest::FormsTest {
protected:
    Grid() {
        cds.AddField({"CODE", TFieldType::String, 6, "Código"});
        cds.AddField({"SIDE", TFieldType::String, 7});
        cds.AddField({"VALUE", TFieldType::String, 10});
        cds.CreateDataSet();
        for (const char* code : {"000001", "000002"}) {
            cds.Append();
            cds.FieldByName("CODE").SetAsString(code);
            cds.Post();
        }
        // Folds the two appends into the base data, so that a later CancelUpdates goes back to
        // these two rows and not to an empty list.
        cds.MergeChangeLog();
        cds.First();
        dts.SetDataSet(&cds);
        g.SetDataSource(&dts);
        g.AddColumn("CODE", 195).ButtonStyle = cbsEllipsis;
        g.AddColumn("SIDE", 102).PickList = {"Crédito", "Débito"};
        g.AddColumn("VALUE", 105);
        // Both handlers ask for the selected column at the moment they run, so the log shows
        // whether the selection had already moved when each was called.
        g.OnColEnter = [this](TControl&) { log.push_back("ColEnter " + Selected()); };
        g.OnColExit = [this](TControl&) { log.push_back("ColExit " + Selected()); };
        g.OnCellClick = [this](TDBGrid&, TColumn& c) { log.push_back("CellClick " + c.FieldName); };
    }
    // Dereferences the selected column unchecked, so it may be called only while the grid has one.
    std::string Selected() const { return g.SelectedColumn()->FieldName; }

    // Declaration order matters: `g` and `other` are references into `form` and need it built
    // first, and the dataset and its source, declared earlier, are destroyed after the form whose
    // grid uses them.
    TClientDataSet cds{"cds"};
    TDataSource dts{"dts"};
    TForm form;
    TDBGrid& g = form.Add<TDBGrid>("g");
    TEdit& other = form.Add<TEdit>("other");
    std::vector<std::string> log;
};

TEST_F(Grid, TabMovesBetweenCellsWhileCtrlTabLeavesTheGridEitherWay) {
    // SetOptions replaces the whole set, so an option left out of the list is switched off;
    // SetOption changes a single one.
    g.SetOptions({dgTitles, dgTabs, dgEditing});
    TUser::Focus(g);
    TUser::PressKey(g, vk::Tab);
    EXPECT_EQ(form.ActiveControl(), &g);
    EXPECT_EQ(Selected(), "SIDE");
    // The shift state is written as Shift, Ctrl, Alt: this is Ctrl+Tab, and the later {true, true,
    // false} is Ctrl+Shift+Tab.
    TUser::PressKey(g, vk::Tab, {false, true, false});
    EXPECT_EQ(form.ActiveControl(), &other);
    TUser::PressKey(other, vk::Tab, {true, true, false});
    EXPECT_EQ(form.ActiveControl(), &g);
    EXPECT_EQ(Selected(), "SIDE") << "the grid is left and entered, its cell kept";
}

TEST_F(Grid, TitleClicksAndDraggedWidthsAreTheOperatorsWhereTheOptionsAllowThem) {
    std::vector<std::string> clicked;
    g.OnTitleClick = [&](TDBGrid&, TColumn& c) { clicked.push_back(c.FieldName); };
    g.SetOptions({dgEditing});
    // A user action the screen would not allow throws EUserActionRefused in place of doing
    // nothing, so a test cannot pass by clicking something that is not there.
    EXPECT_THROW(TUser::ClickTitle(g, 1), EUserActionRefused) << "no titles shown";
    EXPECT_THROW(TUser::ResizeColumn(g, 0, 250), EUserActionRefused) << "fixed widths";
    g.SetOptions({dgTitles, dgColumnResize});
    TUser::ClickTitle(g, 1);
    EXPECT_EQ(clicked, std::vector<std::string>{"SIDE"});
    TUser::ResizeColumn(g, 0, 250);
    EXPECT_EQ(g.Columns(0).Width, 250);
}

TEST_F(Grid, ClickingACellMovesColumnThenRowThenRunsTheClick) {
    // SelectCell takes the row first and then the column, both counted from 0: row 1, column 2 is
    // the VALUE cell of "000002".
    TUser::SelectCell(g, 1, 2);
    // The exit entry names CODE, so it ran before the selection moved; the enter entry names
    // VALUE, so it ran afterwards, and the click came last.
    EXPECT_THAT(log, ElementsAre("ColExit CODE", "ColEnter VALUE", "CellClick VALUE"));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.SelectedField()->FieldName(), "VALUE");
}

TEST_F(Grid, ColumnExitSeesTheTypedTextInItsFieldAndCanKeepTheColumn) {
    TUser::SelectCell(g, 0, 2);
    // Getting to the VALUE column has already logged an exit, an enter and a click, which would
    // spoil the exact match below.
    log.clear();
    g.OnColExit = [this](TControl&) {
        // Reads the field and not the editor: the typed text must have been written to the dataset
        // before the exit handler runs, or a check placed here would judge the old value.
        std::string v = cds.FieldByName("VALUE").AsString();
        log.push_back("ColExit sees " + v);
        if (v == "bad")
            throw EOperatorError("Valor inválido.");
    };
    TUser::TypeInCell(g, "bad");
    ui.ExpectError("Valor inválido.");
    // Shift+Tab would go back to SIDE. The exception from the exit handler stops the move, so no
    // "ColEnter" follows in the log, and its text appears in the announced error box.
    TUser::PressKey(g, vk::Tab, {true, false, false});
    EXPECT_THAT(log, ElementsAre("ColExit sees bad"));
    EXPECT_EQ(Selected(), "VALUE");
}

TEST_F(Grid, KeyPressReachesTheHandlerBeforeTheEditorAndTheEditorTextIsReadable) {
    std::vector<std::string> cellTexts;
    // Runs before the key is applied. For "1,5,0" it sees "", "1", "1,", "1,5" and "1,5" again:
    // the first comma passes because "1" holds none, the second is zeroed because "1,5" already
    // does, and the final 0 gives "1,50".
    g.OnKeyPress = [&](TControl&, char32_t& k) {
        cellTexts.push_back(g.SelectedText());
        if (k == U',' && g.SelectedText().find(',') != std::string::npos)
            k = 0; // one decimal separator
    };
    TUser::SelectCell(g, 0, 2);
    TUser::TypeInCell(g, "1,5,0");
    EXPECT_EQ(g.SelectedText(), "1,50");
    EXPECT_EQ(cellTexts.front(), "") << "the first key sees the cell's stored text";
    EXPECT_TRUE(g.InplaceEditor().Modified());
}

TEST_F(Grid, FirstCharacterReplacesTheCellAndBackspaceEditsIt) {
    TUser::SelectCell(g, 0, 0);
    // The stored text is "000001". A first printable character starts a fresh text, so the cell
    // holds "7" and not "0000017".
    TUser::TypeInCell(g, "7");
    EXPECT_EQ(g.SelectedText(), "7");
    // Escape closes the editor and drops the "7". The backspace that follows therefore works on
    // the stored "000001" and takes off its last digit, leaving "00000".
    TUser::PressKey(g, vk::Escape);
    EXPECT_FALSE(g.EditorMode());
    TUser::TypeInCell(g, "\b");
    EXPECT_EQ(g.SelectedText(), "00000");
}

TEST_F(Grid, WithoutTheEditingOptionTypingChangesNothing) {
    g.SetOption(dgEditing, false);
    TUser::SelectCell(g, 0, 2);
    TUser::TypeInCell(g, "12");
    // Browse shows that the keys did not even open the record for editing; comparing texts alone
    // would miss that.
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
    EXPECT_FALSE(g.EditorMode());
}

TEST_F(Grid, MaskOfTheFieldShapesTheEditor) {
    // The mask is set on the field after the column exists, and the cell's editor still follows
    // it. The eight typed digits gain their slashes as "12/05/2004", and the slashes are stored in
    // the field too.
    cds.FieldByName("VALUE").SetEditMask("!99/99/0000;1;_");
    TUser::SelectCell(g, 0, 2);
    TUser::TypeInCell(g, "12052004");
    EXPECT_EQ(g.SelectedText(), "12/05/2004");
    // Moving to the next row posts the edited one. First() then returns to it, since FieldByName
    // reads the cursor's row.
    TUser::MoveRow(g, 1);
    cds.First();
    EXPECT_EQ(cds.FieldByName("VALUE").AsString(), "12/05/2004");
}

TEST_F(Grid, PickListChoiceIsTypedIntoTheCell) {
    TUser::SelectCell(g, 0, 1);
    TUser::ChoosePick(g, "Débito");
    EXPECT_EQ(cds.State(), TDataSetState::Edit);
    // "Outro" is not in the column's list. The refusal leaves the earlier choice in place, so the
    // post below still stores "Débito".
    EXPECT_THROW(TUser::ChoosePick(g, "Outro"), EUserActionRefused);
    cds.Post();
    EXPECT_EQ(cds.FieldByName("SIDE").AsString(), "Débito");
}

TEST_F(Grid, EditButtonOnlyOnAnEllipsisColumn) {
    int clicks = 0;
    g.OnEditButtonClick = [&](TControl&) { ++clicks; };
    TUser::SelectCell(g, 0, 0);
    TUser::PressEditButton(g);
    EXPECT_EQ(clicks, 1);
    TUser::SelectCell(g, 0, 1);
    // SIDE offers a pick list and no ellipsis button. The unchanged count afterwards shows that
    // the refusal came before the handler could run.
    EXPECT_THROW(TUser::PressEditButton(g), EUserActionRefused);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Grid, TheCellsButtonsAreReachedByKeyboard) {
    int clicks = 0;
    g.OnEditButtonClick = [&](TControl&) { ++clicks; };
    // The keys that reach a cell's button or its list are typed nowhere: a key-press filter
    // (one that clears what a new code makes stale) must not undo the choice just made.
    std::vector<char32_t> typed;
    // Records each character that reaches the key-press handler, so an empty list proves that a
    // key was taken as a command.
    g.OnKeyPress = [&](TControl&, char32_t& k) { typed.push_back(k); };
    const TShiftState ctrl{false, true, false}, alt{false, false, true};
    TUser::SelectCell(g, 0, 0);
    TUser::PressKey(g, vk::Return, ctrl);
    EXPECT_EQ(clicks, 1) << "Ctrl+Return presses the ellipsis";
    TUser::PressKey(g, vk::F2);
    EXPECT_EQ(clicks, 2) << "F2 opens the lookup, as in an edit";
    TUser::PressKey(g, vk::Down, alt);
    EXPECT_EQ(clicks, 3) << "so does Alt+Down";
    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Row(), 0);
    EXPECT_THAT(typed, ElementsAre());

    TUser::SelectCell(g, 0, 1);
    // The same Ctrl+Return that pressed the button on CODE finds none here and falls through to
    // the key-press handler as a plain '\r'.
    TUser::PressKey(g, vk::Return, ctrl);
    EXPECT_EQ(clicks, 3) << "no ellipsis on the side column";
    EXPECT_THAT(typed, ElementsAre(U'\r')) << "a Return that is no command is typed";
    typed.clear();
    // The SIDE cell is still empty and matches no entry, so the list opens on entry 0.
    TUser::PressKey(g, vk::Down, alt);
    ASSERT_TRUE(g.PickListDropped());
    EXPECT_EQ(g.PickIndex(), 0);
    // With two entries the index goes from 0 to 1 and stays there on the second press. Without a
    // dropped list the same key would move the row.
    TUser::PressKey(g, vk::Down);
    TUser::PressKey(g, vk::Down); // stays on the last entry
    EXPECT_EQ(g.Row(), 0) << "the dropped list takes the arrows";
    TUser::PressKey(g, vk::Return);
    EXPECT_FALSE(g.PickListDropped());
    EXPECT_EQ(g.SelectedText(), "Débito");
    EXPECT_EQ(cds.State(), TDataSetState::Edit);
    EXPECT_THAT(typed, ElementsAre()) << "the dropped list took its Return";

    // The cell now reads "Débito", the second entry, which is why the list opens on 1 this time.
    // Escape closes it without touching the text.
    TUser::PressKey(g, vk::Down, alt);
    EXPECT_EQ(g.PickIndex(), 1) << "the list opens on the cell's text";
    TUser::PressKey(g, vk::Escape);
    EXPECT_FALSE(g.PickListDropped());
    EXPECT_EQ(g.SelectedText(), "Débito");

    g.SetOption(dgEditing, false);
    TUser::PressKey(g, vk::Down, alt);
    EXPECT_FALSE(g.PickListDropped()) << "a cell that cannot be edited offers no list";
}

TEST_F(Grid, HomeAndEndGoToTheFirstAndLastColumnOrMoveTheCaretWhileTyping) {
    // Hiding VALUE makes SIDE the last visible column, so End must stop at index 1 although three
    // columns exist.
    g.Columns(2).Visible = false;
    TUser::SelectCell(g, 1, 1);
    TUser::PressKey(g, vk::End);
    EXPECT_EQ(g.SelectedIndex(), 1) << "the last column shown";
    TUser::PressKey(g, vk::Home);
    EXPECT_EQ(g.SelectedIndex(), 0);
    EXPECT_EQ(g.Row(), 1);
    TUser::TypeInCell(g, "12");
    // While text is being typed Home belongs to the editor. The caret goes before "12" and the
    // next character gives "012"; a caret left at the end would have given "120".
    TUser::PressKey(g, vk::Home);
    TUser::TypeInCell(g, "0");
    EXPECT_EQ(g.SelectedIndex(), 0);
    EXPECT_EQ(g.InplaceEditor().Text(), "012");
    TUser::PressKey(g, vk::Escape);
    // With Ctrl: the first and the last row.
    const TShiftState ctrl{false, true, false};
    // The cursor is already on the last row, so this also checks that Ctrl+End does not go on to
    // append a new one.
    TUser::PressKey(g, vk::End, ctrl);
    EXPECT_EQ(g.Row(), 1);
    TUser::PressKey(g, vk::Home, ctrl);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.SelectedIndex(), 0);
}

TEST_F(Grid, AnArrowKeyAtTheListsEdgeLeavesTheRecordAsAMoveWould) {
    // A new first row typed into and left upwards is stored.
    TUser::SelectCell(g, 0, 2);
    // Insert opens a new row above the cursor's, here at index 0. Up then has no row to go to, yet
    // must still settle the record: typed text is posted, and the count rises from 2 to 3.
    TUser::PressKey(g, vk::Insert);
    TUser::TypeInCell(g, "novo");
    TUser::PressKey(g, vk::Up);
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
    ASSERT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.FieldByName("VALUE").AsString(), "novo");
    // An untouched one goes.
    TUser::PressKey(g, vk::Insert);
    // Nothing was typed into this second insert, so leaving it cancels it and the count stays at
    // 3.
    TUser::PressKey(g, vk::PageUp);
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
    EXPECT_EQ(cds.RecordCount(), 3);
    // The last row edited in a grid that appends nothing is stored on Down.
    g.SetOption(dgEditing, false);
    // With editing off, Down at the end cannot append. The record is therefore opened and changed
    // by code, and the key's remaining effect is to post it while the cursor stays on row 2.
    cds.Last();
    cds.Edit();
    cds.FieldByName("VALUE").SetAsString("fim");
    TUser::PressKey(g, vk::Down);
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(g.Row(), 2);
}

TEST_F(Grid, LeavingTheGridWritesTheTypedTextAndKeepsAModifiedInsert) {
    TUser::SelectCell(g, 0, 0);
    TUser::PressKey(g, vk::Insert);
    TUser::TypeInCell(g, "000003");
    // Moving to another control flushes the editor into the field but does not post. The record
    // stays in Insert, so a later step decides whether to post or cancel it.
    TUser::Focus(other);
    EXPECT_EQ(cds.State(), TDataSetState::Insert) << "leaving writes the text, the post waits";
    EXPECT_EQ(cds.FieldByName("CODE").AsString(), "000003");
    EXPECT_TRUE(cds.Modified());
}

TEST_F(Grid, DownPastTheLastRowAppendsOnceAndUpCancelsTheEmptyRow) {
    TUser::SelectCell(g, 1, 0);
    // Two steps down from the last row: the first opens a new row at index 2, the second is held
    // back because that row is still untouched. ViewRowCount includes the pending row and so gives
    // 3.
    TUser::MoveRow(g, 2);
    EXPECT_EQ(cds.State(), TDataSetState::Insert);
    EXPECT_EQ(cds.ViewRowCount(), 3) << "no second row while the first is untouched";
    TUser::MoveRow(g, -1);
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
    EXPECT_EQ(cds.RecordCount(), 2);
    g.SetOption(dgEditing, false);
    // The same step past the end with editing off must leave the dataset in Browse, with no new
    // row opened.
    TUser::MoveRow(g, 1);
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
}

// One answer to the delete question and the number of records that must remain out of the
// fixture's two.
struct DeleteCase {
    int reply;
    int recordsLeft;
};
class ConfirmDelete : public Grid, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ConfirmDelete, CtrlDeleteAsksFirst) {
    TUser::SelectCell(g, 0, 0);
    // The scripted reply stands for the button the operator presses. The question must be
    // announced before the key, as the box opens inside PressKey.
    ui.ExpectMessage("Excluir registro?", TMsgIcon::Confirmation, GetParam().reply);
    TUser::PressKey(g, vk::Delete, {false, true, false});
    EXPECT_EQ(cds.RecordCount(), GetParam().recordsLeft);
}

INSTANTIATE_TEST_SUITE_P(Grid, ConfirmDelete,
                         ::testing::Values(DeleteCase{mrYes, 1}, DeleteCase{mrNo, 2}));

TEST_F(Grid, KeyDownHandlerCanDiscardNavigationKeys) {
    // Setting the key to 0 discards it before the grid acts. Tab is let through to show that the
    // handler filters key by key and does not disable the grid.
    g.OnKeyDown = [](TControl&, TKey& k, TShiftState) {
        if (k != vk::Tab)
            k = 0;
    };
    TUser::SelectCell(g, 0, 0);
    // Unfiltered, Down would reach row 1 and Insert would put the dataset into Insert state; the
    // two checks below would catch either.
    TUser::PressKey(g, vk::Down);
    TUser::PressKey(g, vk::Insert);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(cds.State(), TDataSetState::Browse);
    TUser::PressKey(g, vk::Tab);
    EXPECT_EQ(Selected(), "SIDE");
}

// A discarded key-down never takes back the character its key made: digits and backspace still
// reach the key-press filter, and Return still writes the cell when key-press discards it.
TEST_F(Grid, ADiscardedKeyDownLeavesTheCharacterToTheKeyPress) {
    g.OnKeyDown = [](TControl&, TKey& k, TShiftState) {
        if (k != vk::Tab)
            k = 0;
    };
    std::vector<char32_t> pressed;
    g.OnKeyPress = [&](TControl&, char32_t& k) {
        pressed.push_back(k);
        if (k == 13)
            k = 0;
    };
    TUser::SelectCell(g, 0, 2);
    TUser::TypeInCell(g, "12");
    TUser::PressKey(g, vk::Back);
    EXPECT_EQ(g.SelectedText(), "1");
    // Backspace arrives as character 8 after the two digits, although its key-down was discarded.
    EXPECT_THAT(pressed, ElementsAre(U'1', U'2', char32_t(8)));

    // With the key-down filter gone, Return reaches the grid as a key. The key-press handler still
    // zeroes character 13, and the cell's "1" is written to the field all the same.
    g.OnKeyDown = nullptr;
    TUser::PressKey(g, vk::Return);
    EXPECT_EQ(cds.FieldByName("VALUE").AsString(), "1");
}

TEST_F(Grid, AskingAFieldForTheFocusSelectsItsColumn) {
    other.SetFocus();
    // Both the control and the column have to change: the focus starts on `other`, and the grid's
    // selected column is still CODE.
    FocusFieldControl(cds.FieldByName("VALUE"));
    EXPECT_EQ(form.ActiveControl(), &g);
    EXPECT_EQ(Selected(), "VALUE");
}

TEST_F(Grid, DrawingHandlerReadsTheRowItDraws) {
    cds.Last();
    cds.Edit();
    cds.FieldByName("SIDE").SetAsString("D");
    cds.Post();
    cds.First(); // the cursor is elsewhere while row 1 is drawn
    std::vector<std::string> seen;
    // Called once per cell; keeping just data column 0 gives one entry per row. DrawingRow() names
    // the row being painted, and is -1 once painting is over.
    g.OnDrawColumnCell = [&](TDBGrid& grid, const TRect&, int dataCol, TColumn&, TGridDrawState) {
        if (dataCol == 0)
            seen.push_back(grid.CellText(grid.DrawingRow(), 0) + "/" +
                           ValueText(grid.RowValue(grid.DrawingRow(), "SIDE")));
    };
    g.Paint();
    EXPECT_THAT(seen, ElementsAre("000001/", "000002/D"));
    EXPECT_EQ(g.DrawingRow(), -1);
}

TEST_F(Grid, TitlesAreTheFieldsLabelsAlsoBeforeTheDataIsOpen) {
    // Captions must come from the field definitions, as no data is open. CODE has a display label,
    // SIDE has none and falls back to its name, and a caption set on the column wins over both.
    cds.Close();
    EXPECT_EQ(g.Columns(0).TitleCaption(), "Código");
    EXPECT_EQ(g.Columns(1).TitleCaption(), "SIDE");
    g.Columns(1).Title.Caption = "Lado";
    EXPECT_EQ(g.Columns(1).TitleCaption(), "Lado");
}

TEST_F(Grid, FieldsReadTheRowBeingDrawnSoTextHandlersApplyToEveryRow) {
    cds.Last();
    cds.Edit();
    cds.FieldByName("SIDE").SetAsString("D");
    cds.Post();
    cds.First();
    // The handler reads the raw value through AsString and supplies the display text, so "D" is
    // shown as "Débito".
    cds.FieldByName("SIDE").OnGetText = [](TField& f, std::string& text, bool) {
        text = f.AsString() == "D" ? "Débito" : "";
    };
    std::vector<std::string> seen;
    g.OnDrawColumnCell = [&](TDBGrid&, const TRect&, int dataCol, TColumn&, TGridDrawState) {
        // No row is passed here, unlike RowValue: during painting the field itself answers for the
        // row being drawn, and afterwards it answers for the cursor's row again.
        if (dataCol == 0)
            seen.push_back(cds.FieldByName("CODE").AsString());
    };
    g.Paint();
    EXPECT_THAT(seen, ElementsAre("000001", "000002"));
    EXPECT_EQ(g.CellText(1, 1), "Débito");
    EXPECT_EQ(cds.FieldByName("CODE").AsString(), "000001") << "the cursor did not move";
    {
        // Makes the fields read row 1 until the block ends, while the cursor stays on row 0. The
        // dataset is put into Edit first, so Browse state cannot be the cause of the refused
        // write.
        TDataSet::TReadRowScope read(cds, 1);
        cds.Edit();
        EXPECT_THROW(cds.FieldByName("SIDE").SetAsString("C"), EDatabaseMisuse)
            << "no write while another row is read";
        cds.Cancel();
    }
}

TEST_F(Grid, DefaultDrawingShowsTheSelectionOnlyWhereItShould) {
    g.SetOptions({dgTitles, dgRowSelect, dgAlwaysShowSelection});
    cds.Next();
    TCanvas& c = g.Paint();
    // Gives the brush of the first fill recorded inside a cell, or clNone when there is none. It
    // reads through `c`, so after the second Paint it reports the new drawing.
    auto fill = [&](int row, int col) {
        for (const auto& op : c.OpsIn(g.CellRect(row, col)))
            if (op.Op == TCanvasOp::Kind::FillRect)
                return op.BrushColor;
        return clNone;
    };
    EXPECT_EQ(fill(1, 0), clHighlight);
    EXPECT_EQ(fill(1, 2), clHighlight) << "row select marks the whole row";
    EXPECT_EQ(fill(0, 0), g.Color());
    g.SetOption(dgAlwaysShowSelection, false);
    g.Paint();
    EXPECT_EQ(fill(1, 0), g.Color()) << "unfocused grid without always-show";
    // Stops the test before the index below could read past the recorded operations.
    ASSERT_GE(c.Ops().size(), 2u);
    EXPECT_EQ(c.Ops()[1].Text, "Código") << "titles come first, from the display label";
}

// ---------------------------------------------------------------- row-level changes

using K = TRowChange::Kind;

// One row of the table: the name becomes the test's suffix, Act is run on the fixture's two rows
// with the cursor on row 0, and Told is the exact sequence of notices expected.
struct RowCase {
    const char* Name;
    std::function<void(TClientDataSet&, TDBGrid&)> Act;
    std::vector<TRowChange> Told;
};

class GridRows : public Grid, public ::testing::WithParamInterface<RowCase> {};

TEST_P(GridRows, ViewsHearOfEveryRowThatComesGoesOrChanges) {
    std::vector<TRowChange> told;
    // Registered after the fixture has filled the dataset, so its own appends are not in the list.
    g.AddRowListener([&](const TRowChange& c) { told.push_back(c); });
    GetParam().Act(cds, g);
    EXPECT_THAT(told, ElementsAreArray(GetParam().Told));
}

INSTANTIATE_TEST_SUITE_P(
    Grid, GridRows,
    ::testing::Values(
        RowCase{"AppendComesAtTheEnd",
                [](TClientDataSet& d, TDBGrid&) { d.Append(); },
                {{K::Inserted, 2}}},
        RowCase{"InsertComesAtTheCursor",
                [](TClientDataSet& d, TDBGrid&) {
                    // Next moves the cursor to row 1, and the insert takes that index, pushing
                    // "000002" down to 2.
                    d.Next();
                    d.Insert();
                },
                {{K::Inserted, 1}}},
        RowCase{"TypingAndPostingChangeTheNewRow",
                [](TClientDataSet& d, TDBGrid&) {
                    // The new row is index 2. Its arrival, the field write and the post make three
                    // notices, so a listener must expect more than one for a single new record.
                    d.Append();
                    d.FieldByName("CODE").SetAsString("000003");
                    d.Post();
                },
                {{K::Inserted, 2}, {K::Changed, 2}, {K::Changed, 2}}},
        RowCase{"CancelledInsertGoes",
                [](TClientDataSet& d, TDBGrid&) {
                    d.Insert();
                    d.Cancel();
                },
                {{K::Inserted, 0}, {K::Removed, 0}}},
        RowCase{"LeavingAnUntouchedNewRowRemovesIt",
                [](TClientDataSet& d, TDBGrid& grid) {
                    // Moving the grid to row 0 cancels the untouched append, and its removal is
                    // told with the index it had.
                    d.Append();
                    grid.SetRow(0);
                },
                {{K::Inserted, 2}, {K::Removed, 2}}},
        RowCase{"EditAndCancelChangeTheCursorsRow",
                [](TClientDataSet& d, TDBGrid&) {
                    // Edit, write and cancel give two notices between them, both for row 1; the
                    // cancel counts too, because the old value comes back on display.
                    d.Next();
                    d.Edit();
                    d.FieldByName("VALUE").SetAsString("10");
                    d.Cancel();
                },
                {{K::Changed, 1}, {K::Changed, 1}}},
        RowCase{"DeleteRemovesTheCursorsRow",
                [](TClientDataSet& d, TDBGrid&) {
                    d.Next();
                    d.Delete();
                },
                {{K::Removed, 1}}},
        RowCase{"ScrollingChangesNoRow",
                [](TClientDataSet& d, TDBGrid&) {
                    d.Last();
                    d.First();
                },
                {}},
        RowCase{"UndoingTheLogIsAReset",
                [](TClientDataSet& d, TDBGrid&) {
                    // The delete is told as a single row, but undoing the log may alter several at
                    // once, so listeners are told to start afresh.
                    d.Delete();
                    d.CancelUpdates();
                },
                {{K::Removed, 0}, {K::Reset}}},
        RowCase{"EmptyingIsAReset",
                [](TClientDataSet& d, TDBGrid&) { d.EmptyDataSet(); },
                {{K::Reset}}},
        RowCase{"ReloadingIsAReset",
                [](TClientDataSet& d, TDBGrid&) { d.LoadRecords(d.FieldDefs(), {}); },
                {{K::Reset}}},
        RowCase{"ClosingIsAReset", [](TClientDataSet& d, TDBGrid&) { d.Close(); }, {{K::Reset}}},
        RowCase{"AnotherSourceIsAReset",
                [](TClientDataSet&, TDBGrid& grid) { grid.SetDataSource(nullptr); },
                {{K::Reset}}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

// ---------------------------------------------------------------- several rows selected

/// Six rows in a read-only grid that takes several.
class MultiSelect : public zeptest::FormsTest {
protected:
    // Codes "0" to "5" equal the row indexes. dgEditing is left out of the options, which is what
    // makes the grid read-only.
    MultiSelect() {
        cds.AddField({"CODE", TFieldType::String, 6});
        cds.CreateDataSet();
        for (int i = 0; i < 6; ++i) {
            cds.Append();
            cds.FieldByName("CODE").SetAsString(std::to_string(i));
            cds.Post();
        }
        cds.MergeChangeLog();
        cds.First();
        dts.SetDataSet(&cds);
        g.SetDataSource(&dts);
        g.AddColumn("CODE");
        g.SetOptions({dgTitles, dgRowSelect, dgAlwaysShowSelection, dgMultiSelect});
    }
    TClientDataSet cds{"cds"};
    TDataSource dts{"dts"};
    TForm form;
    TDBGrid& g = form.Add<TDBGrid>("g");
};

// The order is Shift, Ctrl, Alt, as in the braces used by the other tests.
constexpr TShiftState kShift{true, false, false}, kCtrl{false, true, false},
    kCtrlShift{true, true, false};

// Selected holds the expected row indexes in ascending order, Current the cursor's row; they are
// separate because the cursor may stand on a row that is not selected.
struct MarkCase {
    const char* Name;
    std::function<void(TDBGrid&)> Act;
    std::vector<int> Selected;
    int Current;
};

class MultiSelectMarks : public MultiSelect, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MultiSelectMarks, ClicksAndKeysMarkTheRowsAnOperatorExpects) {
    GetParam().Act(g);
    EXPECT_THAT(g.SelectedRows(), ElementsAreArray(GetParam().Selected));
    EXPECT_EQ(g.Row(), GetParam().Current) << "the cursor's row drives the form, as before";
}

INSTANTIATE_TEST_SUITE_P(Grid, MultiSelectMarks,
                         ::testing::Values(MarkCase{"NothingMarkedIsTheCurrentRow",
                                                    [](TDBGrid& g) { TUser::SelectCell(g, 2, 0); },
                                                    {2},
                                                    2},
                                           MarkCase{"CtrlClickAddsToTheRowTheOperatorWasOn",
                                                    [](TDBGrid& g) {
                                                        // Row 1 was merely current, not marked. The first
                                                        // Ctrl+click marks it together with row 4.
                                                        TUser::SelectCell(g, 1, 0);
                                                        TUser::SelectCell(g, 4, 0, kCtrl);
                                                    },
                                                    {1, 4},
                                                    4},
                                           MarkCase{"CtrlClickAgainUnmarks",
                                                    [](TDBGrid& g) {
                                                        // The selection goes {1}, {1, 4}, {1, 3, 4}, {1, 3}.
                                                        // The cursor still moves to the clicked row 4, even
                                                        // though that click unmarks it.
                                                        TUser::SelectCell(g, 1, 0);
                                                        TUser::SelectCell(g, 4, 0, kCtrl);
                                                        TUser::SelectCell(g, 3, 0, kCtrl);
                                                        TUser::SelectCell(g, 4, 0, kCtrl);
                                                    },
                                                    {1, 3},
                                                    4},
                                           MarkCase{"ShiftClickMarksFromTheLastClickEitherWay",
                                                    [](TDBGrid& g) {
                                                        TUser::SelectCell(g, 4, 0);
                                                        TUser::SelectCell(g, 2, 0, kShift);
                                                    },
                                                    {2, 3, 4},
                                                    2},
                                           MarkCase{"ShiftClickAfterACtrlClickStartsThere",
                                                    [](TDBGrid& g) {
                                                        // The Ctrl+click on 3 also becomes the start of the
                                                        // range. The Shift+click then replaces the marks
                                                        // with 3 to 5, which drops row 0.
                                                        TUser::SelectCell(g, 0, 0);
                                                        TUser::SelectCell(g, 3, 0, kCtrl);
                                                        TUser::SelectCell(g, 5, 0, kShift);
                                                    },
                                                    {3, 4, 5},
                                                    5},
                                           MarkCase{"CtrlShiftClickAddsTheRange",
                                                    [](TDBGrid& g) {
                                                        // The same clicks as above, but Ctrl held with Shift
                                                        // keeps the earlier marks, so row 0 stays.
                                                        TUser::SelectCell(g, 0, 0);
                                                        TUser::SelectCell(g, 3, 0, kCtrl);
                                                        TUser::SelectCell(g, 5, 0, kCtrlShift);
                                                    },
                                                    {0, 3, 4, 5},
                                                    5},
                                           MarkCase{"ShiftArrowsGrowAndShrinkFromWhereTheyStarted",
                                                    [](TDBGrid& g) {
                                                        TUser::SelectCell(g, 2, 0);
                                                        for (int i = 0; i < 3; ++i)
                                                            TUser::PressKey(g, vk::Down, kShift);
                                                        TUser::PressKey(g, vk::Up, kShift);
                                                    },
                                                    {2, 3, 4},
                                                    4},
                                           MarkCase{"ShiftArrowsPastTheAnchorTurnAround",
                                                    [](TDBGrid& g) {
                                                        // The range is rebuilt from the start row 2 at each
                                                        // key: {2, 3}, {2}, {1, 2}, {0, 1, 2}.
                                                        TUser::SelectCell(g, 2, 0);
                                                        TUser::PressKey(g, vk::Down, kShift);
                                                        for (int i = 0; i < 3; ++i)
                                                            TUser::PressKey(g, vk::Up, kShift);
                                                    },
                                                    {0, 1, 2},
                                                    0},
                                           MarkCase{"CtrlShiftEndMarksToTheLastRow",
                                                    [](TDBGrid& g) {
                                                        TUser::SelectCell(g, 3, 0);
                                                        TUser::PressKey(g, vk::End, kCtrlShift);
                                                    },
                                                    {3, 4, 5},
                                                    5},
                                           MarkCase{"APlainArrowDropsTheMarks",
                                                    [](TDBGrid& g) {
                                                        // Rows 1 and 2 are marked after the shifted key. The
                                                        // plain Down moves to 3 and clears them, and with no
                                                        // marks the current row counts as selected.
                                                        TUser::SelectCell(g, 1, 0);
                                                        TUser::PressKey(g, vk::Down, kShift);
                                                        TUser::PressKey(g, vk::Down);
                                                    },
                                                    {3},
                                                    3}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MultiSelect, WithoutTheOptionModifiersOnlyMoveTheCursor) {
    g.SetOption(dgMultiSelect, false);
    TUser::SelectCell(g, 1, 0);
    TUser::SelectCell(g, 4, 0, kCtrl);
    TUser::PressKey(g, vk::Down, kShift);
    EXPECT_THAT(g.SelectedRows(), ElementsAre(5));
    // SelectedRows falls back to the cursor's row when nothing is marked, so the zero count is
    // what proves that no mark was set.
    EXPECT_EQ(g.MarkedCount(), 0);
}

TEST_F(MultiSelect, MarksFollowTheirRowsAndAnotherListHasNone) {
    TUser::SelectCell(g, 1, 0);
    TUser::SelectCell(g, 3, 0, kCtrl);
    TUser::SelectCell(g, 5, 0, kCtrl);
    // Moving the cursor by code leaves the marks alone, unlike a plain click or arrow key.
    cds.First();
    cds.Delete(); // row 0 goes: the marked rows are now 0, 2 and 4
    EXPECT_THAT(g.SelectedRows(), ElementsAre(0, 2, 4));
    // Row 2 is marked and goes. The marks were 0, 2 and 4, so 0 stays and 4 becomes 3.
    cds.SetViewRow(2);
    cds.Delete(); // a marked row goes with its mark
    EXPECT_THAT(g.SelectedRows(), ElementsAre(0, 3));
    cds.SetViewRow(1);
    cds.Insert(); // a new row comes unmarked, before the later mark
    cds.Cancel();
    EXPECT_THAT(g.SelectedRows(), ElementsAre(0, 3));
    cds.SetIndexFieldNames("CODE", TSortOrder::Descending); // another order: other rows
    EXPECT_EQ(g.MarkedCount(), 0);
    EXPECT_THAT(g.SelectedRows(), ElementsAre(g.Row())) << "only the cursor's row, again";
}

TEST_F(MultiSelect, MarkedRowsAreDrawnSelectedAndTheCursorsRowOnlyWhenMarked) {
    TUser::SelectCell(g, 1, 0);
    TUser::SelectCell(g, 3, 0, kCtrl);
    // Row 1 must remain marked: with no marks at all, the current row would be drawn as selected
    // again.
    TUser::SelectCell(g, 3, 0, kCtrl); // the cursor's row unmarked again
    TCanvas& c = g.Paint();
    auto fill = [&](int row) {
        for (const auto& op : c.OpsIn(g.CellRect(row, 0)))
            if (op.Op == TCanvasOp::Kind::FillRect)
                return op.BrushColor;
        return clNone;
    };
    EXPECT_EQ(fill(1), clHighlight);
    EXPECT_EQ(fill(3), g.Color()) << "the cursor is on it, but it is not selected";
    EXPECT_EQ(fill(2), g.Color());
}
