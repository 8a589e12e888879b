/*
 * Turns stored codes into operator-facing words and back as a field is shown or edited. The attach
 * functions install the handlers on a dataset's fields. A getter then reads the field's stored
 * value and converts it through the code domains, while a setter stores a code only when the typed
 * text maps to one. Choosing an identification also updates the closing type and the caller's
 * operation kind.
 */
#include "records/FieldTexts.h"

#include "records/CodeDomains.h"

namespace zep {

// The unnamed flag is ignored on purpose: the editor starts from the catalogue text, which
// SituationSetText can map back to a code.
void SituationGetText(const TMessages& msg, plat::TField& sender, std::string& text, bool) {
    text = SituationText(msg, sender.AsString());
}

void SituationSetText(const TMessages& msg, plat::TField& sender, const std::string& text) {
    if (auto code = SituationCode(msg, text))
        sender.SetAsString(*code);
}

void IdentificationGetText(const TMessages& msg, plat::TField& sender, std::string& text, bool) {
    text = IdentificationText(msg, sender.AsString());
}

void IdentificationSetText(const TMessages& msg, plat::TField& sender, const std::string& text,
                           std::string& stSetTipo) {
    const auto code = IdentificationCode(msg, text);
    if (!code)
        return;
    const bool transfer = *code == kIdentTransferencia;
    // Found before anything is stored, so a record without the field changes nothing.
    plat::TField* closing = transfer ? &sender.DataSet().FieldByName("IDTIPOFECHAOPER") : nullptr;
    sender.SetAsString(*code);
    if (closing)
        closing->SetAsString(kFechaContabil);
    // For the transfer text, the field now holds "09" and the kind becomes "TC".
    stSetTipo = OperationKindOf(*code);
}

void ClosingTypeGetText(plat::TField& sender, std::string& text, bool) {
    text = ClosingTypeText(sender.AsString());
}

void ClosingTypeSetText(plat::TField& sender, const std::string& text) {
    if (auto code = ClosingTypeCode(text))
        sender.SetAsString(*code);
}

void MonthsGetText(plat::TField& sender, std::string& text, bool) {
    // A stored 5.2 shows as "6", and the field keeps 5.2.
    text = MonthsText(sender.AsFloat());
}

void AttachHeaderTextHandlers(plat::TDataSet& header, const TMessages& msg,
                              std::string& stSetTipo) {
    plat::TField& situation = header.FieldByName("IDSITCAPAOPER");
    situation.OnGetText = [&msg](plat::TField& f, std::string& t, bool d) {
        SituationGetText(msg, f, t, d);
    };
    situation.OnSetText = [&msg](plat::TField& f, const std::string& t) {
        SituationSetText(msg, f, t);
    };
    plat::TField& ident = header.FieldByName("IDIDENTCAPAOPER");
    ident.OnGetText = [&msg](plat::TField& f, std::string& t, bool d) {
        IdentificationGetText(msg, f, t, d);
    };
    // Captured by reference, so the new kind lands in the caller's variable rather than in a copy
    // inside the handler.
    ident.OnSetText = [&msg, &stSetTipo](plat::TField& f, const std::string& t) {
        IdentificationSetText(msg, f, t, stSetTipo);
    };
    plat::TField& closing = header.FieldByName("IDTIPOFECHAOPER");
    closing.OnGetText = ClosingTypeGetText;
    closing.OnSetText = ClosingTypeSetText;
}

void AttachItemTextHandlers(plat::TDataSet& item) {
    // Only OnGetText is replaced, as rounded text must not be written back over the exact number.
    for (const char* name : {"QTMESDEPITCANTE", "QTMESDEPITCNOVO"})
        item.FieldByName(name).OnGetText = MonthsGetText;
}

} // namespace zep
