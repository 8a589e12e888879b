#pragma once
// The one shape of every code check of the transfer screen: required, adjusted, asked of the
// database or the server, refused or accepted by the rows that came back, the name copied.

#include "platform/data/DataSet.h"

#include <functional>
#include <string>

namespace zep::transfer::detail {

/// How the rows of a check's reply decide.
enum class TRowAnswer {
    /// No row: not registered; a row: accepted, and copied from the current row.
    AnyRowAccepts,
    /// No row: not registered; one row: accepted and copied; two or more: already registered.
    ByCount,
    /// No row: accepted; any row: the code is already taken.
    AnyRowRefuses,
};

/// What a code check needs. Keys are catalogue keys of the screen's messages.
struct TCodeCheck {
    /// The code as the operator typed it.
    std::string Typed = {};
    /// The code's width for Consiste::Ajusta; 0 sends the code as typed.
    int Width = 0;
    /// Writes the adjusted code back to its field or edit (only with a width).
    std::function<void(const std::string& code)> WriteBack = {};
    /// Refusal of an empty code when it is required.
    const char* MissingKey = nullptr;
    /// Refusal of a code that is not registered (no row).
    const char* UnknownKey = nullptr;
    /// Refusal of a code already registered (two or more rows, or any row).
    const char* TakenKey = nullptr;
    TRowAnswer Answer = TRowAnswer::AnyRowAccepts;
    /// Asks for the code and leaves the reply in Rows.
    std::function<void(const std::string& code)> Query = {};
    const plat::TDataSet* Rows = nullptr;
    /// True when the code is the one the record had before the edit: it is then accepted
    /// whatever the reply. Empty: no such shortcut.
    std::function<bool()> Unchanged = {};
    /// Takes what an accepted code brings (its name); may still refuse.
    std::function<void(const plat::TDataSet& row)> Accept = {};
    /// Shows a refusal and ends the action; it must not return.
    std::function<void(const char* key)> Refuse = {};
};

/// Runs the check. An empty code is refused when `required`, and otherwise accepted without
/// asking anything. Returns true when a code was asked for and accepted.
bool CheckCode(const TCodeCheck& check, bool required);

} // namespace zep::transfer::detail
