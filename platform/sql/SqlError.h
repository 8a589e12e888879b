#pragma once
/// The error a database product reports for a statement or a connection.

#include "platform/data/Value.h"

#include <string>

namespace plat {

/// A failure reported by the database product: its message travels unchanged in what(), so the
/// operator sees what the product said. The codes let the application server tell a constraint
/// violation or a busy database from other failures without parsing texts.
class ESqlError : public EDatabaseError {
public:
    /// sqlState: PostgreSQL's five-character SQLSTATE (empty on SQLite); nativeCode: SQLite's
    /// extended result code (0 on PostgreSQL).
    ESqlError(const std::string& message, std::string sqlState, int nativeCode)
        : EDatabaseError(message), sqlState_(std::move(sqlState)), nativeCode_(nativeCode) {}

    /// PostgreSQL's SQLSTATE ("23505" for a unique violation); empty on SQLite.
    const std::string& SqlState() const { return sqlState_; }
    /// SQLite's extended result code (SQLITE_CONSTRAINT_UNIQUE, SQLITE_BUSY...); 0 on PostgreSQL.
    int NativeCode() const { return nativeCode_; }

private:
    std::string sqlState_;
    int nativeCode_;
};

} // namespace plat
