/*
 * Shows the application's messages, dialogs, busy notice and wait cursor through Qt, acting as
 * plat::Application's interaction port from construction to destruction. A message box requested
 * while a session-expired error is being handled becomes a new login instead, and its success is
 * left in a flag that the user-action hooks collect to repeat the action. The busy notice and the
 * application's wait cursor keep separate state but push onto Qt's one stack of override cursors,
 * so pushes and pops have to pair up. Message boxes and modal screens put an arrow on top of that
 * stack while either wait is in force.
 */
#include "shell/QtInteraction.h"

#include "library/Showavi.h"
#include "platform/forms/Application.h"
#include "platform/net/Protocol.h"
#include "platform/net/RemoteError.h"
#include "shell/FormWindows.h"
#include "shell/LookupDialogs.h"
#include "shell/RunWindows.h"
#include "shell/UserAction.h"
#include "shell/detail/QtMapping.h"
#include "shell/paper/ChartWindow.h"
#include "shell/paper/PaperPdf.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <iostream>

namespace shell {

using detail::Q;

namespace {
/// Gives the focus back to the window that had it when a dialog opened: window systems without
/// a window manager (a virtual display) do not reactivate it by themselves.
class TActiveWindowBack {
public:
    // Has to be constructed before the dialog opens, since afterwards the active window would be
    // the dialog itself.
    TActiveWindowBack() : window_(QApplication::activeWindow()) {}
    ~TActiveWindowBack() {
        if (window_ && window_->isVisible())
            window_->activateWindow();
    }
    QWidget* Window() const { return window_; }

private:
    // A QPointer, so a window destroyed while the dialog was open reads as null and the destructor
    // leaves it alone.
    QPointer<QWidget> window_;
};
} // namespace

// The hooks capture this object, so the destructor must clear them. The port found here is kept
// and put back at the end.
TQtInteraction::TQtInteraction(TFormWindows& windows) : windows_(windows) {
    auto& app = plat::Application();
    previous_ = app.HasInteraction() ? &app.Interaction() : nullptr;
    app.SetInteraction(this);
    UserActionHooks().TakeRetry = [this] { return TakeRetry(); };
    // Attempt 0 is the first try and may renew the session once; a repeat (attempt 1) may not, so
    // an action refused again ends in a message instead of a loop of logins. Clearing retry_ keeps
    // a leftover request from an earlier action from repeating this one.
    UserActionHooks().BeforeAttempt = [this](int attempt) {
        retry_ = false;
        mayRenew_ = attempt == 0;
    };
}

TQtInteraction::~TQtInteraction() {
    UserActionHooks().TakeRetry = nullptr;
    UserActionHooks().BeforeAttempt = nullptr;
    plat::Application().SetInteraction(previous_);
    delete busy_.data();
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

// Reading the flag also clears it, so one renewal yields one repeat.
bool TQtInteraction::TakeRetry() {
    bool r = retry_;
    retry_ = false;
    return r;
}

bool TQtInteraction::SessionExpiredNow() {
    // The dispatcher shows an action's error from inside its handler, so the exception being
    // handled says whether this message is the server refusing an expired session.
    std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    // An exception_ptr does not reveal its type, so the error is thrown again here just to be
    // sorted by the catch clauses; nothing leaves this function.
    try {
        std::rethrow_exception(current);
    } catch (const plat::ERemoteError& e) {
        return e.Code() == plat::rpc::kErrSessionExpired;
    } catch (...) {
        return false;
    }
}

// With a successful renewal no box appears: the caller gets mrOk, whatever buttons it asked for,
// and the repeat is requested through retry_. Outside an exception handler SessionExpiredNow is
// false, so ordinary messages go straight to ShowBox.
int TQtInteraction::MessageBox(const std::string& text, const std::string& caption,
                               plat::TMsgIcon icon, plat::TMsgButtons buttons) {
    if (SessionExpiredNow() && OnSessionExpired) {
        // One new login per action: expired again right after it is not asked again.
        if (mayRenew_ && OnSessionExpired()) {
            mayRenew_ = false;
            retry_ = true;
            return plat::mrOk;
        }
        // The operator gave up logging in: say so in words, not with the server's error.
        return ShowBox("A sessão expirou. Entre novamente para continuar.", caption,
                       plat::TMsgIcon::Warning, plat::TMsgButtons::OK);
    }
    return ShowBox(text, caption, icon, buttons);
}

int TQtInteraction::ShowBox(const std::string& text, const std::string& caption,
                            plat::TMsgIcon icon, plat::TMsgButtons buttons) {
    TActiveWindowBack back;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        std::cerr << "zep-shell: " << caption << ": " << text << "\n"; // nobody sees the box
    QMessageBox::Icon qicon = QMessageBox::Information;
    switch (icon) {
    case plat::TMsgIcon::Error:
        qicon = QMessageBox::Critical;
        break;
    case plat::TMsgIcon::Information:
        qicon = QMessageBox::Information;
        break;
    case plat::TMsgIcon::Confirmation:
        qicon = QMessageBox::Question;
        break;
    case plat::TMsgIcon::Warning:
        qicon = QMessageBox::Warning;
        break;
    }
    QWidget* parent = back.Window();
    QMessageBox box(qicon, Q(caption.empty() ? plat::Application().Title : caption), Q(text),
                    QMessageBox::NoButton, parent);
    // Ties each Qt button to its caption and to the platform result returned for it. Order matters
    // in these lists: the first entry becomes the default button and the last one the answer to
    // Esc. For YesNo, Enter gives mrYes and Esc gives mrNo.
    struct TButton {
        QMessageBox::StandardButton Button;
        const char* Text;
        int Result;
    };
    std::vector<TButton> shown;
    switch (buttons) {
    case plat::TMsgButtons::OK:
        shown = {{QMessageBox::Ok, "OK", plat::mrOk}};
        break;
    case plat::TMsgButtons::YesNo:
        shown = {{QMessageBox::Yes, "Sim", plat::mrYes}, {QMessageBox::No, "Não", plat::mrNo}};
        break;
    case plat::TMsgButtons::OKCancel:
        shown = {{QMessageBox::Ok, "OK", plat::mrOk},
                 {QMessageBox::Cancel, "Cancelar", plat::mrCancel}};
        break;
    }
    // Captions are set by hand, so they do not depend on a Qt translation being loaded.
    for (const auto& b : shown)
        box.addButton(b.Button)->setText(QString::fromUtf8(b.Text));
    box.setDefaultButton(shown.front().Button);
    // Esc answers No or Cancel; a message with only OK closes with OK.
    box.setEscapeButton(shown.back().Button);
    // A wait cursor left by the action must not hide that the box wants an answer.
    bool cursor = waitCursor_ || !busyKinds_.empty();
    if (cursor)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The box runs its own event loop, during which the wait state can change. The decision stored
    // in cursor, not a second test, is what keeps the restore below matched to the push above.
    int pressed = box.exec();
    if (cursor)
        QApplication::restoreOverrideCursor();
    for (const auto& b : shown)
        if (pressed == b.Button)
            return b.Result;
    // Reached when exec reports a button that is not in the list; it counts as the Esc answer.
    return shown.back().Result;
}

// The guard is declared before the dialog runs, so the activation goes back only once the dialog
// call has returned, also when it leaves by an exception.
bool TQtInteraction::ChooseRow(plat::TDataSource& source, const std::string& title) {
    TActiveWindowBack back;
    return RunLookupDialog(source, title, back.Window());
}

bool TQtInteraction::ChooseRows(plat::TDataSource& source, const std::string& keyField,
                                const std::string& title, std::vector<std::string>& chosen) {
    TActiveWindowBack back;
    return RunListDialog(source, keyField, title, chosen, back.Window());
}

void TQtInteraction::Search(plat::TDataSet& dataset) {
    TActiveWindowBack back;
    RunSearchDialog(dataset, back.Window());
}

void TQtInteraction::SetStatusText(const std::string& text) {
    if (OnStatusText)
        OnStatusText(QString::fromStdString(text));
}

std::function<QString(QWidget*, const QString&)>& TQtInteraction::PdfFileChooser() {
    // One chooser is shared by the whole process: assigning through the returned reference changes
    // every later Print.
    static std::function<QString(QWidget*, const QString&)> chooser = [](QWidget* parent,
                                                                         const QString& name) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar relatório"), name,
                                            QStringLiteral("Documentos PDF (*.pdf)"));
    };
    return chooser;
}

