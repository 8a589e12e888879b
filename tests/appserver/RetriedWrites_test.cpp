// Retried writes over TCP against the real server: a reply lost after the server committed, and a
// server killed between its commit and its reply, are resent by the connection with the same key
// and applied once.

#include "appserver/Passwords.h"
#include "appserver/detail/WriteTransaction.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Format.h"
#include "platform/net/NetConnection.h"
#include "platform/net/RemoteError.h"
#include "platform/net/TcpTransport.h"
#include "server/ServerContract.h"
#include "tests/appserver/TestServer.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace zeptest;
using plat::TValue;
using zep::server::TProduct;

namespace {

/// What the transports of one connection do with the reply of a method: hand it over, or drop
/// the connection instead (once), after running AfterReply.
struct TLossPlan {
    std::string Method;
    std::function<void()> AfterReply;
    int Lost = 0;
    int Sent = 0;
};

/// A TCP transport that loses the reply its plan names: the server has run and committed the
/// call, the client never hears of it.
class TLosingTransport : public plat::TTcpTransport {
public:
    TLosingTransport(plat::TTransportSettings s, TLossPlan& plan)
        : plat::TTcpTransport(std::move(s)), plan_(plan) {}
    plat::TCallReply Call(const std::string& token, const plat::TCallRequest& request) override {
        if (request.Method == plan_.Method)
            ++plan_.Sent;
        plat::TCallReply reply = plat::TTcpTransport::Call(token, request);
        if (request.Method == plan_.Method && plan_.Lost == 0) {
            ++plan_.Lost;
            if (plan_.AfterReply)
                plan_.AfterReply();
            Close();
            throw plat::ETransportError("Conexão perdida (teste).");
        }
        return reply;
    }

private:
    TLossPlan& plan_;
};

class RetriedWrites : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        db_ = std::make_unique<TTestDatabase>(GetParam());
        conn_ = MigrateAndSeed(*db_, 12, 1, kTestPassword);
        server_.emplace(ZEP_SERVER_BINARY, *db_);
        server_->SetPassword(kTestPassword);
        port_ = server_->Port();
        net_.SetToken(server_->Login());
        net_.SetServerName(std::string(zep::kServerName));
        net_.BeforeConnect = [this](plat::TNetConnection& c) {
            c.SetHost("127.0.0.1");
            c.SetPort(port_);
        };
        net_.SetTransportFactory([this](const plat::TTransportSettings& s) {
            return std::make_unique<TLosingTransport>(s, plan_);
        });
    }
    std::string Situation(const char* number) {
        return conn_
            ->QueryOne("SELECT IDSITCAPAOPER FROM CAPAOPERABEM WHERE CDEMPRESA = '01' AND "
                       "NRSEQCAPAOPEBEM = ?",
                       {TValue(number)})
            ->at(0)
            .Text();
    }
    double Count(const std::string& sql) { return conn_->QueryOne(sql)->at(0).Float(); }
    void Process(const char* method, const char* number) {
        zep::CallServer(net_, method,
                        {plat::Arg("01"), plat::Arg(""), plat::Arg(number), plat::Arg("R"),
                         plat::Arg("000000000002")});
    }

    std::unique_ptr<TTestDatabase> db_;
    std::unique_ptr<zep::server::TDatabase> conn_;
    std::optional<TServerProcess> server_;
    int port_ = 0;
    TLossPlan plan_;
    plat::TNetConnection net_;
};

TEST_P(RetriedWrites, LostRepliesOfAProcessingAndAPostingAreResentAndAppliedOnce) {
    plan_.Method = "SetProcessar";
    // Without the key, the resend would be refused: the operation is processed already.
    Process("SetProcessar", "0000000001");
    EXPECT_EQ(plan_.Sent, 2);
    EXPECT_EQ(Situation("0000000001"), "2");
    EXPECT_EQ(Count("SELECT NRORDPROCBEM FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = '0000000001'"),
              1);

    plan_ = {"SetContabilizar", nullptr};
    Process("SetContabilizar", "0000000003");
    EXPECT_EQ(plan_.Sent, 2);
    EXPECT_EQ(Situation("0000000003"), "4");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ITLOTECTBL WHERE NRSEQCAPAOPEBEM = '0000000003'"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CHAVEESCRITA"), 2);
}

TEST_P(RetriedWrites, ALostReplyOfAnEditIsResentAndAppliedOnce) {
    std::string kind = "T"; // all periods
    const plat::TDateTime today = plat::TClock::Today();
    plat::TClientDataSet list("cdsTransferContabil");
    list.SetData(
        zep::CallServer(net_, "GetTransContabil",
                        {plat::Arg("01"), plat::Arg(today), plat::Arg(today), plat::Ref(kind)})
            .Packet());
    kind = "TC";
    ASSERT_TRUE(list.Locate("NRSEQCAPAOPEBEM", {TValue("0000000001")}));
    list.Edit();
    list.FieldByName("CDMOTIVOOPER").SetAsString("000002");
    list.Post();
    plan_.Method = "SetTransContabil";
    // Without the key, the resend would find the motive changed and refuse it as another
    // operator's edit.
    zep::CallServer(net_, "SetTransContabil",
                    {plat::PacketArg(list.Delta()), plat::PacketArg(""), plat::Ref(kind)});
    EXPECT_EQ(plan_.Sent, 2);
    EXPECT_EQ(conn_
                  ->QueryOne("SELECT CDMOTIVOOPER FROM CAPAOPERABEM WHERE NRSEQCAPAOPEBEM = "
                             "'0000000001'")
                  ->at(0)
                  .Text(),
              "000002");
}

