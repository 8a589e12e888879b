#pragma once
/// The error a database product reports for a statement or a connection.

#include "platform/data/Value.h"

#include <string>

namespace plat {

/// A failure reported by the database product: its message travels unchanged in what() for the
/// log; a person is told the Portuguese text of its kind (PersonText). The codes let the
/// application server tell a constraint violation or a busy database from other failures without
/// parsing texts.
class ESqlError : public EDatabaseFailure {
public:
    /// sqlState: PostgreSQL's five-character SQLSTATE (empty on SQLite); nativeCode: SQLite's
    /// extended result code (0 on PostgreSQL).
    ESqlError(const std::string& message, std::string sqlState, int nativeCode,
              std::string constraint = {}, std::string column = {})
        : EDatabaseFailure(message), sqlState_(std::move(sqlState)), nativeCode_(nativeCode),
          constraint_(std::move(constraint)), column_(std::move(column)) {}

    /// PostgreSQL's SQLSTATE ("23505" for a unique violation); empty on SQLite.
    const std::string& SqlState() const { return sqlState_; }
    /// SQLite's extended result code (SQLITE_CONSTRAINT_UNIQUE, SQLITE_BUSY...); 0 on PostgreSQL.
    int NativeCode() const { return nativeCode_; }
    /// The kind of failure: from the SQLSTATE when there is one, else from the native code.
    TSqlErrorKind Kind() const override;

    /// The violated constraint's name as the product reports it: PostgreSQL names every kind;
    /// SQLite names only CHECK constraints. Empty when not reported.
    const std::string& Constraint() const { return constraint_; }
    /// The column(s) of a violation as the product reports them: PostgreSQL names the column of
    /// a NOT NULL violation; SQLite names "TABLE.COLUMN" for NOT NULL and the key's columns
    /// ("T.A, T.B") for UNIQUE. Empty when not reported.
    const std::string& Column() const { return column_; }

private:
    std::string sqlState_;
    int nativeCode_;
    std::string constraint_;
    std::string column_;
};

} // namespace plat
