// The Qt interaction port: message boxes, modal forms, the busy indication and the cursor.

#include "ShellTest.h"

#include "library/Showavi.h"
#include "platform/forms/FormDesign.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/UserActions.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "shell/UserAction.h"

#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace shell::test {
namespace {

using namespace plat;

class QtInteractionTest : public TShellTest {};

// One kind of box: Icon and Buttons go into the call and Press is the answer given, while QtIcon,
// Texts and Result are what must come out. Texts lists the captions in the order in which the box
// holds its buttons.
struct BoxCase {
    const char* Name;
    TMsgIcon Icon;
    TMsgButtons Buttons;
    QMessageBox::StandardButton Press; // 0: the default button
    int QtIcon;
    QStringList Texts;
    int Result;
};

// TEST_P needs a fixture that carries its parameter, so these cases cannot share
// QtInteractionTest.
class MessageBoxes : public TShellTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, IconButtonsAndResult) {
    const BoxCase& c = GetParam();
    // Arranged first, because MessageBox returns only when the box has been answered; seen is
    // filled in meanwhile and read afterwards.
    auto seen = AnswerNextBox(c.Press);
    int result = port_->MessageBox("Confirma a exclusão?", "Atenção", c.Icon, c.Buttons);
    EXPECT_EQ(seen->Text, QStringLiteral("Confirma a exclusão?"));
    EXPECT_EQ(seen->Icon, c.QtIcon);
    EXPECT_EQ(seen->Buttons, c.Texts);
    EXPECT_EQ(result, c.Result);
}

// The last argument names each case after its Name, as in
// Kinds/MessageBoxes.IconButtonsAndResult/ConfirmationNo, so a Name must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoxes,
                         ::testing::Values(BoxCase{"Error",
                                                   TMsgIcon::Error,
                                                   TMsgButtons::OK,
                                                   QMessageBox::NoButton,
                                                   QMessageBox::Critical,
                                                   {"OK"},
                                                   mrOk},
                                           BoxCase{"Information",
                                                   TMsgIcon::Information,
                                                   TMsgButtons::OK,
                                                   QMessageBox::NoButton,
                                                   QMessageBox::Information,
                                                   {"OK"},
                                                   mrOk},
                                           BoxCase{"ConfirmationYes",
                                                   TMsgIcon::Confirmation,
                                                   TMsgButtons::YesNo,
                                                   QMessageBox::Yes,
                                                   QMessageBox::Question,
                                                   {"Sim", "Não"},
                                                   mrYes},
                                           BoxCase{"ConfirmationNo",
                                                   TMsgIcon::Confirmation,
                                                   TMsgButtons::YesNo,
                                                   QMessageBox::No,
                                                   QMessageBox::Question,
                                                   {"Sim", "Não"},
                                                   mrNo},
                                           BoxCase{"WarningCancel",
                                                   TMsgIcon::Warning,
                                                   TMsgButtons::OKCancel,
                                                   QMessageBox::Cancel,
                                                   QMessageBox::Warning,
                                                   {"OK", "Cancelar"},
                                                   mrCancel}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QtInteractionTest, EscapeOnAConfirmationAnswersNo) {
    // Qt lets Escape close a message box only when it can tell which button stands for it; with
    // Yes and No that has to be No, so the key can never confirm.
    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(port_->MessageBox("Excluir?", "", TMsgIcon::Confirmation, TMsgButtons::YesNo), mrNo);
}

TEST_F(QtInteractionTest, ModalFormRunsUntilItsResultIsSet) {
    TForm& dlg = NewForm("Cadastramento Automático");
    auto& ok = Design<TSpeedButton>(dlg, "sbtOk").Bounds(10, 10, 60, 24).Caption("OK").Get();
    // Setting a result is what ends the ShowModal below, and the value set is the one it returns.
    ok.OnClick = [&](TControl&) { dlg.SetModalResult(mrOk); };
    WhenModal([this, &dlg](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastramento Automático"));
        // The view is looked up inside the handler because it exists only while the form is shown;
        // after ShowModal the same call gives null.
        TFormView* v = windows_->ViewOf(dlg);
        ASSERT_NE(v, nullptr);
        ClickOn(v->WidgetOf(*dlg.Find<TSpeedButton>("sbtOk")));
    });
    int result = 0;
    // ShowModal blocks inside Dispatch until the handler's click, so result is already set on the
    // next line.
    Application().Dispatch([&] { result = dlg.ShowModal(); });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(dlg.Visible());
    EXPECT_EQ(windows_->ViewOf(dlg), nullptr);
}

TEST_F(QtInteractionTest, ModalFormOpensCentredOverTheMainWindow) {
    QWidget main;
    // The area belongs to main, which deletes it when it goes out of scope.
    auto* mdi = new QMdiArea(&main);
    main.setGeometry(40, 30, 700, 520); // inside the smallest screen a test runs on
    main.show();
    windows_->SetMdiArea(mdi);
    TForm& dlg = NewForm("Cadastramento Automático");
    // Left where it was designed, the dialog would have its centre near (207, 169) while the main
    // window's is near (389, 289): some 300 pixels apart by manhattanLength, far beyond the
    // tolerance below.
    dlg.SetBounds(0, 0, 416, 339); // designed at the screen's corner
    auto& ok = Design<TSpeedButton>(dlg, "sbtOk").Bounds(10, 10, 60, 24).Caption("OK").Get();
    ok.OnClick = [&](TControl&) { dlg.SetModalResult(mrOk); };
    // The dialog's window is gone once ShowModal returns, so its centre and its transient parent
    // are noted by the handler and compared afterwards.
    QPoint centre, ownerCentre = main.frameGeometry().center();
    QWindow* transientParent = nullptr;
    WhenModal([&](QWidget* w) {
        centre = w->frameGeometry().center();
        transientParent = w->windowHandle()->transientParent();
        ClickOn(windows_->ViewOf(dlg)->WidgetOf(*dlg.Find<TSpeedButton>("sbtOk")));
    });
    Application().Dispatch([&] { dlg.ShowModal(); });
    // A few pixels are allowed, as halving odd sizes rounds and a window frame may shift the
    // centre a little.
    EXPECT_LE((centre - ownerCentre).manhattanLength(), 4);
    EXPECT_EQ(transientParent, main.windowHandle());
    // The area dies with main at the end of this body, before the fixture is torn down, so the
    // windows must let go of it here.
    windows_->SetMdiArea(nullptr);
}

