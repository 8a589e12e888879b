#include "platform/forms/RadioButton.h"
#include "platform/forms/detail/LookupKey.h"

namespace plat {

void TRadioButton::SetChecked(bool c) {
    if (c == checked_)
        return;
    checked_ = c;
    Changed(TProperty::Checked);
    if (!c)
        return;
    if (TWinControl* p = Parent())
        for (TControl* sib : p->Children())
            if (auto* r = dynamic_cast<TRadioButton*>(sib); r && r != this && r->checked_) {
                r->checked_ = false;
                r->Changed(TProperty::Checked);
            }
    Click();
}

void TRadioButton::DefaultKeyDown(TKey& key, TShiftState shift) {
    detail::ClickLookupOnItsKey(lookupButton_, key, shift);
}

void TRadioButton::ApplyChar(char32_t key) {
    if (key != U' ')
        return;
    SetChecked(true);
    // Choosing a list is choosing what goes in it: the list opens when the choice offers it
    // ("Lista"), not when it takes the offer away ("Todos").
    if (lookupButton_ && lookupButton_->Reachable())
        lookupButton_->Click();
}

} // namespace plat
