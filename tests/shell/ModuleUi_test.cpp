// The module's transfer screen in the shell, against a real zep-server on the demo data: what
// the operator does with the mouse and the keyboard on the real widgets.

#include "ModuleUiTest.h"

#include "platform/data/DataSet.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Grid.h"
#include "platform/forms/MaskEdit.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/Panel.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/UserActions.h"
#include "shell/DesktopLook.h"
#include "shell/MainWindow.h"
#include "shell/Session.h"
#include "shell/detail/GridExport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace shell::test {
namespace {

using namespace plat;

using ModuleUiTest = TModuleUiTest;

// The fixture's SetUp has already logged in and run OpenModule, so this test changes nothing and
// only reads the state the start leaves behind.
TEST_F(ModuleUiTest, IniProcOpensTheTransferScreenAsAnMdiChildWithTheFocusOnTheCompany) {
    auto subs = main_->MdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs[0], windows_->WindowOf(*screen_));
    EXPECT_EQ(subs[0]->windowTitle(), QStringLiteral("Transferência Contábil"));
    EXPECT_EQ(subs[0]->size(), QSize(787, 653));
    // A subwindow's geometry is given in the coordinates of the MDI viewport, its parent, so this
    // holds only when the whole window, frame included, lies in the visible area.
    EXPECT_TRUE(main_->MdiArea()->viewport()->rect().contains(subs[0]->geometry()));
    auto& company = Control<TMaskEdit>("medCdEmpresa");
    // Focus is kept twice, as the form's active control and as Qt's focus widget; both are
    // compared because keys go to the second while the screen's own logic sees the first.
    EXPECT_EQ(screen_->ActiveControl(), &company);
    EXPECT_EQ(QApplication::focusWidget(), view_->FocusWidgetOf(company));
    EXPECT_EQ(main_->OperatorText(), QStringLiteral("Operador: 000000000002 - Ana Contadora"));
}

TEST_F(ModuleUiTest, EveryCommandOfTheBarIsDrawnAsAGlyph) {
    // The bar's buttons are too narrow for their captions: each is drawn by its kind.
    int commands = 0;
    // Components lists everything the screen holds, so the parent test keeps only the speed
    // buttons lying directly on the command bar.
    for (const auto& component : screen_->Components()) {
        auto* b = dynamic_cast<TSpeedButton*>(component.get());
        if (!b || b->Parent() != &Control<TPanel>("panBotoes"))
            continue;
        ++commands;
        auto* button = qobject_cast<QToolButton*>(view_->WidgetOf(*b));
        ASSERT_NE(button, nullptr) << b->Name();
        EXPECT_FALSE(button->icon().isNull()) << b->Name();
        EXPECT_EQ(button->toolTip(), QString::fromStdString(b->Hint())) << b->Name();
    }
    // The exact count also keeps the loop honest: if no button matched the filter, its
    // expectations would pass without checking anything.
    EXPECT_EQ(commands, 14); // the base screen's eight and the screen's own six
}

TEST_F(ModuleUiTest, CompanyCodeAndLeavingThePanelLoadTheListIntoTheGrid) {
    ChooseCompany(QStringLiteral("01"));
    TDataSet* list = Grid().DataSet();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Active());
    // The texts compared below need at least one loaded operation, and an empty list would also
    // satisfy the row count comparison that follows.
    EXPECT_GT(list->RecordCount(), 0);
    EXPECT_EQ(ListView()->model()->rowCount(), list->ViewRowCount());
    EXPECT_EQ(Control<TEdit>("edtNmEmpresa").Text(), "Zep Indústria de Máquinas Ltda");
    // The control's text and the widget's text are checked apart, so a name that reaches the
    // control but is never passed on to its line edit fails here.
    EXPECT_EQ(qobject_cast<QLineEdit*>(view_->WidgetOf(Control<TEdit>("edtNmEmpresa")))->text(),
              QStringLiteral("Zep Indústria de Máquinas Ltda"));
    // Operations of the period with their situation's text.
    bool pending = false;
    // Every cell is searched, so the test does not depend on which column shows the situation; one
    // hit keeps the flag set.
    for (int r = 0; r < ListView()->model()->rowCount(); ++r)
        for (int c = 0; c < ListView()->model()->columnCount(); ++c)
            pending |=
                ListView()->model()->index(r, c).data().toString() == QStringLiteral("Pendente");
    EXPECT_TRUE(pending);

    // The picture of the screen with its list, kept with the build's test artefacts.
    QDir().mkpath(QStringLiteral(ZEP_TEST_ARTEFACTS));
    QWidget* window = windows_->WindowOf(*screen_);
    // The platform's name is part of the file name, so an offscreen run and a run on an X server
    // keep separate pictures.
    QString file = QStringLiteral(ZEP_TEST_ARTEFACTS "/transfer-screen-%1.png")
                       .arg(QGuiApplication::platformName());
    EXPECT_TRUE(window->grab().save(file));
}

