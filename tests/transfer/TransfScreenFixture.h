#pragma once
// The accounting-transfer screen with everything around it for a test: the scripted dialog
// port, a fixed clock, the login values, a recording transport for its connection, and a small
// SQLite database of the reference tables built with the real schema.

#include "records/OperationRecords.h"
#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "db/Migrations.h"
#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedInteraction.h"
#include "platform/forms/UserActions.h"
#include "platform/net/RecordingTransport.h"
#include "platform/sql/Connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace transftest {

using plat::TDateTime;
using plat::TFieldType;
using plat::TRemoteValue;
using plat::TValue;

inline TRemoteValue T(std::string s) {
    return TRemoteValue::FromText(std::move(s));
}
inline TDateTime Day(int y, int m, int d) {
    return TDateTime::Encode(y, m, d);
}

/// A data packet of named columns (texts unless given a type) and rows.
struct TCol {
    std::string Name;
    TFieldType Type = TFieldType::String;
};
inline TRemoteValue Packet(std::vector<TCol> cols, std::vector<std::vector<TValue>> rows) {
    plat::TDataPacket p;
    for (const TCol& c : cols)
        p.Fields.emplace_back(c.Name, c.Type);
    p.Rows = std::move(rows);
    return TRemoteValue::FromPacket(plat::EncodeDataPacket(p));
}
/// A data packet of a reply layout the server writes (zep::CalculoReplyFields()...).
inline TRemoteValue LayoutPacket(const std::vector<plat::TFieldDef>& fields,
                                 std::vector<std::vector<TValue>> rows) {
    return TRemoteValue::FromPacket(
        plat::EncodeDataPacket(plat::TDataPacket{fields, std::move(rows)}));
}

/// One operation of the list as the server sends it.
struct TOp {
    TOp(std::string number, std::string asset, std::string ident = "09", std::string closing = "C",
        TValue writtenOff = {})
        : Number(std::move(number)), Asset(std::move(asset)), Ident(std::move(ident)),
          Closing(std::move(closing)), WrittenOff(std::move(writtenOff)) {}
    std::string Number;
    std::string Asset;   ///< internal asset code
    std::string Ident;   ///< identification code
    std::string Closing; ///< closing kind
    TValue WrittenOff;   ///< write-off date of the asset, Null when none
};

inline TRemoteValue ListPacket(const std::vector<TOp>& ops) {
    std::vector<std::vector<TValue>> rows;
    for (const TOp& o : ops)
        rows.push_back(
            {o.Number, o.Asset, o.Ident, o.Closing, "1", TValue(Day(2026, 3, 1)), o.WrittenOff});
    return Packet({{"NRSEQCAPAOPEBEM"},
                   {"CDBEMATIVO"},
                   {"IDIDENTCAPAOPER"},
                   {"IDTIPOFECHAOPER"},
                   {"IDSITCAPAOPER"},
                   {"DTCAPAOPEBEM", TFieldType::DateTime},
                   {"DTBAIXATOTABEMA", TFieldType::DateTime}},
                  std::move(rows));
}

/// The item of an operation: its number, the value still to depreciate and the new life.
inline TRemoteValue ItemPacket(std::string number, TValue remaining = 100.0,
                               TValue newMonths = TValue()) {
    return Packet({{"NRSEQITCAPAOPE"},
                   {"VRFALTADEPBEM", TFieldType::Float},
                   {"QTMESDEPITCNOVO", TFieldType::Float}},
                  {{std::move(number), std::move(remaining), std::move(newMonths)}});
}

inline TRemoteValue PatrimonyPacket(std::string code) {
    return Packet({{"CDPATRIBEMATIVO"}}, {{std::move(code)}});
}

/// The asset lookup packet's columns, in the order the copy to the item reads them.
struct TAsset {
    std::string Patrimony = "PAT-0042", Code = "42", Name = "Torno CNC";
    double Acquisition = 1500.5, Depreciated = 300, LastValue = 25, Remaining = 1200.5;
    TValue Start = TValue(Day(2024, 1, 10)), Last = TValue(Day(2026, 2, 28)),
           End = TValue(Day(2030, 12, 31));
    std::string Group = "000010", GroupName = "Máquinas";
    double Months = 120, Rate = 10, Quantity = 3;
    std::string Type = "000001", TypeName = "Linear";
    double Coefficient = 1.5, Incentive = 2;
};

