/*
 * Runs a code check described as data: CheckCode takes the typed code through the empty test, the
 * width adjustment, the query and the verdict on its rows, then hands them to Accept. The small
 * builders make the callbacks that fill such a description. They keep references to the datasets
 * and edits and bare pointers to the field names, so all of these must outlive the check.
 */
#include "transfer/CodeCheck.h"

#include "library/Consiste.h"

#include <stdexcept>

namespace zep::transfer {

namespace {

// Refuse is expected to throw; the logic_error stops a check from carrying on as accepted if it
// returns.
[[noreturn]] void RefuseWith(const TCodeCheck& check, const char* key) {
    check.Refuse(key);
    throw std::logic_error("a code check's refusal returned"); // not reached
}

} // namespace

std::function<void(const std::string&)> IntoField(plat::TDataSet& record, const char* field) {
    return
        [&record, field](const std::string& code) { record.FieldByName(field).SetAsString(code); };
}

std::function<void(const std::string&)> IntoEdit(plat::TCustomEdit& edit) {
    return [&edit](const std::string& code) { edit.SetText(code); };
}

TCodeAsk Reopening(plat::TSqlQuery& query, std::vector<TParamText> params, const char* codeParam) {
    auto ask = [&query, params = std::move(params), codeParam](const std::string& code) {
        // The code is added to a copy, so asking again does not pile up parameters from earlier
        // calls.
        std::vector<TParamText> all = params;
        all.push_back({codeParam, code});
        Reopen(query, all);
    };
    return {ask, &query};
}

TCodeAsk Reopening(plat::TSqlQuery& query, const char* codeParam) {
    return Reopening(query, {}, codeParam);
}

std::function<void(const plat::TDataSet&)> CopyToEdit(plat::TCustomEdit& edit, const char* from) {
    return [&edit, from](const plat::TDataSet& row) { edit.SetText(Str(row, from)); };
}

std::function<void(const plat::TDataSet&)> CopyToField(plat::TDataSet& record, const char* into,
                                                       const char* from) {
    return [&record, into, from](const plat::TDataSet& row) {
        record.FieldByName(into).SetAsString(Str(row, from));
    };
}

bool CheckCode(const TCodeCheck& check, bool required) {
    if (Consiste::EmptyString(check.Typed)) {
        if (required)
            RefuseWith(check, check.Keys.Missing);
        return false;
    }
    std::string code = check.Typed;
    if (check.Adjust.Width > 0) {
        code = Consiste::Ajusta(code, check.Adjust.Width);
        check.Adjust.WriteBack(code);
    }
    const bool unchanged = check.Unchanged && check.Unchanged();
    // Evaluated after the write-back, so Unchanged can compare the adjusted code already in its
    // field.
    if (unchanged && check.WhenUnchanged == TUnchangedRule::NotAsked)
        return true;
    check.Ask.Query(code);
    // The query has still run, so its rows now belong to this code, but they neither refuse it nor
    // reach Accept.
    if (unchanged)
        return true;
    const plat::TDataSet& rows = *check.Ask.Rows;
    switch (check.Answer) {
    case TRowAnswer::AnyRowAccepts:
        if (rows.IsEmpty())
            RefuseWith(check, check.Keys.Unknown);
        break;
    case TRowAnswer::ByCount:
        if (rows.IsEmpty() || rows.RecordCount() <= 0)
            RefuseWith(check, check.Keys.Unknown);
        // With ByCount, 0 rows refuse as Unknown, 1 is accepted and 2 or more refuse as Taken.
        if (rows.RecordCount() >= 2)
            RefuseWith(check, check.Keys.Taken);
        break;
    case TRowAnswer::AnyRowRefuses:
        if (!rows.IsEmpty())
            RefuseWith(check, check.Keys.Taken);
        // Returns before Accept, since acceptance here means there is no row to copy from.
        return true;
    }
    if (check.Accept)
        check.Accept(rows);
    return true;
}

} // namespace zep::transfer
