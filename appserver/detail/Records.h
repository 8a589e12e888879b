#pragma once
/// The records the module exchanges, as the server reads and writes them: the layouts are the
/// module's own (records/OperationRecords.h); this adds how a reply describes them.

#include "records/OperationRecords.h"

#include <vector>

namespace zep::server::detail {

/// Field definitions of a reply: names, types, sizes, labels and hidden flags. Display formats
/// and widths are the screens' business and do not travel.
std::vector<plat::TFieldDef> FieldDefs(const std::vector<TRecordField>& layout);

} // namespace zep::server::detail
