#include "shell/LookupDialogs.h"

#include "library/Lookup.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "shell/detail/QtMapping.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    int charWidth = t->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (std::size_t c = 0; c < fields.size(); ++c) {
        int col = int(c) + extra;
        t->setHorizontalHeaderItem(col, new QTableWidgetItem(Q(fields[c]->DisplayLabel())));
        int width = fields[c]->DisplayWidth();
        t->setColumnWidth(col, width > 0 ? width * charWidth + 12 : 120);
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < fields.size(); ++c)
            t->setItem(int(r), int(c) + extra, new QTableWidgetItem(rows[r][c]));
    t->horizontalHeader()->setStretchLastSection(true);
    if (!rows.empty())
        t->selectRow(0);
    return t;
}

/// Enter on the table accepts the dialog (a table would otherwise take it as its own key).
class TEnterAccepts : public QObject {
public:
    explicit TEnterAccepts(QDialog& d) : QObject(&d), dialog_(d) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dialog_.accept();
            return true;
        }
        return false;
    }

private:
    QDialog& dialog_;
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
/// Lays a dialog of rows out: the table over OK and Cancel, Enter on the table accepting.
QTableWidget* TableDialog(QDialog& d, const char* name, const std::string& title,
                          const std::vector<plat::TField*>& fields,
                          const std::vector<std::vector<QString>>& rows, int extra) {
    d.setObjectName(QString::fromLatin1(name));
    d.setWindowTitle(Q(title));
    auto* column = new QVBoxLayout(&d);
    QTableWidget* table = MakeTable(&d, fields, rows, extra);
    table->installEventFilter(new TEnterAccepts(d));
    column->addWidget(table);
    column->addWidget(Buttons(d, "OK"));
    d.resize(std::min(900, 60 + table->horizontalHeader()->length()), 400);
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
    QTableWidget* table = TableDialog(d, "dlgPesquisa", title, fields, rows, 0);
    if (ds->RecNo() > 0)
        table->selectRow(ds->RecNo() - 1);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &d, &QDialog::accept);
    if (Exec(d, table) != QDialog::Accepted || table->currentRow() < 0)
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
    QTableWidget* table = TableDialog(d, "dlgLista", title, fields, rows, 1);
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