// Widths are measured in pixels with the fonts the list and its header really use, so the result
// depends on the fonts of the machine running the test.
TEST_F(ModuleUiTest, EveryListColumnShowsItsTitleAndItsWidestValueAtTheDesignWidth) {
    ChooseCompany(QStringLiteral("01"));
    QTableView* list = ListView();
    QHeaderView* titles = list->horizontalHeader();
    const QFontMetrics cells(list->font()), heads(titles->font());
    // The style keeps this margin at each side of a header's text, which is why it counts twice in
    // the title's width below.
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    QAbstractItemModel* m = list->model();
    ASSERT_GT(m->rowCount(), 0);
    // The model has no column for a hidden grid column, so the two numberings differ: with grid
    // columns 0, 1 and 2 and column 1 hidden, view column 1 is grid column 2. The size check below
    // must hold before this vector is indexed by view column.
    std::vector<const TColumn*> shown; // the grid's columns in the view's order
    for (int c = 0; c < Grid().ColumnCount(); ++c)
        if (Grid().Columns(c).Visible)
            shown.push_back(&Grid().Columns(c));
    ASSERT_EQ(int(shown.size()), m->columnCount());
    for (int q = 0; q < m->columnCount(); ++q) {
        const int width = list->columnWidth(q) - 1; // less its grid line
        const QString title = m->headerData(q, Qt::Horizontal).toString();
        EXPECT_LE(heads.horizontalAdvance(title) + 2 * margin, width) << title.toStdString();
        // The list writes each value 3 pixels into its cell: ten-digit numbers, dates with
        // their time, codes, the situation's and the kind's texts. Names of up to 40 or 50
        // characters are free texts that no list column shows whole.
        const TField* field = shown[std::size_t(q)]->Field();
        ASSERT_NE(field, nullptr);
        // Only the values of such a column are skipped; its title has already been checked above.
        if (field->DataType() == TFieldType::String && field->Size() >= 40)
            continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString value = m->index(r, q).data().toString();
            // A column 80 pixels wide leaves 79 after its grid line, so a value of 76 pixels just
            // fits (3 + 76 = 79) and one of 77 fails.
            EXPECT_LE(3 + cells.horizontalAdvance(value), width)
                << title.toStdString() << ": " << value.toStdString();
        }
    }
}

TEST_F(ModuleUiTest, RefusedCompanyShowsTheCatalogueTextAndKeepsTheFocus) {
    // Arranged before the code is typed, because the message box comes up while ChooseCompany is
    // still running.
    auto box = AnswerNextBox();
    ChooseCompany(QStringLiteral("99"));
    EXPECT_EQ(box->Text, QStringLiteral("Empresa não cadastrada."));
    EXPECT_EQ(box->Icon, QMessageBox::Critical);
    // Lets the event loop run for a moment, so that focus changes still queued after the box are
    // done before the focus is read.
    QTest::qWait(30);
    auto& company = Control<TMaskEdit>("medCdEmpresa");
    EXPECT_EQ(screen_->ActiveControl(), &company);
    EXPECT_EQ(QApplication::focusWidget(), view_->FocusWidgetOf(company));
    // The list may have no data set, a closed one or an open one without records; only loaded
    // operations fail.
    EXPECT_FALSE(Grid().DataSet() && Grid().DataSet()->Active() &&
                 Grid().DataSet()->RecordCount() > 0);
}

