/*
 * Runs a long job on a worker thread under a modal progress window, and shows a table of results
 * in another modal window. The progress window polls the run from a timer on the interface thread
 * and passes stop requests straight to it, so the run's Progress and Stop must bear being called
 * while Run executes on the worker. The worker announces its end with a queued call that closes
 * the window. The thread is joined before its exception, if there was one, is thrown to the
 * caller.
 */
#include "shell/RunWindows.h"

#include "shell/detail/GridExport.h"
#include "shell/detail/QtMapping.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

namespace shell {

using detail::Q;

namespace {

/// The progress window: closing it (Esc, the close box) only asks the run to stop; it goes
/// when the run has ended.
class TProgressDialog : public QDialog {
public:
    TProgressDialog(QWidget* parent, const QString& caption, plat::ILongRun& run)
        : QDialog(parent), run_(run) {
        setWindowTitle(caption);
        setObjectName(QStringLiteral("progressWindow"));
        auto* layout = new QVBoxLayout(this);
        text_ = new QLabel(this);
        text_->setObjectName(QStringLiteral("lblProgresso"));
        text_->setMinimumWidth(420);
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("barProgresso"));
        stop_ = new QPushButton(QStringLiteral("&Parar"), this);
        stop_->setObjectName(QStringLiteral("btnParar"));
        layout->addWidget(text_);
        layout->addWidget(bar_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(stop_);
        layout->addLayout(buttons);
        connect(stop_, &QPushButton::clicked, this, [this] { AskStop(); });
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Poll(); });
        timer->start(100);
        // Fills the window at once; otherwise it would stay blank until the first timer tick, 100
        // ms later.
        Show(run_.Progress());
    }

    /// The last progress shown (the tests read it).
    const QString& Shown() const { return shown_; }

    // QDialog sends both Esc and the close box here. Not calling the base version is what keeps
    // the window open while the run winds down.
    void reject() override { AskStop(); }
    // Must run on the interface thread. The last Poll shows the final progress before accepting,
    // so Shown() returns the closing line and not one up to 100 ms old.
    void Ended() {
        ended_ = true;
        Poll();
    }

private:
    // Can be called repeatedly, as Esc still works once the button is disabled, so Stop may reach
    // the run more than once.
    void AskStop() {
        run_.Stop();
        stop_->setEnabled(false);
    }
    void Poll() {
        Show(run_.Progress());
        if (ended_)
            accept();
    }
    // The bar counts in thousandths: 250 done of 2000 gives 125 of 1000. While the total is not
    // positive the range is 0 to 0, a moving bar, and the division is skipped.
    void Show(const plat::TRunProgress& p) {
        bar_->setRange(0, p.Total > 0 ? 1000 : 0);
        bar_->setValue(p.Total > 0 ? static_cast<int>(1000 * p.Done / p.Total) : 0);
        shown_ = Q(p.Text);
        text_->setText(shown_);
    }

    plat::ILongRun& run_;
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* stop_;
    QString shown_;
    bool ended_ = false;
};

} // namespace

QString RunProgressWindow(QWidget* parent, const QString& caption, plat::ILongRun& run) {
    TProgressDialog dialog(parent, caption, run);
    // Written by the worker and read only after join, which is why it needs no lock. Unlike it,
    // ended is read before the join and so is atomic.
    std::exception_ptr failure;
    std::atomic<bool> ended{false};
    // An exception escaping a thread function would terminate the program, so it is caught and
    // carried over. If the work finishes before exec starts, the queued call waits for the
    // dialog's event loop. The dialog outlives the thread because join comes before this frame
    // ends.
    std::thread worker([&] {
        try {
            run.Run();
        } catch (...) {
            failure = std::current_exception();
        }
        ended = true;
        // The window learns it on its own thread.
        QMetaObject::invokeMethod(
            &dialog, [&dialog] { dialog.Ended(); }, Qt::QueuedConnection);
    });
    dialog.exec();
    // exec can only end through Ended(); should it return otherwise, the run is still stopped
    // and waited for, since it reads what this frame holds.
    if (!ended)
        run.Stop();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return dialog.Shown();
}

void ShowResultsWindow(QWidget* parent, const plat::TResultTable& t) {
    QDialog dialog(parent);
    dialog.setWindowTitle(Q(t.Caption));
    dialog.setObjectName(QStringLiteral("resultsWindow"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* summary = new QLabel(Q(t.Summary), &dialog);
    summary->setObjectName(QStringLiteral("lblResumo"));
    summary->setWordWrap(true);
    auto* table = new QTableWidget(static_cast<int>(t.Rows.size()),
                                   static_cast<int>(t.Titles.size()), &dialog);
    table->setObjectName(QStringLiteral("tblResultado"));
    QStringList titles;
    for (const std::string& title : t.Titles)
        titles << Q(title);
    table->setHorizontalHeaderLabels(titles);
    // The titles fix the number of columns: a shorter row is filled up with empty cells, and cells
    // beyond the last title are not shown.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            const auto& row = t.Rows[static_cast<std::size_t>(r)];
            auto* item = new QTableWidgetItem(
                c < static_cast<int>(row.size()) ? Q(row[static_cast<std::size_t>(c)]) : QString());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table->setItem(r, c, item);
        }
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // Has to come before the buttons below, which look up the copy and export actions by object
    // name among the table's children and use them at once.
    detail::InstallGridExport(table);
    layout->addWidget(summary);
    layout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    // The table's own commands, as buttons too.
    for (auto [name, action] :
         {std::pair{"btnCopiar", "actCopiar"}, std::pair{"btnExportarCsv", "actExportarCsv"}}) {
        QAction* a = table->findChild<QAction*>(QString::fromLatin1(action));
        auto* b = new QPushButton(a->text(), &dialog);
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("&Fechar"), &dialog);
    close->setObjectName(QStringLiteral("btnFechar"));
    // Enter closes the window.
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    dialog.resize(820, 480);
    dialog.exec();
}

} // namespace shell
