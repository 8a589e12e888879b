#pragma once
// The shell's UI test fixture: real widgets on the offscreen platform, the Qt port installed.

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "shell/FormView.h"
#include "shell/FormWindows.h"
#include "shell/QtInteraction.h"

#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace shell::test {

/// Runs `answer` on the next modal widget (message box, dialog) once it is up, from the event
/// loop the dialog runs; the answer must close it.
void WhenModal(std::function<void(QWidget*)> answer);
/// The text and icon of the next message box, closed with `button` (a QMessageBox standard
/// button, default its default one).
struct TSeenBox {
    QString Text;
    int Icon = 0;
    QStringList Buttons;
};
std::shared_ptr<TSeenBox> AnswerNextBox(int button = 0);

/// The context menu that opens next: the texts of its entries as shown (separators as "-",
/// disabled entries in brackets), then the entry with `choose` chosen by the keyboard, or the
/// menu closed with Escape when `choose` is empty or not shown.
struct TSeenMenu {
    QStringList Entries;
    bool Opened = false;
};
std::shared_ptr<TSeenMenu> AnswerNextMenu(const QString& choose = {});
/// A right-click in a widget as the window system delivers it: the press, the context menu
/// event, the release.
void RightClickOn(QWidget* w, QPoint at);

/// Types text into the widget with the focus, one key press per character (accents included).
void TypeText(const QString& text);
/// A key on the widget with Qt's focus.
void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
/// A left click in the middle of a widget (or at `at`).
void ClickOn(QWidget* w, QPoint at = {});
/// The texts a view paints inside one of its cells, in the order they are drawn, read from a
/// fresh painting of its viewport: what the operator sees there, whatever the model says.
QStringList DrawnTexts(QAbstractItemView& view, const QModelIndex& index);

/// A window with one model form drawn in it, shown and active.
class TShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A form owned by the application, sized so its controls fit.
    plat::TForm& NewForm(const std::string& caption = "Amostra");
    /// Draws the form in a shown, active top-level window; returns its view.
    TFormView& Show(plat::TForm& form);
    /// The widget of a control of the shown form (fails the test when none).
    template <class W = QWidget> W* WidgetOf(const plat::TControl& c) {
        QWidget* w = view_->WidgetOf(c);
        EXPECT_NE(w, nullptr) << c.Name();
        return qobject_cast<W*>(w);
    }
    /// The control view's focus widget.
    QWidget* FocusWidgetOf(const plat::TControl& c) { return view_->FocusWidgetOf(c); }

    std::unique_ptr<TFormWindows> windows_;
    std::unique_ptr<TQtInteraction> port_;
    std::unique_ptr<QWidget> window_;
    TFormView* view_ = nullptr;
};

} // namespace shell::test

namespace shell::test {

/// A zep-server of this build on a fresh demo database, on a free loopback port; stopped by the
/// destructor. Not started (Port() 0, Why() says why) when the build has no server.
class TServerProcess {
public:
    TServerProcess();
    ~TServerProcess();
    int Port() const { return port_; }
    const std::string& Why() const { return why_; }
    const std::string& Password() const { return password_; }
    /// The demo database file the server uses.
    const std::string& Database() const { return database_; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    int port_ = 0;
    std::string why_, password_, database_;
};

} // namespace shell::test
