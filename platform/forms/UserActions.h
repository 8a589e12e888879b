#pragma once
/// What the operator does, in one place for the tests and the shell: every action checks that a
/// person could do it (EUserActionRefused otherwise: disabled, invisible, on a page at the back,
/// or on a form behind the running modal form) and runs through the application's
/// dispatcher, so aborts are silent and other errors show in an error box.

#include <string>
#include <string_view>

#include "platform/forms/Control.h"

namespace plat {

class TComboBox;
class TDBGrid;
class TForm;
class TMenuItem;
class TPageControl;
class TRadioButton;
class TTabSheet;

/// The operator's actions.
struct TUser {
    /// Clicks into a control: the form moves the focus there (exit and enter handlers run).
    static void Focus(TWinControl& c);
    /// Focuses the control (unless focused), then types the text character by character, each
    /// as its own keystroke (key-press, dataset edit, text change, change handler). "\b" is
    /// backspace. Typing stops when the focus did not arrive.
    static void Type(TWinControl& c, std::string_view text);
    /// A key on the focused control (focused first): menu shortcuts of the form first, then
    /// key-down and, for keys that make a character (Return, Back), key-press. Ctrl+PageDown
    /// and Ctrl+PageUp change page as ChangePage does, in the innermost page control holding
    /// the control.
    static void PressKey(TWinControl& c, TKey key, TShiftState shift = {});
    /// Tab or Shift+Tab on the form's focused control.
    static void Tab(TForm& f);
    static void ShiftTab(TForm& f);
    /// Clicks a control: command buttons and labels run their click without taking the focus;
    /// windowed controls are focused first.
    static void Click(TControl& c);
    /// Chooses a menu item (reachable items only); the focus does not move.
    static void Click(TMenuItem& m);
    /// Opens a control's context menu: its popup menu's items take their state for it. The
    /// focus does not move.
    static void OpenPopup(TControl& c);
    /// Chooses a combo entry by index or by text.
    static void Choose(TComboBox& c, int index);
    static void Choose(TComboBox& c, const std::string& text);
    /// Selects a radio button (focus, then check).
    static void ChooseRadio(TRadioButton& r);
    /// Changes page: the page control takes the focus, then OnChanging and OnChange run.
    static void ChangePage(TPageControl& pc, TTabSheet& page);
    /// Closes a form (as its close box does).
    static void Close(TForm& f);

    // ---- grid
    /// Clicks a cell (view row, column index): focus, column and row moves, cell click. Ctrl or
    /// Shift held marks rows in a grid that takes several (dgMultiSelect).
    static void SelectCell(TDBGrid& g, int row, int col, TShiftState shift = {});
    /// Types into the selected cell of the grid (focused first).
    static void TypeInCell(TDBGrid& g, std::string_view text);
    /// Presses the ellipsis button of the selected cell.
    static void PressEditButton(TDBGrid& g);
    /// Picks a text from the selected cell's pick list.
    static void ChoosePick(TDBGrid& g, const std::string& text);
    /// Moves rows with the arrow keys (negative: up).
    static void MoveRow(TDBGrid& g, int delta);
    /// Clicks a column's title (column index).
    static void ClickTitle(TDBGrid& g, int col);
    /// Drags a column's right edge until the column is `width` pixels wide.
    static void ResizeColumn(TDBGrid& g, int col, int width);
};

} // namespace plat
