#include "shell/LookupDialogs.h"

#include "library/Lookup.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "shell/detail/GridExport.h"
#include "shell/detail/QtMapping.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <unordered_set>

namespace shell {

using detail::Q;
using detail::U8;

namespace {

std::vector<plat::TField*> VisibleFields(const plat::TDataSet& ds) {
    std::vector<plat::TField*> fields;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields(i).Visible())
            fields.push_back(&ds.Fields(i));
    return fields;
}

/// The display texts of every row (and the key of each, when asked), read by walking the
/// dataset; the cursor goes back where it was.
std::vector<std::vector<QString>> ReadRows(plat::TDataSet& ds,
                                           const std::vector<plat::TField*>& fields,
                                           const plat::TField* key = nullptr,
                                           std::vector<std::string>* keys = nullptr) {
    std::vector<std::vector<QString>> rows;
    int at = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::vector<QString> row;
        for (auto* f : fields)
            row.push_back(Q(f->DisplayText()));
        rows.push_back(std::move(row));
        if (key && keys)
            keys->push_back(key->AsString());
    }
    if (at > 0)
        ds.SetRecNo(at);
    return rows;
}

/// A table of rows as every dialog of rows shows them: whole rows selected, one at a time.
void SetUpTable(QTableView& t) {
    t.setObjectName(QStringLiteral("tblLinhas"));
    t.setSelectionBehavior(QAbstractItemView::SelectRows);
    t.setSelectionMode(QAbstractItemView::SingleSelection);
    t.setEditTriggers(QAbstractItemView::NoEditTriggers);
    t.setTabKeyNavigation(false);
    t.verticalHeader()->hide();
}

/// Each column as wide as its title and its widest value, and at least its field's width; the
/// first `extra` columns are the caller's (the marks).
void SizeColumns(QTableView& t, const std::vector<plat::TField*>& fields, int extra) {
    const int charWidth = t.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    t.resizeColumnsToContents();
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const int col = int(c) + extra;
        const int design = fields[c]->DisplayWidth() * charWidth + 12;
        t.setColumnWidth(col, std::max({t.columnWidth(col), design,
                                        t.horizontalHeader()->sectionSizeHint(col)}));
    }
    t.horizontalHeader()->setStretchLastSection(true);
}

/// A table of the rows.
QTableWidget* MakeTable(QWidget* parent, const std::vector<plat::TField*>& fields,
                        const std::vector<std::vector<QString>>& rows) {
    auto* t = new QTableWidget(int(rows.size()), int(fields.size()), parent);
    SetUpTable(*t);
    for (std::size_t c = 0; c < fields.size(); ++c)
        t->setHorizontalHeaderItem(int(c), new QTableWidgetItem(Q(fields[c]->DisplayLabel())));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < fields.size(); ++c)
            t->setItem(int(r), int(c), new QTableWidgetItem(rows[r][c]));
    SizeColumns(*t, fields, 0);
    if (!rows.empty())
        t->selectRow(0);
    return t;
}

/// The rows of a multi-choice dialog: a mark in the first column, then the shown texts.
class TMarkedRows : public QAbstractTableModel {
public:
    TMarkedRows(std::vector<QString> titles, std::vector<std::vector<QString>> rows,
                std::vector<char> marks, QObject* parent)
        : QAbstractTableModel(parent), titles_(std::move(titles)), rows_(std::move(rows)),
          marks_(std::move(marks)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(titles_.size()) + 1;
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid())
            return {};
        if (i.column() == 0)
            return role == Qt::CheckStateRole
                       ? QVariant(marks_[std::size_t(i.row())] ? Qt::Checked : Qt::Unchecked)
                       : QVariant();
        if (role == Qt::DisplayRole)
            return rows_[std::size_t(i.row())][std::size_t(i.column() - 1)];
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section == 0)
            return {};
        return titles_[std::size_t(section - 1)];
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return i.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
    }
    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        if (!i.isValid() || i.column() != 0 || role != Qt::CheckStateRole)
            return false;
        marks_[std::size_t(i.row())] = value.toInt() == Qt::Checked;
        emit dataChanged(i, i, {Qt::CheckStateRole});
        return true;
    }

    void Toggle(int row) {
        if (row < 0 || row >= rowCount())
            return;
        setData(index(row, 0), marks_[std::size_t(row)] ? Qt::Unchecked : Qt::Checked,
                Qt::CheckStateRole);
    }
    bool Marked(std::size_t row) const { return marks_[row]; }
    /// Whether some shown text of the row contains the filter (case ignored).
    bool Matches(int row, const QString& filter) const {
        for (const QString& text : rows_[std::size_t(row)])
            if (text.contains(filter, Qt::CaseInsensitive))
                return true;
        return false;
    }

