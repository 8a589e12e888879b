// Different commands racing on one operation, one asset or one lot, from two server processes on
// one PostgreSQL database. The test holds a row lock while both calls start, so both are queued
// on it when it is let go; each race must end with one clear outcome per call and never in a
// deadlock or a busy database.

#include "platform/data/ClientDataSet.h"
#include "platform/data/Format.h"
#include "platform/net/TcpTransport.h"
#include "tests/appserver/TestServer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <spawn.h>
#include <thread>

using namespace zeptest;
using plat::TValue;
using zep::server::TProduct;

namespace {

std::vector<plat::TRemoteValue> ProcessArgs(const std::string& number) {
    return {Txt("01"), Txt(""), Txt(number), Txt("R"), Txt("000000000002")};
}

class ProcessRaces : public testing::Test {
protected:
    void SetUp() override {
        ZEP_REQUIRE_PG();
        db_ = std::make_unique<TTestDatabase>(TProduct::PostgreSQL);
        conn_ = MigrateAndSeed(*db_, 12, 1, kTestPassword);
        a_.emplace(ZEP_SERVER_BINARY, *db_);
        b_.emplace(ZEP_SERVER_BINARY, *db_);
    }

    /// A call as it travels, with its by-reference positions.
    struct TCall {
        std::string Method;
        std::vector<plat::TRemoteValue> Args;
        std::vector<std::size_t> ByRef = {};
        std::string Key = {};
    };

    /// Holds `lockSql` (rows locked FOR UPDATE) while the two calls start on the two servers,
    /// then lets both go. Returns each call's refusal ("" for success).
    std::pair<std::string, std::string> Race(const std::string& lockSql, TCall first,
                                             TCall second) {
        auto [ta, tokenA] = a_->Client();
        auto [tb, tokenB] = b_->Client();
        std::string outA, outB;
        {
            auto tx = conn_->WriteTransaction();
            conn_->Query(lockSql + " FOR UPDATE");
            auto run = [](plat::TTcpTransport& t, const std::string& token, const TCall& c,
                          std::string& out) {
                out = ErrorOf([&] { t.Call(token, {c.Method, c.Args, c.ByRef, c.Key}); });
            };
            std::thread x(run, std::ref(*ta), std::cref(tokenA), std::cref(first), std::ref(outA));
            std::thread y(run, std::ref(*tb), std::cref(tokenB), std::cref(second), std::ref(outB));
            // Both calls reach the lock and wait there.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            tx.Commit();
            x.join();
            y.join();
        }
        for (const std::string* out : {&outA, &outB}) {
            EXPECT_EQ(out->find("ocupado"), std::string::npos) << *out;
            EXPECT_EQ(out->find("Falha interna"), std::string::npos) << *out;
        }
        return {outA, outB};
    }

    std::string Situation(const std::string& number) {
        const auto row = conn_->QueryOne(
            "SELECT IDSITCAPAOPER FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND NRSEQCAPAOPEBEM = ?",
            {TValue(number)});
        return row ? row->at(0).Text() : std::string("excluída");
    }
    double Count(const std::string& sql, const std::vector<TValue>& params = {}) {
        return conn_->QueryOne(sql, params)->at(0).Float();
    }

    /// A second pending transfer of asset 2, a day before operation 1, to another group.
    void SecondTransferOfAsset2() {
        conn_->ExecScript(
            "INSERT INTO CAPAOPERABEM (CDEMPRESA, NRSEQCAPAOPEBEM, CDBEMATIVO, CDMOTIVOOPER, "
            "CDOPEATUCAPA, CDOPEINCCAPA, CDOPERESPOPERA, CDTIPOOPERBEM, DTCAPAOPEBEM, "
            "DTATUCAPAOPER, DTINCCAPAOPER, IDIDENTCAPAOPER, IDSITCAPAOPER, IDTIPOFECHAOPER) "
            "SELECT CDEMPRESA, '0000000091', CDBEMATIVO, CDMOTIVOOPER, CDOPEATUCAPA, CDOPEINCCAPA, "
            "CDOPERESPOPERA, CDTIPOOPERBEM, DTCAPAOPEBEM - INTERVAL '1 day', DTATUCAPAOPER, "
            "DTINCCAPAOPER, IDIDENTCAPAOPER, '1', IDTIPOFECHAOPER FROM CAPAOPERABEM WHERE "
            "NRSEQCAPAOPEBEM = '0000000001';"
            "INSERT INTO ITCAPAOPERABEM (CDEMPRESA, NRSEQCAPAOPEBEM, NRSEQITCAPAOPE, "
            "IDSIMULOPERABEM, CDBEMATIVO, CDTIPDEPITCNOVO, CDGRUPOITCNOVO, CDOPEATUITCAPA, "
            "CDOPEINCITCAPA, DTINCITCAPAOPER, DTATUITCAPAOPER, QTMESDEPITCNOVO, VRTAXDEPITCNOVO) "
            "SELECT CDEMPRESA, '0000000091', '0000000091', IDSIMULOPERABEM, CDBEMATIVO, "
            "CDTIPDEPITCNOVO, '000004', CDOPEATUITCAPA, CDOPEINCITCAPA, DTINCITCAPAOPER, "
            "DTATUITCAPAOPER, 120, 10 FROM ITCAPAOPERABEM WHERE NRSEQCAPAOPEBEM = '0000000001'");
    }

