#pragma once
/// Translations between the forms model's value types and Qt's.

#include "platform/forms/Control.h"
#include "platform/forms/Graphics.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QKeyEvent;
class QWidget;

namespace shell::detail {

/// The Qt colour of a model colour: system colours come from `palette`, so the screens follow
/// the desktop's theme; plain colours are fixed. clNone and clDefault give no colour.
std::optional<QColor> ToQColor(plat::TColor c, const QPalette& palette);

inline QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string U8(const QString& s) {
    return s.toUtf8().toStdString();
}

/// A key the model acts on as a key-down (arrows, Return, Escape, Ctrl+letter...), or nothing
/// when the key is a character to type.
struct TKeyStroke {
    plat::TKey Key = 0;
    plat::TShiftState Shift;
};
std::optional<TKeyStroke> ModelKey(const QKeyEvent& e);
/// The model's shift state of Qt's modifiers.
plat::TShiftState ShiftOf(Qt::KeyboardModifiers mods);
/// The text a key press types, empty for keys that type nothing.
std::string TypedText(const QKeyEvent& e);

/// Paints the control's colour as the widget's background role and its font colour and
/// weight as its text; `backgroundRole` is Base for inputs, Window for containers and labels.
void ApplyLook(QWidget& w, const plat::TControl& c, QPalette::ColorRole backgroundRole,
               QPalette::ColorRole textRole);

} // namespace shell::detail
