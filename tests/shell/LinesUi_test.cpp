// The transfer screen's especificação lines and accounting entries in the shell, by keyboard,
// against a real zep-server on the demo data of each database product: typed into the grids'
// cells, stored as the cursor leaves the line, one deleted after its confirmation, and read from
// the server again when the page is shown anew.

#include "ModuleUiTest.h"

#include "platform/data/DataSet.h"
#include "platform/data/Format.h"
#include "platform/forms/Grid.h"
#include "platform/forms/PageControl.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestParams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace shell::test {
namespace {

using namespace plat;
using zep::server::TProduct;

/// Answers the next message box with Return, keeping what it said.
std::shared_ptr<TSeenBox> ReturnOnNextBox() {
    auto told = std::make_shared<TSeenBox>();
    WhenModal([told](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            told->Text = box->text();
            told->Icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                told->Buttons << b->text();
        }
        QTest::keyClick(w, Qt::Key_Return);
    });
    return told;
}

/// True when a line edit shows its caret: a column of pixels in the text's colour taller than
/// any character is.
bool CaretShown(QLineEdit* e) {
    if (!e)
        return false;
    const QImage picture = e->grab().toImage();
    const QColor ink = e->palette().color(QPalette::Text);
    const int tallest = e->fontMetrics().ascent() + 1;
    for (int x = 0; x < picture.width(); ++x) {
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            inked += picture.pixelColor(x, y) == ink ? 1 : 0;
        if (inked > tallest)
            return true;
    }
    return false;
}

constexpr int kCharacteristicKind = 1, kCharacteristicValue = 2;
constexpr int kOrder = 0, kSide = 1, kAccount = 2, kValue = 3, kHistory = 4;

