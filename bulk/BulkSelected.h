#pragma once
/// The transfer screen's commands over the operations selected in its list: the bulk run with
/// the screen's session, asked once, watched in a progress window that can stop it, and its
/// report shown as a table.

#include "transfer/Cli_zep00700.h"

namespace zep::bulk {

/// Runs the command over the selection; true when it ran (false when nothing was in the
/// command's situation or the operator said no).
bool RunSelected(const Cli_zep00700::TSelecionadas& selection);

/// Unit initialisation and finalisation: set and clear the transfer screen's hook.
void Initialization();
void Finalization();

} // namespace zep::bulk
