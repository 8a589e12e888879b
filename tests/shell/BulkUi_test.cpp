// The transfer screen's commands over several selected operations, in the real window against a
// real zep-server on the demo data: rows selected by keyboard, the command chosen on the list's
// context menu, asked once, its progress, its result table and the list read again.

#include "ModuleUiTest.h"

#include "platform/data/DataSet.h"
#include "shell/paper/ChartWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <map>
#include <set>

namespace shell::test {
namespace {

using namespace plat;

/// Runs `answer` on the modal window of this name once it is up, passing over others (the
/// progress window comes and goes before the results).
void WhenWindow(const QString& name, std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, answer] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start();
}

std::string RowText(const TDBGrid& grid, int row, std::string_view field) {
    const TValue& v = grid.RowValue(row, field);
    return v.IsText() ? v.Text() : std::string();
}

class BulkUiTest : public TModuleUiTest {};

TEST_F(BulkUiTest, ThreeRowsSelectedByKeyboardAreProcessedAskedOnceWithProgressAndResults) {
    ChooseCompany(QStringLiteral("01"));
    QTableView* list = ListView();
    TDBGrid& grid = Grid();
    TDataSet& operations = *grid.DataSet();
    // Three rows in a row holding a pending operation and one that is not.
    int start = -1;
    for (int r = 0; start < 0 && r + 2 < operations.ViewRowCount(); ++r) {
        int pending = 0;
        for (int i = r; i < r + 3; ++i)
            pending += RowText(grid, i, "IDSITCAPAOPER") == "1";
        if (pending > 0 && pending < 3)
            start = r;
    }
    ASSERT_GE(start, 0) << "the demo data has pending and other operations side by side";
    std::vector<std::string> numbers;
    std::set<std::string> pending;
    for (int i = start; i < start + 3; ++i) {
        numbers.push_back(RowText(grid, i, "NRSEQCAPAOPEBEM"));
        if (RowText(grid, i, "IDSITCAPAOPER") == "1")
            pending.insert(numbers.back());
    }

    ClickOn(list->viewport(), list->visualRect(list->model()->index(start, 1)).center());
    KeepActive();
    Press(Qt::Key_Down, Qt::ShiftModifier);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{start, start + 1, start + 2}));
    const std::string current = operations.FieldByName("NRSEQCAPAOPEBEM").AsString();
    EXPECT_EQ(current, numbers[2]) << "the cursor went with the keys";
    main_->grab().save(QStringLiteral(ZEP_TEST_ARTEFACTS "/lista-selecionadas.png"));

    QString question, summary;
    QStringList results;
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        question = box->text();
        WhenWindow(QStringLiteral("resultsWindow"), [&](QWidget* r) {
            r->grab().save(QStringLiteral(ZEP_TEST_ARTEFACTS "/resultado-lote.png"));
            summary = r->findChild<QLabel*>(QStringLiteral("lblResumo"))->text();
            auto* table = r->findChild<QTableWidget*>(QStringLiteral("tblResultado"));
            for (int row = 0; row < table->rowCount(); ++row)
                results << table->item(row, 0)->text() + QLatin1Char(' ') +
                               table->item(row, 3)->text();
            r->findChild<QPushButton*>(QStringLiteral("btnFechar"))->click();
        });
        box->button(QMessageBox::Yes)->click();
    });
    // By keyboard: the menu key on the list, the entry chosen.
    auto menu = AnswerNextMenu(QStringLiteral("Processar selecionadas…"));
    Press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(menu->Opened);
    EXPECT_TRUE(menu->Entries.contains(QStringLiteral("Processar selecionadas…")))
        << menu->Entries.join(QLatin1Char('|')).toStdString();

    const QString n = QString::number(pending.size());
    EXPECT_EQ(question, QStringLiteral("Processar %1 operações?").arg(n));
    const QString progress = port_->LastProgress();
    EXPECT_TRUE(progress.startsWith(QStringLiteral("%1 de %1 operações, ").arg(n)) &&
                progress.endsWith(QStringLiteral(" por segundo, faltam 00:00:00")))
        << progress.toStdString();
    EXPECT_TRUE(
        summary.startsWith(QStringLiteral("%1 de %1 operações processadas; 0 recusadas").arg(n)))
        << summary.toStdString();
    QStringList expected;
    for (const std::string& number : numbers)
        if (!pending.contains(number))
            expected << QString::fromStdString(number) + QStringLiteral(" não selecionada");
    for (const std::string& number : numbers)
        if (pending.contains(number))
            expected << QString::fromStdString(number) + QStringLiteral(" processada");
    EXPECT_EQ(results, expected);

    // The list read again, on the operation that was current, the pending ones now processed.
    KeepActive();
    EXPECT_EQ(operations.FieldByName("NRSEQCAPAOPEBEM").AsString(), current);
    EXPECT_EQ(grid.MarkedCount(), 0);
    for (int r = 0; r < operations.ViewRowCount(); ++r) {
        const std::string number = RowText(grid, r, "NRSEQCAPAOPEBEM");
        if (pending.contains(number)) {
            EXPECT_EQ(RowText(grid, r, "IDSITCAPAOPER"), "2") << number;
        }
    }
}

/// The remaining value before the operation, in cents, by month, in the projection window's
/// first table (the accounting books) as it shows them.
std::map<QString, long long> RemainingBefore(QWidget* window) {
    auto* w = dynamic_cast<paper::TChartWindow*>(window);
    std::map<QString, long long> months;
    if (!w || w->Tables().empty())
        return months;
    const QAbstractItemModel& m = *w->Tables()[0]->model();
    for (int r = 0; r < m.rowCount(); ++r) {
        QString money = m.index(r, 4).data().toString();
        money.remove(QLatin1Char('.')).remove(QLatin1Char(','));
        months[m.index(r, 0).data().toString()] = money.toLongLong();
    }
    return months;
}

TEST_F(BulkUiTest, TheProjectionOfTwoSelectedOperationsShowsTheirSumsMonthByMonth) {
    ChooseCompany(QStringLiteral("01"));
    QTableView* list = ListView();
    ASSERT_GE(list->model()->rowCount(), 2);
    auto click = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods,
                          list->visualRect(list->model()->index(row, 1)).center());
        KeepActive();
    };
    click(0);
    Press(Qt::Key_F9);
    QWidget* window = port_->ChartWindow();
    ASSERT_NE(window, nullptr);
    const auto first = RemainingBefore(window);
    click(1); // the window follows the list
    const auto second = RemainingBefore(window);
    click(0, Qt::ControlModifier);
    EXPECT_EQ(Grid().SelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("2 operações")))
        << window->windowTitle().toStdString();
    const auto sums = RemainingBefore(window);
    int compared = 0;
    for (const auto& [month, value] : first)
        if (second.contains(month)) {
            ASSERT_TRUE(sums.contains(month)) << month.toStdString();
            EXPECT_EQ(sums.at(month), value + second.at(month)) << month.toStdString();
            ++compared;
        }
    EXPECT_GT(compared, 0) << "the two operations share months";
    window->close();
}

} // namespace
} // namespace shell::test
