#pragma once
/// The context menu of every table the shell draws, built in one place: first the commands every
/// table has (the table's own actions: "Copiar", "Exportar CSV…"), then the entries its screen
/// gives the control (its popup menu).

#include <functional>

class QMenu;
class QModelIndex;
class QPoint;
class QTableView;

namespace shell::detail {

/// Adds the screen's entries after the table's own commands.
using TMenuEntries = std::function<void(QMenu& menu)>;

/// Opens the table's context menu at a global position; the chosen entry runs.
void ShowGridMenu(QTableView& table, QPoint globalPos, const TMenuEntries& more = {});

/// Where a key opens the menu (Shift+F10, the Menu key): at the cell the operator is on, else
/// at the table's top left corner.
QPoint KeyboardMenuPos(const QTableView& table, const QModelIndex& cell);

/// True for the keys that open a context menu: Shift+F10 and the Menu key.
bool IsMenuKey(int key, int modifiers);

} // namespace shell::detail
