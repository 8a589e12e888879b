// Operators reach only the companies they were granted.

#include "tests/appserver/LineFixture.h"
#include "tests/appserver/TestServer.h"
#include "tests/support/Allocations.h"

#include "appserver/Admin.h"
#include "appserver/Codes.h"
#include "appserver/TransferModule.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"
#include "server/ServerContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace zeptest;
using plat::TValue;
using zep::server::TProduct;

namespace {

// Checks, for each product, that an operator is refused for a company without a grant, over four
// routes. The first test changes grants in the database and asks the grant check directly; the
// others send calls under a session token, so they also show where the server applies the check.
// All of them use the demo analyst and company 02, which that operator lacks until a test grants
// it.
class AccessByCompany : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        client_ = std::make_unique<TModuleClient>(GetParam(), 3);
    }
    // Gives the message the check throws, or an empty text when the operator may reach the
    // company.
    std::string Refusal(const std::string& op, const std::string& company) {
        return ErrorOf([&] { zep::server::RequireCompanyGrant(client_->Db(), op, company); });
    }
    std::unique_ptr<TModuleClient> client_;
};

TEST_P(AccessByCompany, GrantAndRevokeChangeWhatAnOperatorReaches) {
    // The demo analyst keeps to company 01.
    EXPECT_EQ(Refusal("000000000003", "01"), "");
    EXPECT_EQ(Refusal("000000000003", "02"), "Operador sem acesso à empresa 02.");
    auto& db = client_->Db();
    // Short codes must reach the same grant as padded ones: "3" and "2" here are what the next
    // check reads as 000000000003 and 02.
    zep::server::SetCompanyGrant(db, "3", "2", true);
    zep::server::SetCompanyGrant(db, "3", "2", true); // twice changes nothing
    EXPECT_EQ(Refusal("000000000003", "02"), "");
    zep::server::SetCompanyGrant(db, "000000000003", "02", false);
    zep::server::SetCompanyGrant(db, "000000000003", "02", false);
    EXPECT_EQ(Refusal("000000000003", "02"), "Operador sem acesso à empresa 02.");
    // Each of these two calls has one unknown code and one known, so the message shows which of
    // them was refused.
    EXPECT_EQ(ErrorOf([&] { zep::server::SetCompanyGrant(db, "999999999999", "01", true); }),
              "Operador 999999999999 não cadastrado.");
    EXPECT_EQ(ErrorOf([&] { zep::server::SetCompanyGrant(db, "000000000003", "77", true); }),
              "Empresa 77 não cadastrada.");
}

// A grant read a moment ago is held no longer than reference rows: once that has passed, a call
// about a company whose grant was revoked is refused.
TEST_P(AccessByCompany, ARevokedGrantIsRefusedOnceTheReferenceLifetimePassed) {
    zep::server::TServerSettings quick;
    quick.ReferenceCacheMs = 200;
    TModuleClient c(*client_, quick);
    zep::server::SetCompanyGrant(client_->Db(), "000000000003", "02", true);
    auto& t = c.Transport();
    const std::string token = t.Login("000000000003", kTestPassword).Token;
    // The same call runs before and after the revocation, so only the grant and the elapsed time
    // differ.
    auto call = [&] {
        return ErrorOf([&] {
            t.Call(token, {"GetTipoOperac", {Txt("1"), Txt("02"), Txt("")}, {}});
        });
    };
    EXPECT_EQ(call(), "");
    zep::server::SetCompanyGrant(client_->Db(), "000000000003", "02", false);
    // 300 ms outlasts the 200 ms lifetime set above; asked sooner, the call could still be
    // answered from the grant the first call read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(call(), "Operador sem acesso à empresa 02.");
}

