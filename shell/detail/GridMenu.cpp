/*
 * Builds and opens a table's context menu, and decides which keys open it and where. The entries
 * come from the table's own actions, then from the caller's callback.
 */
#include "shell/detail/GridMenu.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace shell::detail {

void ShowGridMenu(QTableView& table, QPoint globalPos, const TMenuEntries& more) {
    QMenu menu(&table);
    menu.addActions(table.actions());
    if (more) {
        menu.addSeparator();
        more(menu);
    }
    menu.exec(globalPos);
}

QPoint KeyboardMenuPos(const QTableView& table, const QModelIndex& cell) {
    const QRect r = cell.isValid() ? table.visualRect(cell) : QRect();
    // A cell scrolled out of sight falls through to the corner.
    if (r.isValid() && table.viewport()->rect().intersects(r))
        return table.viewport()->mapToGlobal(r.bottomLeft());
    return table.viewport()->mapToGlobal(QPoint(0, 0));
}

bool IsMenuKey(int key, int modifiers) {
    // Qt may flag a key as a keypad key; that flag is ignored, but Ctrl+Shift+F10 still fails.
    const auto mods = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (key == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

} // namespace shell::detail
