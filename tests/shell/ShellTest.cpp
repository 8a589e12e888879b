/*
 * Drives real widgets from a test, reads back the text they paint, and runs a server as a child
 * process. A modal dialog or menu usually holds its opener in a nested event loop, so the
 * answering helpers are armed before the action that opens it; a timer acts inside that loop and
 * fills a shared record to read afterwards. The fixture takes port, window and view down in a
 * fixed order.
 */
#include "ShellTest.h"

#include "shell/UserAction.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <vector>

namespace shell::test {

// There is no time limit on the wait: a call whose dialog never comes stays armed and answers the
// next modal widget that does.
void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // Shared, because the const lambda could not change a copied int. At 5 ms a tick, the 40th
    // inactive tick answers anyway, after about 200 ms.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, ticks] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        // Answered once it is the active window, as a person would see it (or after a while,
        // for a window system that never activates it).
        if (!w->isActiveWindow() && ++*ticks < 40)
            return;
        // Stopped before the answer runs, since an answer that enters another event loop would
        // otherwise be called again. deleteLater, as the timer is still emitting.
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start();
}

// The record stays empty until the box is answered. Another kind of modal widget is closed, its
// class name left in Text, so the test need not hang.
std::shared_ptr<TSeenBox> AnswerNextBox(int button) {
    auto seen = std::make_shared<TSeenBox>();
    WhenModal([seen, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            seen->Text =
                QStringLiteral("<not a message box: %1>").arg(w->metaObject()->className());
            w->close();
            return;
        }
        // All read before the click, which ends the box and may destroy it.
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

// Polls the active popup, as a menu is not a modal widget. Gives up on the 401st empty tick, about
// two seconds, leaving Opened false.
std::shared_ptr<TSeenMenu> AnswerNextMenu(const QString& choose) {
    auto seen = std::make_shared<TSeenMenu>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, choose, ticks] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (++*ticks > 400) { // none opened: a later menu is not this one's
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen->Opened = true;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible())
                continue;
            const QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
            seen->Entries << (a->isEnabled() ? text : '[' + text + ']');
            // Compared with the raw text, any mnemonic ampersand included. A disabled match is not
            // taken, so the menu is closed with Escape.
            if (!choose.isEmpty() && a->text() == choose && a->isEnabled())
                chosen = a;
        }
        if (!chosen) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start();
    return seen;
}

// QTest hands the press straight to the widget, so no context menu event follows by itself. A menu
// run with exec blocks sendEvent: call AnswerNextMenu first.
void RightClickOn(QWidget* w, QPoint at) {
    ASSERT_NE(w, nullptr);
    QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &menu);
    QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, at);
}

// Focus is looked up again for each character, as a key may move it.
void TypeText(const QString& text) {
    for (QChar ch : text) {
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
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
}

namespace {

/// A paint device that keeps only the texts painted on it, with where each one starts.
class TTextRecorder : public QPaintDevice {
public:
    explicit TTextRecorder(QSize size) : size_(size) {}

    struct TText {
        QPoint At;
        QString Text;
    };
    const std::vector<TText>& Texts() const { return engine_.Texts; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Sizes in millimetres follow from 96 dots an inch: 960 pixels are 254 mm.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    /// Takes the painter's transform itself, so a text's place is where it lands on the device.
    class TEngine : public QPaintEngine {
    public:
        TEngine() : QPaintEngine(PrimitiveTransform) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform)
                transform_ = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // p is the start of the baseline in painter coordinates: (4, 12) under a translation of
        // (100, 40) is kept as (104, 52).
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            Texts.push_back({transform_.map(p).toPoint(), item.text()});
        }
        Type type() const override { return User; }

        std::vector<TText> Texts;

    private:
        QTransform transform_;
    };
    QSize size_;
    mutable TEngine engine_;
};

} // namespace

// render() draws from the viewport's origin, so recorded points and visualRect() share
// coordinates. A text counts when its baseline start lies in the cell; elided text comes back
// elided.
QStringList DrawnTexts(QAbstractItemView& view, const QModelIndex& index) {
    QWidget* viewport = view.viewport();
    TTextRecorder recorder(viewport->size());
    viewport->render(&recorder);
    const QRect cell = view.visualRect(index);
    QStringList texts;
    for (const TTextRecorder::TText& t : recorder.Texts())
        if (cell.contains(t.At))
            texts << t.Text;
    return texts;
}

void TShellTest::SetUp() {
    plat::Application().Reset();
    windows_ = std::make_unique<TFormWindows>();
    port_ = std::make_unique<TQtInteraction>(*windows_);
    UserActionHooks().AfterAction = [this] { windows_->Sync(); };
}

// The order matters: the hook goes first because it reaches windows_ through this, the view before
// Reset() acts on its form's owner, the port before the windows it was built on.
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

// The layout makes the window the view's owner, so view_ is a plain pointer that lasts until the
// next Show() or TearDown().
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
    // After activation, since Qt reports no focus widget while no window of the application is
    // active.
    view_->SyncFocus();
    return *view_;
}

} // namespace shell::test

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace shell::test {

// Members die in reverse order: the process ends before its database folder is removed.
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
    // Port 0 lets the system choose a free one, which the loop below reads from the server's
    // output.
    impl_->Process.start(QStringLiteral(ZEP_TEST_SERVER),
                         {"--database", QString::fromStdString("sqlite:" + database_), "--demo",
                          "--demo-password", QString::fromStdString(password_), "--address",
                          "127.0.0.1", "--port", "0"});
    QString out;
    QRegularExpression listening(QStringLiteral("escutando em [^:]+:(\\d+)"));
    // At most 300 waits of 100 ms, 30 seconds; a quiet wait ends the loop only once the process
    // has exited.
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

// Asks the server to end, waits up to 5 seconds, then kills it.
TServerProcess::~TServerProcess() {
    if (impl_ && impl_->Process.state() != QProcess::NotRunning) {
        impl_->Process.terminate();
        if (!impl_->Process.waitForFinished(5000))
            impl_->Process.kill();
    }
}

} // namespace shell::test
