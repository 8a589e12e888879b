#pragma once
// The transfer screen against a real zep-server process, with the batch screen's run over every
// asset of company 01 typed and confirmed as an operator does.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"

#include "tests/transfer/ServerScreenFixture.h"

#include "platform/data/Format.h"
#include "platform/forms/UserActions.h"

#include <algorithm>
#include <functional>
#include <string>

namespace batchtest {

using namespace plat;

class TTransferBatchFixture : public transftest::TServerScreenFixture {
protected:
    void SetUp() override { Cli_zep00701::Initialization(); }
    void TearDown() override {
        TServerScreenFixture::TearDown();
        Cli_zep00701::Finalization();
        Cli_zep00700::frmTransfContabil = nullptr;
    }

    std::string One(const std::string& query, const TParams& params = {}) {
        const TResultSet r = sql->Query(query, params);
        return r.Rows.empty() ? std::string() : ValueToText(r.Rows[0][0]);
    }
    int Number(const std::string& query, const TParams& params = {}) {
        return static_cast<int>(TextToFloat(One(query, params)));
    }

    /// The transfer screen open on company 01, its list loaded.
    void OpenTransferScreen() {
        LogIn();
        S = &Application().CreateForm<TfrmTransfContabil>();
        Cli_zep00700::frmTransfContabil = S;
        ASSERT_TRUE(S->netTransferContabil->Connected())
            << S->netTransferContabil->LastConnectError();
        TUser::Type(*S->medCdEmpresa, "1");
        TUser::Focus(*S->dbgPadrao);
        ASSERT_TRUE(S->cdsTransferContabil->Active());
    }

    /// A transfer batch over every asset of company 01, typed into the batch screen and
    /// confirmed; `afterRun` looks at the screen before it goes. The new group is `group`, or a
    /// depreciating one no pending transfer goes to yet. Returns the new group.
    std::string RunTransferBatch(const std::string& observation,
                                 const std::function<void(TfrmCadAuto&)>& afterRun = {},
                                 std::string group = {}) {
        // What the demo data offers: a transfer type with a motive, and a depreciating group no
        // pending transfer goes to yet.
        const std::string type = One("SELECT MIN(CDTIPOOPERBEM) FROM TIPOOPERBEM WHERE "
                                     "CDEMPRESA = '01' AND IDTIPOOPERBEM = '09'");
        const std::string motive = One("SELECT MIN(CDMOTIVOOPER) FROM MOTIVOOPER WHERE CDEMPRESA "
                                       "= '01' AND CDTIPOOPERBEM = :T",
                                       {{"T", type}});
        if (group.empty())
            group = One(
                "SELECT MAX(CDGRUPOBEM) FROM GRUPOBEM G WHERE CDEMPRESA = '01' AND IDDEPRECIAGRBEM "
                "= 'S' AND NOT EXISTS (SELECT 1 FROM ITCAPAOPERABEM I WHERE I.CDEMPRESA = "
                "G.CDEMPRESA AND I.CDGRUPOITCNOVO = G.CDGRUPOBEM)");
        const std::string deprec =
            One("SELECT MIN(CDTIPODEPREC) FROM TIPODEPREC WHERE CDEMPRESA = '01'");
        EXPECT_FALSE(type.empty() || motive.empty() || group.empty() || deprec.empty());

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
            if (!observation.empty()) {
                TUser::Type(*b.dbmObsOper, observation);
                EXPECT_EQ(b.dbmObsOper->Text(), observation);
            }
            ASSERT_EQ(Cli_zep00701::StTipoOper, "TC");
            TUser::Click(*b.sbtConfirmar);
            EXPECT_FALSE(b.Modal()) << "the run closed the screen";
            EXPECT_TRUE(port.Pending().empty());
            if (afterRun)
                afterRun(b);
        });
        TUser::Click(*S->sbtCadAut);
        EXPECT_TRUE(port.Pending().empty());
        EXPECT_EQ(Cli_zep00701::frmCadAuto, nullptr);
        return group;
    }
};

} // namespace batchtest