TEST_P(RetriedWrites, ALostReplyOfALineEditIsResentAndAppliedOnce) {
    plat::TClientDataSet lines("cdsCharacteristicsItCapaOper");
    lines.SetData(
        zep::CallServer(net_, "GetEspecItCapaOper",
                        {plat::Arg("01"), plat::Arg("0000000002"), plat::Arg("0000000002")})
            .Packet());
    ASSERT_TRUE(lines.Locate("CDESPECIFICABEM", {TValue("000003")}));
    lines.Edit();
    lines.FieldByName("DSESPECITCAPAOP").SetAsString("Eng. Rui Prado");
    lines.Post();
    plan_.Method = "SetEspecOperaBem";
    // Without the key, the resend would find the text changed and refuse it as another
    // operator's edit.
    zep::CallServer(net_, "SetEspecOperaBem", {plat::PacketArg(lines.Delta())});
    EXPECT_EQ(plan_.Sent, 2);
    EXPECT_EQ(conn_
                  ->QueryOne("SELECT DSESPECITCAPAOP FROM ESPECITCAPAOPER WHERE "
                             "NRSEQCAPAOPEBEM = '0000000002' AND CDESPECIFICABEM = '000003'")
                  ->at(0)
                  .Text(),
              "Eng. Rui Prado");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CHAVEESCRITA"), 1);
}

TEST_P(RetriedWrites, AServerKilledBetweenCommitAndReplyIsAnsweredByItsSuccessor) {
    plan_.Method = "SetProcessar";
    plan_.AfterReply = [this] {
        // The reply is written but never delivered: the process dies, another takes over the
        // database and the port the client is given next.
        kill(server_->Pid(), SIGKILL);
        server_.reset();
        server_.emplace(ZEP_SERVER_BINARY, *db_);
        port_ = server_->Port();
    };
    Process("SetProcessar", "0000000001");
    EXPECT_EQ(plan_.Sent, 2);
    EXPECT_EQ(Situation("0000000001"), "2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CAPAOPERABEM WHERE NRORDPROCBEM IS NOT NULL AND "
                    "CDBEMATIVO = '0000000002'"),
              1);
}

// A commit still running on the database when the call's deadline and its grace have passed (as
// while a synchronous standby does not answer) may store the write after all: the server learns
// that from the write's key on another connection and answers success, never "nada foi gravado".
TEST_P(RetriedWrites, ACommitCutOffAtTheDeadlineIsAnsweredByWhatTheDatabaseStored) {
    if (GetParam() != TProduct::PostgreSQL)
        GTEST_SKIP() << "SQLite commits on the server's own thread";
    server_.reset();
    server_.emplace(ZEP_SERVER_BINARY, *db_, std::vector<std::string>{"--call-deadline-ms", "500"});
    // The statement timeout (the call's deadline) cancels the first sleep; the commit then goes
    // on regardless, as a commit whose wait for a synchronous standby was cancelled does.
    conn_->ExecScript("CREATE FUNCTION SLOW_COMMIT() RETURNS trigger LANGUAGE plpgsql AS "
                      "$$ BEGIN BEGIN PERFORM pg_sleep(4); EXCEPTION WHEN query_canceled THEN "
                      "PERFORM pg_sleep(3.5); END; RETURN NULL; END $$; "
                      "CREATE CONSTRAINT TRIGGER TG_SLOW_COMMIT AFTER UPDATE ON CAPAOPERABEM "
                      "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION SLOW_COMMIT()");
    auto [t, token] = server_->Client();
    plat::TCallRequest process{
        "SetProcessar",
        {Txt("01"), Txt(""), Txt("0000000001"), Txt("R"), Txt("000000000002")},
        {},
        "slow-1"};
    EXPECT_EQ(ErrorOf([&, &t = t, &token = token] { t->Call(token, process); }), "");
    EXPECT_EQ(Situation("0000000001"), "2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CHAVEESCRITA WHERE DSCHAVEESCRITA = 'slow-1'"), 1);
}

