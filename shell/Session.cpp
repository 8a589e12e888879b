/*
 * Keeps the operator's server login and company database together and publishes both to the module
 * through Oribal's login values and the default connection. Login replaces the two as a unit,
 * while Renew swaps only the server's reply and keeps the open database. The default connection is
 * a plain pointer to an object owned here, so it is withdrawn before that object is destroyed.
 */
#include "shell/Session.h"

#include "library/Oribal.h"
#include "platform/net/NetConnection.h"
#include "platform/sql/Connection.h"
#include "platform/sql/SqlQuery.h"
#include "shell/ShellSettings.h"

namespace shell {

TShellSession::TShellSession(std::string accountPicture)
    : accountPicture_(std::move(accountPicture)) {}

TShellSession::~TShellSession() {
    // Only this session's own connection is withdrawn; a default set by someone else stays.
    if (db_ && plat::DefaultConnection() == db_.get())
        plat::SetDefaultConnection(nullptr);
    // The shell is closing: its session must not stay usable until it expires.
    if (loggedIn_ && !reply_.Token.empty())
        plat::LogoutFromServer(request_.Server, reply_.Token);
}

plat::TLoginReply TShellSession::Login(const TLoginRequest& request) {
    // Reply and database stay in locals until both steps have succeeded, so a failure leaves the
    // session in use as it was.
    plat::TLoginReply reply =
        plat::LoginToServer(request.Server, request.Operator, request.Password);
    std::unique_ptr<plat::TDbConnection> db;
    if (request.Database.empty())
        throw plat::EOperatorError("Informe o banco de dados da empresa.");
    try {
        db = plat::OpenDesktopDatabase(request.Database);
    } catch (const std::exception& e) {
        throw plat::EOperatorError(std::string("Não foi possível abrir o banco de dados: ") +
                                   plat::PersonText(e));
    }
    // Only a complete login replaces the one in use.
    if (db_ && plat::DefaultConnection() == db_.get())
        plat::SetDefaultConnection(nullptr);
    db_ = std::move(db);
    request_ = request;
    request_.Password.clear(); // not kept beyond the login
    reply_ = reply;
    loggedIn_ = true;
    Publish();
    return reply;
}

// The copied request has an empty password, cleared by Login, so the operator types it again. The
// database is not reopened, and pointers to it remain valid.
bool TShellSession::Renew(QWidget* parent) {
    TLoginRequest again = request_;
    TLoginDialog dialog(
        again,
        [this](const TLoginRequest& r) {
            plat::TLoginReply reply = plat::LoginToServer(r.Server, r.Operator, r.Password);
            reply_ = reply;
            Publish();
            return reply;
        },
        parent);
    dialog.setWindowTitle(QStringLiteral("Sessão expirada: entre novamente"));
    dialog.LockOperator();
    return dialog.exec() == QDialog::Accepted;
}

void TShellSession::Publish() {
    Oribal::TLoginValues v;
    v.Host = request_.Server.Host;
    v.Port = request_.Server.Port;
    // The server's operator code is preferred; the typed one serves when the reply has none.
    v.Operador = reply_.Operator.empty() ? request_.Operator : reply_.Operator;
    v.NomeOperador = reply_.Name;
    v.Session = reply_.Token;
    v.Database = DatabaseName();
    if (!accountPicture_.empty())
        v.AccountPicture = accountPicture_;
    Oribal::SetLogin(v);
    plat::SetDefaultConnection(db_.get());
}

std::string TShellSession::DatabaseName() const {
    return DatabaseDisplayName(request_.Database);
}

} // namespace shell