// Every method of the contract with a company argument is refused for a company not granted,
// before it runs: a method added later is covered without a line of its own.
TEST_P(AccessByCompany, EveryMethodNamingACompanyRefusesOneNotGranted) {
    auto& server = client_->Server();
    const plat::TCallContext analyst{server.Login("000000000003", kTestPassword, "").Token,
                                     std::string(zep::kServerName)};
    const auto served = zep::server::ServedMethods();
    int covered = 0;
    for (const zep::TMethodSpec& m : zep::ServerMethods()) {
        if (std::find(served.begin(), served.end(), m.Name) == served.end())
            continue;
        plat::TCallRequest call{std::string(m.Name), {}, {}};
        bool named = false;
        for (const zep::TParamSpec& p : m.Params) {
            // The size before the push is the position of the argument about to be added: a third
            // parameter gives 2.
            if (p.Kind == zep::TArgKind::RefText)
                call.ByRef.push_back(call.Args.size());
            named = named || p.Name == zep::kCompanyParam;
            // Blank arguments are enough, because the refusal has to come before the method reads
            // them.
            call.Args.push_back(p.Name == zep::kCompanyParam       ? Txt("02")
                                : p.Fixed                          ? Txt(std::string(*p.Fixed))
                                : p.Kind == zep::TArgKind::Changes ? Empty()
                                                                   : Txt(""));
        }
        if (!named)
            continue;
        ++covered;
        EXPECT_EQ(ErrorOf([&] { server.Call(analyst, call); }), "Operador sem acesso à empresa 02.")
            << m.Name;
    }
    // Without this, a company parameter under another name would leave the loop with nothing to
    // call, and the test would still pass.
    EXPECT_GT(covered, 10);
    // The granted company is served.
    EXPECT_NO_THROW(server.Call(analyst, {"PrxCapaOperaBem", {Txt("01"), Txt("R")}, {}}));
}

// A write names its companies in its packets' rows.
TEST_P(AccessByCompany, APacketWithARowOfACompanyNotGrantedIsRefused) {
    auto& server = client_->Server();
    const plat::TCallContext analyst{server.Login("000000000003", kTestPassword, "").Token,
                                     std::string(zep::kServerName)};
    plat::TDataPacket headers{zep::HeaderFieldDefs(), {}};
    headers.Rows.emplace_back(headers.Fields.size());
    headers.Rows
        .back()[static_cast<std::size_t>(zep::FieldIndex(zep::HeaderLayout(), "CDEMPRESA"))] =
        plat::TValue("02");
    // No argument names a company, so the refusal can only come from the row's CDEMPRESA.
    const plat::TCallRequest write{
        "SetTransContabil", {Pkt(plat::EncodeDataPacket(headers)), Empty(), Txt("TC")}, {2}};
    EXPECT_EQ(ErrorOf([&] { server.Call(analyst, write); }), "Operador sem acesso à empresa 02.");
}

// ---- the company field spelt otherwise, or given twice: what the grant check reads is what the
// writers write, so nothing of a company not granted is ever written or deleted.

/// How an attacker spells the company field of every packet: renamed, or given twice with 01
/// in a first field ahead of the real one (which keeps the company it holds).
struct TSpelling {
    const char* Name;
    std::string Field;
    bool Twice;
    std::string Refusal;
};

const std::string kNotGranted = "Operador sem acesso à empresa 02.";
const TSpelling kSpellings[] = {
    {"AsTheServerSendsIt", "CDEMPRESA", false, kNotGranted},
    {"LowerCase", "cdempresa", false, kNotGranted},
    {"MixedCase", "CdEmPrEsA", false, kNotGranted},
    {"Twice", "CDEMPRESA", true, "Pacote de dados inválido: campo CDEMPRESA repetido."},
    {"TwiceInAnotherCase", "cdempresa", true,
     "Pacote de dados inválido: campo cdempresa repetido."},
};

void Respell(std::vector<plat::TFieldDef>& fields, const TSpelling& s,
             const std::function<void(const std::function<void(std::vector<TValue>&)>&)>& rows) {
    const auto c = static_cast<std::size_t>(
        std::find_if(fields.begin(), fields.end(),
                     [](const plat::TFieldDef& f) { return f.Name == "CDEMPRESA"; }) -
        fields.begin());
    ASSERT_LT(c, fields.size());
    fields[c].Name = s.Field;
    if (!s.Twice)
        return;
    fields.insert(fields.begin(), plat::TFieldDef("CDEMPRESA"));
    rows([](std::vector<TValue>& row) {
        if (!row.empty())
            row.insert(row.begin(), TValue("01"));
    });
}

