#pragma once
/// The shell's main window: the MDI area the module's screens open in, the menu that opens the
/// module, and the status bar with the operator and the company database.

#include <QMainWindow>

#include <memory>
#include <string>

class QLabel;
class QMdiArea;

namespace shell {

class TFormWindows;
class TPackage;
class TShellSession;

class TMainWindow : public QMainWindow {
public:
    /// packagePath: the module package, loaded when the module is first opened.
    TMainWindow(TShellSession& session, TFormWindows& windows, std::string packagePath,
                QWidget* parent = nullptr);
    ~TMainWindow() override;

    QMdiArea* MdiArea() const { return mdi_; }
    /// Loads the package (once) and calls its IniProc, as the module's menu item does. A package
    /// that cannot be loaded, or fails to open, is reported in a message box; returns false then.
    bool OpenModule();
    /// Shows the session's operator and database.
    void ShowSession();
    /// The status bar's texts, for tests.
    QString OperatorText() const;
    QString DatabaseText() const;
    /// The screens' status line (a count, a run's progress), painted at once so a long run
    /// shows it while it blocks the event loop.
    void ShowStatusText(const QString& text);
    QString StatusText() const;

private:
    TShellSession& session_;
    TFormWindows& windows_;
    std::string packagePath_;
    std::unique_ptr<TPackage> package_;
    QMdiArea* mdi_;
    QLabel* operator_;
    QLabel* database_;
    QLabel* status_;
};

} // namespace shell
