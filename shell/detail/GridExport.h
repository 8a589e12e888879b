#pragma once
/// "Copiar" and "Exportar CSV…" on every table the shell draws (the screens' grids and the
/// lookup and list dialogs), from the context menu and Ctrl+C.

#include "shell/detail/GridMenu.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class QTableView;
class QWidget;

namespace shell::detail {

/// The row the operator is on, for a table whose selection Qt does not hold (the screens'
/// grids follow their dataset's cursor); -1 for none.
using TCurrentRow = std::function<int()>;
/// The rows the operator selected in such a table (its own marks), ascending.
using TSelectedRows = std::function<std::vector<int>()>;

/// Adds both commands to the table's context menu, and Ctrl+C for "Copiar". The menu opens on a
/// right-click, Shift+F10 and the Menu key, with the screen's entries (`more`) below both.
void InstallGridExport(QTableView* table, TCurrentRow currentRow = {}, TMenuEntries more = {},
                       TSelectedRows selectedRows = {});

/// The selection (the selected cells' rows, or the rows `selectedRows` gives, or else the current
/// row), the shown texts of the
/// visible columns, one line per row and a tab between cells, as a spreadsheet pastes them.
QString SelectionText(const QTableView& table, const TCurrentRow& currentRow = {},
                      const TSelectedRows& selectedRows = {});
/// The CSV file (plat::TCsvWriter) of every row shown (a dialog's filter hides some) under a row
/// of the column titles: the shown texts of the visible columns.
QByteArray CsvFile(const QTableView& table);

/// The file a chosen name saves to: ".csv" added when the name has no extension.
QString CsvPath(const QString& chosen);

/// Asks where to save the CSV file, opening in the folder of the last one saved (at first the
/// user's documents); empty when cancelled. Replaceable (tests).
std::function<QString(QWidget* parent)>& CsvFileChooser();

} // namespace shell::detail
