// The shell with a long list: the transfer screen in the real window (offscreen unless a platform
// is chosen) against a zep-server over a database of many operations. From the click that leaves
// the company panel to the list's rows painted on screen, and the shell's peak memory, each
// printed beside its floor taken in the same run: the same call and decode into a dataset with
// no window.

#include "bench/support/BenchData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Grid.h"
#include "platform/forms/MaskEdit.h"
#include "shell/FormView.h"
#include "shell/FormWindows.h"
#include "shell/MainWindow.h"
#include "shell/QtInteraction.h"
#include "shell/Session.h"
#include "shell/UserAction.h"
#include "tests/support/ServerProcess.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace zepbench;
using plat::TRemoteValue;

namespace {

constexpr const char* kOperator = "000000000002";

struct TShown {
    double Seconds = 0;
    int Rows = 0;
    double PeakBefore = 0, PeakAfter = 0;
    double RepaintMs = 0; ///< one repaint of the rows in view, in the middle of the list
};

/// Logs in, opens the module, types the company and clicks into the list.
TShown ShowList(int port, const std::string& database) {
    plat::Application().Reset();
    shell::TFormWindows windows;
    shell::TQtInteraction interaction(windows);
    shell::UserActionHooks().AfterAction = [&] { windows.Sync(); };
    shell::TShellSession session;
    shell::TLoginRequest login;
    login.Server.Port = port;
    login.Operator = kOperator;
    login.Password = kPassword;
    login.Database = database;
    session.Login(login);
    TShown shown;
    {
        shell::TMainWindow main(session, windows, ZEP_MODULE_PACKAGE);
        main.resize(1024, 768);
        main.show();
        main.activateWindow();
        if (!QTest::qWaitForWindowExposed(&main) || !main.OpenModule())
            throw std::runtime_error("the module did not open");
        plat::TForm* screen = nullptr;
        for (plat::TForm* f : plat::Application().Forms())
            if (f->Caption() == "Transferência Contábil")
                screen = f;
        if (!screen)
            throw std::runtime_error("no transfer screen");
        shell::TFormView* view = windows.ViewOf(*screen);
        auto* grid = screen->Find<plat::TDBGrid>("dbgPadrao");
        auto* company = screen->Find<plat::TMaskEdit>("medCdEmpresa");
        auto* list = qobject_cast<QTableView*>(view->FocusWidgetOf(*grid));
        QWidget* edit = view->WidgetOf(*company);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        for (QChar ch : QStringLiteral("01"))
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(ch), Qt::NoModifier);
        QApplication::processEvents();
        ResetPeak();
        shown.PeakBefore = PeakMiB(0); // what the process holds now
        const auto t0 = Clock::now();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        QApplication::processEvents();
        list->viewport()->repaint(); // the rows on screen, painted now
        shown.Seconds = Seconds(t0, Clock::now());
        shown.PeakAfter = PeakMiB(0);
        shown.Rows = list->model()->rowCount();
        list->scrollTo(list->model()->index(shown.Rows / 2, 0));
        QApplication::processEvents();
        constexpr int kRepaints = 20;
        const auto r0 = Clock::now();
        for (int i = 0; i < kRepaints; ++i)
            list->viewport()->repaint();
        shown.RepaintMs = Seconds(r0, Clock::now()) * 1000 / kRepaints;
    }
    shell::UserActionHooks().AfterAction = nullptr;
    plat::Application().Reset();
    QApplication::processEvents();
    return shown;
}

/// The same list called and decoded into a dataset, with no window; `peak`: the process's peak
/// memory meanwhile.
double Floor(int port, double& peak) {
    plat::TTransportSettings s;
    s.Port = port;
    plat::TTcpTransport t(s);
    t.Connect();
    const std::string token = t.Login(kOperator, kPassword).Token;
    t.OpenModule(token, std::string(zep::kServerName));
    ResetPeak();
    const auto t0 = Clock::now();
    const auto reply =
        t.Call(token, {"GetTransContabil",
                       {TRemoteValue::FromText("01"), {}, {}, TRemoteValue::FromText("T")},
                       {3}});
    plat::TClientDataSet ds;
    ds.SetData(reply.Value.Packet());
    const double seconds = Seconds(t0, Clock::now());
    peak = PeakMiB(0);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static const QByteArray dir = QDir::tempPath().toUtf8() + "/zep-bench-shell-xdg";
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
    }
    int operations = 100000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--operations")
            operations = std::atoi(argv[i + 1]);
    try {
        // The database is filled by a child process: what it takes to build the rows must not
        // count as the shell's memory.
        zeptest::TTestDatabase db(zep::server::TProduct::SQLite);
        const pid_t child = fork();
        if (child == 0) {
            try {
                Seed(db, kPassword, 1000);
                InsertOperations(db, operations);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zep-bench-shell: %s\n", e.what());
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            throw std::runtime_error("the database was not filled");
        QApplication app(argc, argv);
        zeptest::TServerProcess server(ZEP_SERVER_BINARY, db, {"--workers", "2"});
        const double start = PeakMiB(0);
        const TShown shown = ShowList(server.Port(), db.Settings().Path);
        double floorPeak = 0;
        const double floor = Floor(server.Port(), floorPeak);
        std::printf("shell: %d operations shown in the window in %.3f s (target <= 1.5 s); floor: "
                    "the call decoded into a dataset %.3f s, ratio %.2f\n",
                    shown.Rows, shown.Seconds, floor, shown.Seconds / floor);
        std::printf("shell: a repaint of the rows in view %.2f ms (the same at any list size: "
                    "compare --operations 1000)\n",
                    shown.RepaintMs);
        std::printf(
            "shell: memory %.0f MiB at start, %.0f MiB with the screen open, peak %.0f MiB "
            "showing the list (target <= 300 MiB); floor: peak %.0f MiB with the call decoded\n",
            start, shown.PeakBefore, shown.PeakAfter, floorPeak);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zep-bench-shell: %s\n", e.what());
        return 1;
    }
    return 0;
}
