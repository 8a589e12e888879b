#pragma once
/// The lookup, list and search dialogs, shown through the application's interaction port.
///
/// A caption is a title, "|" and the text to show when the dataset has no rows; with no rows the
/// dialog is not opened: that text is shown (when not empty) and nothing is chosen.

#include <string>
#include <vector>

namespace plat {
class TDataSet;
class TDataSource;
} // namespace plat

namespace Pesquisa {
/// Offers the rows of the data source's dataset (its visible fields as columns). True when the
/// operator chose a row, which is then the current row. The first flag is unused (kept for the
/// callers' argument lists); `showEmpty` false suppresses the empty-list text.
bool Pesquisar(plat::TDataSource* source, const std::string& caption, bool unused = false,
               bool showEmpty = true);
} // namespace Pesquisa

namespace Pesqlista {
/// Offers the rows with a mark each and lets the operator choose several. `list` holds the
/// current choice on entry (rows whose key is in it start marked) and the new choice on return,
/// unless the operator cancelled. The list is the chosen keys, each enclosed in '|' ("|01|07|"):
/// no code contains '|', so a fixed-width code is found in it by substring search only when it
/// was chosen, and the list is never "T". Nothing chosen is the empty text. Returns true when
/// the operator confirmed the dialog.
bool PesquisaLista(plat::TDataSource* source, const std::string& keyField,
                   const std::string& caption, bool unused, std::string& list);
/// The keys of a list text made by PesquisaLista.
std::vector<std::string> SplitList(const std::string& list);
/// The list text of some keys.
std::string JoinList(const std::vector<std::string>& keys);
} // namespace Pesqlista

namespace Procurar {
/// The search dialog on an open dataset: the row the operator finds becomes current.
void Procura(plat::TDataSet& dataset);

/// The 1-based record whose display text of the field contains `text` (case and accents of the
/// Latin letters folded), looking from record `from` to the last and then once from the first
/// up to `from`; 0 when none does, or when `text` is empty. The records are read where they
/// stand: the cursor does not move and no event runs, so a dataset whose moves load from a
/// server is searched without a call.
int FindRecord(const plat::TDataSet& dataset, int field, const std::string& text, int from);
} // namespace Procurar
