// The main window: the module's package opened into the MDI area, its failures reported.

#include "ShellTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/forms/Edit.h"
#include "platform/forms/FormDesign.h"
#include "platform/forms/Grid.h"
#include "platform/forms/UserActions.h"
#include "shell/MainWindow.h"
#include "shell/Package.h"
#include "shell/Session.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace shell::test {
namespace {

using namespace plat;

// Runs TMainWindow with small test packages and with screens built on the spot. A screen exists
// twice, as a platform TForm listed by Application() and as a Qt window inside the MDI area;
// windows_ leads from one to the other, and the tests compare both sides for opening, focus,
// closing and layout. Closing a screen takes effect through the event queue, so events are
// processed before anything is checked or destroyed afterwards. Message boxes are answered by
// AnswerNextBox, which has to be called before the action that opens the box.
class MainWindowTest : public TShellTest {
protected:
    TShellSession session_;
};

// One package that cannot be opened: Name ends up in the test's name, Path is what the window
// tries to load, and Expected is a fragment the message must contain.
struct PackageCase {
    const char* Name;
    std::string Path;
    QString Expected;
};

// Joins the fixture with GoogleTest's parameter interface, which is what gives TEST_P its
// GetParam().
class BrokenPackage : public MainWindowTest, public ::testing::WithParamInterface<PackageCase> {};

TEST_P(BrokenPackage, IsReportedWithAClearMessage) {
    TMainWindow main(session_, *windows_, GetParam().Path);
    main.show();
    main.activateWindow();
    // Arranged before OpenModule, because the box opens inside that call; what it showed is read
    // from seen afterwards.
    auto seen = AnswerNextBox();
    EXPECT_FALSE(main.OpenModule());
    EXPECT_EQ(seen->Icon, QMessageBox::Critical);
    EXPECT_TRUE(seen->Text.contains(GetParam().Expected)) << seen->Text.toStdString();
    EXPECT_TRUE(seen->Text.contains(QString::fromStdString(GetParam().Path)));
    // A failed package must not leave an empty child window behind.
    EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
}

// The cases fail at different stages: the first library cannot be loaded at all, the second loads
// but lacks the entry procedure. Names must be unique and made of letters, digits or underscores,
// since the last argument turns them into test names.
INSTANTIATE_TEST_SUITE_P(
    Packages, BrokenPackage,
    ::testing::Values(PackageCase{"Missing", "/nonexistent/libPkg_zep00700.so",
                                  QStringLiteral("Não foi possível carregar o pacote")},
                      PackageCase{"WithoutIniProc", ZEP_TEST_NOENTRY_PACKAGE,
                                  QStringLiteral("não exporta o procedimento IniProc")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindowTest, IniProcOpensTheScreenAsAnMdiChildOnceAndClosingReleasesIt) {
    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    main.show();
    main.activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus check below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_TRUE(main.OpenModule());
    auto subs = main.MdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs[0]->windowTitle(), QStringLiteral("Tela de amostra"));
    TForm* screen = nullptr;
    // The package creates the form itself, so the test can only pick it out by its caption.
    for (TForm* f : Application().Forms())
        if (f->Caption() == "Tela de amostra")
            screen = f;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(windows_->WindowOf(*screen), subs[0]);
    // Its initial focus is Qt's focus too.
    auto* edit = screen->Find<TEdit>("edtCodigo");
    EXPECT_EQ(screen->ActiveControl(), edit);
    EXPECT_EQ(QApplication::focusWidget(), windows_->ViewOf(*screen)->FocusWidgetOf(*edit));

    subs[0]->showMinimized();
    ASSERT_TRUE(main.OpenModule()); // brought forward, not created again
    EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(subs[0]->isMinimized());

    subs[0]->close(); // the form's close handler frees it
    QApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests made outside an event loop, so
    // they are delivered explicitly here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
    // The form must be gone on the platform side as well, not just its window.
    for (TForm* f : Application().Forms())
        EXPECT_NE(f->Caption(), "Tela de amostra");
    ASSERT_TRUE(main.OpenModule()); // a fresh screen
    EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, StatusBarShowsOperatorAndDatabase) {
    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    // No login takes place in this test, so only the fixed labels are checked and not what follows
    // them.
    EXPECT_TRUE(main.OperatorText().startsWith(QStringLiteral("Operador:")));
    EXPECT_TRUE(main.DatabaseText().startsWith(QStringLiteral("Banco:")));
}

TEST_F(MainWindowTest, OpensOverTheAvailableScreenAndListsTheOpenScreensUnderJanela) {
    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    // Checked before show(): the size is set on construction.
    EXPECT_EQ(main.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Sends by hand the signal a menu emits before it opens, so the list of screens is brought up
    // to date without a popup. Separators are left out, as they carry no title.
    auto titles = [&main] {
        emit main.WindowMenu()->aboutToShow();
        QStringList t;
        for (QAction* a : main.WindowMenu()->actions())
            if (!a->isSeparator())
                t << a->text();
        return t;
    };
    EXPECT_EQ(titles(), (QStringList{"&Cascata", "&Lado a lado"}));

    ASSERT_TRUE(main.OpenModule());
    QMdiSubWindow* screen = main.MdiArea()->subWindowList().value(0);
    ASSERT_NE(screen, nullptr);
    // An open screen is listed after the two fixed commands, with its number as the access key.
    EXPECT_EQ(titles(), (QStringList{"&Cascata", "&Lado a lado", "&1 Tela de amostra"}));
    QAction* listed = main.WindowMenu()->actions().last();
    EXPECT_TRUE(listed->isChecked()) << "the active screen is checked";

    // Chosen from the menu, a minimized screen comes back and is active.
    screen->showMinimized();
    // With no active child left, the screen can only become active again through the menu entry.
    main.MdiArea()->setActiveSubWindow(nullptr);
    emit main.WindowMenu()->aboutToShow();
    // Looked up again after the signal instead of through listed, so the entry is one from the
    // current list.
    main.WindowMenu()->actions().last()->trigger();
    EXPECT_FALSE(screen->isMinimized());
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), screen);
    screen->close(); // the package keeps its screen until it is closed
    QApplication::processEvents();
}

TEST_F(MainWindowTest, AboutNamesTheProductAndItsVersion) {
    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    main.show();
    QAction* about = main.findChild<QAction*>(QStringLiteral("actSobre"));
    ASSERT_NE(about, nullptr);
    auto seen = AnswerNextBox();
    about->trigger();
    EXPECT_TRUE(seen->Text.contains(QStringLiteral("Zep — Patrimônio")))
        << seen->Text.toStdString();
    // ZEP_VERSION is joined to the text by the preprocessor, so it has to be defined as a string
    // literal.
    EXPECT_TRUE(seen->Text.contains(QStringLiteral("Versão " ZEP_VERSION)))
        << seen->Text.toStdString();
}

TEST_F(MainWindowTest, HelpListsTheKeysAKeyboardUserNeeds) {
    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    main.show();
    QAction* keys = main.findChild<QAction*>(QStringLiteral("actTeclas"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->text(), QStringLiteral("&Teclas de atalho"));
    auto seen = AnswerNextBox();
    keys->trigger();
    // Mixes key names with two menu commands; when one is missing, the failure prints which.
    for (const char* key :
         {"F2 ou Alt+Seta abaixo", "Ctrl+Return", "Insert", "Ctrl+PageDown", "Ctrl+M", "Ctrl+G",
          "Esc", "Espaço", "F9", "Shift+F10", "Projeção da depreciação…", "Relatório do período…"})
        EXPECT_TRUE(seen->Text.contains(QString::fromUtf8(key))) << key;
}

TEST_F(MainWindowTest, CtrlTabLeavesAScreensGridAndNeverSwitchesTheScreen) {
    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    TClientDataSet cds("cdsLista");
    cds.LoadRecords({TFieldDef("CODIGO", TFieldType::String, 2, "Código")},
                    {{TValue("01")}, {TValue("02")}});
    TDataSource dts("dtsLista");
    dts.SetDataSet(&cds);
    std::vector<TForm*> screens;
    // Two screens are needed: QMdiArea itself uses Ctrl+Tab to go to the next child, and with a
    // single one a wrong switch would not show.
    for (const char* caption : {"Primeira", "Segunda"}) {
        TForm& f = Application().CreateForm<TForm>();
        f.SetCaption(caption);
        f.SetFormStyle(fsMDIChild);
        f.SetDesignBounds(10, 10, 400, 300);
        auto& grid = Design<TDBGrid>(f, "dbgLista").Bounds(0, 0, 300, 150).Get();
        grid.SetOptions({dgTitles, dgTabs, dgColLines, dgRowLines});
        grid.SetDataSource(&dts);
        grid.AddColumn("CODIGO", 60);
        Design<TEdit>(f, "edtDepois").Bounds(0, 160, 100, 22);
        f.Show();
        screens.push_back(&f);
    }
    // These forms were created directly and not by a package, so their windows are brought up to
    // date before WindowOf and ViewOf are asked for them.
    windows_->Sync();
    TForm& second = *screens[1];
    auto* grid = second.Find<TDBGrid>("dbgLista");
    // The order matters: the platform form gets its active control, its window is brought to the
    // front, and SyncFocus then passes the focus on to Qt, so the key press below lands in the
    // grid.
    Application().Dispatch([&] { TUser::Focus(*grid); });
    main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows_->WindowOf(second)));
    windows_->ViewOf(second)->SyncFocus();
    QMdiSubWindow* active = main.MdiArea()->activeSubWindow();

    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(second.ActiveControl(), second.Find<TEdit>("edtDepois"));
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), active) << "the same screen stays in front";
    // Qt reports Shift+Tab as Backtab, so the way back is sent with that key.
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(second.ActiveControl(), grid);
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), active);
    // The grids point to the local dts, so the screens are released and events processed before it
    // goes out of scope.
    for (TForm* f : screens)
        f->Release();
    QApplication::processEvents();
}