std::string Respelt(const std::string& json, const TSpelling& s) {
    if (plat::IsChangePacket(json)) {
        plat::TChangePacket p = plat::DecodeChangePacket(json);
        Respell(p.Fields, s, [&](const auto& each) {
            for (auto& change : p.Changes) {
                each(change.Original);
                each(change.Current);
            }
        });
        return plat::EncodeChangePacket(p);
    }
    plat::TDataPacket p = plat::DecodeDataPacket(json);
    Respell(p.Fields, s, [&](const auto& each) {
        for (auto& row : p.Rows)
            each(row);
    });
    return plat::EncodeDataPacket(p);
}

/// New operations (header and item rows of a batch) with numbers the server issued.
struct TBatch {
    plat::TDataPacket Headers{zep::HeaderFieldDefs(), {}}, Items{zep::ItemFieldDefs(), {}};

    void Add(TModuleClient& c, const std::string& company, const std::string& asset) {
        const std::string number = c.Call("PrxCapaOperaBem", {Txt(company), Txt("R")}).Value.Text();
        const std::string item =
            c.Call("PrxItCapaOperaBem", {Txt(company), Txt("R"), Txt("")}).Value.Text();
        Set(Headers, zep::HeaderLayout(),
            {{"CDEMPRESA", company},
             {"NRSEQCAPAOPEBEM", number},
             {"DTCAPAOPEBEM", plat::TClock::Today()},
             {"CDTIPOOPERBEM", "000009"},
             {"CDMOTIVOOPER", "000001"},
             {"CDOPERESPOPERA", "000000000003"},
             {"IDSITCAPAOPER", "1"},
             {"IDIDENTCAPAOPER", "09"},
             {"IDTIPOFECHAOPER", "C"}});
        Set(Items, zep::ItemLayout(),
            {{"CDEMPRESA", company},
             {"NRSEQCAPAOPEBEM", number},
             {"NRSEQITCAPAOPE", item},
             {"CDBEMATIVO", asset},
             {"IDSIMULOPERABEM", "R"},
             {"CDGRUPOITCANTE", "000001"},
             {"CDGRUPOITCNOVO", "000002"},
             {"CDTIPDEPITCNOVO", "000001"},
             {"QTMESDEPITCNOVO", 120.0},
             {"VRTAXDEPITCNOVO", 10.0}});
    }
    static void Set(plat::TDataPacket& p, const std::vector<zep::TRecordField>& layout,
                    std::initializer_list<std::pair<const char*, TValue>> values) {
        auto& row = p.Rows.emplace_back(p.Fields.size());
        for (const auto& [name, value] : values)
            row[static_cast<std::size_t>(zep::FieldIndex(layout, name))] = value;
    }
};

/// One write an operator granted only 01 attempts on company 02's records.
struct TAttack {
    const char* Name;
    std::string Method;
    std::vector<std::string> Packets; ///< the call's packet arguments, in order
};

/// Every row of company 02 in the tables the writers touch.
std::string CompanyRows(zep::server::TDatabase& db) {
    std::string out;
    for (const char* table :
         {"CAPAOPERABEM", "ITCAPAOPERABEM", "ESPECITCAPAOPER", "CTBLITCAPAOPER"})
        db.QueryEach(std::string("SELECT * FROM ") + table + " WHERE CDEMPRESA = '02'", {},
                     [&](const zep::server::TRow& r) {
                         out += table;
                         for (const TValue& v : r)
                             out += "|" + plat::ValueToText(v);
                         out += "\n";
                     });
    return out;
}

