// The multi-choice list dialog with many rows (the batch screen's asset list): the time each
// keystroke in "Filtrar" takes, typing a filter and clearing it again, in the real dialog
// (offscreen unless a platform is chosen), beside its floor measured in the same run: one pass
// of the same text search over the rows' texts, with no dialog.

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "shell/DesktopLook.h"
#include "shell/LookupDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct TKeystrokes {
    double WorstMs = 0, TotalMs = 0, FloorMs = 0;
    int Keys = 0;
    int ShownAfterFilter = 0;
};

/// The batch screen's asset list: patrimony code, name, and the hidden key.
void LoadAssets(plat::TClientDataSet& cds, int n) {
    using plat::TFieldDef;
    using plat::TFieldType;
    using plat::TValue;
    TFieldDef code("CDPATRIBEMATIVO", TFieldType::String, 30, "Código do Patrimônio");
    TFieldDef name("NMBEMATIVO", TFieldType::String, 40, "Nome");
    TFieldDef key("CDBEMATIVO", TFieldType::String, 10, "", false);
    std::vector<std::vector<TValue>> rows;
    rows.reserve(std::size_t(n));
    const char* kinds[] = {"Terreno", "Edifício", "Máquina", "Veículo", "Galpão"};
    for (int i = 1; i <= n; ++i) {
        char patrimony[32], asset[16], label[64];
        std::snprintf(patrimony, sizeof patrimony, "PAT-%02d-%06d", i % 3 + 1, i);
        std::snprintf(asset, sizeof asset, "%010d", i);
        std::snprintf(label, sizeof label, "%s %04d", kinds[i % 5], i % 10000);
        rows.push_back({TValue(patrimony), TValue(label), TValue(asset)});
    }
    cds.LoadRecords({code, name, key}, rows);
}

/// Types `filter` into the dialog's filter box and then clears it key by key.
TKeystrokes Measure(int n, const QString& filter) {
    plat::TClientDataSet cds("qryBem");
    LoadAssets(cds, n);
    plat::TDataSource dts("dtsBem");
    dts.SetDataSet(&cds);

    // The floor: the filter's text search over every row's shown texts, once per keystroke.
    std::vector<QString> texts;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        texts.push_back(QString::fromStdString(cds.FieldByName("CDPATRIBEMATIVO").AsString()));
        texts.push_back(QString::fromStdString(cds.FieldByName("NMBEMATIVO").AsString()));
    }
    TKeystrokes k;
    {
        int found = 0;
        const double start = ThreadCpuMs();
        for (int len = 1; len <= filter.size(); ++len)
            for (const QString& t : texts)
                found += t.contains(filter.left(len), Qt::CaseInsensitive);
        k.FloorMs = (ThreadCpuMs() - start) / filter.size();
        if (found < 0)
            std::abort();
    }

    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        auto* table = d->findChild<QTableView*>(QStringLiteral("tblLinhas"));
        auto key = [&](const QString& text, Qt::Key code) {
            QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : table;
            const double start = ThreadCpuMs();
            QTest::sendKeyEvent(QTest::Click, w, code, text, Qt::NoModifier);
            table->viewport()->repaint();
            const double ms = ThreadCpuMs() - start;
            k.WorstMs = std::max(k.WorstMs, ms);
            k.TotalMs += ms;
            ++k.Keys;
        };
        for (QChar ch : filter)
            key(QString(ch), Qt::Key_unknown);
        k.ShownAfterFilter = table->model()->rowCount();
        for (int i = 0; i < filter.size(); ++i)
            key(QString(), Qt::Key_Backspace);
        d->close();
    });
    std::vector<std::string> chosen;
    shell::RunListDialog(dts, "CDBEMATIVO", "Bem", chosen, nullptr);
    return k;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    shell::ApplyDesktopLook(app);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    // An asset name that the rows hold (one in 10,000): the shown rows are counted too.
    const QString filter = QStringLiteral("Galpão 0014");
    std::printf("list dialog, typing \"%s\" into Filtrar and clearing it, processor time per "
                "keystroke (target <= 100 ms at 100,000 rows):\n",
                filter.toUtf8().constData());
    for (int n : sizes) {
        const TKeystrokes k = Measure(n, filter);
        std::printf("  %7d rows: worst %.1f ms, mean %.1f ms over %d keys (%d rows shown by the "
                    "filter); floor, the text search alone: %.1f ms a key (worst %.1fx)\n",
                    n, k.WorstMs, k.TotalMs / std::max(1, k.Keys), k.Keys, k.ShownAfterFilter,
                    k.FloorMs, k.FloorMs > 0 ? k.WorstMs / k.FloorMs : 0.0);
    }
    return 0;
}