TEST_F(MainWindowTest, DraggedColumnWidthsAndTheWindowsPlaceAreKeptForTheNextSession) {
    QTemporaryDir dir;
    // An INI file in a temporary folder keeps the test away from the user's own settings.
    QSettings settings(dir.filePath(QStringLiteral("layout.ini")), QSettings::IniFormat);
    TClientDataSet cds("cdsLista");
    cds.LoadRecords({TFieldDef("CODIGO", TFieldType::String, 2, "Código"),
                     TFieldDef("NOME", TFieldType::String, 40, "Nome")},
                    {{TValue("01"), TValue("Matriz")}});
    TDataSource dts("dtsLista");
    dts.SetDataSet(&cds);
    // Builds the same screen for both sessions. Widths are stored under the form's caption and the
    // grid's name, as the key checked at the end shows, so these must stay the same for the second
    // session to find them.
    auto screen = [&] {
        TForm& f = Application().CreateForm<TForm>();
        f.SetCaption("Lista");
        f.SetFormStyle(fsMDIChild);
        auto& grid = Design<TDBGrid>(f, "dbgLista").Bounds(0, 0, 300, 150).Get();
        grid.SetOptions({dgTitles, dgColumnResize});
        grid.SetDataSource(&dts);
        grid.AddColumn("CODIGO", 60);
        grid.AddColumn("NOME", 120);
        f.Show();
        return f.Find<TDBGrid>("dbgLista");
    };
    {
        TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
        main.setGeometry(40, 30, 700, 500);
        TDBGrid* grid = screen();
        // Columns count from 0, so this widens NOME from 120 to 200 and leaves CODIGO at 60.
        TUser::ResizeColumn(*grid, 1, 200);
        main.SaveLayout(settings);
        grid->Form()->Release();
    }
    QApplication::processEvents();

    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    TDBGrid* grid = screen();
    EXPECT_EQ(grid->Columns(1).Width, 120) << "nothing kept until the layout is restored";
    // The screen is already open, so restoring has to reach existing grids and not only those
    // opened later.
    main.RestoreLayout(settings);
    EXPECT_EQ(main.geometry(), QRect(40, 30, 700, 500));
    EXPECT_EQ(grid->Columns(0).Width, 60);
    EXPECT_EQ(grid->Columns(1).Width, 200);

    // A screen closed before the shell keeps what was dragged meanwhile.
    windows_->Sync();
    main.RestoreLayout(settings);
    TUser::ResizeColumn(*grid, 0, 90);
    QWidget* window = windows_->WindowOf(*grid->Form());
    ASSERT_NE(window, nullptr);
    // SaveLayout is not called again: closing the window must itself store the widths.
    window->close();
    QApplication::processEvents();
    // One width per column, in column order: the 90 just dragged and the 200 restored earlier.
    EXPECT_EQ(settings.value(QStringLiteral("colunas/Lista/dbgLista")).toStringList(),
              (QStringList{"90", "200"}));
}

