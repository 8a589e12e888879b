#pragma once
// The steps an operator takes to fill a new operation on the transfer screen, over the recording
// transport and the seeded reference tables, and readers of what the screen sent.

#include "tests/transfer/TransfScreenFixture.h"

#include "batch/Cli_zep00701.h"

#include "platform/data/Packet.h"

#include <string>
#include <vector>

namespace transftest {

inline plat::TCallReply Answer(TRemoteValue v) {
    plat::TCallReply r;
    r.Value = std::move(v);
    return r;
}

/// The server's operation types: "000001" a transfer (class "09"), "000002" a revaluation.
inline TRemoteValue TypePacket(const std::string& code) {
    const bool transfer = code == "000001";
    return Packet({{"CDTIPOOPERBEM"}, {"NMTIPOOPERBEM"}, {"IDTIPOOPERBEM"}},
                  {{code, transfer ? "Transferência" : "Reavaliação", transfer ? "09" : "06"}});
}

/// The rate calculation's reply: new annual rate and months.
inline TRemoteValue RatePacket(double rate, double months) {
    return LayoutPacket(zep::CalculoReplyFields(), {{"S", "S", months, months, rate, rate}});
}

/// The asset's remaining values (accounting and fiscal) and its whole periods.
struct TRemaining {
    double Value = 900, Months = 96, Rate = 12.5;
    double FiscalValue = 800, FiscalMonths = 90, FiscalRate = 13;
    double Period = 120, FiscalPeriod = 100;
};

inline TRemoteValue RemainingPacket(const TRemaining& r) {
    return LayoutPacket(zep::RemainingValuesReplyFields(),
                        {{r.FiscalValue, r.FiscalMonths, r.Value, r.Months, r.Rate, r.Period,
                          r.FiscalPeriod, r.FiscalRate}});
}

/// The values of the first change of a change packet sent to the server, by field.
struct TSent {
    plat::TChangePacket Packet;
    TValue operator()(const std::string& field, std::size_t change = 0) const {
        for (std::size_t i = 0; i < Packet.Fields.size(); ++i)
            if (Packet.Fields[i].Name == field) {
                const plat::TChange& c = Packet.Changes.at(change);
                return c.Operation == plat::TChange::Op::Delete ? c.Original.at(i)
                                                                : c.Current.at(i);
            }
        ADD_FAILURE() << "no field " << field << " in the packet";
        return {};
    }
    std::vector<plat::TChange::Op> Ops() const {
        std::vector<plat::TChange::Op> out;
        for (const plat::TChange& c : Packet.Changes)
            out.push_back(c.Operation);
        return out;
    }
};

inline TSent Sent(const TRemoteValue& packet) {
    return {plat::DecodeChangePacket(packet.Packet())};
}

/// A new operation typed on the screen, step by step, with the server's answers scripted.
class TOperationSteps : public TTransfScreenTest {
protected:
    TOperationSteps() {
        Cli_zep00701::Initialization();
        Cli_zep00700::frmTransfContabil = S;
        // Asked again by the full check before the header posts.
        rec.Always("GetTipoOperac", Answer(TypePacket("000001")));
    }
    ~TOperationSteps() override {
        Cli_zep00700::frmTransfContabil = nullptr;
        Cli_zep00701::Finalization();
    }

    /// Include on a list of one operation, then type, motive and responsible of the kind.
    void StartTyped(bool transfer, const std::vector<TOp>& list = {{"5", "42"}}) {
        LoadList(list);
        StartNew();
        const std::string type = transfer ? "000001" : "000002";
        rec.Always("GetTipoOperac", Answer(TypePacket(type)));
        plat::TUser::Type(*S->dbeCdTipoOper, transfer ? "1" : "2");
        plat::TUser::Type(*S->dbeCdMotivoOper, transfer ? "1" : "3");
        plat::TUser::Type(*S->dbeCdOperResp, "1");
        plat::TUser::Focus(*S->dbeCdNrBem);
    }

    /// Types the asset's patrimony code and leaves it (the asset and its counters answered).
    void ChooseAsset(const TAsset& asset = {}, double monthsDone = 24, double fiscal = 30) {
        rec.Always("PesqBemAtivo", Answer(AssetPacket({asset})));
        rec.Always("GetDeprBem", Answer(CountersPacket(monthsDone, fiscal)));
        plat::TUser::Type(*S->dbeCdNrBem, asset.Patrimony);
    }

    /// Types the new group and depreciation type of a transfer; the server rates them.
    void TypeNewGroup(const std::string& group = "4", const std::string& type = "2",
                      double rate = 20, double months = 60) {
        rec.Always("Calculo_ZEP", Answer(RatePacket(rate, months)));
        plat::TUser::Type(*S->dbeCdNovoGrupo, group);
        plat::TUser::Type(*S->dbeCdTipoDepNovo, type);
        plat::TUser::Focus(*S->dbeCdNrBem);
    }

    /// Chooses the revaluation's closing kind by its key; its remaining values are answered.
    void ChooseClosing(char key, const TRemaining& remaining = {}) {
        rec.Always("GetBemAtiv", Answer(RemainingPacket(remaining)));
        plat::TUser::Type(*S->cbbTpOper, std::string(1, key));
        plat::TUser::Focus(*S->dbeVdUtil);
    }

    /// A revaluation typed up to its closing kind (none when `closing` is 0), over an asset of
    /// this incentive and coefficient.
    void TypeRevaluation(double incentive, double coefficient, char closing,
                         const TRemaining& remaining) {
        TAsset asset;
        asset.Type = "000002"; // a registered type: the item keeps the old type as its new one
        asset.Incentive = incentive;
        asset.Coefficient = coefficient;
        StartTyped(false);
        ChooseAsset(asset);
        if (closing)
            ChooseClosing(closing, remaining);
    }

    /// Types the remaining life over the "0" a new item shows.
    void TypeLife(const std::string& months) { plat::TUser::Type(*S->dbeVdUtil, "\b" + months); }

    /// Confirm, with the existence check answering `existing` and the store accepted; the list
    /// is then reloaded with `after`.
    void Confirm(const std::vector<TOp>& after, double existing = 0) {
        rec.Reply("GetIxisteItem", TRemoteValue::FromNumber(existing));
        rec.Reply("PrxCapaOperaBem", T("000123"));
        rec.Reply("SetTransContabil", TRemoteValue());
        rec.Reply("GetTransContabil", ListPacket(after));
        rec.Always("GetItBem", Answer(ItemPacket("7")));
        rec.Always("GetCdPatrBem", Answer(PatrimonyPacket("PAT-0042")));
        plat::TUser::Click(*S->sbtConfirmar);
    }

    /// The arguments of the last SetTransContabil.
    std::vector<TRemoteValue> LastStore() const {
        std::vector<TRemoteValue> out;
        for (const plat::TRecordedCall& c : rec.Calls())
            if (c.Request.Method == "SetTransContabil")
                out = c.Request.Args;
        return out;
    }

    /// A refused new operation: no number drawn, nothing sent, still being inserted.
    void ExpectNothingStored() const {
        EXPECT_EQ(CallsOf("PrxCapaOperaBem"), 0);
        EXPECT_EQ(CallsOf("SetTransContabil"), 0);
        EXPECT_EQ(S->cdsTransferContabil->State(), plat::TDataSetState::Insert);
        EXPECT_EQ(S->cdsTransferContabil->ChangeCount(), 0);
    }

    int CallsOf(const std::string& method) const {
        int n = 0;
        for (const std::string& m : Methods())
            n += m == method;
        return n;
    }
};

} // namespace transftest
