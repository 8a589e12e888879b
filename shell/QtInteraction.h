#pragma once
/// The interaction port on real Qt dialogs.

#include "platform/forms/Interaction.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace shell::paper {
class TChartWindow;
}
class QWidget;

namespace shell {

class TFormWindows;

/// Message boxes with the platform's icons and buttons, modal forms in modal windows, the busy
/// indication and the wait cursor. Installs itself as the application's port while it lives.
///
/// An action that fails on an expired session does not show the server's error: the operator
/// is asked to log in again (OnSessionExpired) and the action runs again (see RunUserAction).
class TQtInteraction : public plat::IInteraction {
public:
    explicit TQtInteraction(TFormWindows& windows);
    ~TQtInteraction() override;
    TQtInteraction(const TQtInteraction&) = delete;
    TQtInteraction& operator=(const TQtInteraction&) = delete;

    int MessageBox(const std::string& text, const std::string& caption, plat::TMsgIcon icon,
                   plat::TMsgButtons buttons) override;
    int ShowModal(plat::TForm& form) override;
    void ShowBusy(int kind) override;
    void HideBusy() override;
    void CursorChanged(plat::TCursor cursor) override;
    bool ChooseRow(plat::TDataSource& source, const std::string& title) override;
    bool ChooseRows(plat::TDataSource& source, const std::string& keyField,
                    const std::string& title, std::vector<std::string>& chosen) override;
    void Search(plat::TDataSet& dataset) override;
    void SetStatusText(const std::string& text) override;
    bool Print(const plat::TPaperDocument& document, const std::string& fileName) override;
    bool ShowChart(const plat::TChartDocument& document, bool onlyIfOpen) override;
    void RunWithProgress(const std::string& caption, plat::ILongRun& run) override;
    void ShowResults(const plat::TResultTable& table) override;

    /// The projection's window while it is open (nullptr otherwise).
    QWidget* ChartWindow() const;
    /// The last progress line the last long run's window showed.
    const QString& LastProgress() const { return lastProgress_; }

    /// Shows a screen's status text (the main window sets it; none before there is one).
    std::function<void(const QString&)> OnStatusText;
    /// Runs the login again after the session expired; true when the operator logged in.
    std::function<bool()> OnSessionExpired;
    /// True once after an expired session was renewed, so the failed action runs again.
    bool TakeRetry();

    /// The busy indication's window while one is shown (nullptr otherwise).
    QWidget* BusyWindow() const { return busy_; }
    /// The busy kinds shown and not yet hidden, innermost last.
    const std::vector<int>& BusyKinds() const { return busyKinds_; }
    /// The text the busy indication shows for a kind.
    static std::string BusyText(int kind);

    /// Asks where to save a PDF, offering a name; empty when cancelled. Replaceable (tests).
    static std::function<QString(QWidget* parent, const QString& name)>& PdfFileChooser();

private:
    bool SessionExpiredNow();
    int ShowBox(const std::string& text, const std::string& caption, plat::TMsgIcon icon,
                plat::TMsgButtons buttons);

    TFormWindows& windows_;
    plat::IInteraction* previous_ = nullptr;
    QPointer<QWidget> busy_;
    /// The window active when the indication came, given the activation back when it goes.
    QPointer<QWidget> activeBeforeBusy_;
    QPointer<QLabel> busyText_;
    QPointer<paper::TChartWindow> chart_;
    QString lastProgress_;
    std::vector<int> busyKinds_;
    bool waitCursor_ = false;
    bool retry_ = false;
    bool mayRenew_ = true;
};

} // namespace shell