TEST_F(QtInteractionTest, ClosingTheModalWindowAsksTheForm) {
    TForm& dlg = NewForm("Lote");
    bool allowClose = false;
    int asked = 0;
    // The form decides through the action it is handed: caNone keeps the window open, and an
    // action left as it came lets it close.
    dlg.OnClose = [&](TForm&, TCloseAction& a) {
        ++asked;
        if (!allowClose)
            a = caNone;
    };
    WhenModal([&](QWidget* w) {
        // The first close is refused and the second accepted within one modal run, which gives the
        // two calls counted in asked.
        w->close(); // refused by the form: the window stays
        EXPECT_TRUE(w->isVisible());
        allowClose = true;
        w->close();
    });
    // Starts at a value that is not mrCancel, so the check below proves that ShowModal returned
    // it.
    int result = -1;
    Application().Dispatch([&] { result = dlg.ShowModal(); });
    EXPECT_EQ(asked, 2);
    // No button set a result here: closing the window itself counts as cancelling.
    EXPECT_EQ(result, mrCancel);
}

TEST_F(QtInteractionTest, BusyIndicationOfBothKindsStacksAndShowsTheWaitCursor) {
    // The override cursor belongs to the whole application, so one left over from elsewhere would
    // spoil the checks that follow.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        Showavi::TBusy reading(Showavi::kBusyRead);
        ASSERT_NE(port_->BusyWindow(), nullptr);
        EXPECT_TRUE(port_->BusyWindow()->isVisible());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            Showavi::TBusy writing(Showavi::kBusyWrite);
            // The kinds are listed in the order they were begun: 6 for the read, then 1 for the
            // write.
            EXPECT_EQ(port_->BusyKinds(), (std::vector<int>{6, 1}));
        }
        // The end of the inner scope takes away its own kind only; the read is still running, so
        // the window stays.
        EXPECT_EQ(port_->BusyKinds(), (std::vector<int>{6}));
        EXPECT_NE(port_->BusyWindow(), nullptr);
    }
    // The window and the cursor go with the last indication, not with the first one to end.
    EXPECT_EQ(port_->BusyWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(TQtInteraction::BusyText(Showavi::kBusyRead),
              TQtInteraction::BusyText(Showavi::kBusyWrite));
}

// The keys typed after a read must reach the window the operator was working in.
TEST_F(QtInteractionTest, TheWindowActiveBeforeTheBusyIndicationIsActiveAfterIt) {
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    {
        Showavi::TBusy reading(Showavi::kBusyRead);
        // Handles the events of the busy window's appearance while it is still up, so that it has
        // its chance to take the activation.
        QCoreApplication::processEvents();
    }
    // The activation comes back through events too, so they are handled before the active window
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

TEST_F(QtInteractionTest, ScreenCursorSwitchesTheWaitCursor) {
    Screen().SetCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Were a second one pushed here, the single switch to
    // crDefault would uncover the first and the last check would find it still set.
    Screen().SetCursor(crSQLWait); // still waiting: one cursor, not two
    Screen().SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtInteractionTest, ExpiredSessionLogsInAgainAndRetriesInsteadOfShowingTheError) {
    int logins = 0, runs = 0;
    // Returning true says that the operator is logged in again, and the action is then retried.
    port_->OnSessionExpired = [&] {
        ++logins;
        return true;
    };
    RunUserAction([&] {
        Application().Dispatch([&] {
            // Only the first run fails: it throws, the login follows, and the second run ends
            // normally, hence one login and two runs.
            if (++runs == 1)
                throw ERemoteError(rpc::kErrSessionExpired, "Sessão expirada");
        });
    });
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(runs, 2);

    // Expired again right after the new login: said once, no second login, no loop.
    auto again = AnswerNextBox();
    logins = runs = 0;
    RunUserAction([&] {
        Application().Dispatch([&] {
            ++runs;
            throw ERemoteError(rpc::kErrSessionExpired, "Sessão expirada");
        });
    });
    // Run 1 throws and brings the login, run 2 throws and brings the warning; a retry without a
    // limit would push both counts higher.
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(again->Icon, QMessageBox::Warning);

    // Given up: a plain warning, not the server's text; and no retry.
    port_->OnSessionExpired = [] { return false; };
    auto seen = AnswerNextBox();
    runs = 0;
    RunUserAction([&] {
        Application().Dispatch([&] {
            ++runs;
            throw ERemoteError(rpc::kErrSessionExpired, "token desconhecido");
        });
    });
    // With the login declined there is no session to retry with, so the action is not run a second
    // time.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen->Icon, QMessageBox::Warning);
    EXPECT_FALSE(seen->Text.contains(QStringLiteral("token")));
}

} // namespace
} // namespace shell::test
