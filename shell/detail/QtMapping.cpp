/*
 * Turns Qt's colours, keys and fonts into the forms model's terms and back. ToQColor answers "no
 * colour" with an empty optional, and ApplyLook fills that gap from the parent widget's palette.
 * For a key press, ModelKey gives the command key, if there is one, and TypedText the characters
 * to insert; ModelKey takes its modifiers from ShiftOf. Nothing here keeps state between calls.
 */
#include "shell/detail/QtMapping.h"

#include "shell/DesktopLook.h"

#include <QKeyEvent>
#include <QWidget>

namespace shell::detail {

// System colours are looked up in the palette's current colour group, except where a case names
// its own group. The caller therefore decides which look is read by setting that group first, as
// ApplyLook does.
std::optional<QColor> ToQColor(plat::TColor c, const QPalette& p) {
    using plat::TColor;
    switch (c) {
    case TColor::clNone:
    case TColor::clDefault:
        return std::nullopt;
    case TColor::clInfoBk:
        return p.color(QPalette::ToolTipBase);
    case TColor::clInfoText:
        return p.color(QPalette::ToolTipText);
    case TColor::clWindow:
        return p.color(QPalette::Base);
    case TColor::clWindowText:
        return p.color(QPalette::Text);
    case TColor::clBtnFace:
        return p.color(QPalette::Button);
    case TColor::clBtnText:
        return p.color(QPalette::ButtonText);
    case TColor::clHighlight:
        return p.color(QPalette::Highlight);
    case TColor::clHighlightText:
        return p.color(QPalette::HighlightedText);
    case TColor::clInactiveCaption:
        // lighter(130) raises the colour's brightness by 30 percent, so a brightness of 100
        // becomes 130.
        return p.color(QPalette::Inactive, QPalette::Highlight).lighter(130);
    case TColor::clInactiveCaptionText:
        return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case TColor::clGrayText:
        return p.color(QPalette::Disabled, QPalette::Text);
    default:
        return QColor::fromRgb(plat::ColorToRgb(c));
    }
}

plat::TShiftState ShiftOf(Qt::KeyboardModifiers mods) {
    return {bool(mods & Qt::ShiftModifier), bool(mods & Qt::ControlModifier),
            bool(mods & Qt::AltModifier)};
}

// A key of 0 stands for "not a command" throughout the switch, so a new case must set a nonzero
// key or the press is reported as nothing.
std::optional<TKeyStroke> ModelKey(const QKeyEvent& e) {
    namespace vk = plat::vk;
    plat::TShiftState shift = ShiftOf(e.modifiers());
    plat::TKey key = 0;
    switch (e.key()) {
    case Qt::Key_Backspace:
        key = vk::Back;
        break;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. Both become Tab here, and the shift
    // state tells them apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        key = vk::Tab;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = vk::Return;
        break;
    case Qt::Key_Escape:
        key = vk::Escape;
        break;
    case Qt::Key_PageUp:
        key = vk::PageUp;
        break;
    case Qt::Key_PageDown:
        key = vk::PageDown;
        break;
    case Qt::Key_End:
        key = vk::End;
        break;
    case Qt::Key_Home:
        key = vk::Home;
        break;
    case Qt::Key_Left:
        key = vk::Left;
        break;
    case Qt::Key_Up:
        key = vk::Up;
        break;
    case Qt::Key_Right:
        key = vk::Right;
        break;
    case Qt::Key_Down:
        key = vk::Down;
        break;
    case Qt::Key_Insert:
        key = vk::Insert;
        break;
    case Qt::Key_Delete:
        key = vk::Delete;
        break;
    case Qt::Key_F2:
        key = vk::F2;
        break;
    case Qt::Key_F9:
        key = vk::F9;
        break;
    // Qt's codes for A to Z and 0 to 9 equal their ASCII codes, so the cast needs no table: Ctrl+C
    // arrives as Key_C, 0x43, and leaves as key 0x43 with Ctrl set. A plain C keeps key 0.
    default:
        // Letters and digits with Ctrl or Alt are commands (menu shortcuts), not typing.
        if ((shift.Ctrl || shift.Alt) && ((e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) ||
                                          (e.key() >= Qt::Key_0 && e.key() <= Qt::Key_9)))
            key = static_cast<plat::TKey>(e.key());
        break;
    }
    if (key == 0)
        return std::nullopt;
    // Backtab means backwards even if the event carries no Shift modifier; without this it would
    // look like a forward Tab.
    if (e.key() == Qt::Key_Backtab)
        shift.Shift = true;
    return TKeyStroke{key, shift};
}

std::string TypedText(const QKeyEvent& e) {
    if (e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    QString t = e.text();
    QString printable;
    // Keys such as Return and Escape carry control characters as their text ("\r" for Return);
    // these are dropped, so such keys type nothing.
    for (QChar ch : t)
        if (ch.isPrint())
            printable += ch;
    return U8(printable);
}

void ApplyLook(QWidget& w, const plat::TControl& c, QPalette::ColorRole backgroundRole,
               QPalette::ColorRole textRole) {
    // Defaults come from the parent, not from the widget, whose own palette already holds the
    // colours of an earlier call. Without a parent the application's default palette serves.
    QPalette base = w.parentWidget() ? w.parentWidget()->palette() : QPalette();
    // Colours are read from the enabled look: a parent that happens to be disabled now would
    // otherwise lend its greyed colours for good.
    base.setCurrentColorGroup(QPalette::Active);
    QPalette p = w.palette();
    // Writes only the active and inactive groups; the disabled look is set apart, further down,
    // for inputs.
    auto set = [&p](QPalette::ColorRole role, const QColor& colour) {
        p.setColor(QPalette::Active, role, colour);
        p.setColor(QPalette::Inactive, role, colour);
    };
    // The other branch also writes the colour and the fill flag, so a control that goes back to
    // having no colour loses the one it had before.
    if (auto bg = ToQColor(c.Color(), base)) {
        set(backgroundRole, *bg);
        if (backgroundRole == QPalette::Window)
            w.setAutoFillBackground(true);
    } else {
        set(backgroundRole, base.color(backgroundRole));
        if (backgroundRole == QPalette::Window)
            w.setAutoFillBackground(false);
    }
    // Whatever the colours, the text stays readable on its background.
    const QColor fg = ToQColor(c.Font().Color, base).value_or(base.color(textRole));
    set(textRole, Readable(fg, p.color(QPalette::Active, backgroundRole)));
    if (backgroundRole == QPalette::Base) {
        // A field that cannot be edited still shows its value: the window's colour behind it
        // says it is closed, its text keeps its colour (the style's greyed text is unreadable).
        const QColor closed = base.color(QPalette::Window);
        p.setColor(QPalette::Disabled, QPalette::Base, closed);
        // Readability is checked again because the text now stands on another background than the
        // enabled one.
        p.setColor(QPalette::Disabled, textRole, Readable(fg, closed));
        const QColor button = base.color(QPalette::Button);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, Readable(fg, button));
    }
    w.setPalette(p);
    QFont f = w.font();
    // Only the weight follows the model; the font is set only when the weight differs, which
    // spares the widget a needless font change.
    if (f.bold() != c.Font().Bold) {
        f.setBold(c.Font().Bold);
        w.setFont(f);
    }
}

} // namespace shell::detail