// Returns false when no path was chosen, before anything is written. A failure to write reaches
// the caller as an exception, with the wait cursor already taken off.
bool TQtInteraction::Print(const plat::TPaperDocument& document, const std::string& fileName) {
    const QString path = PdfFileChooser()(QApplication::activeWindow(), Q(fileName));
    if (path.isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        paper::WritePdf(document, path);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

// With onlyIfOpen an open chart is refreshed without being raised, so the operator's focus stays
// where it was, and no window is created: false means there was none. The QPointer becomes null if
// the window is destroyed, and the next full request builds another.
bool TQtInteraction::ShowChart(const plat::TChartDocument& document, bool onlyIfOpen) {
    if (!chart_) {
        if (onlyIfOpen)
            return false;
        chart_ = new paper::TChartWindow(QApplication::activeWindow());
    }
    chart_->Show(document);
    chart_->show();
    if (!onlyIfOpen) {
        chart_->raise();
        chart_->activateWindow();
    }
    return true;
}

void TQtInteraction::RunWithProgress(const std::string& caption, plat::ILongRun& run) {
    TActiveWindowBack back;
    // If the run throws, the assignment never happens and the previous progress line stays.
    lastProgress_ = RunProgressWindow(back.Window(), Q(caption), run);
}

void TQtInteraction::ShowResults(const plat::TResultTable& table) {
    TActiveWindowBack back;
    ShowResultsWindow(back.Window(), table);
}

QWidget* TQtInteraction::ChartWindow() const {
    return chart_;
}

int TQtInteraction::ShowModal(plat::TForm& form) {
    // A wait cursor set around the opening must not cover the screen the operator now works in,
    // as it does not cover a message box.
    struct TArrow {
        // Restoring in a destructor pops the arrow even if RunModal throws, and On remembers
        // whether one was pushed.
        bool On;
        explicit TArrow(bool on) : On(on) {
            if (On)
                QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        ~TArrow() {
            if (On)
                QApplication::restoreOverrideCursor();
        }
    } arrow(waitCursor_ || !busyKinds_.empty());
    return windows_.RunModal(form);
}

std::string TQtInteraction::BusyText(int kind) {
    return kind == Showavi::kBusyRead ? "Aguarde, lendo os dados..." : "Aguarde, processando...";
}

// Calls nest: the first creates the window and pushes the wait cursor, later ones only change the
// text. After a read and then another kind, one HideBusy brings back the read text and the second
// removes window and cursor. User input is left out of the event processing at the end, so a click
// cannot start another action in between.
void TQtInteraction::ShowBusy(int kind) {
    busyKinds_.push_back(kind);
    if (!busy_) {
        activeBeforeBusy_ = QApplication::activeWindow();
        auto* w = new QWidget(QApplication::activeWindow(),
                              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        w->setObjectName(QStringLiteral("busyIndication"));
        auto* layout = new QVBoxLayout(w);
        auto* label = new QLabel(w);
        auto* bar = new QProgressBar(w);
        // A range of 0 to 0 makes Qt draw a moving bar with no percentage.
        bar->setRange(0, 0);
        layout->addWidget(label);
        layout->addWidget(bar);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        busy_ = w;
        busyText_ = label;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    busyText_->setText(Q(BusyText(kind)));
    // The size must follow the new text before centring, which uses the window's own rectangle.
    busy_->adjustSize();
    if (QWidget* top = busy_->parentWidget())
        busy_->move(top->geometry().center() - busy_->rect().center());
    busy_->show();
    // The call that follows blocks the event loop: paint the indication before it starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Undoes the latest ShowBusy; a call with nothing shown is ignored, so it cannot pop a cursor it
// did not push.
void TQtInteraction::HideBusy() {
    if (busyKinds_.empty())
        return;
    busyKinds_.pop_back();
    if (!busyKinds_.empty()) {
        busyText_->setText(Q(BusyText(busyKinds_.back())));
        return;
    }
    // Deleting the window sets busy_ to null, which tells the next ShowBusy to build a new one.
    delete busy_.data();
    QApplication::restoreOverrideCursor();
    // Some platforms leave no window active once the tool window goes, and keys then reach none.
    if (activeBeforeBusy_ && !QApplication::activeWindow())
        activeBeforeBusy_->activateWindow();
    activeBeforeBusy_ = nullptr;
}

// Pushes or pops only when the waiting state changes. Going from crHourGlass to crSQLWait pushes
// nothing more, so a single return to another cursor is enough to clear it.
void TQtInteraction::CursorChanged(plat::TCursor cursor) {
    bool wait = cursor == plat::crHourGlass || cursor == plat::crSQLWait;
    if (wait && !waitCursor_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!wait && waitCursor_)
        QApplication::restoreOverrideCursor();
    waitCursor_ = wait;
}

} // namespace shell