private:
    std::vector<QString> titles_;
    std::vector<std::vector<QString>> rows_;
    std::vector<char> marks_;
};

/// The rows of a multi-choice dialog that the filter shows. The rows are filtered where they
/// are, in one pass over the texts, and the view is told once: hiding 100,000 rows of a table one
/// by one takes seconds.
class TFilteredRows : public QSortFilterProxyModel {
public:
    TFilteredRows(TMarkedRows& rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows) {
        setSourceModel(&rows);
    }
    void SetFilter(const QString& filter) {
        filter_ = filter;
        invalidate();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        return filter_.isEmpty() || rows_.Matches(row, filter_);
    }

private:
    TMarkedRows& rows_;
    QString filter_;
};

/// Shows the rows of which some shown column contains the filter text (case ignored); hidden
/// rows keep everything they hold (a mark too). The current row stays when it is still shown,
/// otherwise the first shown row becomes current.
void ApplyFilter(QTableWidget& t, const QString& filter, int firstColumn) {
    int firstShown = -1;
    for (int r = 0; r < t.rowCount(); ++r) {
        bool shown = filter.isEmpty();
        for (int c = firstColumn; !shown && c < t.columnCount(); ++c)
            if (QTableWidgetItem* item = t.item(r, c))
                shown = item->text().contains(filter, Qt::CaseInsensitive);
        t.setRowHidden(r, !shown);
        if (shown && firstShown < 0)
            firstShown = r;
    }
    const int current = t.currentRow();
    if (current < 0 || t.isRowHidden(current)) {
        t.clearSelection();
        if (firstShown >= 0)
            t.selectRow(firstShown);
        else
            t.setCurrentCell(-1, -1);
    }
}

bool HasShownCurrentRow(const QTableWidget& t) {
    return t.currentRow() >= 0 && !t.isRowHidden(t.currentRow());
}

/// What Enter does in a dialog of rows.
enum class TEnter {
    ChoosesRow, ///< accepts the dialog with the current row, only when one is shown
    Confirms,   ///< accepts the dialog whatever is shown (the marks are the answer)
};

/// The keys of a dialog of rows: Enter accepts it (a table would otherwise take it as its own
/// key). On the table, the first character typed (Space aside, which marks a row in a list
/// dialog) takes the keyboard into the filter box with it, so what follows, spaces included,
/// is the filter's; in the filter box the moving keys move the table's current row.
class TRowKeys : public QObject {
public:
    TRowKeys(QDialog& d, QAbstractItemView& table, QLineEdit& filter, TEnter enter,
             std::function<bool()> hasShownCurrentRow)
        : QObject(&d), dialog_(d), table_(table), filter_(filter), enter_(enter),
          hasShownCurrentRow_(std::move(hasShownCurrentRow)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (enter_ == TEnter::Confirms || hasShownCurrentRow_())
                dialog_.accept();
            return true;
        }
        if (watched == &table_) {
            const QString text = k->text();
            const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                                !(enter_ == TEnter::Confirms && key == Qt::Key_Space) &&
                                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (typing || (key == Qt::Key_Backspace && !filter_.text().isEmpty())) {
                filter_.setFocus(Qt::OtherFocusReason);
                filter_.deselect();
                filter_.end(false);
                QApplication::sendEvent(&filter_, e);
                return true;
            }
            return false;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            QApplication::sendEvent(&table_, e);
            return true;
        }
        return false;
    }

private:
    QDialog& dialog_;
    QAbstractItemView& table_;
    QLineEdit& filter_;
    TEnter enter_;
    std::function<bool()> hasShownCurrentRow_;
};

/// Runs a dialog with the keyboard on `focus` from the start: it may be opened from inside a
/// mouse or key handler of another window, which keeps the activation otherwise.
int Exec(QDialog& d, QWidget* focus) {
    QTimer::singleShot(0, &d, [&d, focus] {
        d.activateWindow();
        focus->setFocus(Qt::ActiveWindowFocusReason);
    });
    return d.exec();
}

