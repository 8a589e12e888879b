#pragma once
/// The module's two message catalogues, one per screen.

#include "catalog/MessageCatalog.h"

namespace zep {

/// The accounting-transfer screen's catalogue `TfrmTransfContabil.msgPadrao` (76 entries).
/// Also the source of the display texts of the operation records' codes.
const TMessageCatalog& TransferContabilMessages();

/// The batch registration screen's catalogue `TfrmCadAuto.msgPadrao` (63 entries, with the
/// duplicate keys "BEM_N_CAD" and "Cadastr_OK").
const TMessageCatalog& CadAutoMessages();

} // namespace zep
