// The screen against a real zep-server process on the demo data: the operator lists every
// operation of a company and checks an asset while entering a new operation.

#include "tests/transfer/ServerScreenFixture.h"

#include "platform/forms/UserActions.h"
#include "tests/support/TestParams.h"

using namespace plat;

namespace {

class EndToEnd : public transftest::TServerScreenFixture {
protected:
    void SetUp() override { StartServer(6, 2); }

    /// Logs the operator in and opens the screen on the shared database connection.
    void OpenScreen() {
        LogIn();
        S = &Application().CreateForm<TfrmTransfContabil>();
        ASSERT_TRUE(S->netTransferContabil->Connected())
            << S->netTransferContabil->LastConnectError();
    }

    /// One text column of the first row of a query on the demo database.
    std::string One(const std::string& query, const TParams& params = {}) {
        const TResultSet r = sql->Query(query, params);
        return r.Rows.empty() || r.Rows[0][0].IsNull() ? std::string() : r.Rows[0][0].Text();
    }
};

TEST_P(EndToEnd, ListsEveryOperationOfTheCompanyAndChecksAnAsset) {
    OpenScreen();
    const TResultSet stored =
        sql->Query("SELECT NRSEQCAPAOPEBEM FROM CAPAOPERABEM WHERE CDEMPRESA = '01'");
    ASSERT_FALSE(stored.Rows.empty()) << "the demo data holds operations of company 01";

    // Every period: both dates blank.
    S->depDtInicial->SetDate(TDateTime());
    S->depDtFinal->SetDate(TDateTime());
    TUser::Type(*S->medCdEmpresa, "1");
    TUser::Focus(*S->dbgPadrao);
    EXPECT_EQ(S->edtNmEmpresa->Text(), One("SELECT NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = '01'"));
    ASSERT_TRUE(S->cdsTransferContabil->Active());
    EXPECT_EQ(S->cdsTransferContabil->RecordCount(), static_cast<int>(stored.Rows.size()));
    // The first operation's asset is shown by its patrimony code.
    const std::string firstAsset = S->cdsTransferContabil->FieldByName("CDBEMATIVO").AsString();
    EXPECT_EQ(S->dbeCdNrBem->Text(),
              One("SELECT CDPATRIBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = "
                  ":P_CDBEMATIVO",
                  {{"P_CDBEMATIVO", firstAsset}}));
    EXPECT_EQ(port.BusyDepth(), 0);

    // A new operation: its item is numbered by the server; an asset typed is checked there.
    TUser::Click(*S->sbtIncluir);
    ASSERT_EQ(S->cdsItCapa->State(), TDataSetState::Insert);
    EXPECT_FALSE(S->cdsItCapa->FieldByName("NRSEQITCAPAOPE").AsString().empty());

    const TResultSet asset = sql->Query(
        "SELECT CDPATRIBEMATIVO, CDBEMATIVO, NMBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' "
        "ORDER BY CDBEMATIVO");
    ASSERT_FALSE(asset.Rows.empty());
    port.ExpectError("Bem não cadastrado.");
    TUser::Type(*S->dbeCdNrBem, "PAT-NAO-EXISTE");
    TUser::Focus(*S->depDtOper);
    EXPECT_EQ(S->ActiveControl(), S->dbeCdNrBem);

    TUser::Type(*S->dbeCdNrBem, std::string(30, '\b') + asset.Rows[0][0].Text());
    TUser::Focus(*S->depDtOper);
    EXPECT_EQ(S->ActiveControl(), S->depDtOper);
    EXPECT_EQ(S->dbeNmNrBem->Text(), asset.Rows[0][2].Text());
    EXPECT_EQ(Cli_zep00700::stbemativo, asset.Rows[0][1].Text());
    ASSERT_TRUE(S->cdsDeprBemAtivo->Active());
    EXPECT_EQ(S->cdsDeprBemAtivo->RecordCount(), 1);
    EXPECT_TRUE(port.Pending().empty());
    EXPECT_EQ(port.BusyDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Products, EndToEnd, zeptest::BothProducts(), zeptest::ProductName);

} // namespace
