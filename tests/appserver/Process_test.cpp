// The real zep-server binary: several processes on one database, restarts, and the wire limits.

#include "appserver/Passwords.h"
#include "appserver/Schema.h"
#include "appserver/TransferModule.h"
#include "platform/data/Format.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "platform/net/TcpTransport.h"
#include "tests/appserver/TestServer.h"

#include <gtest/gtest.h>

#include "tests/support/ServerProcess.h"

#include <fstream>
#include <optional>
#include <set>
#include <thread>

using namespace zeptest;
using zep::server::TProduct;

namespace {

// Fixture for the tests that drive real server processes. Each test gets its own migrated and
// seeded database, so numbers drawn or sessions opened in one test cannot disturb another.
class Processes : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        // The skip has to come before the database is made. Googletest does not run a test's body
        // once its SetUp has skipped, so db_ may stay null in that case.
        ZEP_SKIP_UNLESS_PRODUCT(GetParam());
        db_ = std::make_unique<TTestDatabase>(GetParam());
        MigrateAndSeed(*db_, 5, 1, kTestPassword);
    }
    std::unique_ptr<TTestDatabase> db_;
};

TEST_P(Processes, TenThousandDrawsFromTwoProcessesAndARestartNeverRepeat) {
    // A set drops duplicates while drawn counts every call, so a repeated number shows up as a set
    // smaller than the count.
    std::set<std::string> all;
    std::size_t drawn = 0;
    // Each run of draw opens its own client, so the threads share neither a connection nor a
    // token, and each writes only to the vector it was given.
    auto draw = [](const TServerProcess& server, int count, std::vector<std::string>& out) {
        auto [t, token] = server.Client();
        for (int i = 0; i < count; ++i)
            out.push_back(
                t->Call(token, {"PrxCapaOperaBem", {Txt("01"), Txt("R")}, {}}).Value.Text());
    };
    {
        // Each process serves 5000 draws with a block setting of 50, so it must go back to the
        // shared database many times while the other does the same.
        TServerProcess a(ZEP_SERVER_BINARY, *db_, {"--number-block", "50"}),
            b(ZEP_SERVER_BINARY, *db_, {"--number-block", "50"});
        // Sized before the threads start, because they hold references to its elements and a
        // growing vector would move them.
        std::vector<std::vector<std::string>> results(4);
        std::vector<std::thread> threads;
        // Odd threads use a and even ones b, two each, which puts draws in competition both inside
        // one process and between the two. The cref and ref wrappers are needed since std::thread
        // copies its arguments.
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(draw, std::cref(i % 2 ? a : b), 2500,
                                 std::ref(results[static_cast<std::size_t>(i)]));
        // Joining comes before the results are read and before a and b leave scope, or threads
        // would call servers that are being torn down.
        for (auto& t : threads)
            t.join();
        for (const auto& r : results) {
            all.insert(r.begin(), r.end());
            drawn += r.size();
        }
    }
    // Both processes are gone; a new one continues above everything they reserved.
    TServerProcess c(ZEP_SERVER_BINARY, *db_, {"--number-block", "50"});
    std::vector<std::string> after;
    draw(c, 100, after);
    // The codes are compared as text, which agrees with numeric order only while they all have the
    // same width. The first number after the restart must exceed the greatest one drawn before it.
    EXPECT_GT(after.front(), *all.rbegin());
    all.insert(after.begin(), after.end());
    drawn += after.size();
    // 4 threads of 2500 plus the 100 after the restart make 10100. This line shows that no draw is
    // missing, the next that none is repeated.
    EXPECT_EQ(drawn, 10100u);
    EXPECT_EQ(all.size(), drawn);
}