TEST_F(ModuleUiTest, CompanyLookupIsChosenWithTheKeyboard) {
    QStringList rows;
    // The callback runs while the dialog is open, inside the click below, so it must be set first,
    // and the dialog has to be closed in it before that click can return.
    WhenModal([&](QWidget* w) {
        auto* t = w->findChild<QTableWidget*>(QStringLiteral("tblLinhas"));
        if (!t) {
            // Another dialog, such as an error message, is reported with its text and closed,
            // since leaving it open would hold up the test.
            auto* box = qobject_cast<QMessageBox*>(w);
            ADD_FAILURE() << "not the lookup: " << (box ? box->text().toStdString() : "?");
            w->close();
            return;
        }
        for (int r = 0; r < t->rowCount(); ++r)
            rows << t->item(r, 0)->text();
        EXPECT_EQ(QApplication::focusWidget(), t);
        // From the first row, Down moves to the second, so Return is expected to choose 02 and not
        // the row that was current at the start.
        QTest::keyClick(t, Qt::Key_Down);
        QTest::keyClick(t, Qt::Key_Return);
    });
    ClickOn(view_->WidgetOf(Control<TControl>("btpEmpresa")));
    EXPECT_EQ(rows, (QStringList{"01", "02"}));
    EXPECT_EQ(Control<TMaskEdit>("medCdEmpresa").Text(), "02");
    auto* line = qobject_cast<QLineEdit*>(view_->WidgetOf(Control<TMaskEdit>("medCdEmpresa")));
    EXPECT_EQ(line->text(), QStringLiteral("02"));
}

TEST_F(ModuleUiTest, F2InTheCompanyFieldOpensItsLookupWhoseFilterFindsTheCompany) {
    QStringList shown;
    WhenModal([&](QWidget* w) {
        auto* t = w->findChild<QTableWidget*>(QStringLiteral("tblLinhas"));
        if (!t) {
            ADD_FAILURE() << "not the lookup";
            w->close();
            return;
        }
        QTest::keyClicks(t, QStringLiteral("02"));
        // The filter hides rows instead of removing them, so rowCount still counts them all and
        // the hidden ones must be left out here.
        for (int r = 0; r < t->rowCount(); ++r)
            if (!t->isRowHidden(r))
                shown << t->item(r, 0)->text();
        QTest::keyClick(t, Qt::Key_Return);
        // A dialog still visible after Return accepted no row; it is closed by hand so that the F2
        // key press below can return.
        if (w->isVisible()) {
            ADD_FAILURE() << "Enter chose nothing";
            w->close();
        }
    });
    auto& company = Control<TMaskEdit>("medCdEmpresa");
    ClickOn(view_->WidgetOf(company));
    Key(Qt::Key_F2);
    EXPECT_EQ(shown, QStringList{"02"});
    EXPECT_EQ(company.Text(), "02");
}

} // namespace
} // namespace shell::test

