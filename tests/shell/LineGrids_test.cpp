// The transfer screen's two line grids in the real window, driven by the keyboard: a date typed
// into an especificação line, "Débito" picked from the side's list, the account lookup opened
// from its cell. The screen talks to a recording transport; its reference tables are SQLite.

#include "ShellTest.h"

#include "transfer/TransfContabil.h"

#include "db/Migrations.h"
#include "library/Oribal.h"
#include "platform/data/Packet.h"
#include "platform/forms/UserActions.h"
#include "platform/net/RecordingTransport.h"
#include "platform/sql/Connection.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace shell::test {
namespace {

using namespace plat;

// Packet and Answer turn literal rows into the replies that the recording transport gives the
// screen. The fixture puts login, database and transport in place before it creates the form, and
// OpenPage then brings the screen to one line page with its rows loaded. Each test presses keys
// and checks three places: the widgets for what the operator sees, the dataset for what was kept,
// and in the date test the transport's record for what was called. A reply has to be scripted
// before the key or page change that asks for it.
TRemoteValue Packet(std::vector<std::pair<std::string, TFieldType>> cols,
                    std::vector<std::vector<TValue>> rows) {
    TDataPacket p;
    for (auto& [name, type] : cols)
        p.Fields.emplace_back(name, type);
    // Values meet their fields by position, so a row lists them in the order of cols, with
    // TValue() holding the place of a field left empty.
    p.Rows = std::move(rows);
    return TRemoteValue::FromPacket(EncodeDataPacket(p));
}
// Always takes a whole reply, while Reply is given the bare value, so only the standing answers
// are wrapped here.
TCallReply Answer(TRemoteValue v) {
    TCallReply r;
    r.Value = std::move(v);
    return r;
}
constexpr TFieldType S = TFieldType::String, D = TFieldType::DateTime, F = TFieldType::Float;

class LineGridsTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        Oribal::TLoginValues v;
        v.Host = "srv-teste";
        v.Port = 7001;
        v.Operador = "OPER01";
        v.NomeOperador = "Operador Um";
        v.Session = "sessao-teste";
        Oribal::SetLogin(v);
        // An in-memory SQLite database lasts as long as its connection, so db_ keeps it open for
        // the whole test.
        db_ = OpenSQLite(":memory:");
        for (const zep::db::TMigrationScript& m : zep::db::MigrationsFor(zep::db::TProduct::SQLite))
            db_->ExecScript(m.Sql);
        db_->ExecScript("INSERT INTO EMPRESA VALUES ('01', 'Empresa Um');");
        Oribal::SetDatabase(db_.get());
        rec_.Always("GetItBem",
                    Answer(Packet({{"CDEMPRESA", S}, {"NRSEQCAPAOPEBEM", S}, {"NRSEQITCAPAOPE", S}},
                                  {{"01", "5", "3"}})));
        rec_.Always("GetCdPatrBem", Answer(Packet({{"CDPATRIBEMATIVO", S}}, {{"PAT-0042"}})));
        // The factory belongs to the class and not to one form, so it is set before CreateForm and
        // taken back in TearDown.
        TfrmTransfContabil::SetTransportFactory(rec_.Factory());
        screen_ = &Application().CreateForm<TfrmTransfContabil>();
        Show(*screen_);
        window_->resize(800, 660);
        // Lets the new size reach the layout, since later clicks are aimed at positions computed
        // from it.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The shell goes down first, while the transport and database still exist. The two globals
        // are then cleared because rec_ and db_ die with the fixture, and the next test must not
        // find pointers to them.
        TShellTest::TearDown();
        TfrmTransfContabil::SetTransportFactory(nullptr);
        Oribal::SetDatabase(nullptr);
    }

    QTableView* TableOf(TDBGrid& g) { return qobject_cast<QTableView*>(FocusWidgetOf(g)); }
    /// A click into a cell of a grid's table.
    void ClickCell(TDBGrid& g, int row, int col) {
        QTableView* t = TableOf(g);
        ASSERT_NE(t, nullptr);
        // visualRect answers in the viewport's coordinates, so the click is sent to the viewport
        // and not to the table around it.
        ClickOn(t->viewport(), t->visualRect(t->model()->index(row, col)).center());
    }
    /// The operator types the company, takes the list of one transfer "5" of asset 42 in the
    /// situation, and opens a line page of its item "3".
    void OpenPage(const char* situation, TTabSheet& page, const char* readMethod,
                  TRemoteValue lines) {
        // The situation fills IDSITCAPAOPER: "1" for the test that types a date, "2" for the one
        // that edits an entry.
        rec_.Always("GetTransContabil",
                    Answer(Packet({{"NRSEQCAPAOPEBEM", S},
                                   {"CDBEMATIVO", S},
                                   {"CDTIPOOPERBEM", S},
                                   {"IDIDENTCAPAOPER", S},
                                   {"IDTIPOFECHAOPER", S},
                                   {"IDSITCAPAOPER", S},
                                   {"DTCAPAOPEBEM", D},
                                   {"DTBAIXATOTABEMA", D}},
                                  {{"5", "42", "000001", "09", "C", situation,
                                    TValue(TDateTime::Encode(2026, 3, 1)), TValue()}})));
        ClickOn(WidgetOf(*screen_->medCdEmpresa));
        TypeText(QStringLiteral("1"));
        // Clicking the list takes the focus out of the company field, and the list's dataset has
        // to be open after that.
        ClickOn(TableOf(*screen_->dbgPadrao)->viewport(), QPoint(20, 5));
        ASSERT_TRUE(screen_->cdsTransferContabil->Active());
        TUser::ChangePage(*screen_->pgcPadrao, *screen_->tshFormulario);
        // Scripted between the two page changes because showing the line page is what reads the
        // lines.
        rec_.Reply(readMethod, std::move(lines));
        TUser::ChangePage(*screen_->pgcDadosOper, page);
        // The busy indication of the reads took the activation for a moment.
        window_->activateWindow();
        // Keys go to the focus widget, which needs an active window, so the tests start typing
        // only after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    // Only a visible line edit counts as the open editor; null means no cell is being edited.
    QLineEdit* CellEditor(TDBGrid& g) {
        for (QLineEdit* e : TableOf(g)->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    TRecordingTransport rec_;
    std::unique_ptr<TDbConnection> db_;
    TfrmTransfContabil* screen_ = nullptr;
};

TEST_F(LineGridsTest, ADateIsTypedIntoACharacteristicLineAndTheLineIsSentOnLeavingIt) {
    const std::vector<std::pair<std::string, TFieldType>> cols{
        {"CDEMPRESA", S},       {"IDSIMULOPERABEM", S}, {"NRSEQCAPAOPEBEM", S},
        {"NRSEQITCAPAOPE", S},  {"CDESPECIFICABEM", S}, {"NMESPECIFICABEM", S},
        {"IDESPECIFICABEM", S}, {"DTESPECITCAPAOP", D}, {"DSESPECITCAPAOP", S}};
    OpenPage(
        "1", *screen_->tshEspecificacao, "GetEspecItCapaOper",
        Packet(cols, {{"01", "R", "5", "3", "000001", "Data da vistoria", "01", TValue(), TValue()},
                      {"01", "R", "5", "3", "000003", "Observação", "03", TValue(), "ok"}}));
    TDBGrid& grid = *screen_->dbgEspecificacao;
    // The code column shows the especificação's name.
    EXPECT_EQ(TableOf(grid)->model()->rowCount(), 2);

    ClickCell(grid, 0, 2);
    TypeText(QStringLiteral("12052004"));
    QLineEdit* editor = CellEditor(grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("12/05/2004")) << "the date mask in the cell";

    // Both replies are ready before Down, because leaving the line makes the two calls at once.
    rec_.Reply("GetVdEspec",
               Packet({{"CDESPECIFICABEM", S}, {"NMESPECIFICABEM", S}, {"IDESPECIFICABEM", S}},
                      {{"000001", "Data da vistoria", "01"}}));
    rec_.Reply("SetEspecOperaBem", TRemoteValue());
    // Forgets the calls made while loading, so the comparison below sees only those that Down
    // causes.
    rec_.ClearRecord();
    Key(Qt::Key_Down);
    EXPECT_EQ(rec_.Methods(), (std::vector<std::string>{"GetVdEspec", "SetEspecOperaBem"}));
    TDataSet& lines = *screen_->cdsEspecOperaBem;
    // Down left the cursor on the second line; the typed date is in the first.
    lines.First();
    // The day comes first: 12052004 is shown as 12/05/2004 and kept as 12 May 2004, not 5
    // December.
    EXPECT_EQ(lines.FieldByName("DTESPECITCAPAOP").AsDateTime(), TDateTime::Encode(2004, 5, 12));
    EXPECT_EQ(lines.ChangeCount(), 0);
}

TEST_F(LineGridsTest, TheSideIsPickedAndTheAccountLookedUpByKeyboard) {
    OpenPage("2", *screen_->tshContabilizacao, "GetCtblItCapaOper",
             Packet({{"CDEMPRESA", S},
                     {"IDSIMULOPERABEM", S},
                     {"NRSEQCAPAOPEBEM", S},
                     {"NRSEQITCAPAOPE", S},
                     {"IDTIPOOPERCONT", S},
                     {"NRSEQCTBLITCAPA", S},
                     {"VRCONTCTBLITC", F},
                     {"CDHISTPADR", S},
                     {"DSHISTPADR", S},
                     {"CDCONTCTBL", S},
                     {"NMCONTCTBL", S}},
                    {{"01", "R", "5", "3", "C", "001", 150.0, "0001", "Transferência", "1.1.01.001",
                      "Caixa"}}));
    TDBGrid& grid = *screen_->dbgContabilizacao;
    ASSERT_TRUE(grid.Enabled());
    ClickCell(grid, 0, 1);
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(grid.PickListDropped());
    auto* list = TableOf(grid)->viewport()->findChild<QListWidget*>(QStringLiteral("pickList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2);
    // The list opens on the entry's own side: the row holds "C", shown as "Crédito", so one Down
    // reaches "Débito".
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Crédito"));
    Key(Qt::Key_Down);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Débito"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());

    Key(Qt::Key_Tab);
    ASSERT_EQ(grid.SelectedIndex(), 2);
    // The cell shows the word but the field keeps the code, here "D".
    EXPECT_EQ(screen_->cdsCtblCapaOpe->FieldByName("IDTIPOOPERCONT").AsString(), "D");
    rec_.Reply("GetContCtbl", Packet({{"CDCONTCTBL", S}, {"NMCONTCTBL", S}},
                                     {{"1.1.01.001", "Caixa"}, {"2.1.01.001", "Fornecedores"}}));
    QStringList offered;
    // Registered before Ctrl+Return because that key press does not return until the lookup
    // closes. The handler runs inside it, so capturing offered by reference holds.
    WhenModal([&](QWidget* w) {
        auto* t = w->findChild<QTableWidget*>(QStringLiteral("tblLinhas"));
        if (!t) {
            ADD_FAILURE() << "not the lookup";
            // Closing whatever opened ends the modal wait, so a wrong window fails the test and
            // does not hang it.
            w->close();
            return;
        }
        for (int r = 0; r < t->rowCount(); ++r)
            offered << t->item(r, 0)->text();
        QTest::keyClick(t, Qt::Key_Down);
        QTest::keyClick(t, Qt::Key_Return);
    });
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(offered, (QStringList{"1.1.01.001", "2.1.01.001"}));
    EXPECT_EQ(screen_->cdsCtblCapaOpe->FieldByName("CDCONTCTBL").AsString(), "2.1.01.001");
    // Gives the grid a chance to repaint with the chosen account before the window is grabbed.
    QApplication::processEvents();

    // The accounting page's picture, kept with the build's test artefacts.
    QDir().mkpath(QStringLiteral(ZEP_TEST_ARTEFACTS));
    // The platform's name keeps pictures from different Qt platforms from overwriting each other.
    QString file = QStringLiteral(ZEP_TEST_ARTEFACTS "/accounting-page-%1.png")
                       .arg(QGuiApplication::platformName());
    EXPECT_TRUE(window_->grab().save(file));
}

} // namespace
} // namespace shell::test