QDialogButtonBox* Buttons(QDialog& d, const char* okText) {
    auto* b = new QDialogButtonBox(&d);
    b->addButton(QString::fromUtf8(okText), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOk"));
    b->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancelar"));
    QObject::connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    return b;
}
/// Lays a dialog of rows out: a filter box over the table over OK and Cancel, Enter choosing
/// the current row; the dialog opens wide enough for every column and tall enough for a page of
/// rows, within the screen. `applyFilter` shows the rows of a filter text.
void TableDialog(QDialog& d, const char* name, const std::string& title, QTableView* table,
                 int rowCount, TEnter enter, std::function<void(const QString&)> applyFilter,
                 std::function<bool()> hasShownCurrentRow) {
    d.setObjectName(QString::fromLatin1(name));
    d.setWindowTitle(Q(title));
    auto* column = new QVBoxLayout(&d);
    auto* filterRow = new QHBoxLayout;
    auto* filter = new QLineEdit(&d);
    filter->setObjectName(QStringLiteral("edtFiltro"));
    filter->setClearButtonEnabled(true);
    auto* filterLabel = new QLabel(QStringLiteral("&Filtrar:"), &d);
    filterLabel->setBuddy(filter);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter, 1);
    column->addLayout(filterRow);
    auto* keys = new TRowKeys(d, *table, *filter, enter, std::move(hasShownCurrentRow));
    table->installEventFilter(keys);
    filter->installEventFilter(keys);
    QObject::connect(filter, &QLineEdit::textChanged, table, std::move(applyFilter));
    detail::InstallGridExport(table);
    column->addWidget(table);
    column->addWidget(Buttons(d, "OK"));
    // In reading order: Tab from the filter goes back to the rows.
    QWidget::setTabOrder(filter, table);

    const QRect screen = d.screen() ? d.screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int margins = column->contentsMargins().left() + column->contentsMargins().right();
    const int width = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                      table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins;
    const int pageRows = std::clamp(rowCount, 8, 20);
    const int height = table->horizontalHeader()->sizeHint().height() +
                       pageRows * table->verticalHeader()->defaultSectionSize() +
                       2 * table->frameWidth() + filter->sizeHint().height() +
                       d.findChild<QDialogButtonBox*>()->sizeHint().height() +
                       3 * column->spacing() + 2 * margins;
    d.resize(std::min(width, screen.width() * 9 / 10), std::min(height, screen.height() * 9 / 10));
}
} // namespace

bool RunLookupDialog(plat::TDataSource& source, const std::string& title, QWidget* parent) {
    plat::TDataSet* ds = source.DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    auto fields = VisibleFields(*ds);
    auto rows = ReadRows(*ds, fields);
    QDialog d(parent);
    QTableWidget* table = MakeTable(&d, fields, rows);
    TableDialog(
        d, "dlgPesquisa", title, table, int(rows.size()), TEnter::ChoosesRow,
        [table](const QString& text) { ApplyFilter(*table, text, 0); },
        [table] { return HasShownCurrentRow(*table); });
    if (ds->RecNo() > 0)
        table->selectRow(ds->RecNo() - 1);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &d, &QDialog::accept);
    if (Exec(d, table) != QDialog::Accepted || !HasShownCurrentRow(*table))
        return false;
    ds->SetRecNo(table->currentRow() + 1);
    return true;
}

