#include "shell/LookupDialogs.h"

#include "library/Lookup.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "shell/detail/GridExport.h"
#include "shell/detail/QtMapping.h"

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
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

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

/// A table of the rows; the first `extra` columns are left for the caller (the marks).
QTableWidget* MakeTable(QWidget* parent, const std::vector<plat::TField*>& fields,
                        const std::vector<std::vector<QString>>& rows, int extra) {
    auto* t = new QTableWidget(int(rows.size()), int(fields.size()) + extra, parent);
    t->setObjectName(QStringLiteral("tblLinhas"));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(false);
    t->verticalHeader()->hide();
    for (std::size_t c = 0; c < fields.size(); ++c)
        t->setHorizontalHeaderItem(int(c) + extra,
                                   new QTableWidgetItem(Q(fields[c]->DisplayLabel())));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < fields.size(); ++c)
            t->setItem(int(r), int(c) + extra, new QTableWidgetItem(rows[r][c]));
    // Each column as wide as its title and its widest value, and at least its field's width.
    const int charWidth = t->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    t->resizeColumnsToContents();
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const int col = int(c) + extra;
        const int design = fields[c]->DisplayWidth() * charWidth + 12;
        t->setColumnWidth(col, std::max({t->columnWidth(col), design,
                                         t->horizontalHeader()->sectionSizeHint(col)}));
    }
    t->horizontalHeader()->setStretchLastSection(true);
    if (!rows.empty())
        t->selectRow(0);
    return t;
}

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
/// key); on the table, text typed goes to the filter box, and in the filter box the moving keys
/// move the table's current row.
class TRowKeys : public QObject {
public:
    TRowKeys(QDialog& d, QTableWidget& table, QLineEdit& filter, TEnter enter)
        : QObject(&d), dialog_(d), table_(table), filter_(filter), enter_(enter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (enter_ == TEnter::Confirms || HasShownCurrentRow(table_))
                dialog_.accept();
            return true;
        }
        if (watched == &table_) {
            const QString text = k->text();
            const bool typing = !text.isEmpty() && text.at(0).isPrint() && key != Qt::Key_Space &&
                                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (typing || (key == Qt::Key_Backspace && !filter_.text().isEmpty())) {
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
    QTableWidget& table_;
    QLineEdit& filter_;
    TEnter enter_;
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
/// rows, within the screen.
QTableWidget* TableDialog(QDialog& d, const char* name, const std::string& title,
                          const std::vector<plat::TField*>& fields,
                          const std::vector<std::vector<QString>>& rows, int extra, TEnter enter) {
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
    QTableWidget* table = MakeTable(&d, fields, rows, extra);
    auto* keys = new TRowKeys(d, *table, *filter, enter);
    table->installEventFilter(keys);
    filter->installEventFilter(keys);
    QObject::connect(filter, &QLineEdit::textChanged, table,
                     [table, extra](const QString& text) { ApplyFilter(*table, text, extra); });
    detail::InstallGridExport(table);
    column->addWidget(table);
    column->addWidget(Buttons(d, "OK"));
    QWidget::setTabOrder(table, filter);

    const QRect screen = d.screen() ? d.screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int margins = column->contentsMargins().left() + column->contentsMargins().right();
    const int width = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                      table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins;
    const int pageRows = std::clamp(int(rows.size()), 8, 20);
    const int height = table->horizontalHeader()->sizeHint().height() +
                       pageRows * table->verticalHeader()->defaultSectionSize() +
                       2 * table->frameWidth() + filter->sizeHint().height() +
                       d.findChild<QDialogButtonBox*>()->sizeHint().height() +
                       3 * column->spacing() + 2 * margins;
    d.resize(std::min(width, screen.width() * 9 / 10), std::min(height, screen.height() * 9 / 10));
    return table;
}
} // namespace

bool RunLookupDialog(plat::TDataSource& source, const std::string& title, QWidget* parent) {
    plat::TDataSet* ds = source.DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    auto fields = VisibleFields(*ds);
    auto rows = ReadRows(*ds, fields);
    QDialog d(parent);
    QTableWidget* table = TableDialog(d, "dlgPesquisa", title, fields, rows, 0, TEnter::ChoosesRow);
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

    QDialog d(parent);
    QTableWidget* table = TableDialog(d, "dlgLista", title, fields, rows, 1, TEnter::Confirms);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    table->setColumnWidth(0, 28);
    for (std::size_t r = 0; r < keys.size(); ++r) {
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        bool on = std::find(chosen.begin(), chosen.end(), keys[r]) != chosen.end();
        mark->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        table->setItem(int(r), 0, mark);
    }
    auto toggle = [table](int row) {
        if (auto* m = table->item(row, 0))
            m->setCheckState(m->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };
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
    space->Toggle = [table, toggle] { toggle(table->currentRow()); };
    table->installEventFilter(space);
    QObject::connect(table, &QTableWidget::cellClicked, &d, [toggle](int row, int col) {
        if (col != 0)
            toggle(row);
    });
    if (Exec(d, table) != QDialog::Accepted)
        return false;
    std::vector<std::string> marked;
    for (std::size_t r = 0; r < keys.size(); ++r)
        if (table->item(int(r), 0)->checkState() == Qt::Checked)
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
