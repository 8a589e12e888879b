#pragma once
/// The whole scale-out set of scripts/cluster (etcd, two PostgreSQL members under Patroni,
/// zep-server processes, HAProxy) for tests and benchmarks, driven through the script's commands.

#include "platform/net/TcpTransport.h"
#include "server/ServerContract.h"

#include <csignal>
#include <cstdio>
#include <map>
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

/// scripts/cluster running with `servers` zep-server processes; stopped by the destructor.
class TCluster {
public:
    TCluster(const std::string& script, const std::string& binary, int servers,
             std::string password, const std::vector<std::string>& serverOptions = {})
        : password_(std::move(password)) {
        std::vector<std::string> args = {
            "/bin/bash",  script,    "--servers", std::to_string(servers),
            "--password", password_, "--"};
        args.insert(args.end(), serverOptions.begin(), serverOptions.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"ZEP_SERVER=" + binary};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("ZEP_SERVER=", 0) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned =
            posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (spawned != 0)
            throw std::runtime_error("cannot start scripts/cluster");
        commands_ = fdopen(in[1], "w");
        replies_ = fdopen(out[0], "r");
        try {
            WaitReady();
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~TCluster() { Stop(); }
    TCluster(const TCluster&) = delete;
    TCluster& operator=(const TCluster&) = delete;

    int BalancerPort() const { return balancer_; }
    int ServerPort(int i) const { return servers_.at(i).first; }
    pid_t ServerPid(int i) const { return servers_.at(i).second; }
    const std::string& Password() const { return password_; }
    /// The script's folder: the logs of the servers and HAProxy, and the configuration.
    const std::string& Folder() const { return folder_; }
    /// The database the servers use, as their --database option names it: HAProxy's address
    /// for the member that leads, so it holds across a failover.
    const std::string& Database() const { return database_; }

    /// Runs one of the script's commands (kill N, start N, kill-primary, start pgN...) to its end.
    void Command(const std::string& command) {
        fprintf(commands_, "%s\n", command.c_str());
        fflush(commands_);
        WaitReady();
    }

    /// A logged-in connection through HAProxy, or straight to a server's port.
    std::pair<std::unique_ptr<plat::TTcpTransport>, std::string> Client(int port = 0) const {
        auto t = Connect(port);
        std::string token = t->Login("000000000001", password_).Token;
        t->OpenModule(token, std::string(zep::kServerName));
        return {std::move(t), token};
    }
    /// A new connection on which the session of `token` goes on, as a desktop reconnects.
    std::unique_ptr<plat::TTcpTransport> Resume(const std::string& token, int port = 0) const {
        auto t = Connect(port);
        t->OpenModule(token, std::string(zep::kServerName));
        return t;
    }

private:
    void Stop() {
        // The end of its input stops the set; the script removes everything on the way out.
        fclose(commands_);
        int status = 0;
        waitpid(pid_, &status, 0);
        fclose(replies_);
    }
    std::unique_ptr<plat::TTcpTransport> Connect(int port) const {
        plat::TTransportSettings s;
        s.Port = port ? port : balancer_;
        s.ReadTimeoutMs = 20000;
        auto t = std::make_unique<plat::TTcpTransport>(s);
        t->Connect();
        return t;
    }
    void WaitReady() {
        char line[1024];
        while (fgets(line, sizeof line, replies_)) {
            const std::string s(line);
            int a = 0, b = 0, c = 0;
            if (sscanf(line, "cluster: server %d 127.0.0.1:%d pid %d", &a, &b, &c) == 3)
                servers_[a] = {b, c};
            else if (sscanf(line, "cluster: haproxy 127.0.0.1:%d", &a) == 1)
                balancer_ = a;
            else if (s.rfind("cluster: folder ", 0) == 0)
                folder_ = s.substr(16, s.find(' ', 16) - 16);
            else if (s.rfind("cluster: database ", 0) == 0)
                database_ = s.substr(18, s.size() - 19);
            else if (s.rfind("cluster: ready", 0) == 0)
                return;
        }
        throw std::runtime_error("scripts/cluster ended before it was ready");
    }

    std::string password_;
    pid_t pid_ = 0;
    FILE* commands_ = nullptr;
    FILE* replies_ = nullptr;
    std::string folder_, database_;
    int balancer_ = 0;
    std::map<int, std::pair<int, pid_t>> servers_;
};

} // namespace zeptest
