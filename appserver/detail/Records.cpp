/*
 * Turns a record layout into reply field definitions, in layout order, passing the hidden flag
 * inverted as the last argument.
 */
#include "appserver/detail/Records.h"

namespace zep::server::detail {

std::vector<plat::TFieldDef> FieldDefs(const std::vector<TRecordField>& layout) {
    std::vector<plat::TFieldDef> defs;
    defs.reserve(layout.size());
    for (const TRecordField& f : layout)
        defs.emplace_back(f.Name, f.Type, f.Size, f.Label, !f.Hidden);
    return defs;
}

} // namespace zep::server::detail
