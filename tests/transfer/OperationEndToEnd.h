#pragma once
// A new operation typed on the transfer screen against a real zep-server process on the demo
// data: the assets free for one, and the first steps of the operator.

#include "tests/transfer/ServerScreenFixture.h"

#include "batch/Cli_zep00701.h"
#include "platform/data/Format.h"
#include "platform/forms/UserActions.h"

#include <string>
#include <vector>

namespace transftest {

/// Demo assets a new operation can take today: depreciating, not written off, in no operation
/// yet, and last depreciated before today. Columns: patrimony code, internal code, group, months
/// already depreciated, group's months, start of depreciation, last depreciation, type.
inline std::vector<std::vector<plat::TValue>> FreeAssets(plat::TDbConnection& sql) {
    const plat::TResultSet r = sql.Query(
        "SELECT CDPATRIBEMATIVO, CDBEMATIVO, CDGRUPOBEM, QTMESJADEPBEM, QTMESDEPBEM, "
        "DTINIDEPRECBEM, DTULTDEPBEM, CDTIPODEPREC FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
        "DTBAIXATOTABEMA IS NULL AND VRFALTADEPBEM > 0 AND QTMESDEPBEM > 12 AND CDBEMATIVO NOT IN "
        "(SELECT CDBEMATIVO FROM ITCAPAOPERABEM WHERE CDEMPRESA = '01') ORDER BY CDBEMATIVO");
    std::vector<std::vector<plat::TValue>> out;
    const plat::TDateTime today = plat::TClock::Today();
    for (const auto& row : r.Rows)
        if (row[5].IsNull() || row[5].DateTime() <= today)
            if (row[6].IsNull() || row[6].DateTime() < today)
                out.push_back(row);
    return out;
}

/// Another depreciating group of company "01" whose life exceeds the months the asset (a row of
/// FreeAssets) has behind it; empty when there is none.
inline std::string NewGroupFor(plat::TDbConnection& sql, const std::vector<plat::TValue>& asset) {
    std::string newGroup;
    for (const auto& g : sql.Query("SELECT CDGRUPOBEM, QTMESDEPREGRBEM FROM GRUPOBEM WHERE "
                                   "CDEMPRESA = '01' AND IDDEPRECIAGRBEM = 'S'")
                             .Rows)
        if (g[0].Text() != asset[2].Text() && g[1].Float() > asset[3].Float())
            newGroup = g[0].Text();
    return newGroup;
}

/// The screen over a server on the demo data (12 assets in the first company, 1 in the second),
/// with the batch unit's existence check at hand.
class TOperationEndToEnd : public TServerScreenFixture {
protected:
    void SetUp() override {
        StartServer(12, 1);
        if (!server)
            return; // skipped
        LogIn();
        Cli_zep00701::Initialization();
        S = &plat::Application().CreateForm<TfrmTransfContabil>();
        Cli_zep00700::frmTransfContabil = S;
    }
    void TearDown() override {
        TServerScreenFixture::TearDown();
        Cli_zep00701::Finalization();
        Cli_zep00700::frmTransfContabil = nullptr;
    }

    /// The list of the default period, then a new operation with type, motive and responsible.
    void StartNew(const std::string& type, const std::string& motive) {
        plat::TUser::Type(*S->medCdEmpresa, "1");
        plat::TUser::Focus(*S->dbgPadrao);
        ASSERT_TRUE(S->sbtIncluir->Enabled());
        plat::TUser::Click(*S->sbtIncluir);
        plat::TUser::Type(*S->dbeCdTipoOper, type);
        plat::TUser::Type(*S->dbeCdMotivoOper, motive);
        plat::TUser::Type(*S->dbeCdOperResp, "1");
    }

    /// A new transfer of the asset (a row of FreeAssets) to the group, keeping its depreciation
    /// type; the focus ends on the operation date.
    void TypeTransfer(const std::vector<plat::TValue>& asset, const std::string& newGroup) {
        StartNew("9", "1");
        plat::TUser::Type(*S->dbeCdNrBem, asset[0].Text());
        plat::TUser::Type(*S->dbeCdNovoGrupo, newGroup);
        plat::TUser::Type(*S->dbeCdTipoDepNovo, asset[7].Text());
        plat::TUser::Focus(*S->depDtOper);
    }

    /// A new revaluation of the asset closing on the books of `closing` (its key: 'c' or 'f')
    /// with a remaining life in months; the focus ends on the operation date.
    void TypeRevaluation(const std::vector<plat::TValue>& asset, char closing,
                         const std::string& months) {
        StartNew("6", "3");
        plat::TUser::Type(*S->dbeCdNrBem, asset[0].Text());
        plat::TUser::Type(*S->cbbTpOper, std::string(1, closing));
        plat::TUser::Type(*S->dbeVdUtil, "\b" + months);
        plat::TUser::Focus(*S->depDtOper);
    }

    /// After the confirm: the operation stored for the asset, listed as current and pending.
    std::vector<plat::TValue> ExpectStoredPending(const std::string& asset) {
        EXPECT_TRUE(port.Pending().empty());
        EXPECT_EQ(port.BusyDepth(), 0);
        const plat::TResultSet r = sql->Query(
            "SELECT C.NRSEQCAPAOPEBEM, C.IDSITCAPAOPER, C.IDIDENTCAPAOPER, C.IDTIPOFECHAOPER, "
            "I.CDGRUPOITCNOVO, I.QTMESDEPITCNOVO, I.VRTAXDEPITCNOVO FROM CAPAOPERABEM C JOIN "
            "ITCAPAOPERABEM I ON I.CDEMPRESA = C.CDEMPRESA AND I.NRSEQCAPAOPEBEM = "
            "C.NRSEQCAPAOPEBEM WHERE C.CDEMPRESA = '01' AND I.CDBEMATIVO = :P_CDBEMATIVO",
            {{"P_CDBEMATIVO", asset}});
        if (r.Rows.size() != 1) {
            ADD_FAILURE() << "stored operations of the asset: " << r.Rows.size();
            return {};
        }
        const std::vector<plat::TValue>& row = r.Rows[0];
        EXPECT_EQ(row[1].Text(), "1");
        EXPECT_EQ(S->cdsTransferContabil->FieldByName("NRSEQCAPAOPEBEM").AsString(), row[0].Text());
        EXPECT_EQ(S->dbgPadrao->CellText(S->cdsTransferContabil->RecNo() - 1, 0), "Pendente");
        EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
        return row;
    }
};

} // namespace transftest
