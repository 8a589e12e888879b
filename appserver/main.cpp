// zep-server: the application server of the accounting-transfer module, and its administration.

#include "appserver/Admin.h"
#include "appserver/AppServer.h"
#include "appserver/Codes.h"
#include "appserver/CommandLine.h"
#include "appserver/DemoData.h"
#include "appserver/Passwords.h"
#include "appserver/Schema.h"
#include "platform/data/Field.h"
#include "platform/net/RemoteError.h"
#include "platform/net/RpcServer.h"
#include "platform/net/TcpTransport.h"
#include "server/ServerContract.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <pthread.h>

namespace {

using namespace zep::server;

/// Waits for SIGINT or SIGTERM; the signals are blocked in every thread started after this.
class TSignalWait {
public:
    // Blocking keeps both signals pending until Wait takes them; left unblocked, their default
    // action would end the process before the server could be stopped in order. A new thread
    // inherits the mask of the thread that starts it, so this object has to exist before any
    // thread does.
    TSignalWait() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }
    void Wait() {
        int sig = 0;
        // A signal that came between the constructor and this call is still pending, so sigwait
        // returns at once and none is lost. Which of the two arrived is not reported, since both
        // lead to the same stop.
        sigwait(&set_, &sig);
    }

private:
    sigset_t set_;
};

/// The database a command works on. Only `migrate` and the demo may create an SQLite file.
std::unique_ptr<TDatabase> Connect(const std::string& url, bool mayCreate = false) {
    // Empty here means that neither the option nor the environment variable gave a value.
    if (url.empty())
        throw plat::EOperatorError("Informe o banco de dados: --database sqlite:ARQUIVO ou "
                                   "postgresql:CONEXAO (ou ZEP_DATABASE).");
    // Whether the file is missing has to be settled before Open: once a new database is opened its
    // file exists, and the message below could no longer tell a created file from an old one.
    const TDbSettings settings = ParseDatabase(url);
    const bool creates =
        settings.Product == TProduct::SQLite && !std::filesystem::exists(settings.Path);
    if (!mayCreate)
        RequireExistingDatabase(settings);
    auto db = TDatabase::Open(settings);
    // Printed only after Open has returned, so a failed open does not announce a database.
    if (creates)
        std::cout << "banco de dados SQLite criado: " << settings.Path << "\n";
    return db;
}

/// Prints an administrator's listing as aligned columns under a header.
void PrintListing(const std::vector<std::string>& header, const TListing& rows) {
    // Widths count characters, not bytes, so accented text lines up: "mês" is 4 bytes but 3
    // characters. The header fixes the number of columns, and cells beyond it are neither measured
    // nor printed.
    std::vector<std::size_t> width(header.size());
    auto measure = [&](const std::vector<std::string>& line) {
        for (std::size_t i = 0; i < line.size() && i < width.size(); ++i)
            width[i] = std::max(width[i], plat::Utf8Length(line[i]));
    };
    measure(header);
    for (const auto& line : rows)
        measure(line);
    // Each cell is padded to its column's width plus two spaces, except the last of its line,
    // which gets no trailing blanks. Under "operador" (8 characters), a cell "01" gets 8 - 2 + 2 =
    // 8 spaces. The subtraction is unsigned and stays at zero or above only because every line
    // printed here went through measure first.
    auto print = [&](const std::vector<std::string>& line) {
        for (std::size_t i = 0; i < line.size() && i < width.size(); ++i)
            std::cout << line[i]
                      << (i + 1 < line.size()
                              ? std::string(width[i] - plat::Utf8Length(line[i]) + 2, ' ')
                              : "");
        std::cout << "\n";
    };
    print(header);
    for (const auto& line : rows)
        print(line);
    if (rows.empty())
        std::cout << "(nenhum)\n";
}

void PrintPasswords(const TSeedReport& report) {
    // An operator whose password in the report is empty gets no line.
    for (const auto& [op, password] : report.Passwords)
        if (!password.empty())
            std::cout << "operador " << op << " senha " << password << "\n";
    // With --demo the process goes on to serve, so the lines are pushed out now instead of waiting
    // in a buffer when the output is a pipe or a file.
    std::cout.flush();
}