bool RunListDialog(plat::TDataSource& source, const std::string& keyField, const std::string& title,
                   std::vector<std::string>& chosen, QWidget* parent) {
    plat::TDataSet* ds = source.DataSet();
    if (!ds || !ds->Active())
        return false;
    plat::TField& key = ds->FieldByName(keyField);
    auto fields = VisibleFields(*ds);
    std::vector<std::string> keys;
    auto rows = ReadRows(*ds, fields, &key, &keys);

    std::vector<QString> titles;
    for (auto* f : fields)
        titles.push_back(Q(f->DisplayLabel()));
    const std::unordered_set<std::string> onEntry(chosen.begin(), chosen.end());
    std::vector<char> marks;
    for (const std::string& k : keys)
        marks.push_back(onEntry.count(k) != 0);

    QDialog d(parent);
    auto* model = new TMarkedRows(std::move(titles), std::move(rows), std::move(marks), &d);
    auto* shown = new TFilteredRows(*model, &d);
    auto* table = new QTableView(&d);
    SetUpTable(*table);
    table->setModel(shown);
    SizeColumns(*table, fields, 1);
    table->setColumnWidth(0, 28);
    if (shown->rowCount() > 0)
        table->selectRow(0);
    auto current = [table] { return table->currentIndex().isValid(); };
    TableDialog(
        d, "dlgLista", title, table, int(keys.size()), TEnter::Confirms,
        [table, shown](const QString& text) {
            shown->SetFilter(text);
            // The current row stays when still shown; otherwise the first shown one.
            if (!table->currentIndex().isValid() && shown->rowCount() > 0)
                table->selectRow(0);
        },
        current);
    auto toggle = [model, shown](const QModelIndex& i) {
        if (i.isValid())
            model->Toggle(shown->mapToSource(i).row());
    };
    // Space marks the current row only while the rows have the keyboard: typed in the filter it
    // is a character of the filter.
    struct TSpaceToggles : QObject {
        std::function<void()> Toggle;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
                Toggle();
                return true;
            }
            return false;
        }
    };
    auto* space = new TSpaceToggles;
    space->setParent(&d);
    space->Toggle = [table, toggle] { toggle(table->currentIndex()); };
    table->installEventFilter(space);
    QObject::connect(table, &QTableView::clicked, &d, [toggle](const QModelIndex& i) {
        if (i.column() != 0)
            toggle(i);
    });
    if (Exec(d, table) != QDialog::Accepted)
        return false;
    std::vector<std::string> marked;
    for (std::size_t r = 0; r < keys.size(); ++r)
        if (model->Marked(r))
            marked.push_back(keys[r]);
    chosen = std::move(marked);
    return true;
}

void RunSearchDialog(plat::TDataSet& dataset, QWidget* parent) {
    if (!dataset.Active())
        return;
    auto fields = VisibleFields(dataset);
    QDialog d(parent);
    d.setObjectName(QStringLiteral("dlgProcura"));
    d.setWindowTitle(QStringLiteral("Procurar"));
    auto* column = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout;
    auto* field = new QComboBox(&d);
    field->setObjectName(QStringLiteral("cbbCampo"));
    for (auto* f : fields)
        field->addItem(Q(f->DisplayLabel()));
    auto* text = new QLineEdit(&d);
    text->setObjectName(QStringLiteral("edtTexto"));
    row->addWidget(new QLabel(QStringLiteral("Campo:"), &d));
    row->addWidget(field);
    row->addWidget(new QLabel(QStringLiteral("Procurar:"), &d));
    row->addWidget(text, 1);
    column->addLayout(row);
    auto* status = new QLabel(&d);
    status->setObjectName(QStringLiteral("lblResultado"));
    column->addWidget(status);
    auto* buttons = new QDialogButtonBox(&d);
    auto* find = buttons->addButton(QStringLiteral("Localizar"), QDialogButtonBox::ActionRole);
    find->setObjectName(QStringLiteral("btnLocalizar"));
    find->setDefault(true);
    buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    column->addWidget(buttons);
    bool fromNext = false;
    QObject::connect(find, &QPushButton::clicked, &d, [&] {
        int fi = field->currentIndex();
        if (fi < 0 || text->text().isEmpty())
            return;
        // The first search starts on the current row, a repeated one after it. The rows are read
        // where they stand; only the row found moves the dataset, once.
        int from = std::max(1, dataset.RecNo()) + (fromNext ? 1 : 0);
        int found =
            Procurar::FindRecord(dataset, fields[std::size_t(fi)]->Index(), U8(text->text()), from);
        if (found == 0) {
            status->setText(QStringLiteral("Não encontrado."));
            fromNext = false;
            return;
        }
        if (found != dataset.RecNo())
            dataset.SetRecNo(found);
        status->setText(QStringLiteral("Encontrado na linha %1.").arg(found));
        fromNext = true;
    });
    QObject::connect(text, &QLineEdit::textChanged, &d, [&] { fromNext = false; });
    Exec(d, text);
}

} // namespace shell
