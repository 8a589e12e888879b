#pragma once
/// Command buttons (`sbt...`): clicked without taking the focus.

#include "platform/forms/Control.h"

namespace plat {

/// What a command does, set by the form description, so a renderer can draw the desktop's glyph
/// for it without reading its caption or hint.
enum class TCommandKind {
    ckCustom, ///< no standard glyph: drawn by its caption or hint
    // the base screens' commands
    ckInclude,
    ckAlter,
    ckDelete,
    ckConfirm,
    ckCancel,
    ckSearch,
    ckVerify,
    ckPrint,
    ckClose,
    ckSave,
    // an operation's own commands
    ckLoadCharacteristics,
    ckProcess,
    ckCancelOperation,
    ckPost,
    ckCancelPosting,
    ckBatch,
};
using enum TCommandKind;

/// A flat command button. It never takes the focus, so clicking it leaves the field being typed
/// in untouched (its exit handler does not run first).
class TSpeedButton : public TControl {
public:
    TCommandKind Kind() const { return kind_; }
    void SetKind(TCommandKind k) { Assign(kind_, k, TProperty::Kind); }

private:
    TCommandKind kind_ = ckCustom;
};

} // namespace plat
