#pragma once
/// A real zep-server process for tests and benchmarks.

#include "platform/net/NetConnection.h"
#include "platform/net/TcpTransport.h"
#include "server/ServerContract.h"
#include "tests/support/TestDatabase.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace zeptest {

/// A zep-server process serving a database on a free port; stopped by the destructor.
class TServerProcess {
public:
    /// The server's log (standard error) goes to `logPath`.
    TServerProcess(const std::string& binary, const TTestDatabase& db,
                   std::vector<std::string> extra = {}, const std::string& logPath = "/dev/null")
        : TServerProcess(binary, db.Url(), std::move(extra), logPath) {}
    /// A server on the database its --database option names.
    TServerProcess(const std::string& binary, const std::string& database,
                   std::vector<std::string> extra = {}, const std::string& logPath = "/dev/null") {
        std::vector<std::string> args = {binary, "--database", database, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start zep-server");
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The server says where it listens once it is ready.
        FILE* f = fdopen(out[0], "r");
        char line[512];
        while (fgets(line, sizeof line, f)) {
            const std::string s(line);
            if (const auto p = s.rfind(':');
                s.find("escutando em") != std::string::npos && p != std::string::npos) {
                port_ = std::stoi(s.substr(p + 1));
                break;
            }
        }
        fclose(f);
        if (port_ == 0)
            throw std::runtime_error("zep-server did not start");
    }
    ~TServerProcess() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    /// The password Client() logs in with.
    void SetPassword(std::string p) { password_ = std::move(p); }

    /// The session token of a login of `op` with that password.
    std::string Login(const std::string& op = "000000000001") const {
        plat::TTransportSettings s;
        s.Host = "127.0.0.1";
        s.Port = port_;
        return plat::LoginToServer(s, op, password_).Token;
    }

    /// A logged-in connection with the module open.
    std::pair<std::unique_ptr<plat::TTcpTransport>, std::string> Client() const {
        plat::TTransportSettings s;
        s.Port = port_;
        auto t = std::make_unique<plat::TTcpTransport>(s);
        t->Connect();
        // The token from the login is what opens the module, and it is returned so that the caller
        // can make further calls in the same session.
        std::string token = t->Login("000000000001", password_).Token;
        t->OpenModule(token, std::string(zep::kServerName));
        return {std::move(t), token};
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
    // Must match the operator's password in the database; otherwise call SetPassword before
    // Client().
    std::string password_ = "senha-de-teste";
};

} // namespace zeptest
