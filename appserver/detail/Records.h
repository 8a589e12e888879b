#pragma once
/// The records the module exchanges: their fields in packet order, and which of them the server
/// stores, stamps itself or joins from reference tables.

#include "platform/data/Field.h"

#include <string>
#include <string_view>
#include <vector>

namespace zep::server::detail {

/// What the server does with a field of a record it receives.
enum class TRole {
    Stored, ///< written as sent (empty as NULL) and compared for optimistic concurrency
    Stamp,  ///< operator and time of inclusion or maintenance: set from the session
    Copy,   ///< display copy joined from a reference table on every read; never stored
};

struct TColumn {
    const char* Name;
    plat::TFieldType Type;
    int Size;
    TRole Role;
    const char* Label = "";
    bool Hidden = false;
};

/// The operation header (24 fields) and the operation item (43 fields), in packet order.
const std::vector<TColumn>& HeaderColumns();
const std::vector<TColumn>& ItemColumns();

/// Field definitions of a record or of a reply.
std::vector<plat::TFieldDef> FieldDefs(const std::vector<TColumn>& columns);

/// Position of a column by name (case-insensitive), or -1.
int ColumnIndex(const std::vector<TColumn>& columns, std::string_view name);

} // namespace zep::server::detail
