// zep-server: the application server of the accounting-transfer module, and its administration.

#include "appserver/Admin.h"
#include "appserver/AppServer.h"
#include "appserver/Codes.h"
#include "appserver/DemoData.h"
#include "appserver/Passwords.h"
#include "appserver/Schema.h"
#include "platform/net/RemoteError.h"
#include "platform/net/RpcServer.h"
#include "platform/net/TcpTransport.h"
#include "server/ServerContract.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>

namespace {

using namespace zep::server;

/// Waits for SIGINT or SIGTERM; the signals are blocked in every thread started after this.
class TSignalWait {
public:
    TSignalWait() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }
    void Wait() {
        int sig = 0;
        sigwait(&set_, &sig);
    }

private:
    sigset_t set_;
};

std::unique_ptr<TDatabase> Connect(const std::string& url) {
    return TDatabase::Open(ParseDatabase(url));
}

void PrintPasswords(const TSeedReport& report) {
    for (const auto& [op, password] : report.Passwords)
        if (!password.empty())
            std::cout << "operador " << op << " senha " << password << "\n";
    std::cout.flush();
}

/// Whether a running server answers in time: opening the module with a token no session has
/// takes a worker and a look at the sessions, and must come back refused. A database outage still
/// counts as an answer, since it strikes every server alike and a balancer that dropped them all
/// would only hide its message from the operator.
bool Answers(const plat::TRpcServerSettings& rpc, int timeoutMs) {
    plat::TTransportSettings s;
    if (rpc.ProxyProtocol)
        s.Preamble.assign(plat::rpc::kProxyLocalHeader, plat::rpc::kProxyLocalHeaderSize);
    s.Host = rpc.Address == "0.0.0.0" ? "127.0.0.1" : rpc.Address;
    s.Port = rpc.Port;
    s.ConnectTimeoutMs = timeoutMs;
    s.ReadTimeoutMs = timeoutMs;
    plat::TTcpTransport t(s);
    try {
        t.Connect();
        t.OpenModule(std::string(64, '0'), std::string(zep::kServerName));
        std::cerr << "zep-server: uma sessão inexistente foi aceita\n";
        return false;
    } catch (const plat::ERemoteError& e) {
        std::cout << "responde: " << e.what() << "\n";
        return true;
    } catch (const plat::ETransportError& e) {
        std::cerr << "zep-server: " << e.what() << "\n";
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    TSignalWait signals;
    CLI::App app{"Servidor de aplicação do módulo de transferência contábil"};
    app.require_subcommand(0, 1);
    // The common options (--database and the rest) may also follow a subcommand.
    app.fallthrough();

    std::string database = "zep.db";
    app.add_option("--database", database,
                   "Banco de dados: sqlite:ARQUIVO, postgresql:CONEXAO ou um arquivo SQLite")
        ->envname("ZEP_DATABASE");

    TServerSettings settings;
    plat::TRpcServerSettings rpc;
    rpc.Port = 7070;
    bool demo = false;
    std::string demoPassword;
    app.add_option("--address", rpc.Address, "Endereço de escuta")->envname("ZEP_ADDRESS");
    app.add_option("--port", rpc.Port, "Porta de escuta (0: uma livre)")->envname("ZEP_PORT");
    app.add_option("--workers", rpc.Workers, "Threads de atendimento")->envname("ZEP_WORKERS");
    app.add_option("--max-message-bytes", rpc.MaxMessageSize, "Maior mensagem aceita")
        ->envname("ZEP_MAX_MESSAGE_BYTES");
    app.add_option("--frame-timeout-ms", rpc.FrameTimeoutMs, "Tempo para receber uma mensagem")
        ->envname("ZEP_FRAME_TIMEOUT_MS");
    app.add_option("--login-timeout-ms", rpc.LoginTimeoutMs,
                   "Tempo para uma conexão entrar no sistema antes de ser fechada")
        ->envname("ZEP_LOGIN_TIMEOUT_MS");
    app.add_option("--max-anonymous-connections", rpc.MaxAnonymousConnections,
                   "Conexões ainda sem entrada no sistema, num grupo à parte")
        ->envname("ZEP_MAX_ANONYMOUS_CONNECTIONS");
    app.add_option("--max-operator-connections", rpc.MaxConnectionsPerOperator,
                   "Conexões de um mesmo operador (0: um quarto de --max-connections)")
        ->envname("ZEP_MAX_OPERATOR_CONNECTIONS");
    app.add_option("--max-connections", rpc.MaxConnections,
                   "Conexões com entrada no sistema ao mesmo tempo")
        ->envname("ZEP_MAX_CONNECTIONS");
    app.add_option("--max-buffered-bytes", rpc.MaxBufferedBytes,
                   "Bytes retidos para mensagens incompletas e respostas não lidas")
        ->envname("ZEP_MAX_BUFFERED_BYTES");
    app.add_option("--max-decoded-bytes", rpc.MaxDecodedSize,
                   "Memória que a decodificação de uma mensagem pode ocupar")
        ->envname("ZEP_MAX_DECODED_BYTES");
    app.add_option("--session-idle-seconds", settings.SessionIdleSeconds,
                   "Vida de uma sessão sem chamadas")
        ->envname("ZEP_SESSION_IDLE_SECONDS");
    app.add_option("--max-session-keys", settings.MaxSessionKeys,
                   "Gravações com chave de repetição guardadas por sessão")
        ->envname("ZEP_MAX_SESSION_KEYS");
    app.add_option("--retry-window-seconds", settings.RetryWindowSeconds,
                   "Tempo em que as chaves de uma sessão encerrada ainda são guardadas")
        ->envname("ZEP_RETRY_WINDOW_SECONDS");
    app.add_option("--call-deadline-ms", settings.CallDeadlineMs, "Tempo limite de uma chamada")
        ->envname("ZEP_CALL_DEADLINE_MS");
    app.add_option("--number-block", settings.NumberBlock, "Números reservados por gravação")
        ->envname("ZEP_NUMBER_BLOCK");
    app.add_option("--reference-cache-ms", settings.ReferenceCacheMs,
                   "Reuso dos dados de grupo e tipo no cálculo de taxa (0: nunca)")
        ->envname("ZEP_REFERENCE_CACHE_MS");
    int busyTimeoutMs = 5000;
    app.add_option("--busy-timeout-ms", busyTimeoutMs,
                   "SQLite: espera pelo bloqueio de gravação de outra conexão")
        ->envname("ZEP_BUSY_TIMEOUT_MS");
    bool behindBalancer = false;
    app.add_flag("--behind-balancer", behindBalancer,
                 "Conexões chegam por um balanceador: tentativas de entrada e limites contados "
                 "só por operador, não pelo endereço (o do balanceador)")
        ->envname("ZEP_BEHIND_BALANCER");
    app.add_flag("--proxy-protocol", rpc.ProxyProtocol,
                 "Cada conexão começa com o cabeçalho PROXY (versão 2) do balanceador, que dá o "
                 "endereço do cliente; com --behind-balancer, os limites por endereço voltam a "
                 "valer (health: envia o cabeçalho LOCAL)")
        ->envname("ZEP_PROXY_PROTOCOL");
    app.add_flag("--demo", demo, "Cria e semeia o banco de demonstração se vazio, e o serve");
    app.add_option("--demo-password", demoPassword, "Senha dos operadores de demonstração")
        ->envname("ZEP_DEMO_PASSWORD");

    auto* migrate = app.add_subcommand("migrate", "Cria ou atualiza o esquema do banco");
    auto* seed = app.add_subcommand("seed", "Grava os dados de demonstração ou bens gerados");
    int assets = 0;
    std::string company = "01";
    seed->add_option("--assets", assets, "Gera N bens na empresa em vez dos dados de demonstração");
    seed->add_option("--company", company, "Empresa dos bens gerados");
    seed->add_option("--password", demoPassword, "Senha dos operadores de demonstração")
        ->envname("ZEP_DEMO_PASSWORD");
    auto* setPassword = app.add_subcommand("set-password", "Define a senha de um operador");
    std::string op, password;
    setPassword->add_option("--operator", op, "Código do operador")->required();
    setPassword
        ->add_option("--password", password, "Senha (senão ZEP_PASSWORD ou a entrada padrão)")
        ->envname("ZEP_PASSWORD");
    auto* disable = app.add_subcommand(
        "disable", "Desativa um operador: remove a senha e encerra as sessões dele");
    disable->add_option("--operator", op, "Código do operador")->required();
    std::string grantOperator, grantCompany;
    auto* grant = app.add_subcommand("grant", "Dá a um operador acesso a uma empresa");
    auto* revoke = app.add_subcommand("revoke", "Retira de um operador o acesso a uma empresa");
    for (auto* sub : {grant, revoke}) {
        sub->add_option("operator", grantOperator, "Código do operador")->required();
        sub->add_option("company", grantCompany, "Código da empresa")->required();
    }
    auto* lot = app.add_subcommand("lot", "Libera ou reabre o lote contábil de um mês");
    std::string action, month;
    lot->add_option("action", action, "release ou reopen")
        ->required()
        ->check(CLI::IsMember({"release", "reopen"}));
    lot->add_option("--company", company, "Empresa")->required();
    lot->add_option("--month", month, "Mês (aaaa-mm)")->required();
    lot->add_option("--operator", op, "Operador responsável");

    auto* health =
        app.add_subcommand("health", "Verifica se o servidor em --address:--port responde");
    int healthTimeoutMs = 2000;
    health->add_option("--timeout-ms", healthTimeoutMs, "Espera pela resposta");

    CLI11_PARSE(app, argc, argv);
    // With the PROXY header the balancer names each client's address.
    settings.LoginThrottle.CountByAddress = !behindBalancer || rpc.ProxyProtocol;
    rpc.CountByAddress = settings.LoginThrottle.CountByAddress;
    try {
        if (*health)
            return Answers(rpc, healthTimeoutMs) ? 0 : 1;
        if (*migrate) {
            auto db = Connect(database);
            const auto applied = Migrate(*db);
            std::cout << "esquema na versão " << SchemaVersion(*db) << " (" << applied.size()
                      << " migrações aplicadas)\n";
            return 0;
        }
        if (*seed) {
            auto db = Connect(database);
            Migrate(*db);
            if (assets > 0) {
                std::cout << GenerateAssets(*db, company, assets).size() << " bens gerados\n";
            } else {
                TDemoOptions options;
                options.Password = demoPassword;
                PrintPasswords(SeedDemo(*db, options));
            }
            return 0;
        }
        if (*setPassword) {
            if (password.empty() && !std::getline(std::cin, password))
                throw plat::EOperatorError("Senha não informada.");
            auto db = Connect(database);
            SetOperatorPassword(*db, zep::server::Ajusta(op, zep::server::kWidthOperador),
                                password);
            return 0;
        }
        if (*disable) {
            auto db = Connect(database);
            DisableOperator(*db, zep::server::Ajusta(op, zep::server::kWidthOperador));
            return 0;
        }
        if (*grant || *revoke) {
            auto db = Connect(database);
            SetCompanyGrant(*db, grantOperator, grantCompany, bool(*grant));
            return 0;
        }
        if (*lot) {
            auto db = Connect(database);
            SetLotReleased(*db, company, month, action == "release", op);
            return 0;
        }
        settings.Database = ParseDatabase(database);
        settings.Database.BusyTimeoutMs = busyTimeoutMs;
        settings.Connections = rpc.Workers;
        {
            auto db = TDatabase::Open(settings.Database);
            if (demo) {
                Migrate(*db);
                if (!db->QueryOne("SELECT CDEMPRESA FROM EMPRESA")) {
                    TDemoOptions options;
                    options.Password = demoPassword;
                    PrintPasswords(SeedDemo(*db, options));
                }
            } else if (SchemaVersion(*db) != zep::db::LatestVersion()) {
                throw plat::EOperatorError("O esquema do banco de dados não está na versão " +
                                           std::to_string(zep::db::LatestVersion()) +
                                           ": execute zep-server migrate.");
            }
        }
        TAppServer handler(settings);
        plat::TRpcServer server(handler, rpc);
        server.Start();
        std::cout << "zep-server escutando em " << rpc.Address << ":" << server.Port() << std::endl;
        signals.Wait();
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "zep-server: " << e.what() << "\n";
        return 1;
    }
}
