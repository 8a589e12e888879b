#include "platform/forms/UserActions.h"

#include "platform/forms/Application.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/detail/Utf8.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace plat {

namespace {
std::string Describe(const TControl& c) {
    return c.Name().empty() ? "an unnamed control" : c.Name();
}

/// The modal form opened last, nullptr when none runs: it alone takes the operator's input.
TForm* TopModal() {
    TForm* top = nullptr;
    for (TForm* f : Application().Forms())
        if (f->Modal())
            top = f;
    return top;
}

void RequireReachable(const TControl& c) {
    if (TForm* modal = TopModal(); modal && c.Form() != modal)
        throw EUserActionRefused(Describe(c) + " is behind the modal form \"" + modal->Caption() +
                                 "\"");
    if (!c.Form() || !c.Reachable())
        throw EUserActionRefused(Describe(c) +
                                 " is disabled, invisible or on a page that is not shown: a "
                                 "person cannot reach it");
}

void RequireFocusable(const TWinControl& c) {
    RequireReachable(c);
    if (!c.CanFocus())
        throw EUserActionRefused(Describe(c) + " cannot take the focus");
}

/// The innermost page control that is or holds the control.
TPageControl* PagesHolding(TWinControl& c) {
    for (TWinControl* w = &c; w; w = w->Parent())
        if (auto* pages = dynamic_cast<TPageControl*>(w))
            return pages;
    return nullptr;
}

/// Inside an action: moves the focus to `c` unless it is there; true when it arrived.
bool FocusNow(TWinControl& c) {
    if (!c.Focused())
        c.Form()->SetFocusTo(&c);
    return c.Focused();
}

/// Focuses `c` as its own action; true when the focus arrived.
bool FocusAction(TWinControl& c) {
    Application().Dispatch([&] { FocusNow(c); });
    return c.Focused();
}

/// Runs a command (a button, a menu item or its shortcut), which never takes the focus itself.
/// When what it did (the enabling) closed the control the operator was in, the focus goes back
/// there once it opens again, or else to the nearest pages around it, so the keyboard goes on
/// where the operator was rather than from the form's first field.
void RunCommand(TForm* form, const std::function<void()>& command) {
    TWinControl* before = form ? form->ActiveControl() : nullptr;
    Application().Dispatch(command);
    const auto& forms = Application().Forms();
    if (!before || std::find(forms.begin(), forms.end(), form) == forms.end() || !form->Visible() ||
        (TopModal() && TopModal() != form))
        return;
    if (TWinControl* now = form->ActiveControl(); now && now != form && now->CanFocus())
        return;
    Application().Dispatch([&] {
        for (TWinControl* w = before; w && w != form; w = w->Parent())
            if ((w == before || dynamic_cast<TPageControl*>(w)) && w->CanFocus()) {
                FocusNow(*w);
                return;
            }
    });
}

/// One keystroke that makes a character: key-down with the key's code (a zeroed key-down does
/// not stop the character), then key-press.
void Keystroke(TWinControl& c, char32_t ch) {
    Application().Dispatch([&] {
        TKey key = ch == 8 ? vk::Back
                   : ch < 128 && std::isalnum(static_cast<int>(ch))
                       ? vk::Char(static_cast<char>(ch))
                       : 0;
        TForm& f = *c.Form();
        if (key != 0 && f.PreviewKeyDown(key, {}))
            c.KeyDown(key, {});
        if (f.PreviewKeyPress(ch))
            c.KeyPress(ch);
    });
}
} // namespace

void TUser::Focus(TWinControl& c) {
    RequireFocusable(c);
    FocusAction(c);
}

void TUser::Type(TWinControl& c, std::string_view text) {
    RequireFocusable(c);
    if (!FocusAction(c))
        return;
    for (char32_t ch : detail::ToU32(text)) {
        if (!c.Focused())
            return; // a handler moved the focus away: the rest would go elsewhere
        Keystroke(c, ch);
    }
}

void TUser::PressKey(TWinControl& c, TKey key, TShiftState shift) {
    RequireFocusable(c);
    if (!FocusAction(c))
        return;
    if (TMainMenu* menu = c.Form()->Menu())
        if (TMenuItem* item = menu->FindShortCut({key, shift})) {
            RunCommand(c.Form(), [item] { item->Click(); });
            return;
        }
    Application().Dispatch([&] {
        TForm* f = c.Form();
        // Ctrl+PageDown and Ctrl+PageUp turn the pages that hold the focus, as a click on the
        // neighbouring tab does; the key goes no further (a grid would take it for a page of
        // rows).
        if ((key == vk::PageDown || key == vk::PageUp) && shift == TShiftState{false, true, false})
            if (TPageControl* pages = PagesHolding(c)) {
                TTabSheet* next = pages->NeighbourPage(key == vk::PageDown);
                if (next && FocusNow(*pages))
                    pages->ChangePage(*next);
                return;
            }
        // Ctrl+Tab leaves even a control that takes Tab itself (a grid moving between its
        // cells); it only moves the focus, never a page or a window.
        if (key == vk::Tab && (shift.Ctrl || !c.WantsKey(key, shift))) {
            f->SelectNext(!shift.Shift);
            return;
        }
        TKey k = key;
        if (!f->PreviewKeyDown(k, shift))
            return;
        c.KeyDown(k, shift);
        // The character was made with the key: a key-down handler that discards the key does
        // not take it back, and the key-press filters decide on it. Only a keystroke the
        // control took as a command of its own types nothing.
        char32_t ch = key == vk::Return ? 13 : key == vk::Back ? 8 : key == vk::Escape ? 27 : 0;
        if (ch != 0 && !c.KeyPressSuppressed() && f->PreviewKeyPress(ch))
            c.KeyPress(ch);
    });
}