inline TRemoteValue AssetPacket(const std::vector<TAsset>& assets) {
    constexpr TFieldType F = TFieldType::Float, D = TFieldType::DateTime;
    std::vector<std::vector<TValue>> rows;
    for (const TAsset& a : assets)
        rows.push_back({a.Patrimony,   a.Code,      a.Name,      a.Acquisition, 0.0,
                        a.Depreciated, a.LastValue, a.Remaining, a.Start,       a.Last,
                        a.End,         a.Group,     a.Months,    a.Rate,        a.Quantity,
                        a.GroupName,   a.Type,      a.TypeName,  a.Coefficient, a.Incentive});
    return Packet({{"CDPATRIBEMATIVO"},   {"CDBEMATIVO"},        {"NMBEMATIVO"},
                   {"VRAQUIBEMATIVO", F}, {"VRINIDEPBEM", F},    {"VRJADEPBEMATIVO", F},
                   {"VRULTDEPBEM", F},    {"VRFALTADEPBEM", F},  {"DTINIDEPRECBEM", D},
                   {"DTULTDEPBEM", D},    {"DTFINDEPBEM", D},    {"CDGRUPOBEM"},
                   {"QTMESDEPBEM", F},    {"VRTAXANODEPBEM", F}, {"QTATUABEMATIVO", F},
                   {"NMGRUPOBEM"},        {"CDTIPODEPREC"},      {"NMTIPODEPREC"},
                   {"NRCOETIPODEP", F},   {"VRTXINCFISTPDEP", F}},
                  std::move(rows));
}

/// Months already depreciated on the accounting books and the fiscal count.
inline TRemoteValue CountersPacket(double accounting, double fiscal) {
    return Packet({{"QTMESJADEPBEM", TFieldType::Float}, {"QTMESFALTDBEMFIS", TFieldType::Float}},
                  {{accounting, fiscal}});
}

/// The reference data the screen reads by SQL.
inline void Seed(plat::TDbConnection& db) {
    db.ExecScript(R"(
INSERT INTO EMPRESA VALUES ('01', 'Empresa Um'), ('02', 'Empresa Dois');
INSERT INTO TIPOOPERBEM VALUES ('01', '000001', 'Transferência', '09'),
                               ('01', '000002', 'Reavaliação', '06');
INSERT INTO MOTIVOOPER VALUES ('01', '000001', '000001', 'Reclassificação'),
                              ('01', '000002', '000003', 'Laudo técnico');
INSERT INTO OPERADOR VALUES ('000000000001', 'Ana Souza');
INSERT INTO GRUPOBEM VALUES ('01', '000003', 'Veículos', 24, 'S', 'S', 36),
                            ('01', '000004', 'Ferramentas', 25, 'S', 'S', 37),
                            ('01', '000009', 'Terrenos', 0, 'N', 'N', 0),
                            ('02', '000003', 'Outros', 60, 'S', 'S', 60);
INSERT INTO TIPODEPREC VALUES ('01', '000002', 'Acelerada', 2, 5), ('01', '000003', 'Normal', 1, 0);
)");
}

