/*
 * Drives real widgets the way a user would, and starts a server process for the tests that need
 * one. Dialogs are answered by a timer armed before the action that opens them, because that
 * action does not return until the dialog closes. Keys go to whichever widget Qt says has the
 * focus, so a form has to be shown in an active window first. The fixture ties the application's
 * forms, their windows and the interaction port together for one test and takes them apart in
 * dependency order.
 */
#include "ShellTest.h"

#include "shell/UserAction.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace shell::test {

// Returns at once; polling every 5 ms finds the dialog from inside its own event loop. The tick
// count is shared through a pointer because the lambda cannot change its captures. Only ticks with
// a visible but inactive dialog count, so the fortieth, after about 200 ms, answers anyway.
void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, ticks] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        // Answered once it is the active window, as a person would see it (or after a while,
        // for a window system that never activates it).
        if (!w->isActiveWindow() && ++*ticks < 40)
            return;
        // Stopped before the answer runs, since an answer that spins the event loop would
        // otherwise be called again. Deletion is deferred because this code runs inside the
        // timer's own signal.
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start();
}

// Call this before the action that shows the box and read the result after it; until the box is
// answered the returned record is empty.
std::shared_ptr<TSeenBox> AnswerNextBox(int button) {
    auto seen = std::make_shared<TSeenBox>();
    WhenModal([seen, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // Another kind of dialog is closed as well, so the test fails on the text instead of
        // hanging in the modal loop.
        if (!box) {
            seen->Text =
                QStringLiteral("<not a message box: %1>").arg(w->metaObject()->className());
            w->close();
            return;
        }
        // Everything is copied before the click, which closes the box and may end its life.
        seen->Text = box->text();
        seen->Icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen->Buttons << b->text();
        QAbstractButton* press =
            button ? box->button(QMessageBox::StandardButton(button)) : box->defaultButton();
        press->click();
    });
    return seen;
}

void TypeText(const QString& text) {
    for (QChar ch : text) {
        // Looked up again for each character, since a key press can move the focus.
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        // keyClicks aborts on characters outside ASCII; a key event with the text works for all.
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void Key(Qt::Key key, Qt::KeyboardModifiers mods) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "no widget has the focus";
    QTest::keyClick(w, key, mods);
}

void ClickOn(QWidget* w, QPoint at) {
    ASSERT_NE(w, nullptr);
    // A null point is (0, 0), so the exact top left corner cannot be asked for; it means the
    // centre.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
}

void TShellTest::SetUp() {
    plat::Application().Reset();
    windows_ = std::make_unique<TFormWindows>();
    port_ = std::make_unique<TQtInteraction>(*windows_);
    UserActionHooks().AfterAction = [this] { windows_->Sync(); };
}

// The hook goes first because it captures this fixture and uses windows_. The window with its view
// goes before Reset, while the form it draws still exists, and port_ before the windows it was
// built on.
void TShellTest::TearDown() {
    UserActionHooks().AfterAction = nullptr;
    window_.reset();
    port_.reset();
    windows_.reset();
    plat::Application().Reset();
    QApplication::processEvents();
}

plat::TForm& TShellTest::NewForm(const std::string& caption) {
    auto& f = plat::Application().CreateForm<plat::TForm>();
    f.SetCaption(caption);
    f.SetDesignBounds(0, 0, 640, 480);
    return f;
}

// The window owns the view through its layout, so a second call destroys the view returned by the
// first. Focus is synchronised only after activation, as Qt reports a focus widget only for the
// active window.
TFormView& TShellTest::Show(plat::TForm& form) {
    form.Show();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new TFormView(form);
    layout->addWidget(view_);
    window_->resize(640, 480);
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    view_->SyncFocus();
    return *view_;
}

} // namespace shell::test

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace shell::test {

// Members are destroyed in reverse order, so the process object goes before the folder holding its
// database.
struct TServerProcess::TImpl {
    QTemporaryDir Dir;
    QProcess Process;
};

TServerProcess::TServerProcess() {
#ifndef ZEP_TEST_SERVER
    why_ = "this build has no zep-server";
#else
    impl_ = std::make_unique<TImpl>();
    database_ = impl_->Dir.filePath(QStringLiteral("demo.db")).toStdString();
    password_ = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate()).toStdString();
    impl_->Process.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free one, so the real number has to be read from the output.
    impl_->Process.start(QStringLiteral(ZEP_TEST_SERVER),
                         {"--database", QString::fromStdString("sqlite:" + database_), "--demo",
                          "--demo-password", QString::fromStdString(password_), "--address",
                          "127.0.0.1", "--port", "0"});
    QString out;
    QRegularExpression listening(QStringLiteral("escutando em [^:]+:(\\d+)"));
    for (int i = 0; i < 300 && port_ == 0; ++i) {
        if (!impl_->Process.waitForReadyRead(100) && impl_->Process.state() == QProcess::NotRunning)
            break;
        out += QString::fromUtf8(impl_->Process.readAll());
        if (auto m = listening.match(out); m.hasMatch())
            port_ = m.captured(1).toInt();
    }
    if (port_ == 0)
        why_ = "zep-server did not start: " + out.toStdString();
#endif
}

TServerProcess::~TServerProcess() {
    if (impl_ && impl_->Process.state() != QProcess::NotRunning) {
        // The server gets five seconds to end by itself before it is killed.
        impl_->Process.terminate();
        if (!impl_->Process.waitForFinished(5000))
            impl_->Process.kill();
    }
}

} // namespace shell::test
