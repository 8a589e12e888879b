/*
 * Holds one set of login values for the whole process, which SetLogin replaces and the getters
 * read afresh on each call. The database connection is not among them: it is handed to the
 * platform's default connection.
 */
#include "library/Oribal.h"

#include "platform/sql/SqlQuery.h"

namespace Oribal {
namespace {
TLoginValues& Values() {
    // Created on first use, so reads before SetLogin see the struct's defaults, such as port 0.
    static TLoginValues values;
    return values;
}
} // namespace

void SetLogin(const TLoginValues& values) {
    Values() = values;
}
const TLoginValues& Login() {
    return Values();
}
std::string WebURL() {
    return Values().Host;
}
int WebPort() {
    return Values().Port;
}
std::string Operador() {
    return Values().Operador;
}
std::string NomeOperador() {
    return Values().NomeOperador;
}
std::string Sessao() {
    return Values().Session;
}

void SetDatabase(plat::TDbConnection* connection) {
    plat::SetDefaultConnection(connection);
}
plat::TDbConnection* Database() {
    return plat::DefaultConnection();
}

std::string DBPict(int kind) {
    if (kind == 2 && !Values().AccountPicture.empty())
        return Values().AccountPicture + ";1;_";
    return {};
}

} // namespace Oribal
