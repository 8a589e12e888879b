#include "platform/sql/SqlError.h"

#include <sqlite3.h>

namespace plat {

namespace {

TSqlErrorKind KindOfSqlState(const std::string& state) {
    if (state == "23505")
        return TSqlErrorKind::Unique;
    if (state == "23503")
        return TSqlErrorKind::ForeignKey;
    if (state == "23514")
        return TSqlErrorKind::Check;
    if (state == "23502")
        return TSqlErrorKind::NotNull;
    if (state == "22021")
        return TSqlErrorKind::InvalidText;
    if (state == "57014")
        return TSqlErrorKind::Timeout;
    if (state == "40P01" || state == "40001" || state == "55P03")
        return TSqlErrorKind::Busy;
    if (state == "42501")
        return TSqlErrorKind::Denied;
    if (state == "08007")
        return TSqlErrorKind::CommitUnknown;
    // A server shutting down (57P0x), or one that turned read-only because it is a standby now
    // (25006), will not serve this connection again: it must be dropped like a lost one, and a
    // new one finds the current primary.
    if (state.starts_with("08") || state.starts_with("57P0") || state == "25006")
        return TSqlErrorKind::Connection;
    return TSqlErrorKind::Other;
}

TSqlErrorKind KindOfNativeCode(int code) {
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return TSqlErrorKind::Unique;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return TSqlErrorKind::ForeignKey;
    case SQLITE_CONSTRAINT_NOTNULL:
        return TSqlErrorKind::NotNull;
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT: // CHECK, and triggers' RAISE(ABORT) among others
        return TSqlErrorKind::Check;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TSqlErrorKind::Busy;
    case SQLITE_INTERRUPT:
        return TSqlErrorKind::Timeout;
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_PERM:
        return TSqlErrorKind::Denied;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return TSqlErrorKind::Connection;
    default:
        return TSqlErrorKind::Other;
    }
}

} // namespace

TSqlErrorKind ESqlError::Kind() const {
    return sqlState_.empty() ? KindOfNativeCode(nativeCode_) : KindOfSqlState(sqlState_);
}

} // namespace plat