namespace shell::test {
namespace {

/// The best contrast, in the window's picture, between a widget's pixels and its background (a
/// pixel near its right edge, where no text reaches), and the darkest pixel's colour.
struct TDrawnText {
    // Starts at 1, the ratio of a colour to itself, so a widget with nothing drawn on it stays at
    // 1.
    double Contrast = 1;
    // The colour of the pixel that gave Contrast; it remains an invalid QColor when no pixel
    // stands out from the background.
    QColor Ink;
};
// The widget must lie inside the window and the picture must be of that same window, as positions
// are mapped from one to the other. The scan leaves out the frame: for a widget at (100, 50) sized
// 80 by 20, the background is read at (175, 59) and the pixels compared run from x 103 to 172 and
// y 53 to 66.
TDrawnText DrawnTextOf(const QImage& shot, QWidget* window, QWidget* w) {
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    const QColor background = shot.pixelColor(r.right() - 4, r.center().y());
    TDrawnText seen;
    for (int y = r.top() + 3; y < r.bottom() - 2; ++y)
        for (int x = r.left() + 3; x < r.right() - 6; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (const double ratio = ContrastRatio(c, background); ratio > seen.Contrast) {
                seen.Contrast = ratio;
                seen.Ink = c;
            }
        }
    return seen;
}

TEST_F(ModuleUiTest, AStoredOperationsFieldsAreReadableAndKeepTheirColoursThoughClosed) {
    ChooseCompany(QStringLiteral("01"));
    // Loading the list can leave no window active, and the key below goes to the widget with the
    // focus.
    KeepActive();
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(Control<TPageControl>("pgcPadrao").ActivePage(),
              &Control<TTabSheet>("tshFormulario"));
    QWidget* window = windows_->WindowOf(*screen_);
    // One picture serves all the fields, so it is taken only after the form's page has been turned
    // to.
    const QImage shot = window->grab().toImage();
    int closed = 0;
    for (const auto& component : screen_->Components()) {
        auto* edit = dynamic_cast<TCustomEdit*>(component.get());
        // Fields on pages not showing are not in the picture, and empty ones have no text whose
        // contrast could be measured.
        if (!edit || !edit->Showing() || edit->Text().empty())
            continue;
        QWidget* w = view_->WidgetOf(*edit);
        ASSERT_NE(w, nullptr);
        // Closed exactly as the screen's field control decides.
        EXPECT_EQ(w->isEnabled(), edit->Enabled() && edit->EnabledInParents()) << edit->Name();
        if (w->isEnabled())
            continue;
        ++closed;
        EXPECT_GE(DrawnTextOf(shot, window, w).Contrast, kMinContrast)
            << edit->Name() << " shows \"" << edit->Text() << '"';
    }
    // Guards against a run in which hardly any field was closed and the contrast check was
    // therefore skipped.
    EXPECT_GT(closed, 5) << "a stored operation's fields are closed";
    // The depreciated state keeps its colour: blue while some is left, red when none.
    auto& state = Control<TEdit>("edtBemDepreciado");
    // An empty text would otherwise fall into the red branch below.
    ASSERT_FALSE(state.Text().empty());
    // The margin of 60 between the channels rejects greyed text: in a grey of 120, 120, 120
    // neither blue nor red exceeds the other, so both branches would fail.
    const QColor ink = DrawnTextOf(shot, window, view_->WidgetOf(state)).Ink;
    if (state.Text() == "Parcialmente depreciado")
        EXPECT_GT(ink.blue(), ink.red() + 60) << ink.name().toStdString();
    else
        EXPECT_GT(ink.red(), ink.blue() + 60) << ink.name().toStdString();
}

TEST_F(ModuleUiTest, TheOperationListIsCopiedAndExportedAsItIsShown) {
    ChooseCompany(QStringLiteral("01"));
    QTableView* t = ListView();
    const QAbstractItemModel& m = *t->model();
    ASSERT_GT(m.rowCount(), 1);
    // Builds the expected line from the model's displayed texts, leaving out hidden columns; the
    // clipboard and the file differ only in the separator.
    auto shown = [&](int row, QChar sep) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            if (!t->isColumnHidden(c))
                cells << m.index(row, c).data().toString();
        return cells.join(sep);
    };
    // Ctrl+C copies the row the list is on, a tab between the shown texts.
    Application().Dispatch([&] { TUser::MoveRow(Grid(), 1); });
    const int row = Grid().Row();
    // Being off the first row matters: a copy that took the first row regardless of the current
    // one would go unnoticed there.
    ASSERT_GT(row, 0);
    // Cleared so that a text left from before cannot pass for the copied row.
    QApplication::clipboard()->clear();
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), shown(row, QLatin1Char('\t')) + "\n");

    // Every row under the titles, ";" between the shown texts.
    const QString path = QDir::temp().filePath(
        QStringLiteral("zep-lista-%1.csv").arg(QCoreApplication::applicationPid()));
    // Stands in for the file dialog, which would otherwise wait for an answer. It refers to the
    // local path, so it is reset as soon as the export is done.
    detail::CsvFileChooser() = [&](QWidget*) { return path; };
    KeepActive();
    auto menu = AnswerNextMenu(QStringLiteral("Exportar CSV…"));
    RightClickOn(t->viewport(), t->visualRect(m.index(row, 1)).center());
    detail::CsvFileChooser() = nullptr;
    ASSERT_TRUE(menu->Opened) << "the list's context menu";
    EXPECT_EQ(menu->Entries.mid(0, 2),
              (QStringList{QStringLiteral("Copiar"), QStringLiteral("Exportar CSV…")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "the byte-order mark";
    // The first three bytes are the byte-order mark. Skipping empty parts drops the piece after a
    // closing line break, which would otherwise count as one more line.
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Removed before the checks on the content, since a failed ASSERT leaves the test at once and
    // the file would stay behind.
    f.remove();
    ASSERT_EQ(lines.size(), m.rowCount() + 1);
    QStringList titles;
    for (int c = 0; c < m.columnCount(); ++c)
        if (!t->isColumnHidden(c))
            titles << m.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(lines[0], titles.join(QLatin1Char(';')));
    EXPECT_EQ(lines[row + 1], shown(row, QLatin1Char(';')));
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("Pendente")));
}

} // namespace
} // namespace shell::test
