#pragma once
// Small helpers the handlers of the transfer and batch screens share: loading a checked reply into
// a dataset, reopening a query with its parameters, the digits-only key filter, and field
// shorthands.

#include "library/Consiste.h"

#include "platform/data/ClientDataSet.h"
#include "platform/forms/Grid.h"
#include "platform/net/RemoteValue.h"
#include "platform/sql/SqlQuery.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zep::transfer {

/// Runs a remote call through the reply check and loads its packet into `target`.
template <class Call> void LoadChecked(plat::TClientDataSet& target, Call&& call) {
    Consiste::LoadReply(target, Consiste::CheckResultServ(std::forward<Call>(call)));
}

/// A query's parameter and the text it takes.
struct TParamText {
    const char* Name;
    std::string Text;
};

/// Closes the query, sets its parameters in order and opens it again.
inline void Reopen(plat::TSqlQuery& query, const std::vector<TParamText>& params) {
    query.Close();
    for (const TParamText& p : params)
        query.ParamByName(p.Name).SetAsString(p.Text);
    query.Open();
}

/// Code edits take digits and backspace only; anything else is discarded.
inline void KeepDigits(char32_t& key) {
    if (key != 8 && (key < U'0' || key > U'9'))
        key = 0;
}

/// A field's plain text (empty for Null, and when the dataset is closed).
inline std::string Str(const plat::TDataSet& ds, std::string_view field) {
    return ds.Active() ? ds.FieldByName(field).AsString() : std::string();
}

/// True when the dataset is being edited or inserted.
inline bool Editing(const plat::TDataSet& ds) {
    return ds.State() == plat::TDataSetState::Edit || ds.State() == plat::TDataSetState::Insert;
}

/// Puts a browsing dataset that has a record into edit state.
inline void EditIfBrowsing(plat::TDataSet& ds) {
    if (ds.State() == plat::TDataSetState::Browse && !ds.IsEmpty())
        ds.Edit();
}

/// True when the grid's selected column shows the field.
inline bool IsSelectedColumn(const plat::TDBGrid& grid, std::string_view field) {
    const int col = Consiste::IndiceCol(grid, field);
    return col >= 0 && grid.SelectedIndex() == col;
}

} // namespace zep::transfer