TEST_P(RetriedWrites, AKeyIsRefusedForAnotherCallAndARefusedWriteRecordsNoKey) {
    auto [t, token] = server_->Client();
    auto call = [&, &t = t, &token = token](const char* method, const char* key,
                                            std::vector<plat::TRemoteValue> args,
                                            std::vector<std::size_t> byRef = {}) {
        plat::TCallRequest r{method, std::move(args), std::move(byRef)};
        r.Key = key;
        return ErrorOf([&] { t->Call(token, r); });
    };
    const std::vector<plat::TRemoteValue> process = {Txt("01"), Txt(""), Txt("0000000001"),
                                                     Txt("R"), Txt("000000000002")};
    // A refused write keeps no key: posting a pending operation is refused, then the same key
    // serves the processing.
    EXPECT_NE(call("SetContabilizar", "k-1", process), "");
    EXPECT_EQ(call("SetProcessar", "k-1", process), "");
    EXPECT_EQ(call("SetProcessar", "k-1", process), "") << "the repeat answers the first outcome";
    const std::string other = call(
        "SetCancelar", "k-1",
        {Txt("01"), Txt("0000000001"), Txt("R"), Txt("000000000002"), Txt("C"), Txt("TC")}, {5});
    EXPECT_NE(other.find("já foi usada nesta sessão por outra chamada"), std::string::npos)
        << other;
    EXPECT_EQ(Situation("0000000001"), "2");
    // Without a key, a repeat runs afresh and is refused.
    EXPECT_NE(call("SetProcessar", "", process).find("já foi processada"), std::string::npos);
}

// An ended session's keys outlive it by the resend window, whatever logins come meanwhile, and
// then go with it. The window is timed from the logout's reply, a moment after the session ended.
TEST_P(RetriedWrites, KeysOfAnEndedSessionStayForTheResendWindow) {
    constexpr auto kWindow = std::chrono::seconds(4);
    server_.emplace(
        ZEP_SERVER_BINARY, *db_,
        std::vector<std::string>{"--retry-window-seconds", std::to_string(kWindow.count())});
    auto [t, token] = server_->Client();
    plat::TCallRequest r{
        "SetProcessar", {Txt("01"), Txt(""), Txt("0000000001"), Txt("R"), Txt("000000000002")}, {}};
    r.Key = "k-1";
    t->Call(token, r);
    t->Logout(token);
    const auto ended = std::chrono::steady_clock::now();
    server_->Client();
    const int afterLogin = Count("SELECT COUNT(*) FROM CHAVEESCRITA");
    // A login slower than the window (a loaded machine) may rightly find the key gone.
    if (std::chrono::steady_clock::now() - ended < kWindow) {
        EXPECT_EQ(afterLogin, 1) << "dropped at the next login";
    }
    while (Count("SELECT COUNT(*) FROM CHAVEESCRITA") > 0 &&
           std::chrono::steady_clock::now() - ended < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(std::chrono::steady_clock::now() - ended, kWindow - std::chrono::milliseconds(500));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CHAVEESCRITA"), 0);
}

// Past its bound a session's new keyed writes are refused with nothing written; a resend of a key
// it holds is still answered.
TEST_P(RetriedWrites, PastTheSessionsBoundNewKeyedWritesAreRefused) {
    server_.emplace(ZEP_SERVER_BINARY, *db_, std::vector<std::string>{"--max-session-keys", "2"});
    auto [t, token] = server_->Client();
    auto process = [&, &t = t, &token = token](const char* number, const char* key) {
        plat::TCallRequest r{
            "SetProcessar", {Txt("01"), Txt(""), Txt(number), Txt("R"), Txt("000000000002")}, {}};
        r.Key = key;
        return ErrorOf([&] { t->Call(token, r); });
    };
    const std::string third = Situation("0000000003");
    EXPECT_EQ(process("0000000001", "k-1"), "");
    EXPECT_EQ(process("0000000002", "k-2"), "");
    EXPECT_EQ(process("0000000003", "k-3"),
              "Esta sessão já fez 2 gravações com chave de repetição; entre novamente no sistema "
              "para continuar. Nada foi gravado.");
    EXPECT_EQ(Situation("0000000003"), third);
    EXPECT_EQ(process("0000000001", "k-1"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CHAVEESCRITA"), 2);
}

// A key recorded by a server before an upgrade must still match its repeat after it: the
// fingerprint is the hash of one fixed text of the call, however it is computed.
TEST(CallFingerprint, IsTheHashOfTheCallsJoinedText) {
    const std::string packet = R"({"fields":[{"name":"A","type":"string"}],"rows":[["x"]]})";
    const plat::TCallRequest r{"SetTransContabil",
                               {plat::TRemoteValue::FromPacket(packet), plat::TRemoteValue(),
                                plat::TRemoteValue::FromText("TC"),
                                plat::TRemoteValue::FromNumber(1.5)},
                               {2}};
    const std::string number = plat::FloatToText(1.5);
    const std::string joined = "SetTransContabil\x1f"
                               "4:" +
                               std::to_string(packet.size()) + ":" + packet +
                               "\x1f"
                               "0:0:\x1f"
                               "1:2:TC\x1f"
                               "2:" +
                               std::to_string(number.size()) + ":" + number +
                               "\x1e"
                               "2";
    EXPECT_EQ(zep::server::detail::CallFingerprint(r), zep::server::TokenHash(joined));
    zep::server::TTextHash pieces;
    for (std::size_t at = 0; at < joined.size(); at += 7)
        pieces.Add(std::string_view(joined).substr(at, 7));
    EXPECT_EQ(pieces.Finish(), zep::server::TokenHash(joined));
}

INSTANTIATE_TEST_SUITE_P(Products, RetriedWrites, BothProducts(), ProductName);

} // namespace
