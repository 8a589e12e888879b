#pragma once
/// Radio buttons (`rbt...`): one checked per container.

#include "platform/forms/Control.h"

namespace plat {

/// Checking a button unchecks its siblings in the same container. Checking it (by code or by the
/// operator) runs OnClick when it was not checked; checking a checked button changes nothing.
class TRadioButton : public TWinControl {
public:
    bool Checked() const { return checked_; }
    void SetChecked(bool c);

    /// The button that offers a choice for what this radio selects (a list's "…"): F2 or
    /// Alt+Down on the radio clicks it while the operator could, as in an edit; Space checks the
    /// radio and then clicks it when it is still reachable. nullptr for none.
    TControl* LookupButton() const { return lookupButton_; }
    void SetLookupButton(TControl* button) { lookupButton_ = button; }

protected:
    void DefaultKeyDown(TKey& key, TShiftState shift) override;
    void ApplyChar(char32_t key) override;

private:
    bool checked_ = false;
    TControl* lookupButton_ = nullptr;
};

} // namespace plat
