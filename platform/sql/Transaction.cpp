#include "platform/sql/Transaction.h"

namespace plat {

TTransaction::TTransaction(TDbConnection& conn, TMode mode) : conn_(conn) {
    if (mode == TMode::Immediate)
        conn_.BeginImmediate();
    else
        conn_.Begin();
}

TTransaction::~TTransaction() {
    if (!open_)
        return;
    try {
        conn_.Rollback();
    } catch (...) {
        // Unwinding already carries the failure that matters; see the class comment.
    }
}

void TTransaction::Commit() {
    conn_.Commit();
    open_ = false;
}

void TTransaction::Rollback() {
    open_ = false;
    conn_.Rollback();
}

} // namespace plat
