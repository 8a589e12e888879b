#pragma once
/// Unit `Cli_zep00701`: the batch registration screen's unit-level variables. They live as long
/// as the unit is loaded.

#include <string>

class TfrmCadAuto;

namespace Cli_zep00701 {

/// The batch screen instance in use, shown or hidden; empty when there is none. The transfer
/// screen's confirm sets it around its hidden instance and leaves it empty again.
extern TfrmCadAuto* frmCadAuto;
/// Kind of the operation type accepted on the batch screen ("TC" or "R").
extern std::string StTipoOper;

/// Unit initialisation: makes the existence check of this unit the one the transfer screen's
/// confirm asks. Runs on the first call only; later calls count.
void Initialization();
/// Unit finalisation (on the matching last call): withdraws the check and clears the texts.
void Finalization();

} // namespace Cli_zep00701