TEST_P(Processes, RefusesWrongLoginsExpiredTokensAndOversizeMessages) {
    // The process id keeps test runs going on at the same time from writing to one log file.
    const std::string log = testing::TempDir() + "zep-server-" + std::to_string(getpid()) + ".log";
    // Held in an optional so that the server can be stopped in the middle of the test, before its
    // log is read.
    std::optional<TServerProcess> running;
    running.emplace(
        ZEP_SERVER_BINARY, *db_,
        std::vector<std::string>{"--session-idle-seconds", "1", "--max-message-bytes", "100000"},
        log);
    TServerProcess& server = *running;
    // The wrong login goes through a transport built by hand, because server.Client() already
    // hands back a token.
    plat::TTransportSettings s;
    s.Port = server.Port();
    plat::TTcpTransport t(s);
    t.Connect();
    EXPECT_EQ(ErrorOf([&] { t.Login("000000000001", "errada"); }), "Operador ou senha inválidos.");
    auto [other, otherToken] = server.Client();
    const plat::TCallRequest types{"GetTipoOperac", {Txt("1"), Txt("01"), Txt("")}, {}};
    // A message above the limit is refused in Portuguese; the other clients go on.
    plat::TCallRequest huge{
        "SetTransContabil", {Txt(std::string(200000, 'x')), Empty(), Txt("TC")}, {2}};
    // Before C++20 a lambda cannot capture structured bindings by name, hence the init-captures.
    // The 200000 characters of text alone are twice the limit of 100000 bytes.
    const std::string tooLarge =
        ErrorOf([&, &other = other, &otherToken = otherToken] { other->Call(otherToken, huge); });
    EXPECT_NE(tooLarge.find("excede o tamanho máximo"), std::string::npos) << tooLarge;
    auto [third, thirdToken] = server.Client();
    EXPECT_TRUE(third->Call(thirdToken, types).Value.IsPacket());
    // An idle second expires the session.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    // The pause of 1300 ms outlasts the idle limit of one second. The error's code is checked
    // here, not its wording, and an exception of another type would leave the test and fail it.
    try {
        third->Call(thirdToken, types);
        ADD_FAILURE() << "an expired token was accepted";
    } catch (const plat::ERemoteError& e) {
        EXPECT_EQ(e.Code(), plat::rpc::kErrSessionExpired);
    }
    // The log has a line per call and never a password or a token.
    running.reset();
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    EXPECT_NE(text.find("\"event\":\"call\",\"method\":\"GetTipoOperac\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"result\":\"refused\""), std::string::npos);
    // The mistyped password counts as a secret too, as do the tokens of both clients, one of which
    // has expired by now.
    for (const std::string& secret :
         {std::string(kTestPassword), std::string("errada"), otherToken, thirdToken})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

INSTANTIATE_TEST_SUITE_P(Products, Processes, BothProducts(), ProductName);

} // namespace

