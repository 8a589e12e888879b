#pragma once
// The module's transfer screen opened in the shell's main window, logged in against a real
// zep-server on the demo data.

#include "ShellTest.h"

#include "platform/forms/Application.h"
#include "platform/forms/Grid.h"
#include "platform/forms/MaskEdit.h"
#include "shell/MainWindow.h"
#include "shell/Session.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>

namespace shell::test {

/// The operator 000000000002 logged in, the main window shown and the transfer screen open.
class TModuleUiTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        if (server_.Port() == 0)
            GTEST_SKIP() << server_.Why();
        OpenTransferScreen(server_.Port(), server_.Password(), server_.Database());
    }
    /// Logs the operator in on a server of the demo data (its desktop database named as the
    /// shell names it) and opens the transfer screen in the shown main window.
    void OpenTransferScreen(int port, const std::string& password, const std::string& database) {
        TLoginRequest r;
        r.Server.Port = port;
        r.Operator = "000000000002";
        r.Password = password;
        r.Database = database;
        session_.Login(r);
        main_ = std::make_unique<TMainWindow>(session_, *windows_, ZEP_TEST_MODULE_PACKAGE);
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        ASSERT_TRUE(main_->OpenModule());
        for (plat::TForm* f : plat::Application().Forms())
            if (f->Caption() == "Transferência Contábil")
                screen_ = f;
        ASSERT_NE(screen_, nullptr);
        view_ = windows_->ViewOf(*screen_);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        main_.reset(); // the package's finalisation closes the screen
        TShellTest::TearDown();
    }
    template <class T> T& Control(const char* name) {
        T* c = screen_->Find<T>(name);
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    /// A key on the widget with the focus, then the main window active again: the offscreen
    /// platform hands the activation to the busy indication's tool window and, once it is gone,
    /// to no window, where an X server gives it back to the main window.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Key(key, mods);
        if (HasFailure())
            return;
        KeepActive();
    }
    void KeepActive() {
        if (QApplication::activeWindow())
            return;
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    }
    QTableView* ListView() { return qobject_cast<QTableView*>(view_->FocusWidgetOf(Grid())); }
    plat::TDBGrid& Grid() { return Control<plat::TDBGrid>("dbgPadrao"); }
    /// Types a company code and leaves the company panel for the list.
    void ChooseCompany(const QString& code) {
        ClickOn(view_->WidgetOf(Control<plat::TMaskEdit>("medCdEmpresa")));
        TypeText(code);
        ClickOn(ListView()->viewport(), QPoint(20, 5));
    }

    TServerProcess server_;
    TShellSession session_;
    std::unique_ptr<TMainWindow> main_;
    plat::TForm* screen_ = nullptr;
};

} // namespace shell::test
