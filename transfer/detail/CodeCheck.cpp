/*
 * A code check settles an empty code without a query, then queries the rest and lets the rows that
 * come back decide. No refusal returns to the caller, so each step can rely on the ones before it.
 */
#include "transfer/detail/CodeCheck.h"

#include "library/Consiste.h"

#include <stdexcept>

namespace zep::transfer::detail {

namespace {

// Returning from a noreturn function is undefined behaviour, so a Refuse callback that does return
// ends in the throw.
[[noreturn]] void RefuseWith(const TCodeCheck& check, const char* key) {
    check.Refuse(key);
    throw std::logic_error("a code check's refusal returned"); // not reached
}

} // namespace

bool CheckCode(const TCodeCheck& check, bool required) {
    if (Consiste::EmptyString(check.Typed)) {
        if (required)
            RefuseWith(check, check.MissingKey);
        return false;
    }
    std::string code = check.Typed;
    if (check.Width > 0) {
        code = Consiste::Ajusta(code, check.Width);
        check.WriteBack(code);
    }
    check.Query(code);
    // Tested after the query, so Rows is already refreshed here, but Accept is skipped.
    if (check.Unchanged && check.Unchanged())
        return true;
    const plat::TDataSet& rows = *check.Rows;
    switch (check.Answer) {
    case TRowAnswer::AnyRowAccepts:
        if (rows.IsEmpty())
            RefuseWith(check, check.UnknownKey);
        break;
    case TRowAnswer::ByCount:
        if (rows.IsEmpty() || rows.RecordCount() <= 0)
            RefuseWith(check, check.UnknownKey);
        if (rows.RecordCount() >= 2)
            RefuseWith(check, check.TakenKey);
        break;
    case TRowAnswer::AnyRowRefuses:
        if (!rows.IsEmpty())
            RefuseWith(check, check.TakenKey);
        // Leaves before Accept, which would have no row to read.
        return true;
    }
    if (check.Accept)
        check.Accept(rows);
    return true;
}

} // namespace zep::transfer::detail