    std::unique_ptr<TTestDatabase> db_;
    std::unique_ptr<zep::server::TDatabase> conn_;
    std::optional<TServerProcess> a_, b_;
};

constexpr const char* kLockAsset2 =
    "SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = '0000000002'";
constexpr const char* kLockAsset5 =
    "SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDBEMATIVO = '0000000005'";

TEST_F(ProcessRaces, ProcessingAgainstDeletingEndsProcessedOrDeleted) {
    // The delete as the screen sends it: the header's change packet with the row removed.
    auto [t, token] = a_->Client();
    plat::TClientDataSet list("cdsTransferContabil");
    list.SetData(t->Call(token, {"GetTransContabil", {Txt("01"), Empty(), Empty(), Txt("T")}, {3}})
                     .Value.Packet());
    ASSERT_TRUE(list.Locate("NRSEQCAPAOPEBEM", {TValue("0000000001")}));
    list.Delete();
    const auto [process, remove] =
        Race(kLockAsset2, {"SetProcessar", ProcessArgs("0000000001")},
             {"SetTransContabil", {Pkt(list.Delta()), Empty(), Txt("TC")}, {2}});
    const std::string situation = Situation("0000000001");
    if (process.empty()) {
        EXPECT_EQ(situation, "2");
        EXPECT_NE(remove.find("somente operações pendentes"), std::string::npos) << remove;
    } else {
        EXPECT_EQ(situation, "excluída");
        EXPECT_EQ(remove, "");
        EXPECT_NE(process.find("operação"), std::string::npos) << process;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM SNAPPROCBEM WHERE NRSEQCAPAOPEBEM = '0000000001'"),
                  0);
    }
}

TEST_F(ProcessRaces, TwoProcessingsOfOneAssetTakeTurnsAndOnlyTheLaterIsCancelled) {
    SecondTransferOfAsset2();
    const auto [first, second] = Race(kLockAsset2, {"SetProcessar", ProcessArgs("0000000001")},
                                      {"SetProcessar", ProcessArgs("0000000091")});
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
    const auto orders = conn_->Query("SELECT NRSEQCAPAOPEBEM, NRORDPROCBEM FROM CAPAOPERABEM "
                                     "WHERE CDBEMATIVO = '0000000002' ORDER BY NRORDPROCBEM");
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0][1].Float(), 1);
    EXPECT_EQ(orders[1][1].Float(), 2);
    // The asset holds the group of the one processed last, and only that one can be cancelled.
    const std::string earlier = orders[0][0].Text(), later = orders[1][0].Text();
    auto [t, token] = b_->Client();
    auto cancel = [&, &t = t, &token = token](const std::string& number) {
        return ErrorOf([&] {
            t->Call(token,
                    {"SetCancelar",
                     {Txt("01"), Txt(number), Txt("R"), Txt("000000000002"), Txt("C"), Txt("TC")},
                     {5}});
        });
    };
    EXPECT_NE(cancel(earlier).find("foi processada depois desta"), std::string::npos);
    EXPECT_EQ(cancel(later), "");
    EXPECT_EQ(cancel(earlier), "");
    EXPECT_EQ(conn_
                  ->QueryOne("SELECT CDGRUPOBEM FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                             "CDBEMATIVO = '0000000002'")
                  ->at(0)
                  .Text(),
              "000002");
}

