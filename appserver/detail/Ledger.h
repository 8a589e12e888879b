#pragma once
/// Which ledger accounts and standard histories an accounting entry may use, as SQL that the
/// lookups, the validations and the entry write share, so the three never disagree.

#include <optional>
#include <string>
#include <string_view>

namespace zep::server::detail {

/// The accounts usable on a side ("D" debit, "C" credit): a SELECT of K.CDCONTCTBL and
/// K.NMCONTCTBL from CONTACTBL K whose one parameter is the company, open to further "AND"
/// conditions. nullopt for any other side.
std::optional<std::string> AccountsOfSide(std::string_view side);

/// The standard histories usable on a side and with an account (a history linked to no account
/// goes with every account): a SELECT of H.CDHISTPADR and H.DSHISTPADR from HISTPADR H whose
/// parameters are the company and the account, open to further "AND" conditions. nullopt for any
/// other side.
std::optional<std::string> HistoriesOfSide(std::string_view side);

/// The entries of an operation on one side and account: a FROM clause over CTBLITCAPAOPER E whose
/// parameters are the company, the operation, the side and the account.
inline constexpr const char* kEntriesUsingAccount =
    " FROM CTBLITCAPAOPER E WHERE E.CDEMPRESA = ? AND E.NRSEQCAPAOPEBEM = ? AND "
    "E.IDTIPOOPERCONT = ? AND E.CDCONTCTBL = ?";

} // namespace zep::server::detail
