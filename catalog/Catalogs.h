#pragma once
/// The module's message catalogues: the "key|text" lines that each screen's `msgPadrao`
/// component holds, and the batch command's. A screen's is the catalogue of its form description
/// followed by the screen's own entries: texts it shows that the form's catalogue does not word.
///
/// The screens' lists are kept whole, in their order, duplicate keys included. The component finds
/// the first entry of a duplicate key, and for the batch screen that is the right one: its first
/// "BEM_N_CAD" ("Não há Bens cadastrados.") is the text for its only use, the empty asset list,
/// while the later "Bem não cadastrado." speaks of one code. The two "Cadastr_OK" agree.

#include "library/Messages.h"

#include <string>
#include <vector>

namespace zep {

/// The accounting-transfer screen's catalogue `TfrmTransfContabil.msgPadrao` (76 entries). It is
/// also the source of the display texts of the operation records' codes.
const std::vector<std::string>& TransferContabilLines();

/// The batch registration screen's catalogue `TfrmCadAuto.msgPadrao` (63 entries).
const std::vector<std::string>& CadAutoLines();

/// The accounting-transfer screen's own entries, loaded after its form's catalogue: the status
/// line's count of the listed operations and the refusal of a too long number.
const std::vector<std::string>& TransferContabilOwnLines();

/// The batch registration screen's own entries, loaded after its form's catalogue: the progress
/// of a run on the status line.
const std::vector<std::string>& CadAutoOwnLines();

/// The batch command's catalogue (zep-batch runs the batch screen from a terminal): its help,
/// its refusals, its summary and the titles of its preview.
const std::vector<std::string>& BatchCommandLines();

/// The bulk run's catalogue (a command over a selection of operations): its outcomes, its report's
/// titles, its summary and its progress.
const std::vector<std::string>& BulkRunLines();

/// Fills the accounting-transfer screen's `msgPadrao` with its catalogue and its own entries.
void LoadTransferContabilMessages(TMessages& msgPadrao);

/// Fills the batch registration screen's `msgPadrao` with its catalogue and its own entries.
void LoadCadAutoMessages(TMessages& msgPadrao);

/// The batch command's catalogue component, loaded once: the command has no screen to hold it.
const TMessages& BatchCommandMessages();

/// The accounting-transfer screen's catalogue as a component of its own, loaded once, for the
/// bulk run, which tells the screen's refusals without the screen.
const TMessages& TransferContabilMessages();

/// The bulk run's catalogue component, loaded once.
const TMessages& BulkRunMessages();

} // namespace zep
