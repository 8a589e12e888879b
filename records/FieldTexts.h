#pragma once
/// Text handlers of the operation records' code fields, for the transfer screen to attach as the
/// fields' OnGetText/OnSetText. Each produces the same text for display and for editing, and a text
/// outside a field's domain leaves the field unchanged without a message (the operator simply sees
/// the old value again).
///
/// The catalogue passed in is the screen's own `msgPadrao` component, with the keys "PENDENTE",
/// "PROCESSADO", "LOTEGERADO", "TRANSFERENCIA_CONTABIL" and "REAVALIAÇÃO".

#include "library/Messages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <string>

namespace zep {

/// `IDSITCAPAOPER` code to text: "1", "2", "4" show the texts of "PENDENTE", "PROCESSADO",
/// "LOTEGERADO"; anything else shows nothing.
void SituationGetText(const TMessages& msg, plat::TField& sender, std::string& text,
                      bool displayText);
/// `IDSITCAPAOPER` text to code.
void SituationSetText(const TMessages& msg, plat::TField& sender, const std::string& text);

/// `IDIDENTCAPAOPER` code to text: "09" transfer, "06" revaluation.
void IdentificationGetText(const TMessages& msg, plat::TField& sender, std::string& text,
                           bool displayText);
/// `IDIDENTCAPAOPER` text to code. The transfer text also stores "C" in the record's
/// `IDTIPOFECHAOPER` (a transfer always closes on the accounting books) and sets `stSetTipo` to
/// "TC"; the revaluation text sets `stSetTipo` to "R" and leaves the closing type as it was.
/// `stSetTipo` changes only after the record took the codes, so a refused store leaves the kind
/// of the operation being edited as it was.
void IdentificationSetText(const TMessages& msg, plat::TField& sender, const std::string& text,
                           std::string& stSetTipo);

/// `IDTIPOFECHAOPER` code to text: "Contábil" or "Fiscal".
void ClosingTypeGetText(plat::TField& sender, std::string& text, bool displayText);
/// `IDTIPOFECHAOPER` text to code.
void ClosingTypeSetText(plat::TField& sender, const std::string& text);

/// `QTMESDEPITCANTE`/`QTMESDEPITCNOVO` text by the months rule (MonthsText); an empty field counts
/// as 0. Typing into the field keeps the default conversion (the plain number).
void MonthsGetText(plat::TField& sender, std::string& text, bool displayText);

/// Attaches the handlers above to the header's code fields. The handlers keep references to
/// `msg` and `stSetTipo`, which must outlive the dataset's use of them (both are the screen's).
void AttachHeaderTextHandlers(plat::TDataSet& header, const TMessages& msg, std::string& stSetTipo);

/// Attaches the months handler to the item's two month fields.
void AttachItemTextHandlers(plat::TDataSet& item);

} // namespace zep
