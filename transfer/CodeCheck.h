#pragma once
// The one shape of every code check of the transfer and batch screens: required, adjusted, asked of
// the database or the server, refused or accepted by the rows that came back, the name copied.

#include "transfer/ScreenCalls.h"

#include "platform/data/DataSet.h"
#include "platform/forms/Edit.h"

#include <functional>
#include <string>
#include <vector>

namespace zep::transfer {

/// How the rows of a check's reply decide.
enum class TRowAnswer {
    /// No row: not registered; a row: accepted, and copied from the current row.
    AnyRowAccepts,
    /// No row: not registered; one row: accepted and copied; two or more: already registered.
    ByCount,
    /// No row: accepted; any row: the code is already taken.
    AnyRowRefuses,
};

/// What the unchanged-code shortcut spares.
enum class TUnchangedRule {
    /// The code is still asked for; the reply is then not looked at.
    AskedAnyway,
    /// The code is not asked for at all.
    NotAsked,
};

/// How the typed code is brought to its width before it is asked for.
struct TCodeAdjust {
    /// The width for Consiste::Ajusta; 0 sends the code as typed.
    int Width = 0;
    /// Writes the adjusted code back to its field or edit.
    std::function<void(const std::string& code)> WriteBack = {};
};

/// The check's refusals: catalogue keys of the screen's messages.
struct TCodeKeys {
    /// An empty code where one is required.
    const char* Missing = nullptr;
    /// A code that is not registered (no row).
    const char* Unknown = nullptr;
    /// A code already registered (two or more rows, or any row).
    const char* Taken = nullptr;
};

/// How the code is asked for.
struct TCodeAsk {
    /// Asks for the code and leaves the reply in Rows.
    std::function<void(const std::string& code)> Query = {};
    const plat::TDataSet* Rows = nullptr;
};

/// What a code check needs.
struct TCodeCheck {
    /// The code as the operator typed it.
    std::string Typed = {};
    TCodeAdjust Adjust = {};
    TCodeKeys Keys = {};
    TRowAnswer Answer = TRowAnswer::AnyRowAccepts;
    TCodeAsk Ask = {};
    /// True when the code is the one the record had before the edit: it is then accepted
    /// whatever the reply. Empty: no such shortcut.
    std::function<bool()> Unchanged = {};
    TUnchangedRule WhenUnchanged = TUnchangedRule::AskedAnyway;
    /// Takes what an accepted code brings (its name); may still refuse.
    std::function<void(const plat::TDataSet& row)> Accept = {};
    /// Shows a refusal and ends the action; it must not return.
    std::function<void(const char* key)> Refuse = {};
};

// The usual parts of a check.

/// Writes the adjusted code into a field of a record.
std::function<void(const std::string&)> IntoField(plat::TDataSet& record, const char* field);
/// Writes the adjusted code into an edit.
std::function<void(const std::string&)> IntoEdit(plat::TCustomEdit& edit);
/// Asks by reopening a query with its other parameters and the code in `codeParam`; the rows
/// are the query's.
TCodeAsk Reopening(plat::TSqlQuery& query, std::vector<TParamText> params, const char* codeParam);
/// As above, for a query whose only parameter is the code.
TCodeAsk Reopening(plat::TSqlQuery& query, const char* codeParam);
/// Copies a field of the accepted row into an edit.
std::function<void(const plat::TDataSet&)> CopyToEdit(plat::TCustomEdit& edit, const char* from);
/// Copies a field of the accepted row into a field of a record.
std::function<void(const plat::TDataSet&)> CopyToField(plat::TDataSet& record, const char* into,
                                                       const char* from);

/// The `required` of a check: before a post an empty code is refused; on leaving its field it
/// passes.
inline constexpr bool kRequired = true;
inline constexpr bool kMayBeEmpty = false;

/// Runs the check. An empty code is refused when `required`, and otherwise accepted without
/// asking anything. Returns true when a code was asked for and accepted.
bool CheckCode(const TCodeCheck& check, bool required);

} // namespace zep::transfer
