#pragma once
/// The keys that open a control's lookup, for every control that has one.

#include "platform/forms/Control.h"

namespace plat::detail {

/// F2 or Alt+Down on a control with a lookup button clicks the button while the operator could;
/// the key is used up either way. False, the key left alone, for any other key or no button.
inline bool ClickLookupOnItsKey(TControl* button, TKey& key, TShiftState shift) {
    const bool lookupKey = (key == vk::F2 && !shift.Alt && !shift.Ctrl) ||
                           (key == vk::Down && shift.Alt && !shift.Ctrl);
    if (!lookupKey || !button)
        return false;
    key = 0;
    if (button->Reachable())
        button->Click();
    return true;
}

} // namespace plat::detail
