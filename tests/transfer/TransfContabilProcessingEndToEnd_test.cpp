// The life of an operation on the transfer screen against a real zep-server process on the demo
// data, driven only through the operator's actions: processed and cancelled back to the asset's
// figures, and a second processing refused by the server.

#include "tests/transfer/OperationEndToEnd.h"

#include "library/Consiste.h"
#include "server/TransferContabilServer.h"
#include "tests/support/TestParams.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace plat;
using namespace transftest;

namespace {

/// Runs zep-server with arguments to its end (its output dropped); returns its exit status.
int RunServerCommand(std::vector<std::string> args) {
    args.insert(args.begin(), ZEP_SERVER_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProcessingEndToEnd : public TOperationEndToEnd {
protected:
    /// Every column of the asset as the database holds it.
    std::vector<TValue> AssetFigures(const std::string& asset) {
        const TResultSet r = sql->Query(
            "SELECT * FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = :P_CDBEMATIVO",
            {{"P_CDBEMATIVO", asset}});
        EXPECT_EQ(r.Rows.size(), 1u) << asset;
        return r.Rows.empty() ? std::vector<TValue>{} : r.Rows[0];
    }

    /// The situation of a stored operation.
    std::string StoredSituation(const std::string& operation) {
        const TResultSet r = sql->Query("SELECT IDSITCAPAOPER FROM CAPAOPERABEM WHERE CDEMPRESA = "
                                        "'01' AND NRSEQCAPAOPEBEM = :P_NR",
                                        {{"P_NR", operation}});
        return r.Rows.size() == 1 ? r.Rows[0][0].Text() : std::string("?");
    }

    /// The situation the list shows for its current operation.
    std::string SituationShown() const {
        return S->dbgPadrao->CellText(S->cdsTransferContabil->RecNo() - 1, 0);
    }

    /// The operator clicks a command whose outcome is told in an information box.
    void ClickTold(TControl& command, const std::string& told) {
        port.ExpectMessage(told, TMsgIcon::Information);
        TUser::Click(command);
        EXPECT_TRUE(port.Pending().empty()) << told;
        EXPECT_EQ(port.BusyDepth(), 0);
    }

    /// The operator clicks a command the server refuses; its message is shown in an error box.
    void ClickRefused(TControl& command, const std::string& refusal) {
        port.ExpectError(refusal);
        TUser::Click(command);
        EXPECT_TRUE(port.Pending().empty()) << refusal;
        EXPECT_EQ(port.BusyDepth(), 0);
    }

    /// Processes, then cancels, a confirmed operation of the asset: the figures change and come
    /// back.
    void ProcessAndCancel(const std::string& asset, const std::vector<TValue>& before) {
        const std::vector<TValue> stored = ExpectStoredPending(asset);
        ASSERT_FALSE(stored.empty());
        const std::string operation = stored[0].Text();

        ClickTold(*S->sbtProcessar, "Transferência contábil realizada com sucesso.");
        EXPECT_EQ(StoredSituation(operation), "2");
        EXPECT_EQ(Field("NRSEQCAPAOPEBEM"), operation);
        EXPECT_EQ(SituationShown(), "Processado");
        EXPECT_NE(AssetFigures(asset), before) << "the processing restated the asset";
        EXPECT_FALSE(S->sbtProcessar->Enabled());
        ASSERT_TRUE(S->sbtCancelaTrans->Enabled());

        ClickTold(*S->sbtCancelaTrans, "Transferência contábil cancelada.");
        EXPECT_EQ(StoredSituation(operation), "1");
        EXPECT_EQ(SituationShown(), "Pendente");
        EXPECT_EQ(S->pgcDadosOper->ActivePage(), S->tshDadosOperacao);
        EXPECT_EQ(AssetFigures(asset), before);
        EXPECT_TRUE(S->sbtProcessar->Enabled());
    }

    /// The company's accounting lot of a month ("yyyy-mm") released or reopened by the
    /// administrator's command.
    void SetLot(const char* action, const std::string& month) {
        ASSERT_EQ(RunServerCommand({"lot", action, "--database", database->Url(), "--company", "01",
                                    "--month", month}),
                  0)
            << action << " " << month;
    }

    /// The operator types an accounting entry into a new row of the grid, then leaves it, which
    /// posts it.
    void TypeEntry(const std::string& order, const std::string& side, const std::string& account,
                   const std::string& value, const std::string& history) {
        TDBGrid& g = *S->dbgContabilizacao;
        TUser::Focus(g);
        TUser::PressKey(g, vk::Insert);
        ASSERT_EQ(S->cdsCtblCapaOpe->State(), TDataSetState::Insert) << order;
        TUser::SelectCell(g, g.Row(), 0);
        TUser::TypeInCell(g, order);
        TUser::SelectCell(g, g.Row(), 1);
        TUser::ChoosePick(g, side);
        TUser::SelectCell(g, g.Row(), 2);
        TUser::TypeInCell(g, account);
        TUser::SelectCell(g, g.Row(), 3);
        TUser::TypeInCell(g, value);
        TUser::SelectCell(g, g.Row(), 4);
        TUser::TypeInCell(g, history);
        // Down posts the entry and opens a new one, which Escape leaves again.
        TUser::MoveRow(g, 1);
        TUser::PressKey(g, vk::Escape);
    }

    /// A free asset (a row of FreeAssets) whose group depreciates on the fiscal books and whose
    /// figures (B., the asset row) meet `condition`; empty when none does.
    std::vector<TValue> FiscalAsset(const std::string& condition) {
        std::vector<TValue> asset;
        for (const auto& a : FreeAssets(*sql))
            if (!sql->Query("SELECT B.CDBEMATIVO FROM BEMATIVO B JOIN GRUPOBEM G ON G.CDEMPRESA = "
                            "B.CDEMPRESA AND G.CDGRUPOBEM = B.CDGRUPOBEM WHERE B.CDEMPRESA = '01' "
                            "AND B.CDBEMATIVO = :P_BEM AND G.IDDEPRECIAFISC = 'S' AND " +
                                condition,
                            {{"P_BEM", a[1].Text()}})
                     .Rows.empty())
                asset = a;
        return asset;
    }

    std::string Field(const char* name) const {
        return S->cdsTransferContabil->FieldByName(name).AsString();
    }
};

TEST_P(ProcessingEndToEnd, AFiscalRevaluationIsProcessedAndCancelledBackToTheAssetsFigures) {
    // More than a year left on the fiscal books.
    const std::vector<TValue> asset = FiscalAsset("B.QTMESFALTDBEMFIS > 12");
    ASSERT_FALSE(asset.empty());
    const std::vector<TValue> before = AssetFigures(asset[1].Text());

    TypeRevaluation(asset, 'f', "12");
    TUser::Click(*S->sbtConfirmar);
    EXPECT_EQ(Field("IDTIPOFECHAOPER"), "F");
    EXPECT_FALSE(S->sbtContabilizar->Enabled()) << "a revaluation is not posted";
    ProcessAndCancel(asset[1].Text(), before);
}

// An asset with fewer months left on the fiscal books than on the accounting ones: a fiscal
// revaluation of 12 months is refused on confirming, as the server's processing would refuse it,
// and nothing is stored.
TEST_P(ProcessingEndToEnd, AFiscalRevaluationAboveTheFiscalMonthsLeftIsRefusedOnConfirming) {
    const std::vector<TValue> asset =
        FiscalAsset("B.QTMESFALTDBEMFIS < 12 AND B.QTMESFALTADBEM >= 12");
    ASSERT_FALSE(asset.empty());

    TypeRevaluation(asset, 'f', "12");
    port.ExpectError("Vida Útil restante não pode ser maior que a vida útil do grupo de bem. ");
    TUser::Click(*S->sbtConfirmar);
    EXPECT_TRUE(port.Pending().empty());
    EXPECT_EQ(S->cdsTransferContabil->State(), TDataSetState::Insert);
    EXPECT_TRUE(sql->Query("SELECT NRSEQCAPAOPEBEM FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                           "CDBEMATIVO = :P_BEM",
                           {{"P_BEM", asset[1].Text()}})
                    .Rows.empty());
}

// The screen still shows the operation pending although it was processed meanwhile (as when the
// refresh after a processing failed): the click ends in the server's refusal, and the asset is
// restated once.
TEST_P(ProcessingEndToEnd, ProcessingAnOperationProcessedMeanwhileEndsInTheServersRefusal) {
    const auto assets = FreeAssets(*sql);
    ASSERT_FALSE(assets.empty());
    const auto& asset = assets.front();
    TypeTransfer(asset, NewGroupFor(*sql, asset));
    TUser::Click(*S->sbtConfirmar);
    const std::vector<TValue> stored = ExpectStoredPending(asset[1].Text());
    ASSERT_FALSE(stored.empty());
    const std::string operation = stored[0].Text();

    // Another workstation of the same operator processes it.
    TNetConnection other;
    other.SetHost(Oribal::WebURL());
    other.SetPort(Oribal::WebPort());
    other.SetToken(Oribal::Sessao());
    other.SetServerName(S->netTransferContabil->ServerName());
    zep::TTransferContabilServer(other).SetProcessar("01", operation, Field("CDOPERESPOPERA"));
    const std::vector<TValue> processed = AssetFigures(asset[1].Text());
    ASSERT_EQ(StoredSituation(operation), "2");
    ASSERT_EQ(Field("IDSITCAPAOPER"), "1");

    ClickRefused(*S->sbtProcessar, "Operação " + operation +
                                       " da empresa 01: Transferência contábil já foi processada.");
    EXPECT_EQ(AssetFigures(asset[1].Text()), processed);
    EXPECT_EQ(StoredSituation(operation), "2");
}

// A transfer through its whole life: confirmed, its especificação loaded and filled, processed,
// a balanced debit and credit typed, posted; its posting kept while the month's lot is released
// and cancelled once it is reopened; then the operation cancelled, back to the asset's figures.
TEST_P(ProcessingEndToEnd, ATransferThroughItsWholeLife) {
    const auto assets = FreeAssets(*sql);
    ASSERT_FALSE(assets.empty());
    const auto& asset = assets.front();
    const std::string newGroup = NewGroupFor(*sql, asset);
    ASSERT_FALSE(newGroup.empty());
    const std::vector<TValue> before = AssetFigures(asset[1].Text());

    TypeTransfer(asset, newGroup);
    TUser::Click(*S->sbtConfirmar);
    const std::vector<TValue> stored = ExpectStoredPending(asset[1].Text());
    ASSERT_FALSE(stored.empty());
    const std::string operation = stored[0].Text();

    // The especificação the type asks for, loaded and given its value.
    TUser::ChangePage(*S->pgcDadosOper, *S->tshEspecificacao);
    ClickTold(*S->sbtCarregarEspec, "Especificação carregada com sucesso.");
    ASSERT_EQ(S->cdsEspecOperaBem->RecordCount(), 1);
    TDBGrid& characteristicGrid = *S->dbgEspecificacao;
    TUser::SelectCell(characteristicGrid, 0, 2);
    TUser::TypeInCell(characteristicGrid, "Processo 17");
    // Down posts the line and opens a new one, which Escape leaves again.
    TUser::MoveRow(characteristicGrid, 1);
    TUser::PressKey(characteristicGrid, vk::Escape);
    ASSERT_EQ(S->cdsEspecOperaBem->State(), TDataSetState::Browse);
    ASSERT_EQ(S->cdsEspecOperaBem->RecordCount(), 1);
    ASSERT_EQ(S->cdsEspecOperaBem->ChangeCount(), 0);
    EXPECT_EQ(sql->Query("SELECT DSESPECITCAPAOP FROM ESPECITCAPAOPER WHERE CDEMPRESA = '01' AND "
                         "NRSEQCAPAOPEBEM = :P_NR",
                         {{"P_NR", operation}})
                  .Rows.at(0)[0]
                  .Text(),
              "Processo 17");

    ClickTold(*S->sbtProcessar, "Transferência contábil realizada com sucesso.");
    EXPECT_EQ(StoredSituation(operation), "2");
    EXPECT_EQ(SituationShown(), "Processado");

    // A balanced debit and credit.
    TUser::ChangePage(*S->pgcDadosOper, *S->tshContabilizacao);
    TypeEntry("1", "Débito", "1.2.3.01.0002", "150", "1");
    TypeEntry("2", "Crédito", "1.2.3.01.0001", "150", "1");
    ASSERT_EQ(S->cdsCtblCapaOpe->ChangeCount(), 0);
    ASSERT_EQ(S->cdsCtblCapaOpe->RecordCount(), 2);

    ClickTold(*S->sbtContabilizar, "Contabilização realizada com sucesso.");
    EXPECT_EQ(StoredSituation(operation), "4");
    EXPECT_EQ(SituationShown(), "Lote Gerado");

    const auto date = S->cdsTransferContabil->FieldByName("DTCAPAOPEBEM").AsDateTime().Decode();
    const std::string month =
        std::to_string(date.year) + "-" + (date.month < 10 ? "0" : "") + std::to_string(date.month);
    SetLot("release", month);
    ClickRefused(*S->sbtCancelaConta, "Operação Bloqueada. Não é permitido cancelar uma "
                                      "contabilização cujo lote contábil esteja liberado.");
    EXPECT_EQ(StoredSituation(operation), "4");
    SetLot("reopen", month);
    ClickTold(*S->sbtCancelaConta, "Contabilização cancelada com sucesso.");
    EXPECT_EQ(StoredSituation(operation), "2");

    ClickTold(*S->sbtCancelaTrans, "Transferência contábil cancelada.");
    EXPECT_EQ(StoredSituation(operation), "1");
    EXPECT_EQ(SituationShown(), "Pendente");
    EXPECT_EQ(AssetFigures(asset[1].Text()), before);
}

INSTANTIATE_TEST_SUITE_P(Products, ProcessingEndToEnd,
                         ::testing::Values(zep::server::TProduct::SQLite,
                                           zep::server::TProduct::PostgreSQL),
                         zeptest::ProductName);

} // namespace