/// A fresh screen over the recording transport and the seeded database.
class TTransfScreenTest : public ::testing::Test {
protected:
    TTransfScreenTest() {
        plat::TClock::Set(Day(2026, 3, 15));
        Oribal::TLoginValues v;
        v.Host = "srv-teste";
        v.Port = 7001;
        v.Operador = "OPER01";
        v.NomeOperador = "Operador Um";
        v.Session = "sessao-teste";
        Oribal::SetLogin(v);
        db = plat::OpenSQLite(":memory:");
        for (const zep::db::TMigrationScript& m : zep::db::MigrationsFor(zep::db::TProduct::SQLite))
            db->ExecScript(m.Sql);
        Seed(*db);
        Oribal::SetDatabase(db.get());
        TfrmTransfContabil::SetTransportFactory(rec.Factory());
        S = &plat::Application().CreateForm<TfrmTransfContabil>();
    }
    void TearDown() override {
        EXPECT_TRUE(port.Pending().empty())
            << "a dialog the operator should have seen was not shown";
        EXPECT_EQ(port.BusyDepth(), 0) << "the busy indication was left on";
    }
    ~TTransfScreenTest() override {
        plat::Application().Reset();
        TfrmTransfContabil::SetTransportFactory(nullptr);
        Oribal::SetDatabase(nullptr);
        plat::TClock::Reset();
        Cli_zep00700::boIdCriado = false;
        for (std::string* s : {&Cli_zep00700::stData, &Cli_zep00700::StTipoOper,
                               &Cli_zep00700::StSetTipo, &Cli_zep00700::stbemativo})
            s->clear();
    }

    /// The operator types the company and leaves the panel for the list; the list's first
    /// operation gets `item` and `patrimony`. The record starts empty afterwards.
    void LoadList(const std::vector<TOp>& ops, const TRemoteValue& item = ItemPacket("1"),
                  const std::string& patrimony = "PAT-0042", const std::string& company = "01") {
        rec.Reply("GetTransContabil", ListPacket(ops));
        for (int i = 0; i < 2; ++i) {
            rec.Reply("GetItBem", item);
            rec.Reply("GetCdPatrBem", PatrimonyPacket(patrimony));
        }
        plat::TUser::Type(*S->medCdEmpresa, company);
        plat::TUser::Focus(*S->dbgPadrao);
        rec.ClearRecord();
    }

    /// The operator starts a new operation (on a list of one, loaded first when there is none);
    /// the server numbers its item.
    void StartNew(const std::string& itemNumber = "7") {
        if (!S->cdsTransferContabil->Active())
            LoadList({{"5", "42"}});
        rec.Reply("PrxItCapaOperaBem", T(itemNumber));
        plat::TUser::Click(*S->sbtIncluir);
    }

    /// A new operation of a type of this class (the server's answer scripted) whose asset
    /// was typed and accepted with these counters; the focus ends on the operation date.
    void StartNewWithAsset(const TAsset& asset = {}, double monthsDone = 24, double fiscal = 30,
                           const std::string& typeClass = "09") {
        StartNew();
        rec.Reply("GetTipoOperac", Packet({{"CDTIPOOPERBEM"}, {"NMTIPOOPERBEM"}, {"IDTIPOOPERBEM"}},
                                          {{"000001", "Tipo", typeClass}}));
        rec.Reply("PesqBemAtivo", AssetPacket({asset}));
        rec.Reply("GetDeprBem", CountersPacket(monthsDone, fiscal));
        plat::TUser::Type(*S->dbeCdTipoOper, "1");
        plat::TUser::Type(*S->dbeCdNrBem, asset.Patrimony);
        plat::TUser::Focus(*S->depDtOper);
        rec.ClearRecord();
    }

    /// Busy indication kinds shown after the first `skip` ones.
    std::vector<int> BusyAfter(std::size_t skip) const {
        const auto& all = port.BusyKinds();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end()};
    }

    /// Methods called since the last ClearRecord.
    std::vector<std::string> Methods() const { return rec.Methods(); }
    /// Arguments of the only call of a method since the last ClearRecord.
    std::vector<TRemoteValue> ArgsOf(const std::string& method) const {
        std::vector<TRemoteValue> out;
        int n = 0;
        for (const plat::TRecordedCall& c : rec.Calls())
            if (c.Request.Method == method) {
                out = c.Request.Args;
                ++n;
            }
        EXPECT_EQ(n, 1) << method;
        return out;
    }
    std::string Field(plat::TDataSet& ds, const char* name) {
        return ds.FieldByName(name).AsString();
    }
    std::string Msg(const char* key) { return S->msgPadrao->Msg(key); }
    plat::TWinControl* Focused() const { return S->ActiveControl(); }

    plat::TScriptedInteraction port;
    plat::TRecordingTransport rec;
    std::unique_ptr<plat::TDbConnection> db;
    TfrmTransfContabil* S = nullptr;
};

} // namespace transftest
