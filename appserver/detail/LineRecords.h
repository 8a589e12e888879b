#pragma once
/// The records an operation item carries beside itself: its specification lines and its
/// accounting entries, in packet order, with the roles their fields play in a write.

#include "appserver/detail/Records.h"

#include <vector>

namespace zep::server::detail {

/// A specification line of an item (17 fields) and an accounting entry of an item (18 fields).
const std::vector<TColumn>& SpecLineColumns();
const std::vector<TColumn>& EntryColumns();

} // namespace zep::server::detail
