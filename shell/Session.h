#pragma once
/// The operator's session in the shell: the login on the application server, the shared
/// database connection and the login values the module reads.

#include "shell/LoginDialog.h"

#include <memory>
#include <string>

class QWidget;

namespace plat {
class TDbConnection;
}

namespace shell {

/// Logs in, opens the company database and hands both to the module's side (Oribal's login
/// values, the queries' default connection). Lives as long as the shell.
class TShellSession {
public:
    /// accountPicture: the picture of ledger accounts for Oribal (empty keeps its default).
    explicit TShellSession(std::string accountPicture = {});
    ~TShellSession();
    TShellSession(const TShellSession&) = delete;
    TShellSession& operator=(const TShellSession&) = delete;

    /// Logs in on the server and opens the database; on success the login values are set.
    /// Throws an EOperatorError with the reason otherwise (nothing changes then).
    plat::TLoginReply Login(const TLoginRequest& request);
    /// Asks the same operator to log in again (an expired session); true when done.
    bool Renew(QWidget* parent);

    bool LoggedIn() const { return loggedIn_; }
    const TLoginRequest& Request() const { return request_; }
    const plat::TLoginReply& Reply() const { return reply_; }
    /// The database's name for the status bar.
    std::string DatabaseName() const;
    plat::TDbConnection* Database() const { return db_.get(); }

private:
    void Publish();

    std::string accountPicture_;
    TLoginRequest request_;
    plat::TLoginReply reply_;
    std::unique_ptr<plat::TDbConnection> db_;
    bool loggedIn_ = false;
};

} // namespace shell