TEST_F(MainWindowTest, AMaximizedScreenComesBackMaximizedInAWindowThatLiesOnTheScreen) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("layout.ini")), QSettings::IniFormat);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
        main.show();
        ASSERT_TRUE(main.OpenModule());
        QMdiSubWindow* screen = main.MdiArea()->subWindowList().value(0);
        ASSERT_NE(screen, nullptr);
        screen->showMaximized();
        // Left larger than this screen and partly beyond its right edge (another monitor).
        main.setGeometry(area.right() - 200, area.top() + 40, area.width() + 100, area.height());
        // Saved while the screen is still open and maximized, as closing it first would leave no
        // state to keep.
        main.SaveLayout(settings);
        screen->close();
        QApplication::processEvents();
    }
    TMainWindow main(session_, *windows_, ZEP_TEST_SAMPLE_PACKAGE);
    // No screen is open yet, so the maximized state has to be kept until OpenModule creates one.
    main.RestoreLayout(settings);
    main.show();
    QTest::qWait(20); // the frame is placed once the window is up
    // On an area 1920 wide starting at 0, the saved left edge is 1719 and the width 2020, so the
    // window must be both moved and made smaller. The frame is compared because it includes the
    // title bar and borders, which geometry() leaves out.
    EXPECT_TRUE(area.contains(main.frameGeometry()))
        << main.frameGeometry().x() << "," << main.frameGeometry().y() << " "
        << main.frameGeometry().width() << "x" << main.frameGeometry().height();
    ASSERT_TRUE(main.OpenModule());
    QMdiSubWindow* screen = main.MdiArea()->subWindowList().value(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isMaximized());
    screen->close();
    QApplication::processEvents();
}

} // namespace
} // namespace shell::test
