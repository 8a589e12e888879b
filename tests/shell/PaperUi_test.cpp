// The projection's window and the period's register in the shell, against a real zep-server on
// the demo data: F9 on the list opens the chart of the current operation, whose saved picture
// shows both lines, and the window follows the list; the register's PDF is written.

#include "ModuleUiTest.h"

#include "platform/data/DataSet.h"
#include "platform/forms/Menu.h"
#include "platform/forms/UserActions.h"
#include "shell/UserAction.h"
#include "shell/paper/ChartWindow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace shell::test {
namespace {

using namespace plat;

/// Pixels within a small distance of a colour.
int PixelsNear(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 40;
        }
    return n;
}

class PaperUiTest : public TModuleUiTest {};

TEST_F(PaperUiTest, F9OpensTheProjectionOfARevaluationBothLinesDrawnAndTheWindowFollowsTheList) {
    TypeText(QStringLiteral("01"));
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Tab);
    QTableView* list = ListView();
    ASSERT_EQ(QApplication::focusWidget(), list);
    TDataSet& operations = *Grid().DataSet();
    // The demo's pending revaluation: a new life on the fiscal books.
    int row = -1;
    for (operations.First(); !operations.Eof(); operations.Next())
        if (operations.FieldByName("IDIDENTCAPAOPER").AsString() == "06" &&
            operations.FieldByName("IDSITCAPAOPER").AsString() == "1")
            row = operations.RecNo() - 1;
    ASSERT_GE(row, 0);
    operations.First();
    // The search above moved the list behind the operator's back, and the offscreen platform
    // leaves no window active after it: the window is activated again and the first row clicked,
    // as the operator would.
    list->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->window()));
    ClickOn(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    for (int r = 0; r < row; ++r)
        Press(Qt::Key_Down);
    const std::string number = operations.FieldByName("NRSEQCAPAOPEBEM").AsString();

    Press(Qt::Key_F9);
    auto* window = dynamic_cast<paper::TChartWindow*>(port_->ChartWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->windowTitle().contains(QString::fromStdString(number)));
    ASSERT_EQ(window->Tables().size(), 2u);
    EXPECT_GT(window->Tables()[1]->model()->rowCount(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("projecao.png"));
    paper::ImageFileChooser() = [path](QWidget*) { return path; };
    window->findChild<QPushButton*>(QStringLiteral("btnSalvarImagem"))->click();
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    image.save(QStringLiteral(ZEP_TEST_ARTEFACTS "/projecao-reavaliacao.png"));
    // The remaining value before (blue) and after (orange), each a line drawn over the months.
    EXPECT_GT(PixelsNear(image, QColor(20, 90, 200)), 200);
    EXPECT_GT(PixelsNear(image, QColor(230, 110, 0)), 200);

    // Moving in the list shows the next operation's projection in the same window.
    const int other = row == 0 ? 1 : row - 1;
    ClickOn(list->viewport(), list->visualRect(list->model()->index(other, 1)).center());
    KeepActive();
    const std::string next = operations.FieldByName("NRSEQCAPAOPEBEM").AsString();
    ASSERT_NE(next, number);
    EXPECT_EQ(port_->ChartWindow(), window);
    EXPECT_TRUE(window->windowTitle().contains(QString::fromStdString(next)));
    window->close();
}

TEST_F(PaperUiTest, TheListsContextMenuWritesTheRegisterWhereTheOperatorSays) {
    ChooseCompany(QStringLiteral("01"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registro.pdf"));
    QString offered;
    TQtInteraction::PdfFileChooser() = [&](QWidget*, const QString& name) {
        offered = name;
        return path;
    };
    // From the list's context menu, as from the Arquivo menu.
    auto seen = AnswerNextMenu(QStringLiteral("Relatório do período…"));
    QTableView* list = ListView();
    RightClickOn(list->viewport(), list->visualRect(list->model()->index(0, 1)).center());
    ASSERT_TRUE(seen->Opened);
    EXPECT_TRUE(seen->Entries.contains(QStringLiteral("Projeção da depreciação…")));
    KeepActive();
    EXPECT_TRUE(offered.startsWith(QStringLiteral("registro-01-"))) << offered.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    const QString kept = QStringLiteral(ZEP_TEST_ARTEFACTS "/registro.pdf");
    QFile::remove(kept);
    QFile::copy(path, kept);
}

} // namespace
} // namespace shell::test