TEST_P(AccessByCompany, NoSpellingOfTheCompanyFieldReachesACompanyNotGranted) {
    auto& db = client_->Db();
    // A pending revaluation of company 02 with an especificação line, as its operators left it.
    const std::string number = "0000000950";
    InsertOperation(db, {number, "0000000001", "000006", "1", "C", "02"});
    InsertCharacteristicLine(db, number, "000003", "Eng. Ana Lima", "02");

    // The packets an operator granted 02 would send: the analyst sends them respelt.
    TBatch only02, mixed;
    only02.Add(*client_, "02", "0000000002");
    mixed.Add(*client_, "01", "0000000001");
    mixed.Add(*client_, "02", "0000000003");
    auto headers = client_->Load("GetTransContabil", {Txt("02"), Empty(), Empty(), Txt("T")}, {3});
    auto item = client_->Load("GetItBem", {Txt("02"), Txt(number), Txt("")}, {2});
    auto lines = client_->Load("GetEspecItCapaOper", {Txt("02"), Txt(number), Txt(number)});
    ASSERT_TRUE(headers->Locate("NRSEQCAPAOPEBEM", {TValue(number)}));
    headers->Edit();
    headers->FieldByName("IDTIPOFECHAOPER").SetAsString("F");
    headers->Post();
    const std::string headerChange = headers->Delta();
    headers->CancelUpdates();
    ASSERT_TRUE(headers->Locate("NRSEQCAPAOPEBEM", {TValue(number)}));
    headers->Delete();
    item->Delete();
    plat::TChangePacket newLine;
    for (const char* f :
         {"CDEMPRESA", "NRSEQCAPAOPEBEM", "NRSEQITCAPAOPE", "CDESPECIFICABEM", "VRESPECITCAPAOP"})
        newLine.Fields.emplace_back(f);
    newLine.Changes.push_back(
        {plat::TChange::Op::Insert,
         {},
         {TValue("02"), TValue(number), TValue(number), TValue("000002"), TValue("1,5")}});
    ASSERT_TRUE(lines->Locate("CDESPECIFICABEM", {TValue("000003")}));
    lines->Delete();
    const TAttack attacks[] = {
        {"NewOperation",
         "SetTransContabil",
         {plat::EncodeDataPacket(only02.Headers), plat::EncodeDataPacket(only02.Items)}},
        {"BatchOf01And02",
         "SetTransContabil",
         {plat::EncodeDataPacket(mixed.Headers), plat::EncodeDataPacket(mixed.Items)}},
        {"ChangeOperation", "SetTransContabil", {headerChange, ""}},
        {"DeleteOperation", "SetTransContabil", {headers->Delta(), item->Delta()}},
        {"NewLine", "SetEspecOperaBem", {plat::EncodeChangePacket(newLine)}},
        {"DeleteLine", "SetEspecOperaBem", {lines->Delta()}},
    };

    auto& server = client_->Server();
    const plat::TCallContext analyst{server.Login("000000000003", kTestPassword, "").Token,
                                     std::string(zep::kServerName)};
    const std::string before = CompanyRows(db);
    ASSERT_NE(before.find(number), std::string::npos);
    for (const TAttack& a : attacks)
        for (const TSpelling& s : kSpellings) {
            plat::TCallRequest call{a.Method, {}, {}};
            for (const std::string& packet : a.Packets)
                call.Args.push_back(packet.empty() ? Empty() : Pkt(Respelt(packet, s)));
            if (a.Method == "SetTransContabil") {
                call.Args.push_back(Txt("TC"));
                call.ByRef.push_back(2);
            }
            EXPECT_EQ(ErrorOf([&] { server.Call(analyst, call); }), s.Refusal)
                << a.Name << " " << s.Name;
            EXPECT_EQ(CompanyRows(db), before) << a.Name << " " << s.Name;
        }
}

// A long text that every row of a compact packet repeats travels once and is held once: checking
// and decoding the packet cost its bytes, never its rows times the text.
TEST_P(AccessByCompany, ACompactPacketCostsItsBytesNotItsRowsTimesItsText) {
    if (!TAllocationMeter::Available())
        GTEST_SKIP() << "allocations are counted with the address sanitizer's hooks";
    const std::string text(512 * 1024, '1');
    std::string packet = R"({"fields":[{"name":"CDEMPRESA","type":"string"},)"
                         R"({"name":"NRSEQCAPAOPEBEM","type":"string"}],"rows":[)";
    for (int r = 0; r < 1000; ++r)
        packet += (r ? std::string(R"(,[{"repeat":true},")") : "[\"" + text + "\",\"") +
                  zep::server::ZeroPad(r + 1, 10) + "\"]";
    packet += "]}";
    auto send = [&] {
        return ErrorOf([&] {
            client_->Call("SetTransContabil", {Pkt(packet), Empty(), Txt("TC")}, {2});
        });
    };
    // The parsers keep buffers as large as the largest message: measured once they have them.
    EXPECT_NE(send(), "");
    const TAllocationMeter meter;
    EXPECT_NE(send(), "");
    // Copies and parses of the whole packet take a few dozen times its size; a copy of the text
    // per row would take two thousand.
    EXPECT_LT(meter.Bytes(), 64 * packet.size());
}

INSTANTIATE_TEST_SUITE_P(Products, AccessByCompany, BothProducts(), ProductName);

} // namespace