void TUser::Tab(TForm& f) {
    if (TWinControl* a = f.ActiveControl())
        PressKey(*a, vk::Tab);
    else
        Application().Dispatch([&] { f.SelectNext(true); });
}

void TUser::ShiftTab(TForm& f) {
    if (TWinControl* a = f.ActiveControl())
        PressKey(*a, vk::Tab, {true, false, false});
    else
        Application().Dispatch([&] { f.SelectNext(false); });
}

void TUser::Click(TControl& c) {
    RequireReachable(c);
    if (auto* r = dynamic_cast<TRadioButton*>(&c)) {
        ChooseRadio(*r);
        return;
    }
    if (auto* w = dynamic_cast<TWinControl*>(&c); w && w->TabStop()) {
        RequireFocusable(*w);
        Application().Dispatch([&] {
            if (FocusNow(*w))
                w->Click();
        });
        return;
    }
    // Command buttons and labels: no focus change, the field being typed in stays focused.
    RunCommand(c.Form(), [&] { c.Click(); });
}

void TUser::Click(TMenuItem& m) {
    if (TForm* modal = TopModal(); modal && m.Owner() != modal)
        throw EUserActionRefused("menu item " + m.Name() + " is behind a modal form");
    if (!m.Reachable())
        throw EUserActionRefused("menu item " + m.Name() + " is disabled or invisible");
    RunCommand(dynamic_cast<TForm*>(m.Owner()), [&] { m.Click(); });
}

void TUser::OpenPopup(TControl& c) {
    RequireReachable(c);
    if (TPopupMenu* menu = c.PopupMenu())
        Application().Dispatch([menu] { menu->Popup(); });
}

void TUser::Choose(TComboBox& c, int index) {
    RequireFocusable(c);
    if (index < 0 || index >= static_cast<int>(c.Items().size()))
        throw EUserActionRefused(Describe(c) + " has no entry " + std::to_string(index));
    Application().Dispatch([&] {
        if (FocusNow(c))
            c.Select(index);
    });
}

void TUser::Choose(TComboBox& c, const std::string& text) {
    const auto& items = c.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) {
            Choose(c, static_cast<int>(i));
            return;
        }
    throw EUserActionRefused(Describe(c) + " has no entry \"" + text + "\"");
}

void TUser::ChooseRadio(TRadioButton& r) {
    RequireFocusable(r);
    Application().Dispatch([&] {
        if (FocusNow(r))
            r.SetChecked(true);
    });
}

void TUser::ChangePage(TPageControl& pc, TTabSheet& page) {
    RequireFocusable(pc);
    if (page.PageControl() != &pc || !page.Enabled() || !page.Visible())
        throw EUserActionRefused("page " + Describe(page) + " of " + Describe(pc) +
                                 " is disabled or hidden");
    Application().Dispatch([&] {
        // Clicking a tab moves the focus to the page control first.
        if (FocusNow(pc))
            pc.ChangePage(page);
    });
}

void TUser::Close(TForm& f) {
    Application().Dispatch([&] { f.Close(); });
}

void TUser::SelectCell(TDBGrid& g, int row, int col, TShiftState shift) {
    RequireFocusable(g);
    TDataSet* ds = g.DataSet();
    if (col < 0 || col >= g.ColumnCount() || !g.Columns(col).Visible || !ds || !ds->Active() ||
        row < 0 || row >= ds->ViewRowCount())
        throw EUserActionRefused(Describe(g) + " has no cell " + std::to_string(row) + ", " +
                                 std::to_string(col));
    Application().Dispatch([&] {
        if (FocusNow(g))
            g.ClickCell(row, col, shift);
    });
}

void TUser::TypeInCell(TDBGrid& g, std::string_view text) {
    Type(g, text);
}

void TUser::PressEditButton(TDBGrid& g) {
    RequireFocusable(g);
    Application().Dispatch([&] {
        if (FocusNow(g))
            g.PressEditButton();
    });
}

void TUser::ChoosePick(TDBGrid& g, const std::string& text) {
    RequireFocusable(g);
    Application().Dispatch([&] {
        if (FocusNow(g))
            g.ChoosePick(text);
    });
}

void TUser::ClickTitle(TDBGrid& g, int col) {
    RequireReachable(g);
    if (!g.HasOption(dgTitles) || col < 0 || col >= g.ColumnCount() || !g.Columns(col).Visible)
        throw EUserActionRefused(Describe(g) + " shows no title " + std::to_string(col));
    Application().Dispatch([&] { g.ClickTitle(col); });
}

void TUser::ResizeColumn(TDBGrid& g, int col, int width) {
    RequireReachable(g);
    if (!g.HasOption(dgColumnResize) || col < 0 || col >= g.ColumnCount())
        throw EUserActionRefused(Describe(g) + " does not let column " + std::to_string(col) +
                                 " be resized");
    Application().Dispatch([&] { g.ResizeColumn(col, width); });
}

void TUser::MoveRow(TDBGrid& g, int delta) {
    for (int i = 0; i < (delta < 0 ? -delta : delta); ++i)
        PressKey(g, delta < 0 ? vk::Up : vk::Down);
}

} // namespace plat
