#pragma once
/// Unit `Cli_zep00701`: the batch registration screen's unit-level variables and its opening.
/// They live as long as the unit is loaded, not as long as the screen.

#include <functional>
#include <string>

class TfrmCadAuto;

namespace Cli_zep00701 {

/// The batch screen instance in use, shown or hidden; empty when there is none. The opening
/// creates it, the close empties it; the transfer screen's confirm sets it around the hidden
/// instance it asks the existence check of and leaves it empty again.
extern TfrmCadAuto* frmCadAuto;
/// The list text that chooses every code.
extern const std::string kListaTodos;
/// Chosen asset groups: empty for none, kListaTodos for all, otherwise the list dialog's list
/// text.
extern std::string stListaGrupo;
/// Chosen assets (internal codes), as stListaGrupo.
extern std::string stListaBem;
/// Chosen branches, as stListaGrupo.
extern std::string stListaFil;
/// Kind of the operation type accepted last on the batch screen ("TC" or "R"); kept after the
/// screen closes.
extern std::string StTipoOper;

/// Where the batch screen's run may be told apart from a real one, for a preview of what it
/// would store: everything else of the run (the asset query, the server's calculations, every
/// check) stays its own. Empty members leave the run as it is.
struct TRunSeams {
    /// The number source of each operation and of its item, instead of drawing them from the
    /// server (which issues every number only once).
    std::function<std::string()> OperationNumber;
    std::function<std::string(const std::string& operation)> ItemNumber;
    /// After each item is kept, with the screen's datasets on that asset's header, item and
    /// server replies.
    std::function<void(TfrmCadAuto&)> ItemBuilt;
    /// The final send, instead of SetTransContabil; the run then ends as after a send.
    std::function<void(TfrmCadAuto&)> Send;
};
extern TRunSeams RunSeams;

/// Opens the batch screen modally (created, or the existing instance reused) under the wait
/// cursor; returns when it closes.
void CriaCadAuto();

/// Unit initialisation: makes this unit's existence check the one the transfer screen's
/// confirm asks, and this unit's opening the one its batch command runs. Runs on the first call
/// only; later calls count.
void Initialization();
/// Unit finalisation (on the matching last call): withdraws both and clears the texts.
void Finalization();

} // namespace Cli_zep00701
