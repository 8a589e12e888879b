#pragma once
/// The operator's login: operator and password, server address and port, database.

#include "platform/net/Transport.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

/// What the operator gives to log in.
struct TLoginRequest {
    plat::TTransportSettings Server;
    std::string Operator;
    std::string Password;
    /// SQLite file or PostgreSQL connection string (see TShellSettings::Database).
    std::string Database;
};

/// Checks a login and opens what it names; returns the server's reply or throws an
/// EOperatorError whose message the dialog shows.
using TLoginHandler = std::function<plat::TLoginReply(const TLoginRequest&)>;

/// The login dialog. "Entrar" runs the handler; a refusal is shown in the dialog, which stays
/// open with the password cleared, so the operator can try again or cancel.
class TLoginDialog : public QDialog {
public:
    TLoginDialog(const TLoginRequest& initial, TLoginHandler handler, QWidget* parent = nullptr);

    /// The request of the accepted login.
    const TLoginRequest& Request() const { return request_; }
    /// The server's reply to the accepted login.
    const plat::TLoginReply& Reply() const { return reply_; }
    /// The refusal shown, empty when none.
    QString Error() const;
    /// Fixes the operator (a renewed login is the same operator's).
    void LockOperator();
    /// Shows why an earlier login (from the settings) did not go through.
    void ShowError(const QString& why);

    void accept() override;

private:
    TLoginHandler handler_;
    TLoginRequest request_;
    plat::TLoginReply reply_;
    QLineEdit* operator_;
    QLineEdit* password_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* database_;
    QLabel* error_;
};

} // namespace shell
