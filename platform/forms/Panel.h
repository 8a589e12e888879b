#pragma once
/// Containers: panels, group boxes and scroll boxes (`pan...`, `grp...`/`grb...`, `scb...`).

#include "platform/forms/Control.h"

namespace plat {

/// A container; its enter and exit handlers run when the focus enters or leaves its children.
/// Containers are not tab stops themselves.
class TPanel : public TWinControl {
public:
    TPanel() { SetTabStop(false); }
};

/// A framed container with a caption.
class TGroupBox : public TWinControl {
public:
    TGroupBox() { SetTabStop(false); }
};

/// A scrolling container.
class TScrollBox : public TWinControl {
public:
    TScrollBox() { SetTabStop(false); }
};

} // namespace plat
