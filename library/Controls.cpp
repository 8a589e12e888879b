#include "library/Controls.h"

#include "library/Lookup.h"

#include "platform/data/Format.h"
#include "platform/forms/Edit.h"
#include "platform/forms/RadioButton.h"

namespace {

// A masked date edit's text is blank, a valid date, or an impossible one.
void CheckDateText(plat::TMaskEdit& edit) {
    if (edit.IsEmptyText())
        return;
    plat::TDateTime d;
    if (plat::TryTextToDateTime(edit.Text(), d))
        return;
    if (edit.CanFocus() && !edit.Focused())
        edit.SetFocus();
    throw plat::EConvertError(kInvalidDateText);
}

} // namespace

void TDateEditPlus::CheckValidDate() {
    CheckDateText(*this);
}

void TDBDateEditPlus::CheckValidDate() {
    CheckDateText(*this);
}

void TDBDateEditPlus::WriteToField(plat::TField& f) {
    if (IsEmptyText()) {
        f.Clear();
        return;
    }
    // A post that gathers the text first refuses an impossible date as the exit does.
    CheckDateText(*this);
    f.SetAsDateTime(plat::TextToDateTime(Text()));
}

void TDBDateEditPlus::ShowField(plat::TField* f) {
    plat::TDateTime d;
    if (f && !f->IsNull())
        d = f->AsDateTime().DatePart();
    // A source left without a dataset (the screen being torn down) empties the edit quietly:
    // the screen's change handlers may already be gone.
    SetText(f && !f->IsNull() ? plat::DateToText(d) : std::string(),
            link_.DataSet() ? plat::TChangeEvent::Fire : plat::TChangeEvent::Silent);
}

namespace {

/// The lookup button of a control that can have one (an edit, a radio); sets it to `button`
/// when `only` is nullptr or the control's button is `only`.
void SetLookupButtonOf(plat::TWinControl* c, plat::TControl* button, plat::TControl* only) {
    if (auto* e = dynamic_cast<plat::TCustomEdit*>(c)) {
        if (!only || e->LookupButton() == only)
            e->SetLookupButton(button);
    } else if (auto* r = dynamic_cast<plat::TRadioButton*>(c)) {
        if (!only || r->LookupButton() == only)
            r->SetLookupButton(button);
    }
}

/// Moves `button` from the control it served to `to`, which takes it as its lookup.
void Reassociate(plat::TWinControl*& associate, plat::TWinControl* to, plat::TControl* button) {
    if (associate)
        SetLookupButtonOf(associate, nullptr, button);
    associate = to;
    if (to)
        SetLookupButtonOf(to, button, nullptr);
}

} // namespace

void TBtnPesquisa::SetAssociate(plat::TWinControl* edit) {
    Reassociate(associate_, edit, this);
}

void TBtnLista::SetAssociate(plat::TWinControl* radio) {
    Reassociate(associate_, radio, this);
}

void TBtnPesquisa::Click() {
    plat::TSpeedButton::Click();
    if (OnBeforePesq)
        OnBeforePesq(*this);
    if (!DataSource)
        return;
    if (Pesquisa::Pesquisar(DataSource, Title + "|" + EmptyError, false, true) && OnAfterPesq)
        OnAfterPesq(*this);
}
