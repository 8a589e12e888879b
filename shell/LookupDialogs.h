#pragma once
/// The lookup, multi-choice list and search dialogs of the interaction port.

#include <string>
#include <vector>

class QWidget;

namespace plat {
class TDataSet;
class TDataSource;
} // namespace plat

namespace shell {

/// The lookup dialog: the dataset's rows under its visible fields (labels and widths); Enter or
/// a double click chooses the row, which becomes current; Esc cancels and leaves the cursor
/// where it was. False when cancelled or when there is nothing to choose.
bool RunLookupDialog(plat::TDataSource& source, const std::string& title, QWidget* parent);

/// The multi-choice dialog: one mark per row (Space or a click toggles it); `chosen` holds the
/// keys marked on entry and, when confirmed, the marked keys in the dataset's order.
bool RunListDialog(plat::TDataSource& source, const std::string& keyField, const std::string& title,
                   std::vector<std::string>& chosen, QWidget* parent);

/// The search dialog: a field and a text; "Localizar" moves to the next row, from the current
/// one on and once round from the first, whose text in that field contains the text (case
/// ignored). The rows are searched where they stand; only the row found moves the dataset.
void RunSearchDialog(plat::TDataSet& dataset, QWidget* parent);

} // namespace shell