TEST_F(ProcessRaces, ARepeatArrivingWhileTheFirstCallRunsWaitsForItsOutcome) {
    // Both with one key, as a client's resend after a dropped connection reaches another server
    // while the first call still waits for its lock. Each session has its own keys, so one
    // session's token serves both.
    auto [ta, token] = a_->Client();
    auto tb = std::make_unique<plat::TTcpTransport>([&] {
        plat::TTransportSettings s;
        s.Port = b_->Port();
        return s;
    }());
    tb->Connect();
    tb->OpenModule(token, std::string(zep::kServerName));
    std::string outA, outB;
    {
        auto tx = conn_->WriteTransaction();
        conn_->Query(std::string(kLockAsset2) + " FOR UPDATE");
        const plat::TCallRequest call{"SetProcessar", ProcessArgs("0000000001"), {}, "k-77"};
        std::thread x(
            [&, &ta = ta, &token = token] { outA = ErrorOf([&] { ta->Call(token, call); }); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::thread y([&, &token = token] { outB = ErrorOf([&] { tb->Call(token, call); }); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tx.Commit();
        x.join();
        y.join();
    }
    EXPECT_EQ(outA, "");
    EXPECT_EQ(outB, "") << "the repeat answers the first outcome instead of 'já processada'";
    EXPECT_EQ(Situation("0000000001"), "2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CHAVEESCRITA"), 1);
}

TEST_F(ProcessRaces, CancellingAgainstPostingEndsWithOneOfThem) {
    const auto [cancel, post] =
        Race(kLockAsset5,
             {"SetCancelar",
              {Txt("01"), Txt("0000000003"), Txt("R"), Txt("000000000002"), Txt("C"), Txt("TC")},
              {5}},
             {"SetContabilizar", ProcessArgs("0000000003")});
    EXPECT_NE(cancel.empty(), post.empty()) << cancel << " / " << post;
    EXPECT_EQ(Situation("0000000003"), cancel.empty() ? "1" : "4");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM = '0000000003'"),
              post.empty() ? 2 : 0);
}

TEST_F(ProcessRaces, TwoFirstPostingsOfOneMonthShareOneLot) {
    // Operation 1 processed, with balanced entries, in the month of operation 3.
    conn_->ExecScript(
        "UPDATE CAPAOPERABEM SET DTCAPAOPEBEM = (SELECT DTCAPAOPEBEM + INTERVAL '1 hour' FROM "
        "CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = '0000000003') WHERE NRSEQCAPAOPEBEM = "
        "'0000000001';"
        "INSERT INTO CTBLITCAPAOPER SELECT CDEMPRESA, IDSIMULOPERABEM, '0000000001', "
        "'0000000001', NRSEQCTBLITCAPA, IDTIPOOPERCONT, VRCONTCTBLITC, DTINCCTBLITC, "
        "CDOPEATUCTBLITC, CDOPEINCCTBLITC, DTATUOPECTBLITC, CDHISTPADR, LOCATE, CDCONTCTBL FROM "
        "CTBLITCAPAOPER WHERE NRSEQCAPAOPEBEM = '0000000003'");
    {
        auto [t, token] = a_->Client();
        t->Call(token, {"SetProcessar", ProcessArgs("0000000001"), {}});
    }
    const auto [one, other] = Race(std::string(kLockAsset2) + " OR CDBEMATIVO = '0000000005'",
                                   {"SetContabilizar", ProcessArgs("0000000001")},
                                   {"SetContabilizar", ProcessArgs("0000000003")});
    EXPECT_EQ(one, "");
    EXPECT_EQ(other, "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LOTECTBL WHERE IDLIBLOTECTBL = 'N'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM IN ('0000000001', "
                    "'0000000003')"),
              4);
}

TEST_F(ProcessRaces, PostingAgainstReleasingTheLotEndsPostedOrRefused) {
    const auto date = zep::server::TDatabase::DateOf(
        conn_
            ->QueryOne("SELECT DTCAPAOPEBEM FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = "
                       "'0000000003'")
            ->at(0));
    const std::string month = plat::DateTimeToIso(date.DateTime()).substr(0, 7);
    const plat::TDateTime lotMonth =
        plat::TDateTime::Encode(std::stoi(month.substr(0, 4)), std::stoi(month.substr(5, 2)), 1);
    conn_->Exec("INSERT INTO LOTECTBL (CDEMPRESA, DTMESLOTECTBL, IDLIBLOTECTBL, DTATULOTECTBL) "
                "VALUES ('01', ?, 'N', ?)",
                {TValue(lotMonth), TValue(plat::TClock::Now())});
    auto [t, token] = a_->Client();
    std::string post;
    int released = -1;
    {
        auto tx = conn_->WriteTransaction();
        conn_->Query("SELECT IDLIBLOTECTBL FROM LOTECTBL WHERE CDEMPRESA = '01' FOR UPDATE");
        std::thread poster([&, &t = t, &token = token] {
            post = ErrorOf([&] {
                t->Call(token, {"SetContabilizar", ProcessArgs("0000000003"), {}});
            });
        });
        std::thread releaser([&] {
            std::vector<std::string> args = {
                ZEP_SERVER_BINARY, "lot", "release", "--database", db_->Url(),
                "--company",       "01",  "--month", month};
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
                int status = 0;
                waitpid(pid, &status, 0);
                released = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        tx.Commit();
        poster.join();
        releaser.join();
    }
    EXPECT_EQ(released, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LOTECTBL WHERE CDEMPRESA = '01' AND DTMESLOTECTBL = ? "
                    "AND IDLIBLOTECTBL = 'S'",
                    {TValue(lotMonth)}),
              1);
    const double lines =
        Count("SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM = '0000000003'");
    if (post.empty()) {
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(Situation("0000000003"), "4");
    } else {
        EXPECT_NE(post.find("está liberado"), std::string::npos) << post;
        EXPECT_EQ(lines, 0);
        EXPECT_EQ(Situation("0000000003"), "2");
    }
}

} // namespace
