#pragma once
/// Command buttons (`sbt...`): clicked without taking the focus.

#include "platform/forms/Control.h"

namespace plat {

/// A flat command button. It never takes the focus, so clicking it leaves the field being typed
/// in untouched (its exit handler does not run first).
class TSpeedButton : public TControl {};

} // namespace plat