/// Whether a running server answers in time: opening the module with a token no session has
/// takes a worker and a look at the sessions, and must come back refused. A database outage still
/// counts as an answer, since it strikes every server alike and a balancer that dropped them all
/// would only hide its message from the operator.
bool Answers(const plat::TRpcServerSettings& rpc, int timeoutMs) {
    plat::TTransportSettings s;
    // A server set to expect the PROXY header expects it on this connection too. The LOCAL form
    // marks a connection the sender opened for itself, with no client address to pass on.
    if (rpc.ProxyProtocol)
        s.Preamble.assign(plat::rpc::kProxyLocalHeader, plat::rpc::kProxyLocalHeaderSize);
    s.Host = rpc.Address == "0.0.0.0" ? "127.0.0.1" : rpc.Address;
    s.Port = rpc.Port;
    // Connecting and reading are each given the whole time instead of sharing it, so the check as
    // a whole can last longer than `timeoutMs`.
    s.ConnectTimeoutMs = timeoutMs;
    s.ReadTimeoutMs = timeoutMs;
    plat::TTcpTransport t(s);
    try {
        t.Connect();
        t.OpenModule(std::string(64, '0'), std::string(zep::kServerName));
        std::cerr << "zep-server: uma sessão inexistente foi aceita\n";
        // Control gets here only if the module opened, which is the one answer the check does not
        // expect; it counts as a failure.
        return false;
    } catch (const plat::ERemoteError& e) {
        // Any error the server itself sent back proves that it took the call and replied, so this
        // is the successful path.
        std::cout << "responde: " << e.what() << "\n";
        return true;
    } catch (const plat::ETransportError& e) {
        // No reply came back over the connection, for instance because it was refused or timed
        // out.
        std::cerr << "zep-server: " << e.what() << "\n";
        return false;
    }
}

} // namespace

