#pragma once
/// The shell's main window: the MDI area the module's screens open in, the menu that opens the
/// module, the "Janela" menu of the open screens, "Ajuda → Sobre", and the status bar with the
/// operator and the company database. It opens over the whole available screen.

#include <QMainWindow>

#include <memory>
#include <set>
#include <string>

class QLabel;
class QMdiArea;
class QMenu;
class QSettings;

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

    /// The "Janela" menu: arranging commands, then the open screens, the active one checked.
    QMenu* WindowMenu() const;
    /// What "Ajuda → Sobre" shows: the product and its version.
    static QString AboutText();
    /// What "Ajuda → Teclas de atalho" shows: the keys a keyboard user needs, by where they
    /// work, as a table (rich text).
    static QString ShortcutsText();
    /// The window's size, position and maximized state, each screen's maximized state, and the
    /// column widths of the screens' grids, kept between sessions by the caller (the shell's
    /// settings; tests keep none, so every test sees the design's layout). RestoreLayout applies
    /// them now and to every screen opened later, whose widths are kept again when it closes;
    /// `settings` must outlive the window.
    void SaveLayout(QSettings& settings) const;
    void RestoreLayout(QSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FillWindowMenu();
    /// What was kept for the screens open now: their widths and whether they were maximized.
    void RestoreScreens();
    /// Moves and shrinks the window until its frame lies on the screen's available area.
    void FitOnScreen();

    TShellSession& session_;
    TFormWindows& windows_;
    std::string packagePath_;
    std::unique_ptr<TPackage> package_;
    QMdiArea* mdi_;
    QLabel* operator_;
    QLabel* database_;
    QLabel* status_;
    QMenu* windowMenu_;
    QSettings* layout_ = nullptr;
    std::set<const void*> restored_; ///< screens whose kept state was applied
};

} // namespace shell