class LinesUiTest : public TModuleUiTest, public ::testing::WithParamInterface<TProduct> {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        if (GetParam() == TProduct::SQLite) {
            if (server_.Port() == 0)
                GTEST_SKIP() << server_.Why();
            stored_.Product = TProduct::SQLite;
            stored_.Path = server_.Database();
            OpenTransferScreen(server_.Port(), server_.Password(), server_.Database());
            return;
        }
        ZEP_REQUIRE_PG();
#ifndef ZEP_TEST_SERVER
        GTEST_SKIP() << "this build has no zep-server";
#else
        pg_ = std::make_unique<zeptest::TTestDatabase>(TProduct::PostgreSQL);
        pgServer_ = std::make_unique<zeptest::TServerProcess>(
            ZEP_TEST_SERVER, *pg_,
            std::vector<std::string>{"--demo", "--demo-password", kPgPassword});
        stored_ = pg_->Settings();
        // The shell reaches PostgreSQL as the desktop's own read-only role.
        OpenTransferScreen(pgServer_->Port(), kPgPassword,
                           pg_->Settings().ConnInfo + " user=zep_desktop");
#endif
    }

    /// The operator's way to an operation in the list: the company typed, the list reached with
    /// Tab, the operation chosen with the arrow keys.
    void ChooseOperation(const std::string& number) {
        TypeText(QStringLiteral("01"));
        for (int i = 0; i < 4; ++i)
            Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ListView());
        TDataSet& list = *Grid().DataSet();
        int row = -1;
        for (int r = 0; r < list.ViewRowCount(); ++r)
            if (ValueToText(Grid().RowValue(r, "NRSEQCAPAOPEBEM")) == number)
                row = r;
        ASSERT_GE(row, 0) << "operation " << number << " listed";
        for (int r = Grid().Row(); r < row; ++r)
            Press(Qt::Key_Down);
        ASSERT_EQ(Grid().Row(), row);
    }
    /// From the list to a line page of the current operation: the form's page and the line page
    /// chosen on their tabs with the arrow keys.
    void OpenPage(const char* page) {
        // Ctrl+Shift+Tab leaves the list for the tabs of its page control.
        Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        Press(Qt::Key_Right);
        ASSERT_EQ(Control<TPageControl>("pgcPadrao").ActivePage(),
                  &Control<TTabSheet>("tshFormulario"));
        Press(Qt::Key_Tab); // the operation-data pages' tabs
        auto& pages = Control<TPageControl>("pgcDadosOper");
        TTabSheet& wanted = Control<TTabSheet>(page);
        for (int i = 0; i < 3 && pages.ActivePage() != &wanted; ++i)
            Press(Qt::Key_Right);
        ASSERT_EQ(pages.ActivePage(), &wanted);
    }
    void OpenOperationPage(const std::string& number, const char* page) {
        ChooseOperation(number);
        if (!HasFatalFailure())
            OpenPage(page);
    }
    /// Opens a cell's lookup with Ctrl+Return and chooses the row of the code with the arrow keys
    /// and Return; gives the codes it offered.
    QStringList ChooseInLookup(const QString& code) {
        QStringList offered;
        WhenModal([&offered, code](QWidget* w) {
            auto* t = w->findChild<QTableWidget*>(QStringLiteral("tblLinhas"));
            if (!t) {
                ADD_FAILURE() << "not the lookup: " << w->metaObject()->className();
                w->close();
                return;
            }
            for (int r = 0; r < t->rowCount(); ++r)
                offered << t->item(r, 0)->text();
            for (int r = 0; r < t->rowCount() && t->currentRow() != offered.indexOf(code); ++r)
                QTest::keyClick(t, Qt::Key_Down);
            QTest::keyClick(t, Qt::Key_Return);
        });
        Press(Qt::Key_Return, Qt::ControlModifier);
        return offered;
    }
    /// Another page and back, by their tabs: the lines are read from the server again.
    /// The tabs show where the keyboard's focus is while they have it.
    void ShowPageAgain(TDBGrid& grid) {
        Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        auto& pages = Control<TPageControl>("pgcDadosOper");
        QWidget* tabs = view_->FocusWidgetOf(pages);
        ASSERT_EQ(QApplication::focusWidget(), tabs);
        const QImage focused = tabs->grab().toImage();
        TTabSheet* page = pages.ActivePage();
        Press(Qt::Key_Left);
        ASSERT_NE(pages.ActivePage(), page);
        Press(Qt::Key_Right);
        ASSERT_EQ(pages.ActivePage(), page);
        Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), view_->FocusWidgetOf(grid));
        EXPECT_NE(tabs->grab().toImage(), focused) << "the focused tabs looked like the others";
    }
    /// The up and down keys to the view row whose field holds the value.
    void GoToRow(TDBGrid& grid, const char* field, const std::string& value) {
        const int row = RowOf(grid, field, value);
        ASSERT_GE(row, 0) << field << " " << value;
        for (int i = 0; i < grid.DataSet()->ViewRowCount() && grid.Row() != row; ++i)
            Press(grid.Row() < row ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(grid.Row(), row);
    }
    /// Tab or Shift+Tab to a column of the grid.
    void GoToColumn(TDBGrid& grid, int col) {
        for (int i = 0; i < grid.ColumnCount() && grid.SelectedIndex() != col; ++i)
            Press(Qt::Key_Tab, grid.SelectedIndex() < col ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_EQ(grid.SelectedIndex(), col);
    }
    /// A new entry by Insert, after the others and from its first column: its order typed,
    /// then the side's list dropped with Alt+Down.
    void StartEntry(TDBGrid& grid, const QString& order) {
        Press(Qt::Key_Insert);
        ASSERT_EQ(grid.DataSet()->State(), TDataSetState::Insert);
        EXPECT_EQ(grid.Row(), grid.DataSet()->ViewRowCount() - 1) << "at the end";
        ASSERT_EQ(grid.SelectedIndex(), kOrder);
        TypeText(order);
        Press(Qt::Key_Tab);
        ASSERT_EQ(grid.SelectedIndex(), kSide);
        Press(Qt::Key_Down, Qt::AltModifier);
    }
    /// The grid's context menu opens on a right-click, which chooses the row first, and on
    /// Shift+F10, with the commands of every table first; "Copiar" copies the row.
    void ExpectContextMenu(TDBGrid& grid) {
        SCOPED_TRACE(grid.Name());
        QTableView* t = TableOf(grid);
        ASSERT_GT(t->model()->rowCount(), 1);
        KeepActive();
        auto seen = AnswerNextMenu(QStringLiteral("Copiar"));
        RightClickOn(t->viewport(), t->visualRect(t->model()->index(1, 0)).center());
        ASSERT_TRUE(seen->Opened) << "right-click";
        EXPECT_EQ(seen->Entries.mid(0, 2),
                  (QStringList{QStringLiteral("Copiar"), QStringLiteral("Exportar CSV…")}));
        EXPECT_EQ(grid.Row(), 1);
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
            t->model()->index(1, 0).data().toString() + '\t'));
        KeepActive(); // the offscreen platform leaves no window active after a popup
        seen = AnswerNextMenu();
        Press(Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(seen->Opened) << "Shift+F10";
        KeepActive();
        EXPECT_EQ(QApplication::focusWidget(), t);
    }
    QTableView* TableOf(TDBGrid& grid) {
        return qobject_cast<QTableView*>(view_->FocusWidgetOf(grid));
    }
    /// The view's index of a cell, by the grid's column.
    QModelIndex CellIndex(TDBGrid& grid, int row, int col) {
        int q = 0; // the view leaves hidden columns out
        for (int c = 0; c < col; ++c)
            q += grid.Columns(c).Visible ? 1 : 0;
        return TableOf(grid)->model()->index(row, q);
    }
    /// The text the grid's view model gives a cell, by the grid's column.
    QString Shown(TDBGrid& grid, int row, int col) {
        return CellIndex(grid, row, col).data().toString();
    }
    /// The view row whose field holds the value (-1 when none).
    int RowOf(TDBGrid& grid, const char* field, const std::string& value) {
        for (int r = 0; r < grid.DataSet()->ViewRowCount(); ++r)
            if (ValueToText(grid.RowValue(r, field)) == value)
                return r;
        return -1;
    }
    /// What the window paints in a cell of the line just left, whose field holds the value: the
    /// model's text, as it paints once the lines are read again, and no editor over it.
    void ExpectLeftCellDrawn(TDBGrid& grid, const char* field, const std::string& value, int col,
                             const QString& text) {
        const int row = RowOf(grid, field, value);
        ASSERT_GE(row, 0) << field << " " << value;
        EXPECT_NE(grid.Row(), row) << "the cursor left the line";
        EXPECT_EQ(EditorText(grid), std::nullopt);
        EXPECT_EQ(Shown(grid, row, col), text);
        const QStringList drawn = DrawnTexts(*TableOf(grid), CellIndex(grid, row, col));
        EXPECT_EQ(drawn, QStringList{text}) << "drawn: " << drawn.join(" | ").toStdString();
    }
    /// The line whose field holds the value deleted with Ctrl+D, its confirmation answered Sim
    /// with Return; the deletion is sent at once.
    void DeleteLine(TDBGrid& grid, const char* field, const std::string& value) {
        GoToRow(grid, field, value);
        TDataSet& lines = *grid.DataSet();
        const int before = lines.RecordCount();
        auto confirm = ReturnOnNextBox();
        Press(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(confirm->Text, QStringLiteral("Confirma a exclusão do registro?"));
        EXPECT_EQ(confirm->Buttons, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
        EXPECT_EQ(lines.RecordCount(), before - 1);
        EXPECT_EQ(lines.ChangeCount(), 0);
    }
    /// Every row as the grid's view shows it: the columns' texts, a blank between them.
    QStringList ShownRows(TDBGrid& grid, std::initializer_list<int> cols) {
        QStringList rows;
        for (int r = 0; r < grid.DataSet()->ViewRowCount(); ++r) {
            QStringList cells;
            for (int c : cols)
                cells << Shown(grid, r, c);
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }
    /// The text the in-cell editor shows, or nothing when no editor is open.
    std::optional<QString> EditorText(TDBGrid& grid) {
        QLineEdit* e = CellEditor(grid);
        return e ? std::optional(e->text()) : std::nullopt;
    }
    bool CellButtonShown(TDBGrid& grid) {
        for (QToolButton* b : TableOf(grid)->viewport()->findChildren<QToolButton*>())
            if (b->isVisible())
                return true;
        return false;
    }
    QLineEdit* CellEditor(TDBGrid& grid) {
        for (QLineEdit* e : TableOf(grid)->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    /// Rows of the server's database, as the server stored them.
    std::vector<zep::server::TRow> Stored(const std::string& sql) {
        return zep::server::TDatabase::Open(stored_)->Query(sql);
    }
    void KeepPicture(const char* name) {
        QDir().mkpath(QStringLiteral(ZEP_TEST_ARTEFACTS));
        const QString file =
            QStringLiteral(ZEP_TEST_ARTEFACTS "/%1-%2-%3.png")
                .arg(QLatin1String(name),
                     QLatin1String(GetParam() == TProduct::SQLite ? "sqlite" : "postgresql"),
                     QGuiApplication::platformName());
        EXPECT_TRUE(windows_->WindowOf(*screen_)->grab().save(file));
    }

    static constexpr const char* kPgPassword = "senha-das-linhas";
    std::unique_ptr<zeptest::TTestDatabase> pg_;
    std::unique_ptr<zeptest::TServerProcess> pgServer_;
    zep::server::TDbSettings stored_;
};

const char* const kRevaluation = "0000000002"; // pending, with a date and a text line
const char* const kTransfer = "0000000003";    // processed, with a debit and a credit
const char* const kPendingTransfer = "0000000001";

TEST_P(LinesUiTest, CharacteristicLinesAreLoadedTypedStoredDeletedAndReadBack) {
    OpenOperationPage(kRevaluation, "tshEspecificacao");
    TDBGrid& grid = Control<TDBGrid>("dbgEspecificacao");
    TDataSet& lines = *grid.DataSet();
    ASSERT_EQ(lines.RecordCount(), 2);
    ExpectContextMenu(grid);

    // The load command adds the line of the type's number especificação.
    auto loaded = ReturnOnNextBox();
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(loaded->Text, QStringLiteral("Especificação carregada com sucesso."));
    EXPECT_EQ(loaded->Icon, QMessageBox::Information);
    ASSERT_EQ(QApplication::focusWidget(), view_->FocusWidgetOf(grid));
    ASSERT_EQ(lines.RecordCount(), 3);

    // The date through the cell's date mask; the line goes to the server as the cursor leaves.
    GoToRow(grid, "CDESPECIFICABEM", "000001");
    GoToColumn(grid, kCharacteristicValue);
    TypeText(QStringLiteral("12052004"));
    EXPECT_EQ(EditorText(grid), QStringLiteral("12/05/2004"));
    EXPECT_TRUE(CaretShown(CellEditor(grid))) << "the operator sees where typing goes";
    Press(Qt::Key_Down);
    EXPECT_EQ(lines.State(), TDataSetState::Browse);
    EXPECT_EQ(lines.ChangeCount(), 0);
    ExpectLeftCellDrawn(grid, "CDESPECIFICABEM", "000001", kCharacteristicValue,
                        QStringLiteral("12/05/2004"));

    // A stored line leaves the cell closed to typing until its column is entered again.
    GoToRow(grid, "CDESPECIFICABEM", "000002");
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    Press(Qt::Key_Tab);
    TypeText(QStringLiteral("1500,50"));
    EXPECT_EQ(EditorText(grid), QStringLiteral("1500,50"));
    Press(Qt::Key_Down);
    EXPECT_EQ(lines.ChangeCount(), 0);
    // The number as stored, not as typed.
    ExpectLeftCellDrawn(grid, "CDESPECIFICABEM", "000002", kCharacteristicValue,
                        QStringLiteral("1500,5"));

    DeleteLine(grid, "CDESPECIFICABEM", "000003");

    ShowPageAgain(grid);
    ASSERT_EQ(lines.RecordCount(), 2);
    const QStringList shown = ShownRows(grid, {kCharacteristicKind, kCharacteristicValue});
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Data 12/05/2004"), QStringLiteral("Valor 1500,5")}));
    const auto rows = Stored("SELECT CDESPECIFICABEM, DTESPECITCAPAOP, VRESPECITCAPAOP FROM "
                             "ESPECITCAPAOPER WHERE CDEMPRESA = '01' AND NRSEQCAPAOPEBEM = "
                             "'0000000002' ORDER BY CDESPECIFICABEM");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(zep::server::TDatabase::DateOf(rows[0][1]).DateTime(),
              TDateTime::Encode(2004, 5, 12));
    EXPECT_EQ(ValueToText(rows[1][2]), "1500,5");
    KeepPicture("characteristic-lines");
}

TEST_P(LinesUiTest, EntriesAreTypedWithTheAccountLookupStoredDeletedAndReadBack) {
    OpenOperationPage(kTransfer, "tshContabilizacao");
    Press(Qt::Key_Tab);
    TDBGrid& grid = Control<TDBGrid>("dbgContabilizacao");
    ASSERT_EQ(QApplication::focusWidget(), view_->FocusWidgetOf(grid));
    TDataSet& entries = *grid.DataSet();
    ASSERT_EQ(entries.RecordCount(), 2);
    ExpectContextMenu(grid);

    // The first entry: its account chosen in the lookup that Ctrl+Return opens.
    StartEntry(grid, QStringLiteral("3"));
    auto* pick = TableOf(grid)->viewport()->findChild<QListWidget*>(QStringLiteral("pickList"));
    ASSERT_TRUE(pick && pick->isVisible());
    QStringList sides;
    for (int i = 0; i < pick->count(); ++i)
        sides << pick->item(i)->text();
    EXPECT_EQ(sides, (QStringList{QStringLiteral("Crédito"), QStringLiteral("Débito")}));
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    Press(Qt::Key_Tab);
    ASSERT_EQ(grid.SelectedIndex(), kAccount);
    EXPECT_EQ(Shown(grid, grid.Row(), kSide), QStringLiteral("Débito"));
    const QStringList offered = ChooseInLookup(QStringLiteral("3.1.1.01.0001"));
    EXPECT_TRUE(offered.contains(QStringLiteral("3.1.1.01.0001")))
        << offered.join(' ').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("1.2.3.09.0001"))) << "a credit-only account";
    // The choice stands in the cell as it was made: the key that opened the lookup typed nothing.
    EXPECT_EQ(entries.FieldByName("CDCONTCTBL").AsString(), "3.1.1.01.0001");
    EXPECT_EQ(entries.FieldByName("NMCONTCTBL").AsString(), "Despesa de depreciação");
    Press(Qt::Key_Tab);
    ASSERT_EQ(grid.SelectedIndex(), kValue);
    TypeText(QStringLiteral("10,5"));
    Press(Qt::Key_Tab);
    TypeText(QStringLiteral("3"));
    Press(Qt::Key_Up); // the entry goes to the server as the cursor leaves it
    ASSERT_EQ(entries.State(), TDataSetState::Browse);
    EXPECT_EQ(entries.ChangeCount(), 0);
    ExpectLeftCellDrawn(grid, "NRSEQCTBLITCAPA", "003", kValue, QStringLiteral("10,50"));

    // The second entry typed: the credit side first in the list, the account through its mask.
    StartEntry(grid, QStringLiteral("4"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Tab);
    TypeText(QStringLiteral("123090001"));
    EXPECT_EQ(EditorText(grid), QStringLiteral("1.2.3.09.0001"));
    Press(Qt::Key_Tab);
    TypeText(QStringLiteral("7,25"));
    Press(Qt::Key_Tab);
    ASSERT_EQ(grid.SelectedIndex(), kHistory);
    TypeText(QStringLiteral("4"));
    Press(Qt::Key_Up);
    ASSERT_EQ(entries.State(), TDataSetState::Browse);
    EXPECT_EQ(entries.ChangeCount(), 0);
    ASSERT_EQ(entries.RecordCount(), 4);

    // While an existing entry is edited only its value takes typing: the side's cell offers no
    // list to choose from, by keyboard or by mouse.
    GoToRow(grid, "NRSEQCTBLITCAPA", "001");
    GoToColumn(grid, kValue);
    TypeText(QStringLiteral("9"));
    GoToColumn(grid, kSide);
    ASSERT_EQ(entries.State(), TDataSetState::Edit);
    Press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(grid.PickListDropped());
    EXPECT_FALSE(CellButtonShown(grid)) << "no drop-down button on a cell closed to editing";
    Press(Qt::Key_Escape);
    ASSERT_EQ(entries.State(), TDataSetState::Browse);

    // The demo's credit goes, after its confirmation.
    DeleteLine(grid, "NRSEQCTBLITCAPA", "002");

    ShowPageAgain(grid);
    ASSERT_EQ(entries.RecordCount(), 3);
    QStringList shown = ShownRows(grid, {kOrder, kSide, kValue});
    shown.sort();
    // The demo debit's value follows its asset's figures.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("001 Débito "))) << shown[0].toStdString();
    EXPECT_EQ(shown.mid(1), (QStringList{QStringLiteral("003 Débito 10,50"),
                                         QStringLiteral("004 Crédito 7,25")}));
    const auto rows = Stored("SELECT NRSEQCTBLITCAPA, IDTIPOOPERCONT, CDCONTCTBL, VRCONTCTBLITC, "
                             "CDHISTPADR FROM CTBLITCAPAOPER WHERE CDEMPRESA = '01' AND "
                             "NRSEQCAPAOPEBEM = '0000000003' ORDER BY NRSEQCTBLITCAPA");
    ASSERT_EQ(rows.size(), 3u);
    auto text = [](const zep::server::TRow& r) {
        return ValueToText(r[0]) + " " + ValueToText(r[1]) + " " + ValueToText(r[2]) + " " +
               ValueToText(r[4]);
    };
    EXPECT_EQ(text(rows[1]), "003 D 3.1.1.01.0001 0003");
    EXPECT_EQ(rows[1][3].Float(), 10.5);
    EXPECT_EQ(text(rows[2]), "004 C 1.2.3.09.0001 0004");
    EXPECT_EQ(rows[2][3].Float(), 7.25);
    KeepPicture("accounting-entries");
}

TEST_P(LinesUiTest, TheFirstEntryOfAnOperationJustProcessedStartsFromTheAccountLookup) {
    ChooseOperation(kPendingTransfer);
    auto processed = ReturnOnNextBox();
    Press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(processed->Text, QStringLiteral("Transferência contábil realizada com sucesso."));
    ASSERT_EQ(ValueToText(Grid().RowValue(Grid().Row(), "NRSEQCAPAOPEBEM")), kPendingTransfer);
    OpenPage("tshContabilizacao");
    Press(Qt::Key_Tab);
    TDBGrid& grid = Control<TDBGrid>("dbgContabilizacao");
    TDataSet& entries = *grid.DataSet();
    ASSERT_EQ(entries.RecordCount(), 0);

    // The lookup on the empty list starts the entry and asks for its side first.
    GoToColumn(grid, kAccount);
    auto side = ReturnOnNextBox();
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(side->Text, QStringLiteral("Tipo de Conta deve ser informado."));
    ASSERT_EQ(entries.State(), TDataSetState::Insert);
    ASSERT_EQ(grid.SelectedIndex(), kSide);
    Press(Qt::Key_Down, Qt::AltModifier);
    Press(Qt::Key_Return); // "Crédito", the list's first
    Press(Qt::Key_Tab);
    const QStringList offered = ChooseInLookup(QStringLiteral("1.2.3.09.0001"));
    EXPECT_TRUE(offered.contains(QStringLiteral("1.2.3.09.0001"))) << "a credit account";
    EXPECT_EQ(entries.FieldByName("NMCONTCTBL").AsString(), "Depreciação acumulada");
    GoToColumn(grid, kOrder);
    TypeText(QStringLiteral("1"));
    GoToColumn(grid, kValue);
    TypeText(QStringLiteral("250"));
    Press(Qt::Key_Tab);
    TypeText(QStringLiteral("4"));
    Press(Qt::Key_G, Qt::ControlModifier); // the confirm command stores it
    ASSERT_EQ(entries.State(), TDataSetState::Browse);
    EXPECT_EQ(entries.ChangeCount(), 0);

    ShowPageAgain(grid);
    EXPECT_EQ(ShownRows(grid, {kOrder, kSide, kValue}),
              QStringList{QStringLiteral("001 Crédito 250,00")});
    const auto rows = Stored("SELECT NRSEQCTBLITCAPA, IDTIPOOPERCONT, CDCONTCTBL, CDHISTPADR FROM "
                             "CTBLITCAPAOPER WHERE CDEMPRESA = '01' AND NRSEQCAPAOPEBEM = "
                             "'0000000001'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ValueToText(rows[0][0]) + " " + ValueToText(rows[0][1]) + " " +
                  ValueToText(rows[0][2]) + " " + ValueToText(rows[0][3]),
              "001 C 1.2.3.09.0001 0004");
}

INSTANTIATE_TEST_SUITE_P(Products, LinesUiTest, zeptest::BothProducts(), zeptest::ProductName);

} // namespace
} // namespace shell::test
