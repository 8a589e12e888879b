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

private:
    bool checked_ = false;
};

} // namespace plat
