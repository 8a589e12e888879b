#pragma once
/// Labels (`lbl...`): a caption, never focused.

#include "platform/forms/Control.h"

namespace plat {

/// A text on the form.
class TLabel : public TControl {
public:
    TLabel() { SetColor(clNone); }
    /// The control that a click on the label's accelerator would focus.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c) { focusControl_ = c; }

private:
    TWinControl* focusControl_ = nullptr;
};

} // namespace plat
