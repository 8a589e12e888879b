// Especificação lines and accounting entries typed on the screen against a real zep-server
// process on the demo data, stored, and read back after a reload.

#include "tests/transfer/ServerScreenFixture.h"

#include "platform/data/Format.h"
#include "platform/forms/Grid.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/UserActions.h"
#include "tests/support/TestParams.h"

using namespace plat;

namespace {

// Positions of the accounting grid's columns, in the order Tab visits them. The entry test checks
// SelectedIndex() against them after each Tab, so a column moved in the grid has to be moved here
// too.
constexpr int kOrder = 0, kSide = 1, kAccount = 2, kValue = 3, kHistory = 4;

class LinesEndToEnd : public transftest::TServerScreenFixture {
protected:
    void SetUp() override {
        StartServer(12, 1);
        // Without a server the form is never created here, so the test bodies and TearDown()
        // repeat this check before they go on.
        if (!server)
            return; // skipped
        LogIn();
        S = &Application().CreateForm<TfrmTransfContabil>();
        // The demo's ledger accounts are written in this picture.
        S->cdsCtblCapaOpe->FieldByName("CDCONTCTBL").SetEditMask("9.9.9.99.9999;1;_");
    }

    /// The list of the default period, the demo operation `number` current, one of its line
    /// pages in front.
    void OpenOperation(const std::string& number, TTabSheet& page) {
        // Typing the company and then focusing the grid leaves the selection panel, and that is
        // what loads the list.
        TUser::Type(*S->medCdEmpresa, "1");
        TUser::Focus(*S->dbgPadrao);
        TDataSet& list = *S->cdsTransferContabil;
        int row = -1;
        // The comparison is on text, so `number` has to be given with its leading zeros, as in
        // 0000000001. If no row matches, `row` stays -1 and the assertion below reports the
        // number.
        for (int r = 0; r < list.ViewRowCount(); ++r)
            if (ValueToText(S->dbgPadrao->RowValue(r, "NRSEQCAPAOPEBEM")) == number)
                row = r;
        ASSERT_GE(row, 0) << "operation " << number << " in the list";
        // The row is chosen before the pages are changed, because the lines are read for whichever
        // operation is current in the list.
        TUser::SelectCell(*S->dbgPadrao, row, 0);
        TUser::ChangePage(*S->pgcPadrao, *S->tshFormulario);
        TUser::ChangePage(*S->pgcDadosOper, page);
        ASSERT_TRUE(port.Pending().empty());
    }
    /// Another page and back: the lines are read again from the server.
    void Reload(TTabSheet& page) {
        TUser::ChangePage(*S->pgcDadosOper, *S->tshDadosOperacao);
        TUser::ChangePage(*S->pgcDadosOper, page);
    }
    // Returns the first column of a query that finds exactly one row. Any other count comes back
    // as a text such as "<0 rows>", so a failed comparison shows how many rows there were.
    std::string Text(const std::string& query) {
        const TResultSet r = sql->Query(query);
        return r.Rows.size() == 1 ? ValueToText(r.Rows[0][0])
                                  : "<" + std::to_string(r.Rows.size()) + " rows>";
    }
    void TearDown() override {
        // Checked before the base class tears down: no scripted dialog may be left unanswered, and
        // each busy indication that was shown must be hidden again, which brings the depth back to
        // 0.
        if (server) {
            EXPECT_TRUE(port.Pending().empty());
            EXPECT_EQ(port.BusyDepth(), 0);
        }
        TServerScreenFixture::TearDown();
    }
};

TEST_P(LinesEndToEnd, APendingTransferGetsItsCharacteristicLinesLoadedAndOneValueTyped) {
    if (!server)
        return;
    OpenOperation("0000000001", *S->tshEspecificacao);
    TClientDataSet& lines = *S->cdsEspecOperaBem;
    // The message is scripted before the key is pressed, because it appears while Ctrl+A is still
    // being handled.
    port.ExpectMessage("Especificação carregada com sucesso.", TMsgIcon::Information);
    TUser::PressKey(*S->dbgEspecificacao, vk::Char('A'), {false, true, false});
    ASSERT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(lines.FieldByName("CDESPECIFICABEM").AsString(), "000004");
    EXPECT_EQ(lines.FieldByName("IDESPECIFICABEM").Text(), "Texto");

    TDBGrid& grid = *S->dbgEspecificacao;
    TUser::SelectCell(grid, 0, 2);
    TUser::TypeInCell(grid, "Processo 123/2026");
    TUser::PressKey(grid, vk::Down); // the line posts, and a new one starts
    TUser::PressKey(grid, vk::Up);   // the new one, untouched, goes
    EXPECT_EQ(lines.RecordCount(), 1);
    // No change is left waiting in the client dataset, so the typed value has already been sent.
    // The query below then reads the table directly, without going through the screen.
    EXPECT_EQ(lines.ChangeCount(), 0);
    EXPECT_EQ(Text("SELECT DSESPECITCAPAOP FROM ESPECITCAPAOPER WHERE CDEMPRESA = '01' AND "
                   "NRSEQCAPAOPEBEM = '0000000001' AND CDESPECIFICABEM = '000004'"),
              "Processo 123/2026");

    Reload(*S->tshEspecificacao);
    ASSERT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(lines.FieldByName("VALOR").Text(), "Processo 123/2026");
    EXPECT_EQ(lines.FieldByName("OPERATU").AsString(), Oribal::NomeOperador());
}

TEST_P(LinesEndToEnd, AProcessedTransferGetsADebitAndACreditEntryTypedInTheGrid) {
    if (!server)
        return;
    OpenOperation("0000000003", *S->tshContabilizacao);
    TClientDataSet& entries = *S->cdsCtblCapaOpe;
    // The demo operation already has two entries. That is why the typed ones are numbered 3 and 4,
    // and why four are expected after the reload.
    ASSERT_EQ(entries.RecordCount(), 2);
    TDBGrid& grid = *S->dbgContabilizacao;
    // Values as a user types them, in short form. The stored row has them completed: order 3
    // becomes 003, Débito becomes D, account 311010001 becomes 3.1.1.01.0001 through the edit
    // mask, and history 3 becomes 0003.
    struct {
        const char* Order;
        const char* Side;
        const char* Account;
        const char* History;
    } typed[] = {{"3", "Débito", "311010001", "3"}, {"4", "Crédito", "123090001", "4"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.Order);
        // Each round starts from the first row, so the check after Insert shows that the new entry
        // goes to the end wherever the cursor stood.
        TUser::SelectCell(grid, 0, kOrder);
        TUser::PressKey(grid, vk::Insert);
        ASSERT_EQ(entries.State(), TDataSetState::Insert);
        ASSERT_EQ(grid.Row(), entries.ViewRowCount() - 1) << "a new entry goes last";
        TUser::TypeInCell(grid, t.Order);
        TUser::Tab(*S);
        ASSERT_EQ(grid.SelectedIndex(), kSide);
        TUser::ChoosePick(grid, t.Side);
        TUser::Tab(*S);
        ASSERT_EQ(grid.SelectedIndex(), kAccount);
        TUser::TypeInCell(grid, t.Account);
        TUser::Tab(*S);
        ASSERT_EQ(grid.SelectedIndex(), kValue);
        // Typed with a decimal comma; the stored number is compared as 10.5.
        TUser::TypeInCell(grid, "10,5");
        TUser::Tab(*S);
        ASSERT_EQ(grid.SelectedIndex(), kHistory);
        TUser::TypeInCell(grid, t.History);
        TUser::PressKey(grid, vk::Up); // the entry posts when the cursor leaves it
        ASSERT_EQ(entries.State(), TDataSetState::Browse);
        EXPECT_EQ(entries.ChangeCount(), 0);
        ASSERT_TRUE(port.Pending().empty());
    }
    // Limited to the two new numbers and sorted by them, so row 0 is the debit and row 1 the
    // credit.
    const TResultSet stored = sql->Query(
        "SELECT NRSEQCTBLITCAPA, IDTIPOOPERCONT, CDCONTCTBL, VRCONTCTBLITC, CDHISTPADR FROM "
        "CTBLITCAPAOPER WHERE CDEMPRESA = '01' AND NRSEQCAPAOPEBEM = '0000000003' AND "
        "NRSEQCTBLITCAPA IN ('003', '004') ORDER BY NRSEQCTBLITCAPA");
    ASSERT_EQ(stored.Rows.size(), 2u);
    EXPECT_EQ(ValueToText(stored.Rows[0][1]), "D");
    EXPECT_EQ(ValueToText(stored.Rows[0][2]), "3.1.1.01.0001");
    EXPECT_EQ(stored.Rows[0][3].Float(), 10.5);
    EXPECT_EQ(ValueToText(stored.Rows[0][4]), "0003");
    EXPECT_EQ(ValueToText(stored.Rows[1][1]), "C");
    EXPECT_EQ(ValueToText(stored.Rows[1][2]), "1.2.3.09.0001");
    EXPECT_EQ(ValueToText(stored.Rows[1][4]), "0004");

    Reload(*S->tshContabilizacao);
    EXPECT_EQ(entries.RecordCount(), 4);
    // The reloaded rows are searched by entry number, so their order in the grid does not matter.
    // The stored D has to be shown as Débito again.
    bool debitShown = false;
    for (int r = 0; r < entries.ViewRowCount(); ++r)
        debitShown |= ValueToText(grid.RowValue(r, "NRSEQCTBLITCAPA")) == "003" &&
                      grid.CellText(r, kSide) == "Débito";
    EXPECT_TRUE(debitShown);
}

// Every test of the fixture runs once per database product, so the SQL in the tests has to be
// valid in both SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Products, LinesEndToEnd,
                         ::testing::Values(zep::server::TProduct::SQLite,
                                           zep::server::TProduct::PostgreSQL),
                         zeptest::ProductName);

} // namespace
