#pragma once
/// Unit `Cli_zep00700`: the accounting-transfer screen's unit-level variables, shared by the
/// screen, the package entry and the batch screen. They live as long as the unit is loaded.

#include "transfer/OperationCommands.h"

#include "platform/data/Value.h"
#include "platform/net/Transport.h"

#include <functional>
#include <string>
#include <vector>

class TfrmTransfContabil;

namespace Cli_zep00700 {

/// The screen made by CriaTransfContabil. Never reset to empty after a close, so it says
/// nothing about whether a screen exists: boIdCriado does.
extern TfrmTransfContabil* frmTransfContabil;
/// True from the creation of the screen until its close handler runs; the single-instance
/// guard (everything runs on the user-interface thread, so a plain flag).
extern bool boIdCriado;
/// All-periods flag sent with the operation list request: "T" when both period dates were blank.
extern std::string stData;
/// Kind of the operation shown in the list: "TC" (accounting transfer) or "R" (revaluation).
extern std::string StTipoOper;
/// Kind of the operation being edited, "TC" or "R".
extern std::string StSetTipo;
/// Internal code of the asset accepted last.
extern std::string stbemativo;

/// Opens the batch registration screen. The batch unit sits above this one (it uses this
/// screen's connection), so the package that holds both sets this hook when it initialises.
extern std::function<void()> CriaCadAuto;

/// A command over the operations selected in the screen's list: their company, the period the
/// list was read for, their numbers, and how the screen's connection reaches the server.
struct TSelecionadas {
    zep::TOperationCommand Command = zep::TOperationCommand::Process;
    std::string Company;
    plat::TDateTime Start, End;
    std::vector<std::string> Numbers;
    plat::TTransportFactory Transport;
};
/// Runs the command over the selected operations, asked once, with its progress and its report;
/// true when it ran. The bulk unit sits above this one (it shares this screen's commands), so
/// the package that holds both sets this hook when it initialises.
extern std::function<bool(const TSelecionadas&)> ExecutaSelecionadas;

/// Unit initialisation: clears the created flag. Runs on the first call only; later calls
/// count, so the finalisation runs on the matching last call.
void Initialization();
/// Unit finalisation: clears the four texts (on the last call).
void Finalization();

} // namespace Cli_zep00700
