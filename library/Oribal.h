#pragma once
/// The operator's login values, set by the desktop shell after its login and read by the module.
/// The module stores none of them itself.

#include <string>

namespace plat {
class TDbConnection;
}

namespace Oribal {

/// What the shell's login supplies.
struct TLoginValues {
    std::string Host;         ///< application server host
    int Port = 0;             ///< application server port
    std::string Operador;     ///< operator code
    std::string NomeOperador; ///< operator name
    std::string Session;      ///< session token the login opened on the application server
    std::string Database;     ///< name of the company database, for display
    /// Picture of ledger accounts (edit mask kind 2), from the shell's settings.
    std::string AccountPicture = "9.9.9.99.9999";
};

/// Replaces the login values (the shell, after a login).
void SetLogin(const TLoginValues& values);
/// The current login values.
const TLoginValues& Login();

/// Server host.
std::string WebURL();
/// Server port.
int WebPort();
/// Operator code.
std::string Operador();
/// Operator name.
std::string NomeOperador();
/// The session token every connection presents.
std::string Sessao();
/// Sets the shared database connection every query uses (the shell owns it; nullptr clears).
void SetDatabase(plat::TDbConnection* connection);
/// The shared database connection (nullptr when none).
plat::TDbConnection* Database();

/// Edit mask of a kind of code. Kind 2, ledger accounts: the account picture with its literals
/// stored, so an account is stored and sent as the operator sees it ("9.9.9.99.9999;1;_").
/// Other kinds have no mask (empty).
std::string DBPict(int kind);

} // namespace Oribal
