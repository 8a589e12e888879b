/*
 * Builds the SELECT texts that filter accounts and standard histories by debit or credit side.
 * Nothing is executed here: the side picks the flag column, and the other values stay as
 * placeholders for the caller to bind.
 */
#include "appserver/detail/Ledger.h"

namespace zep::server::detail {

std::optional<std::string> AccountsOfSide(std::string_view side) {
    // The column is chosen from two fixed names, never taken from the caller's text.
    const char* column = side == "D" ? "IDDEBCONTCTBL" : side == "C" ? "IDCRECONTCTBL" : nullptr;
    if (!column)
        return std::nullopt;
    return std::string("SELECT K.CDCONTCTBL, K.NMCONTCTBL FROM CONTACTBL K WHERE K.CDEMPRESA = ? "
                       "AND K.") +
           column + " = 'S'";
}

std::optional<std::string> HistoriesOfSide(std::string_view side) {
    const char* column = side == "D" ? "IDDEBHISTPADR" : side == "C" ? "IDCREHISTPADR" : nullptr;
    if (!column)
        return std::nullopt;
    // Bind the company first, then the account. The parentheses around the OR keep conditions
    // appended later applying to both linked and unlinked histories.
    return std::string("SELECT H.CDHISTPADR, H.DSHISTPADR FROM HISTPADR H WHERE H.CDEMPRESA = ? "
                       "AND H.") +
           column +
           " = 'S' AND (EXISTS (SELECT 1 FROM HISTCONTCTBL L WHERE L.CDEMPRESA = H.CDEMPRESA AND "
           "L.CDHISTPADR = H.CDHISTPADR AND L.CDCONTCTBL = ?) OR NOT EXISTS (SELECT 1 FROM "
           "HISTCONTCTBL L WHERE L.CDEMPRESA = H.CDEMPRESA AND L.CDHISTPADR = H.CDHISTPADR))";
}

} // namespace zep::server::detail
