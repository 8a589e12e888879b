// A transfer and a revaluation typed from scratch against a real zep-server process on the demo
// data, confirmed, stored and listed as pending.

#include "tests/transfer/ServerScreenFixture.h"

#include "batch/Cli_zep00701.h"
#include "platform/data/Format.h"
#include "platform/forms/UserActions.h"
#include "tests/support/TestParams.h"

using namespace plat;

namespace {

/// Demo assets a new operation can take today: depreciating, not written off, in no operation
/// yet, and last depreciated before today.
std::vector<std::vector<TValue>> FreeAssets(TDbConnection& sql) {
    const TResultSet r = sql.Query(
        "SELECT CDPATRIBEMATIVO, CDBEMATIVO, CDGRUPOBEM, QTMESJADEPBEM, QTMESDEPBEM, "
        "DTINIDEPRECBEM, DTULTDEPBEM, CDTIPODEPREC FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
        "DTBAIXATOTABEMA IS NULL AND VRFALTADEPBEM > 0 AND QTMESDEPBEM > 12 AND CDBEMATIVO NOT IN "
        "(SELECT CDBEMATIVO FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01') ORDER BY CDBEMATIVO");
    std::vector<std::vector<TValue>> out;
    const TDateTime today = TClock::Today();
    for (const auto& row : r.Rows)
        if (row[5].IsNull() || row[5].DateTime() <= today)
            if (row[6].IsNull() || row[6].DateTime() < today)
                out.push_back(row);
    return out;
}

class LifeCycleEndToEnd : public transftest::TServerScreenFixture {
protected:
    void SetUp() override {
        StartServer(12, 1);
        if (!server)
            return; // skipped
        LogIn();
        Cli_zep00701::Initialization();
        S = &Application().CreateForm<TfrmTransfContabil>();
        Cli_zep00700::frmTransfContabil = S;
    }
    void TearDown() override {
        TServerScreenFixture::TearDown();
        Cli_zep00701::Finalization();
        Cli_zep00700::frmTransfContabil = nullptr;
    }

    /// The list of the default period, then a new operation with type, motive and responsible.
    void StartNew(const std::string& type, const std::string& motive) {
        TUser::Type(*S->medCdEmpresa, "1");
        TUser::Focus(*S->dbgPadrao);
        ASSERT_TRUE(S->sbtIncluir->Enabled());
        TUser::Click(*S->sbtIncluir);
        TUser::Type(*S->dbeCdTipoOper, type);
        TUser::Type(*S->dbeCdMotivoOper, motive);
        TUser::Type(*S->dbeCdOperResp, "1");
    }

    /// After the confirm: the operation stored for the asset, listed as current and pending.
    std::vector<TValue> ExpectStoredPending(const std::string& asset) {
        EXPECT_TRUE(port.Pending().empty());
        EXPECT_EQ(port.BusyDepth(), 0);
        const TResultSet r = sql->Query(
            "SELECT C.NRSEQCAPAOPEBEM, C.IDSITCAPAOPER, C.IDIDENTCAPAOPER, C.IDTIPOFECHAOPER, "
            "I.CDGRUPOITCNOVO, I.QTMESDEPITCNOVO, I.VRTAXDEPITCNOVO FROM CAPAOPERABEM C JOIN "
            "ITCAPAOPERABEM I ON I.CDEMPRESA = C.CDEMPRESA AND I.NRSEQCAPAOPEBEM = "
            "C.NRSEQCAPAOPEBEM WHERE C.CDEMPRESA = '01' AND I.CDBEMATIVO = :P_CDBEMATIVO",
            {{"P_CDBEMATIVO", asset}});
        if (r.Rows.size() != 1) {
            ADD_FAILURE() << "stored operations of the asset: " << r.Rows.size();
            return {};
        }
        const std::vector<TValue>& row = r.Rows[0];
        EXPECT_EQ(row[1].Text(), "1");
        EXPECT_EQ(S->cdsTransferContabil->FieldByName("NRSEQCAPAOPEBEM").AsString(), row[0].Text());
        EXPECT_EQ(S->dbgPadrao->CellText(S->cdsTransferContabil->RecNo() - 1, 0), "Pendente");
        EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
        return row;
    }
};

TEST_P(LifeCycleEndToEnd, ATransferTypedFromScratchIsStoredAndListedPending) {
    const auto assets = FreeAssets(*sql);
    ASSERT_FALSE(assets.empty());
    const auto& asset = assets.front();
    // Another depreciating group whose life exceeds the months the asset has behind it.
    std::string newGroup;
    for (const auto& g : sql->Query("SELECT CDGRUPOBEM, QTMESDEPREGRBEM FROM GRUPOBEM WHERE "
                                    "CDEMPRESA = '01' AND IDDEPRECIAGRBEM = 'S'")
                             .Rows)
        if (g[0].Text() != asset[2].Text() && g[1].Float() > asset[3].Float())
            newGroup = g[0].Text();
    ASSERT_FALSE(newGroup.empty());

    StartNew("9", "1");
    EXPECT_EQ(S->dbeIdTipoOper->Text(), "Transferência contábil");
    TUser::Type(*S->dbeCdNrBem, asset[0].Text());
    TUser::Type(*S->dbeCdNovoGrupo, newGroup);
    TUser::Type(*S->dbeCdTipoDepNovo, asset[7].Text());
    TUser::Focus(*S->depDtOper);
    EXPECT_FALSE(S->dbeNovoTaxaAnual->Text().empty()) << "the server rated the new group";
    TUser::Click(*S->sbtConfirmar);

    const std::vector<TValue> stored = ExpectStoredPending(asset[1].Text());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[2].Text(), "09");
    EXPECT_EQ(stored[3].Text(), "C");
    EXPECT_EQ(stored[4].Text(), newGroup);
    EXPECT_GT(stored[6].Float(), 0);
}

TEST_P(LifeCycleEndToEnd, ARevaluationTypedFromScratchIsStoredWithTheRateOfItsRemainingLife) {
    const auto assets = FreeAssets(*sql);
    ASSERT_FALSE(assets.empty());
    const auto& asset = assets.back();
    const TResultSet type = sql->Query(
        "SELECT NRCOETIPODEP, VRTXINCFISTPDEP FROM TIPODEPREC WHERE CDEMPRESA = '01' AND "
        "CDTIPODEPREC = :P_TIPO",
        {{"P_TIPO", asset[7].Text()}});
    ASSERT_EQ(type.Rows.size(), 1u);

    StartNew("6", "3");
    EXPECT_EQ(S->dbeIdTipoOper->Text(), "Reavaliação");
    TUser::Type(*S->dbeCdNrBem, asset[0].Text());
    TUser::Type(*S->cbbTpOper, "c");
    TUser::Type(*S->dbeVdUtil, "\b12");
    TUser::Focus(*S->depDtOper);
    TUser::Click(*S->sbtConfirmar);

    const std::vector<TValue> stored = ExpectStoredPending(asset[1].Text());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[2].Text(), "06");
    EXPECT_EQ(stored[3].Text(), "C");
    EXPECT_EQ(stored[5].Float(), 12);
    // Over 12 months the remainder goes in one year: 100 % a year, with the old incentive and
    // coefficient applied.
    const double coefficient = type.Rows[0][0].Float(), incentive = type.Rows[0][1].Float();
    EXPECT_NEAR(stored[6].Float(), 100 * (1 + incentive / 100) * coefficient, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Products, LifeCycleEndToEnd,
                         ::testing::Values(zep::server::TProduct::SQLite,
                                           zep::server::TProduct::PostgreSQL),
                         zeptest::ProductName);

} // namespace
