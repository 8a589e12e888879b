#pragma once
/// The two records an operation travels in: the header `cdsTransferContabil` and its item
/// `cdsItCapa`. Both screens and the packets they exchange with the server use these field lists.

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <string_view>
#include <vector>

namespace zep {

/// Name of the operation header dataset.
inline constexpr std::string_view kHeaderDataSetName = "cdsTransferContabil";
/// Name of the operation item dataset.
inline constexpr std::string_view kItemDataSetName = "cdsItCapa";

/// Display format of the item's money and rate fields.
inline constexpr std::string_view kMoneyFormat = "#,##0.00";

/// The header's 24 fields in packet order, with their labels, hidden flags and widths.
/// A header is identified by `CDEMPRESA` and `NRSEQCAPAOPEBEM`.
const std::vector<plat::TFieldDef>& HeaderFieldDefs();

/// The item's 43 fields in packet order; none hidden, none labelled (a field's label is its name).
/// An item is identified by its header's key plus `NRSEQITCAPAOPE`.
const std::vector<plat::TFieldDef>& ItemFieldDefs();

/// Declares the header fields on an inactive dataset that has none declared yet, so a packet it
/// sends carries exactly these fields in this order.
/// @warning Throws std::logic_error when the dataset already has declared fields: mixing two
/// declarations would send fields the server does not expect.
void DeclareHeaderFields(plat::TDataSet& ds);

/// Declares the item fields; the same rules as DeclareHeaderFields.
void DeclareItemFields(plat::TDataSet& ds);

} // namespace zep
