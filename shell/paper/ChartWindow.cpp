/*
 * Builds a two-tab window from a chart document: charts on one page, the same figures as tables on
 * the other. Show empties both pages and fills them again, one chart view, caption and table for
 * each chart, and records the tables in tables_. The copy and export buttons find their table
 * there and trigger one of its actions by object name. Saving an image asks ImageFileChooser for a
 * path, paints the charts page into an image and writes it as a PNG.
 */
#include "shell/paper/ChartWindow.h"

#include "shell/detail/GridExport.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace shell::paper {

namespace {

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Before in blue, after in orange: the lines full, their bars lighter.
const QColor kBefore(20, 90, 200), kAfter(230, 110, 0);
const QColor kBeforeBar(140, 180, 235), kAfterBar(245, 190, 120), kMark(200, 0, 0);

// Lines are measured on the left axis and bars on the right one, over a shared axis of labels. The
// highest values are gathered while the series are filled, so the mark and the axis ranges have to
// come after the loop. Chart, axes and series end up owned by the returned view.
QChartView* ChartView(const plat::TChart& c) {
    auto* chart = new QChart;
    chart->setTitle(Q(c.Title));
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* months = new QBarCategoryAxis;
    QStringList labels;
    for (const std::string& l : c.Labels)
        labels << Q(l);
    // A point with x = i stands over label i. Qt's category axis does not append a label it
    // already has, so the labels must be distinct for the positions to agree.
    months->append(labels);
    months->setLabelsAngle(-90);
    QFont small = months->labelsFont();
    small.setPointSizeF(7);
    months->setLabelsFont(small);
    chart->addAxis(months, Qt::AlignBottom);

    auto* remaining = new QValueAxis;
    remaining->setTitleText(Q(c.LineAxis));
    remaining->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(remaining, Qt::AlignLeft);
    auto* charge = new QValueAxis;
    charge->setTitleText(Q(c.BarAxis));
    charge->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(charge, Qt::AlignRight);

    double top = 0, barTop = 0;
    // All bar sets go into one series, which makes Qt draw them side by side within a month.
    auto* bars = new QBarSeries;
    int line = 0, bar = 0;
    for (const plat::TChartSeries& s : c.Series) {
        if (s.Bars) {
            auto* set = new QBarSet(Q(s.Name));
            // The first bar set takes the "before" colour and later ones the "after" colour; lines
            // are counted separately, so the order of bars and lines in the document does not
            // matter.
            set->setColor(bar++ == 0 ? kBeforeBar : kAfterBar);
            set->setBorderColor(set->color());
            for (double v : s.Values) {
                *set << v;
                barTop = std::max(barTop, v);
            }
            bars->append(set);
            continue;
        }
        auto* series = new QLineSeries;
        series->setName(Q(s.Name));
        series->setPen(QPen(line++ == 0 ? kBefore : kAfter, 2.5));
        for (std::size_t i = 0; i < s.Values.size(); ++i) {
            series->append(static_cast<double>(i), s.Values[i]);
            top = std::max(top, s.Values[i]);
        }
        chart->addSeries(series);
        // An axis can only be attached once both it and the series belong to the chart, hence
        // addSeries first.
        series->attachAxis(months);
        series->attachAxis(remaining);
    }
    chart->addSeries(bars);
    bars->attachAxis(months);
    bars->attachAxis(charge);
    // A negative index means no month is marked. The line rises from 0 to the highest line value,
    // or to 1 when no value is above zero, which matches the fallback range below.
    if (c.Marked >= 0) {
        auto* mark = new QLineSeries;
        mark->setName(Q(c.MarkText));
        mark->setPen(QPen(kMark, 1.5, Qt::DashLine));
        mark->append(c.Marked, 0);
        mark->append(c.Marked, top > 0 ? top : 1);
        chart->addSeries(mark);
        mark->attachAxis(months);
        mark->attachAxis(remaining);
    }
    // Leaves room above the highest value: a top of 1000 gives 0 to 1050, a highest bar of 200
    // gives 0 to 230. With nothing above zero the range is 0 to 1, never empty. applyNiceNumbers
    // then works from these ranges, so it must follow them.
    remaining->setRange(0, top > 0 ? top * 1.05 : 1);
    charge->setRange(0, barTop > 0 ? barTop * 1.15 : 1);
    remaining->applyNiceNumbers();
    charge->applyNiceNumbers();

    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(300);
    return view;
}

QTableView* TableView(const plat::TPaperTable& t, QWidget* parent) {
    auto* model = new QStandardItemModel(static_cast<int>(t.Rows.size()),
                                         static_cast<int>(t.Columns.size()), parent);
    for (std::size_t c = 0; c < t.Columns.size(); ++c)
        model->setHeaderData(static_cast<int>(c), Qt::Horizontal, Q(t.Columns[c]));
    // Rows may be uneven: cells beyond the last column are dropped, since setItem would otherwise
    // widen the model, and a short row leaves its last cells blank.
    for (std::size_t r = 0; r < t.Rows.size(); ++r)
        for (std::size_t c = 0; c < t.Rows[r].size() && c < t.Columns.size(); ++c) {
            auto* item = new QStandardItem(Q(t.Rows[r][c]));
            item->setEditable(false);
            // AlignRight may be shorter than the columns; those it does not reach keep the default
            // alignment.
            if (c < t.AlignRight.size() && t.AlignRight[c])
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    detail::InstallGridExport(view);
    return view;
}

/// Runs an action of the table's context menu by its name.
void Trigger(QTableView* table, const char* name) {
    // The name must equal the action's object name exactly; without a match nothing happens.
    for (QAction* a : table->actions())
        if (a->objectName() == QLatin1String(name))
            a->trigger();
}

} // namespace

TChartWindow::TChartWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmProjecao"));
    // Closing destroys the window, so it must be created with new, and a pointer to it must not be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    charts_ = new QWidget;
    charts_->setObjectName(QStringLiteral("tshGraficos"));
    // The layout installs itself on the page. Show and ChartsImage use layout() unchecked, so both
    // pages need theirs from the start.
    new QVBoxLayout(charts_);
    tablesPage_ = new QWidget;
    tablesPage_->setObjectName(QStringLiteral("tshTabela"));
    new QVBoxLayout(tablesPage_);
    tabs_->addTab(charts_, QStringLiteral("&Gráficos"));
    tabs_->addTab(tablesPage_, QStringLiteral("&Tabela"));
    layout->addWidget(tabs_, 1);

    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("&Copiar"), this);
    copy->setObjectName(QStringLiteral("btnCopiar"));
    auto* csv = new QPushButton(QStringLiteral("&Exportar CSV…"), this);
    csv->setObjectName(QStringLiteral("btnExportarCsv"));
    auto* image = new QPushButton(QStringLiteral("&Salvar imagem…"), this);
    image->setObjectName(QStringLiteral("btnSalvarImagem"));
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    buttons->addWidget(copy);
    buttons->addWidget(csv);
    buttons->addStretch(1);
    buttons->addWidget(image);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Copy and export act on the table with the focus, or the first one.
    auto table = [this]() -> QTableView* {
        // Runs at each click, so it sees the tables of the latest Show.
        for (QTableView* t : tables_)
            if (t->hasFocus())
                return t;
        // Null before the first Show or for a document without charts; the buttons then do
        // nothing.
        return tables_.empty() ? nullptr : tables_.front();
    };
    connect(copy, &QPushButton::clicked, this, [table] {
        if (QTableView* t = table())
            Trigger(t, "actCopiar");
    });
    connect(csv, &QPushButton::clicked, this, [table] {
        if (QTableView* t = table())
            Trigger(t, "actExportarCsv");
    });
    connect(image, &QPushButton::clicked, this, [this] { SaveImage(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void TChartWindow::Show(const plat::TChartDocument& document) {
    setWindowTitle(Q(document.Title));
    for (QWidget* page : {charts_, tablesPage_}) {
        QLayout* l = page->layout();
        // takeAt hands over the item but not its widget, so both are deleted.
        while (QLayoutItem* item = l->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    // These pointers went dead with the widgets above, so they are cleared before new ones are
    // added.
    tables_.clear();
    for (const plat::TChart& c : document.Charts) {
        charts_->layout()->addWidget(ChartView(c));
        auto* caption = new QLabel(Q(c.Table.Caption), tablesPage_);
        tablesPage_->layout()->addWidget(caption);
        QTableView* t = TableView(c.Table, tablesPage_);
        tablesPage_->layout()->addWidget(t);
        // Added in document order, so table i belongs to chart i.
        tables_.push_back(t);
    }
}

QImage TChartWindow::ChartsImage() {
    // The charts are drawn at their size even while the table tab is in front.
    const QSize size = charts_->isVisible() ? charts_->size() : tabs_->currentWidget()->size();
    charts_->resize(size);
    // A page that is not in front may not have been laid out at this size yet; activate places the
    // charts now, before they are painted.
    charts_->layout()->activate();
    QImage image(size, QImage::Format_RGB32);
    // A new image holds undefined pixels, and DrawChildren leaves out the page's own background,
    // so the gaps between charts need this fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    charts_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool TChartWindow::SaveImage() {
    const QString path = ImageFileChooser()(this);
    if (path.isEmpty())
        return false;
    // The format is named, so the file is a PNG whatever extension the operator typed.
    if (!ChartsImage().save(path, "PNG")) {
        QMessageBox::critical(this, QStringLiteral("Salvar imagem"),
                              QStringLiteral("Não foi possível gravar \"%1\".").arg(path));
        return false;
    }
    return true;
}

// Returns a reference to the one shared chooser, so assigning to it changes every later save. It
// must not be left empty, because calling an empty std::function throws.
std::function<QString(QWidget*)>& ImageFileChooser() {
    static std::function<QString(QWidget*)> chooser = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar imagem"), QString(),
                                            QStringLiteral("Imagens PNG (*.png)"));
    };
    return chooser;
}

} // namespace shell::paper