// Parses the command line, then runs the one subcommand given, or serves until a signal when there
// is none. Each subcommand branch returns by itself, so the serving code is reached only if none
// matched. The exit code is 0 for success, 1 for a failed command or health check and 2 for a
// command line that could not be parsed.
int main(int argc, char** argv) {
    // Must stay ahead of everything that may start a thread, above all server.Start(), or those
    // threads would not have the signals blocked.
    TSignalWait signals;
    CLI::App app{"Servidor de aplicação do módulo de transferência contábil", "zep-server"};
    UsePortuguese(app);
    app.require_subcommand(0, 1);
    // The common options (--database and the rest) may also follow a subcommand.
    app.fallthrough();

    std::string database;
    // Options are bound to variables by reference: parse() writes them, and what a variable holds
    // before that is its default. An environment variable counts only when the option is absent
    // from the command line.
    app.add_option("--database", database,
                   "Banco de dados: sqlite:ARQUIVO, postgresql:CONEXAO ou um arquivo SQLite")
        ->envname("ZEP_DATABASE");

    TServerSettings settings;
    plat::TRpcServerSettings rpc;
    // Set before the option is bound, so it is the default both for listening and for the `health`
    // check, which reads the same `rpc`.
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
    // Also selects what `seed` does: above zero it generates that many assets, otherwise it writes
    // the demonstration data.
    int assets = 0;
    // Shared with `lot`. The default matters to `seed` alone, because `lot` requires its
    // --company.
    std::string company = "01";
    seed->add_option("--assets", assets, "Gera N bens na empresa em vez dos dados de demonstração");
    seed->add_option("--company", company, "Empresa dos bens gerados");
    // Fills the same variable as --demo-password, so `seed` and `--demo` take the password from
    // one place.
    seed->add_option("--password", demoPassword, "Senha dos operadores de demonstração")
        ->envname("ZEP_DEMO_PASSWORD");
    auto* setPassword = app.add_subcommand("set-password", "Define a senha de um operador");
    // `op` is bound by `set-password`, `disable` and `lot`; they cannot clash, since at most one
    // subcommand is accepted.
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
    // Both subcommands fill the same two variables, and the branch below tells them apart by which
    // one was parsed.
    for (auto* sub : {grant, revoke}) {
        sub->add_option("operator", grantOperator, "Código do operador")->required();
        sub->add_option("company", grantCompany, "Código da empresa")->required();
    }
    auto* lot = app.add_subcommand("lot", "Libera ou reabre o lote contábil de um mês");
    std::string action, month;
    lot->add_option("action", action, "release ou reopen")
        ->required()
        ->check(OneOf({"release", "reopen"}))
        ->type_name("release|reopen");
    lot->add_option("--company", company, "Empresa")->required();
    lot->add_option("--month", month, "Mês (aaaa-mm)")->required();
    // Not required: without it `op` reaches SetLotReleased empty.
    lot->add_option("--operator", op, "Operador responsável");

    auto* health =
        app.add_subcommand("health", "Verifica se o servidor em --address:--port responde");
    int healthTimeoutMs = 2000;
    health->add_option("--timeout-ms", healthTimeoutMs, "Espera pela resposta");
    auto* list =
        app.add_subcommand("list", "Lista os operadores, os acessos ou os lotes contábeis");
    std::string listWhat;
    std::string listCompany;
    list->add_option("what", listWhat, "operators, grants ou lots")
        ->required()
        ->check(OneOf({"operators", "grants", "lots"}))
        ->type_name("operators|grants|lots");
    list->add_option("--company", listCompany, "Lotes de uma empresa só");
    auto* backup = app.add_subcommand(
        "backup", "Copia um banco SQLite em uso para um arquivo novo, verificando a cópia");
    std::string backupTo;
    backup->add_option("--to", backupTo, "Arquivo da cópia (não pode existir)")->required();
    GroupSubcommands(app);

    try {
        // Parsing has a try of its own because its outcomes have their own exit codes. CallForHelp
        // derives from ParseError and so must be caught first; otherwise asking for help would end
        // as an error with code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "zep-server: " << ParseErrorText(e) << "\n";
        return 2;
    }
    // With the PROXY header the balancer names each client's address.
    settings.LoginThrottle.CountByAddress = !behindBalancer || rpc.ProxyProtocol;
    // One decision serves both the login throttle and the RPC server's limits. It is false only
    // with --behind-balancer and without --proxy-protocol, when all clients would share the
    // balancer's address and so a single count.
    rpc.CountByAddress = settings.LoginThrottle.CountByAddress;
    try {
        // Handled before any branch that connects: the check goes over the network and needs no
        // --database.
        if (*health)
            return Answers(rpc, healthTimeoutMs) ? 0 : 1;
        if (*migrate) {
            auto db = Connect(database, true);
            const auto applied = Migrate(*db);
            if (applied.empty())
                std::cout << "esquema em dia: nenhuma migração aplicada\n";
            for (const std::string& name : applied)
                std::cout << "migração aplicada: " << name << "\n";
            return 0;
        }
        if (*seed) {
            auto db = Connect(database);
            // Brings the schema up to date first, so that the rows written next find their tables.
            // The database itself must already exist, as Connect is not allowed to create it here.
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
            // Standard input is read only when neither the option nor ZEP_PASSWORD gave a
            // password, and before the database is opened. Input that ends without a line is
            // refused.
            if (password.empty() && !std::getline(std::cin, password))
                throw plat::EOperatorError("Senha não informada.");
            auto db = Connect(database);
            // The adjusted code is used for both the change and the message, so the administrator
            // sees the code that was acted on.
            const std::string code = zep::server::Ajusta(op, zep::server::kWidthOperador);
            SetOperatorPassword(*db, code, password);
            std::cout << "senha do operador " << code << " definida\n";
            return 0;
        }
        if (*disable) {
            auto db = Connect(database);
            const std::string code = zep::server::Ajusta(op, zep::server::kWidthOperador);
            DisableOperator(*db, code);
            std::cout << "operador " << code << " desativado: senha removida, sessões encerradas\n";
            return 0;
        }
        if (*grant || *revoke) {
            auto db = Connect(database);
            // The flag is true for `grant` and false for `revoke`. The codes go in as typed;
            // Ajusta below only shapes them for the message.
            SetCompanyGrant(*db, grantOperator, grantCompany, bool(*grant));
            std::cout << "operador " << zep::server::Ajusta(grantOperator, kWidthOperador)
                      << (*grant ? " tem acesso à empresa " : " não tem mais acesso à empresa ")
                      << zep::server::Ajusta(grantCompany, kWidthEmpresa) << "\n";
            return 0;
        }
        if (*lot) {
            auto db = Connect(database);
            // The option's check admits just "release" and "reopen", so anything other than
            // "release" here means reopen.
            SetLotReleased(*db, company, month, action == "release", op);
            std::cout << "lote contábil de " << month << " da empresa "
                      << zep::server::Ajusta(company, kWidthEmpresa)
                      << (action == "release" ? " liberado\n" : " reaberto\n");
            return 0;
        }
        if (*backup) {
            // Works from the parsed settings and not through Connect, because the copy is made
            // from the file's path.
            const TDbSettings from = ParseDatabase(database);
            if (from.Product != TProduct::SQLite)
                throw plat::EOperatorError("zep-server backup copia bancos SQLite; no PostgreSQL "
                                           "use pg_basebackup com arquivamento do WAL (README).");
            RequireExistingDatabase(from);
            // Checked before the copy begins, so an existing file is refused and left untouched.
            if (std::filesystem::exists(backupTo))
                throw plat::EOperatorError("O arquivo " + backupTo + " já existe.");
            // The wrapper lets a failed copy end in the EDbError handler below, with the same kind
            // of message as other database failures.
            zep::server::WithDbErrors("backup", [&] { plat::BackupSQLite(from.Path, backupTo); });
            std::cout << "cópia de " << from.Path << " gravada e verificada em " << backupTo
                      << "\n";
            return 0;
        }
        if (*list) {
            auto db = Connect(database);
            // The option's check leaves three possible words, so the last branch can only be
            // "lots". Only that one uses --company, which is empty when not given.
            if (listWhat == "operators")
                PrintListing({"operador", "nome", "senha", "empresas"}, ListOperators(*db));
            else if (listWhat == "grants")
                PrintListing({"operador", "empresa", "desde"}, ListGrants(*db));
            else
                PrintListing({"empresa", "mês", "liberado", "alterado em", "por"},
                             ListLots(*db, listCompany));
            return 0;
        }
        {
            // The enclosing block closes this connection before the server starts; it serves only
            // to prepare or check the database. Only --demo may create the file.
            auto db = Connect(database, demo);
            settings.Database = ParseDatabase(database);
            settings.Database.BusyTimeoutMs = busyTimeoutMs;
            // Two settings follow from the RPC ones. There are as many database connections as
            // worker threads. The session deadline is only ever lowered, except for its floor of 1
            // ms: a login timeout of 10000 caps it at 10000 - 3000 = 7000, while one of 2000 caps
            // it at 2000 / 4 = 500, the quarter being the larger below 4000.
            settings.Connections = rpc.Workers;
            // A login must answer before the connection's login timeout closes it: its database
            // deadline, plus the 2 s a hung database is given after it and a second for the
            // rest, ends before.
            settings.SessionDeadlineMs =
                std::max(1, std::min(settings.SessionDeadlineMs,
                                     std::max(rpc.LoginTimeoutMs / 4, rpc.LoginTimeoutMs - 3000)));
            if (demo) {
                // Has to come before the query: in a newly created file the EMPRESA table does not
                // exist yet.
                Migrate(*db);
                // Any company row counts as already seeded. A later start with --demo therefore
                // keeps the data, prints no passwords and makes no use of --demo-password.
                if (!db->QueryOne("SELECT CDEMPRESA FROM EMPRESA")) {
                    TDemoOptions options;
                    options.Password = demoPassword;
                    PrintPasswords(SeedDemo(*db, options));
                }
            } else {
                // Without --demo the server does not migrate by itself; changing the schema is
                // left to the `migrate` command.
                CheckSchema(*db);
            }
        }
        // The settings must be final by now. The handler is declared before the server that calls
        // it, so it is destroyed after it.
        TAppServer handler(settings);
        plat::TRpcServer server(handler, rpc);
        server.Start();
        // Printed after Start so that Port() can give the port actually in use when --port is 0.
        // std::endl flushes, so a script reading the output sees the line at once.
        std::cout << "zep-server escutando em " << rpc.Address << ":" << server.Port() << std::endl;
        signals.Wait();
        // Reached only after a signal; the main thread sleeps in Wait while the server's threads
        // do the work.
        server.Stop();
        return 0;
    } catch (const EDbError& e) {
        // The product's own text is the detail, after the administrator's message.
        const std::string command = app.get_subcommands().empty()
                                        ? std::string("zep-server")
                                        : "zep-server " + app.get_subcommands().front()->get_name();
        // `command` names what was running, such as "zep-server migrate", or plain "zep-server"
        // when serving.
        std::cerr << "zep-server: " << DatabaseFailureText(e, command) << "\nDetalhe: " << e.what()
                  << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Refusals thrown above, such as a missing --database, end here; their text is already
        // written for the administrator and is shown unchanged.
        std::cerr << "zep-server: " << e.what() << "\n";
        return 1;
    }
}
