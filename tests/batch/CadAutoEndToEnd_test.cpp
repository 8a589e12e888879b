// The batch screen against a real zep-server process on the demo data of each database
// product: a transfer batch over every asset of the company is stored in one call and its
// operations appear, pending, in the transfer screen's list.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "tests/transfer/ServerScreenFixture.h"

#include "platform/data/Format.h"
#include "platform/forms/UserActions.h"
#include "tests/catalog/LoadedCatalogs.h"

#include <algorithm>

using namespace plat;

namespace {

constexpr int kAssets = 300;

class CadAutoEndToEnd : public transftest::TServerScreenFixture {
protected:
    void SetUp() override {
        StartServer(kAssets, 2);
        Cli_zep00701::Initialization();
    }
    void TearDown() override {
        TServerScreenFixture::TearDown();
        Cli_zep00701::Finalization();
        Cli_zep00700::frmTransfContabil = nullptr;
    }

    std::string One(const std::string& query, const TParams& params = {}) {
        const TResultSet r = sql->Query(query, params);
        return r.Rows.empty() ? std::string() : ValueToText(r.Rows[0][0]);
    }
    int Number(const std::string& query) { return static_cast<int>(TextToFloat(One(query))); }

    /// Operations of the list the transfer screen shows as pending.
    int PendingListed() {
        int n = 0;
        TDataSet& list = *S->cdsTransferContabil;
        for (list.First(); !list.Eof(); list.Next())
            n += list.FieldByName("IDSITCAPAOPER").DisplayText() == "Pendente";
        return n;
    }
};

TEST_P(CadAutoEndToEnd, ATransferBatchOverEveryAssetIsListedAsPending) {
    LogIn();
    S = &Application().CreateForm<TfrmTransfContabil>();
    Cli_zep00700::frmTransfContabil = S;
    ASSERT_TRUE(S->netTransferContabil->Connected()) << S->netTransferContabil->LastConnectError();
    TUser::Type(*S->medCdEmpresa, "1");
    TUser::Focus(*S->dbgPadrao);
    ASSERT_TRUE(S->cdsTransferContabil->Active());
    const int pendingBefore = PendingListed();
    const int stored = Number("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01'");

    // What the demo data offers: a transfer type with a motive, and a depreciating group no
    // pending transfer goes to yet.
    const std::string type = One("SELECT MIN(CDTIPOOPERBEM) FROM TIPOOPERBEM WHERE CDEMPRESA = "
                                 "'01' AND IDTIPOOPERBEM = '09'");
    const std::string motive = One("SELECT MIN(CDMOTIVOOPER) FROM MOTIVOOPER WHERE CDEMPRESA = "
                                   "'01' AND CDTIPOOPERBEM = :T",
                                   {{"T", type}});
    const std::string group =
        One("SELECT MAX(CDGRUPOBEM) FROM GRUPOBEM G WHERE CDEMPRESA = '01' AND IDDEPRECIAGRBEM = "
            "'S' AND NOT EXISTS (SELECT 1 FROM ITCAPAOPERABEM I WHERE I.CDEMPRESA = G.CDEMPRESA "
            "AND I.CDGRUPOITCNOVO = G.CDGRUPOBEM)");
    const std::string deprec =
        One("SELECT MIN(CDTIPODEPREC) FROM TIPODEPREC WHERE CDEMPRESA = '01'");
    const int assets = Number("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01'");
    ASSERT_FALSE(type.empty() || motive.empty() || group.empty() || deprec.empty());
    ASSERT_GE(assets, kAssets);

    std::string today = DateToText(TClock::Today());
    today.erase(std::remove(today.begin(), today.end(), '/'), today.end());
    port.ExpectModal("Cadastramento Automático", [&](TForm& f) {
        auto& b = dynamic_cast<TfrmCadAuto&>(f);
        TUser::ChooseRadio(*b.rbtTodosGrupo);
        TUser::ChooseRadio(*b.rbtTodosFil);
        TUser::ChooseRadio(*b.rbtTodosBem);
        TUser::Type(*b.depData, today);
        TUser::Type(*b.dbeCdTipoOper, type);
        TUser::Type(*b.dbeCDMOTIVOOPER, motive);
        TUser::Type(*b.dbeCdOperResp, kOperator);
        TUser::Type(*b.dbeCdNovoGrupo, group);
        TUser::Type(*b.dbeCdTipoDepNovo, deprec);
        TUser::Focus(*b.dbmObsOper);
        ASSERT_EQ(Cli_zep00701::StTipoOper, "TC");
        TUser::Click(*b.sbtConfirmar);
        EXPECT_FALSE(b.Modal()) << "the run closed the screen";
        EXPECT_TRUE(port.Pending().empty());
    });
    TUser::Click(*S->sbtCadAut);
    EXPECT_TRUE(port.Pending().empty());
    EXPECT_EQ(Cli_zep00701::frmCadAuto, nullptr);

    EXPECT_EQ(Number("SELECT COUNT(*) FROM CAPAOPERABEM WHERE CDEMPRESA = '01'"), stored + assets);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                     "CDGRUPOITCNOVO = '" +
                     group + "'"),
              assets);
    EXPECT_EQ(PendingListed(), pendingBefore + assets) << "the refreshed list shows them";
    EXPECT_EQ(port.BusyDepth(), 0);
    // The run's progress gave way to the count of the refreshed list.
    EXPECT_EQ(port.StatusText(),
              zeptest::TransferMsg().MsgFormat(
                  "OPER_QTDE", {std::to_string(S->cdsTransferContabil->RecordCount())}));
}

INSTANTIATE_TEST_SUITE_P(Products, CadAutoEndToEnd,
                         ::testing::Values(zep::server::TProduct::SQLite,
                                           zep::server::TProduct::PostgreSQL),
                         [](const auto& info) {
                             return info.param == zep::server::TProduct::SQLite ? "SQLite"
                                                                                : "PostgreSQL";
                         });

} // namespace
