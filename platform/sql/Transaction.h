#pragma once
/// A transaction that rolls back unless committed.

#include "platform/sql/Connection.h"

namespace plat {

/// Begins a transaction on construction and rolls it back on destruction unless Commit ran, so
/// an exception leaving the scope undoes the work.
///
/// @warning The destructor never throws: a failing rollback there (a lost connection) is dropped,
/// since the exception that is unwinding the scope is the one that tells what went wrong.
class TTransaction {
public:
    enum class TMode {
        Deferred,  ///< Begin
        Immediate, ///< BeginImmediate: for transactions that will write
    };

    explicit TTransaction(TDbConnection& conn, TMode mode = TMode::Deferred);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    /// Commits; afterwards the destructor does nothing. A failed commit is rolled back by the
    /// destructor.
    void Commit();
    /// Rolls back now (throws on failure); afterwards the destructor does nothing.
    void Rollback();
    bool IsOpen() const { return open_; }

private:
    TDbConnection& conn_;
    bool open_ = true;
};

} // namespace plat
