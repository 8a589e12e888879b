#pragma once
/// Push buttons that take the focus (`btn...` among the fields): reached with Tab, pressed with
/// Space or Enter.

#include "platform/forms/Control.h"

namespace plat {

/// A button in the tab order, for a command that has no field of its own to be reached from (a
/// selection list's "…"). Unlike a command button it takes the focus when clicked, so the field
/// being left runs its exit first.
class TButton : public TWinControl {
protected:
    void DefaultKeyDown(TKey& key, TShiftState shift) override;
    void ApplyChar(char32_t key) override;
};

} // namespace plat