namespace {

/// Runs zep-server with arguments to its end; returns its exit code and what it printed.
std::pair<int, std::string> RunCommand(std::vector<std::string> args,
                                       const std::string& input = {}) {
    args.insert(args.begin(), ZEP_SERVER_BINARY);
    // The pointers lead into the strings of args, so args must not change between this loop and
    // the spawn. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one pipe, so the returned text holds both messages
    // and errors.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // The child drops the parent's ends. If it kept the write end of its own input, it would never
    // see that input end.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start zep-server");
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end, or the read loop below would wait forever
    // for an end of file.
    close(out[1]);
    close(in[0]);
    // The input is written whole before any output is read, so it has to be short enough for the
    // pipe to hold.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
        throw std::runtime_error("write");
    // Closing gives the child its end of input; with an empty input it sees that at once.
    close(in[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    // Output is drained before waitpid, since a child blocked on a full pipe would never exit.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no normal exit code can be.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class Administration : public testing::TestWithParam<TProduct> {};

TEST_P(Administration, CreatesSeedsSetsPasswordsAndReleasesLots) {
    ZEP_SKIP_UNLESS_PRODUCT(GetParam());
    TTestDatabase db(GetParam());
    const std::string url = db.Url();
    EXPECT_EQ(RunCommand({"migrate", "--database", url}).first, 0);
    // Without a password setting, the seeding prints each operator's password once.
    const auto [seeded, printed] = RunCommand({"seed", "--database", url});
    ASSERT_EQ(seeded, 0) << printed;
    const auto at = printed.find("operador 000000000002 senha ");
    ASSERT_NE(at, std::string::npos) << printed;
    // The searched text is 28 characters long, so the password starts at at + 28 and runs up to
    // the line break.
    const std::string password = printed.substr(at + 28, printed.find('\n', at) - at - 28);
    EXPECT_GE(password.size(), 12u);
    auto conn = db.Connect();
    EXPECT_TRUE(zep::server::VerifyPassword(
        conn->QueryOne("SELECT DSHASHSENHA FROM ACESSOOPERADOR WHERE CDOPERADOR = '000000000002'")
            ->at(0)
            .Text(),
        password));
    EXPECT_EQ(RunCommand({"seed", "--database", url, "--assets", "25"}).first, 0);
    EXPECT_EQ(conn->QueryOne("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01'")->at(0).Float(),
              225);
    // A password read from standard input; an unknown operator is refused.
    EXPECT_EQ(
        RunCommand({"set-password", "--database", url, "--operator", "3"}, "nova-senha\n").first,
        0);
    // Operator 3 on the command line is the stored 000000000003, and the line break after the
    // password is not part of it.
    EXPECT_TRUE(zep::server::VerifyPassword(
        conn->QueryOne("SELECT DSHASHSENHA FROM ACESSOOPERADOR WHERE CDOPERADOR = '000000000003'")
            ->at(0)
            .Text(),
        "nova-senha"));
    // The password is supplied, so the unknown operator is what remains to be refused.
    EXPECT_NE(RunCommand({"set-password", "--database", url, "--operator", "77", "--password", "x"})
                  .first,
              0);
    // Reopening a released lot, and releasing a month that had none.
    const auto released = [&](const char* month) {
        const auto r =
            conn->QueryOne("SELECT IDLIBLOTECTBL FROM LOTECTBL WHERE CDEMPRESA = '01' AND "
                           "DTMESLOTECTBL = ?",
                           {plat::TValue(plat::IsoToDateTime(std::string(month) + "-01"))});
        return r ? r->at(0).Text() : std::string();
    };
    EXPECT_EQ(
        RunCommand({"lot", "release", "--database", url, "--company", "01", "--month", "2020-02"})
            .first,
        0);
    EXPECT_EQ(released("2020-02"), "S");
    EXPECT_EQ(
        RunCommand({"lot", "reopen", "--database", url, "--company", "01", "--month", "2020-02"})
            .first,
        0);
    EXPECT_EQ(released("2020-02"), "N");
    EXPECT_NE(
        RunCommand({"lot", "release", "--database", url, "--company", "01", "--month", "2020-13"})
            .first,
        0);
}

TEST_P(Administration, HealthAnswersForARunningServerOnly) {
    ZEP_SKIP_UNLESS_PRODUCT(GetParam());
    TTestDatabase db(GetParam());
    // Migrated but not seeded: the health command gets its answer without any operator in the
    // database.
    zep::server::Migrate(*db.Connect());
    std::optional<TServerProcess> server(std::in_place, ZEP_SERVER_BINARY, db);
    const std::string port = std::to_string(server->Port());
    const auto [up, said] = RunCommand({"health", "--port", port});
    EXPECT_EQ(up, 0) << said;
    // A refusal for lack of a session still proves that the server answers, so the command exits
    // with 0.
    EXPECT_EQ(said, "responde: Sessão expirada ou inválida. Entre novamente no sistema.\n");
    server.reset();
    const auto [down, saidDown] = RunCommand({"health", "--port", port, "--timeout-ms", "500"});
    EXPECT_EQ(down, 1);
    EXPECT_NE(saidDown.find("Servidor de aplicação inacessível"), std::string::npos) << saidDown;
}

INSTANTIATE_TEST_SUITE_P(Products, Administration, BothProducts(), ProductName);

} // namespace
