#include "shell/detail/GridExport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTableView>

#include <algorithm>
#include <set>

namespace shell::detail {

namespace {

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

QString CsvField(QString s) {
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) &&
        !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void ExportCsv(QTableView* table) {
    const QString path = CsvFileChooser()(table);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(CsvText(*table).toUtf8()) < 0 || !f.flush()) {
        QMessageBox::critical(
            table, QStringLiteral("Exportar CSV"),
            QStringLiteral("Não foi possível gravar \"%1\": %2").arg(path, f.errorString()));
    }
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
        if (e->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard) {
            OpenMenu(); // the window system's Menu key: at the cell, not at the mouse
            return true;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Copy)) {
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

QString SelectionText(const QTableView& table, const TCurrentRow& currentRow) {
    if (!table.model())
        return {};
    std::set<int> rows;
    if (const QItemSelectionModel* s = table.selectionModel())
        for (const QModelIndex& i : s->selectedIndexes())
            rows.insert(i.row());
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
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString CsvText(const QTableView& table) {
    if (!table.model())
        return {};
    const std::vector<int> cols = VisibleColumns(table);
    const QAbstractItemModel& m = *table.model();
    auto line = [](const QStringList& cells) {
        QStringList quoted;
        for (const QString& c : cells)
            quoted << CsvField(c);
        return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    QStringList titles;
    for (int c : cols)
        titles << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QString text = line(titles);
    for (int r = 0; r < m.rowCount(); ++r) {
        if (table.isRowHidden(r)) // left out by a dialog's filter
            continue;
        QStringList cells;
        for (int c : cols)
            cells << Cell(table, r, c);
        text += line(cells);
    }
    return text;
}

std::function<QString(QWidget*)>& CsvFileChooser() {
    static std::function<QString(QWidget*)> chooser = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar CSV"), QString(),
                                            QStringLiteral("Arquivos CSV (*.csv)"));
    };
    return chooser;
}

void InstallGridExport(QTableView* table, TCurrentRow currentRow, TMenuEntries more) {
    auto* copy = new QAction(QStringLiteral("Copiar"), table);
    copy->setObjectName(QStringLiteral("actCopiar"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QAction::triggered, table, [table, currentRow] {
        QApplication::clipboard()->setText(SelectionText(*table, currentRow));
    });
    auto* csv = new QAction(QStringLiteral("Exportar CSV…"), table);
    csv->setObjectName(QStringLiteral("actExportarCsv"));
    QObject::connect(csv, &QAction::triggered, table, [table] { ExportCsv(table); });
    table->installEventFilter(new TTableKeys(table, copy, currentRow, more));
    table->addAction(copy);
    table->addAction(csv);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table, &QWidget::customContextMenuRequested, table, [table, more](QPoint at) {
        // A scroll area's request is in its viewport's coordinates.
        ShowGridMenu(*table, table->viewport()->mapToGlobal(at), more);
    });
}

} // namespace shell::detail
