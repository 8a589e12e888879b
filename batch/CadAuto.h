#pragma once
/// The batch registration screen `TfrmCadAuto` (unit `Cli_zep00701`): creates operations in one
/// run for a selection of asset groups, assets and branches, through the accounting-transfer
/// screen's connection.

#include "library/PadraoGrid.h"

#include <string>

/// The batch registration screen, a modal batch routine.
class TfrmCadAuto : public TfrmRotiGeral {
public:
    /// Builds the screen with its catalogue. It may stay hidden: the existence check needs
    /// nothing of what the screen shows.
    TfrmCadAuto();

    /// True when a transfer of the asset to the new group is already registered for the
    /// company. Asks the server through the open accounting-transfer screen's connection; a
    /// failed call or a refused reply is shown and ends the asking action.
    /// @warning Needs an accounting-transfer screen (Cli_zep00700::frmTransfContabil); without
    /// one it throws std::logic_error.
    bool ExisteItem(const std::string& newGroup, const std::string& asset,
                    const std::string& company);
};
