/*
 * Puts a table's shown texts on the clipboard as tab-separated lines or in a CSV file, and ties
 * both commands to the table's menu and keys. InstallGridExport creates two actions on the table,
 * which ShowGridMenu later reads back from it. Both text builders take their columns from
 * VisibleColumns and their texts from Cell, so hidden columns stay out of either result. The save
 * folder and the file chooser are function-local statics, shared by every table in the process.
 */
#include "shell/detail/GridExport.h"

#include "platform/data/CsvWriter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <set>
#include <sstream>

namespace shell::detail {

namespace {

// Model column numbers in ascending order, none without a model. Of four columns with column 1
// hidden, the result is 0, 2, 3.
std::vector<int> VisibleColumns(const QTableView& table) {
    std::vector<int> cols;
    const int n = table.model() ? table.model()->columnCount() : 0;
    for (int c = 0; c < n; ++c)
        if (!table.isColumnHidden(c))
            cols.push_back(c);
    return cols;
}

QString Cell(const QTableView& table, int row, int col) {
    return table.model()->index(row, col).data(Qt::DisplayRole).toString();
}

/// Where the next file dialog opens: the folder of the last file saved, at first the user's
/// documents (the current folder is wherever the shell happened to be started).
QString& CsvFolder() {
    static QString folder;
    // Empty on the first call; later calls skip the lookup and keep the folder ExportCsv assigned
    // through the returned reference.
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
    }
    return folder;
}

QString AskCsvFile(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar CSV"), CsvFolder(),
                                        QStringLiteral("Arquivos CSV (*.csv)"));
}

void ExportCsv(QTableView* table) {
    // A chooser a test set and cleared leaves the dialog.
    const QString chosen = CsvFileChooser() ? CsvFileChooser()(table) : AskCsvFile(table);
    if (chosen.isEmpty())
        return;
    const QString path = CsvPath(chosen);
    QFile f(path);
    // The operands run in this order: opening empties the file, then the text is built and
    // written. The flush brings an error held back by buffering out here, while it can still be
    // reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(CsvFile(*table)) < 0 ||
        !f.flush()) {
        QMessageBox::critical(
            table, QStringLiteral("Exportar CSV"),
            QStringLiteral("Não foi possível gravar \"%1\": %2").arg(path, f.errorString()));
        return;
    }
    // Reached only after a successful write, so a cancelled or failed save leaves the remembered
    // folder as it was.
    CsvFolder() = QFileInfo(path).absolutePath();
}

/// Ctrl+C and the context-menu keys as key presses, ahead of the screens' own key handling
/// (which would hand them to the model as keystrokes of the grid) and whatever has Qt's focus
/// meanwhile.
class TTableKeys : public QObject {
public:
    TTableKeys(QTableView* table, QAction* copy, TCurrentRow currentRow, TMenuEntries more)
        : QObject(table), table_(table), copy_(copy), currentRow_(std::move(currentRow)),
          more_(std::move(more)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Only the keyboard's request is taken here; a mouse request passes on and arrives as
        // customContextMenuRequested.
        if (e->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard) {
            OpenMenu(); // the window system's Menu key: at the cell, not at the mouse
            return true;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Copy)) {
            // Triggering the action runs the same slot as the menu entry, and returning true keeps
            // the key from the table.
            copy_->trigger();
            return true;
        }
        if (IsMenuKey(k->key(), int(k->modifiers()))) {
            OpenMenu();
            return true;
        }
        return false;
    }

private:
    void OpenMenu() {
        const int row = currentRow_ ? currentRow_() : table_->currentIndex().row();
        // Without a current cell the column is -1, so the leftmost column in sight is used. With
        // current column 1 scrolled off and column 3 at the left edge, the menu opens at column 3.
        const int col = std::max(table_->currentIndex().column(), table_->columnAt(0));
        QModelIndex cell = table_->model() ? table_->model()->index(row, col) : QModelIndex();
        ShowGridMenu(*table_, KeyboardMenuPos(*table_, cell), more_);
    }

    QTableView* table_;
    QAction* copy_;
    TCurrentRow currentRow_;
    TMenuEntries more_;
};

} // namespace

// Tries three sources in turn, each only when the one before gave no row: Qt's selection, the
// table's own marks, the current row. Without a model it returns before calling either callback.
QString SelectionText(const QTableView& table, const TCurrentRow& currentRow,
                      const TSelectedRows& selectedRows) {
    if (!table.model())
        return {};
    // A set keeps each row once and in ascending order: selected cells (4,0), (4,2) and (1,0) give
    // rows 1 and 4.
    std::set<int> rows;
    if (const QItemSelectionModel* s = table.selectionModel())
        for (const QModelIndex& i : s->selectedIndexes())
            rows.insert(i.row());
    if (rows.empty() && selectedRows)
        for (int r : selectedRows())
            if (r >= 0 && r < table.model()->rowCount())
                rows.insert(r);
    if (rows.empty()) {
        const int row = currentRow ? currentRow() : table.currentIndex().row();
        if (row >= 0 && row < table.model()->rowCount())
            rows.insert(row);
    }
    const std::vector<int> cols = VisibleColumns(table);
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        for (int c : cols)
            cells << Cell(table, r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    // Every line ends in a newline, the last one too; with no rows the text is empty, without a
    // stray newline.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Without a model the result is empty; with a model but no rows it still holds the title row.
QByteArray CsvFile(const QTableView& table) {
    std::ostringstream out;
    plat::TCsvWriter csv(out);
    if (table.model()) {
        const std::vector<int> cols = VisibleColumns(table);
        const QAbstractItemModel& m = *table.model();
        std::vector<std::string> cells;
        for (int c : cols)
            cells.push_back(
                m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        csv.Row(cells);
        for (int r = 0; r < m.rowCount(); ++r) {
            if (table.isRowHidden(r)) // left out by a dialog's filter
                continue;
            cells.clear();
            for (int c : cols)
                cells.push_back(Cell(table, r, c).toStdString());
            csv.Row(cells);
        }
    }
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString CsvPath(const QString& chosen) {
    // "lista" becomes "lista.csv", while "lista.txt" keeps its own extension.
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".csv") : chosen;
}

std::function<QString(QWidget*)>& CsvFileChooser() {
    static std::function<QString(QWidget*)> chooser = AskCsvFile;
    return chooser;
}

void InstallGridExport(QTableView* table, TCurrentRow currentRow, TMenuEntries more,
                       TSelectedRows selectedRows) {
    auto* copy = new QAction(QStringLiteral("Copiar"), table);
    copy->setObjectName(QStringLiteral("actCopiar"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QAction::triggered, table, [table, currentRow, selectedRows] {
        QApplication::clipboard()->setText(SelectionText(*table, currentRow, selectedRows));
    });
    auto* csv = new QAction(QStringLiteral("Exportar CSV…"), table);
    csv->setObjectName(QStringLiteral("actExportarCsv"));
    QObject::connect(csv, &QAction::triggered, table, [table] { ExportCsv(table); });
    // The filter is a child of the table and goes with it; it shares the copy action, so that must
    // exist first.
    table->installEventFilter(new TTableKeys(table, copy, currentRow, more));
    // The order of these two calls is the order of the menu entries.
    table->addAction(copy);
    table->addAction(csv);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table, &QWidget::customContextMenuRequested, table, [table, more](QPoint at) {
        // A scroll area's request is in its viewport's coordinates.
        ShowGridMenu(*table, table->viewport()->mapToGlobal(at), more);
    });
}

} // namespace shell::detail
