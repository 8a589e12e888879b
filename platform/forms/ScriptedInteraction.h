#pragma once
/// A scripted interaction port for tests: every dialog must be expected, in order.

#include "platform/forms/Application.h"
#include "platform/forms/Interaction.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace plat {

/// A dialog the script did not expect (or expected differently); carries what was shown.
class EUnexpectedDialog : public EScriptFailure {
public:
    using EScriptFailure::EScriptFailure;
};

/// One dialog shown through the port.
struct TShownDialog {
    enum class Kind { Message, Modal, Lookup, List, Search };
    Kind What = Kind::Message;
    std::string Text; ///< message text, the form's caption, or the dialog's title
    TMsgIcon Icon = TMsgIcon::Information;
    TMsgButtons Buttons = TMsgButtons::OK;
};

/// Answers dialogs from a script and records them. A dialog that does not match the next
/// expectation throws EUnexpectedDialog with the text it showed.
class TScriptedInteraction : public IInteraction {
public:
    /// Installs itself as the application's port; the destructor puts the previous one back.
    TScriptedInteraction();
    ~TScriptedInteraction() override;

    /// Expects a message box with this text and icon, answered with `reply`.
    TScriptedInteraction& ExpectMessage(std::string text, TMsgIcon icon, int reply = mrOk);
    /// Expects an error box with this text.
    TScriptedInteraction& ExpectError(std::string text) {
        return ExpectMessage(std::move(text), TMsgIcon::Error, mrOk);
    }
    /// Expects a modal form with this caption; `drive` acts on it and must close it.
    TScriptedInteraction& ExpectModal(std::string caption, std::function<void(TForm&)> drive);

    /// Expects the lookup dialog with this title; `choose` acts on the offered dataset (moves
    /// to a row) and returns whether the operator chose it.
    TScriptedInteraction& ExpectLookup(std::string title, std::function<bool(TDataSet&)> choose);
    /// Expects the list dialog with this title; `choose` gets the offered dataset and the keys
    /// marked on entry, changes them, and returns whether the operator confirmed.
    TScriptedInteraction&
    ExpectList(std::string title,
               std::function<bool(TDataSet&, std::vector<std::string>& chosen)> choose);
    /// Expects the search dialog; `find` moves the dataset to the row found.
    TScriptedInteraction& ExpectSearch(std::function<void(TDataSet&)> find);

    /// Dialogs still expected.
    std::vector<std::string> Pending() const;
    /// Everything shown so far.
    const std::vector<TShownDialog>& Shown() const { return shown_; }
    /// Busy indications shown and not yet hidden.
    int BusyDepth() const { return busyDepth_; }
    /// Every ShowBusy kind, in order.
    const std::vector<int>& BusyKinds() const { return busyKinds_; }
    /// Every cursor set, in order.
    const std::vector<TCursor>& Cursors() const { return cursors_; }
    /// Every status text set, in order (status texts need no expectation).
    const std::vector<std::string>& StatusTexts() const { return statusTexts_; }
    /// The status line as it stands.
    std::string StatusText() const { return statusTexts_.empty() ? "" : statusTexts_.back(); }

    int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                   TMsgButtons buttons) override;
    int ShowModal(TForm& form) override;
    void ShowBusy(int kind) override;
    void HideBusy() override;
    void CursorChanged(TCursor cursor) override;
    bool ChooseRow(TDataSource& source, const std::string& title) override;
    bool ChooseRows(TDataSource& source, const std::string& keyField, const std::string& title,
                    std::vector<std::string>& chosen) override;
    void Search(TDataSet& dataset) override;
    void SetStatusText(const std::string& text) override;
    /// Keeps the document; the file is not written.
    bool Print(const TPaperDocument& document, const std::string& fileName) override;
    /// Keeps the document as the open window's.
    bool ShowChart(const TChartDocument& document, bool onlyIfOpen) override;
    /// Runs the work here and now, on this thread.
    void RunWithProgress(const std::string& caption, ILongRun& run) override;
    /// Keeps the table.
    void ShowResults(const TResultTable& table) override;

    /// The captions of the long runs, in order, and the progress each ended with.
    const std::vector<std::pair<std::string, TRunProgress>>& Runs() const { return runs_; }
    /// The result tables shown, in order.
    const std::vector<TResultTable>& Results() const { return results_; }

    /// The documents printed, with the file name each offered.
    const std::vector<std::pair<TPaperDocument, std::string>>& Printed() const { return printed_; }
    /// The chart window's document, while it is open.
    const TChartDocument* Chart() const { return chartOpen_ ? &chart_ : nullptr; }
    /// How many times the chart window was shown or changed.
    int ChartsShown() const { return chartsShown_; }
    /// The operator closes the chart window.
    void CloseChart() { chartOpen_ = false; }

private:
    struct Expectation {
        TShownDialog Dialog;
        int Reply = mrOk;
        std::function<void(TForm&)> Drive;
        std::function<bool(TDataSet&)> Choose;
        std::function<bool(TDataSet&, std::vector<std::string>&)> ChooseMany;
        std::function<void(TDataSet&)> Find;
    };
    Expectation Next(const TShownDialog& shown);

    std::deque<Expectation> expected_;
    std::vector<TShownDialog> shown_;
    int busyDepth_ = 0;
    std::vector<int> busyKinds_;
    std::vector<TCursor> cursors_;
    std::vector<std::string> statusTexts_;
    std::vector<std::pair<TPaperDocument, std::string>> printed_;
    TChartDocument chart_;
    bool chartOpen_ = false;
    int chartsShown_ = 0;
    std::vector<std::pair<std::string, TRunProgress>> runs_;
    std::vector<TResultTable> results_;
    IInteraction* previous_ = nullptr;
};

/// The icon's name ("Error"), for failure texts.
const char* IconName(TMsgIcon icon);

} // namespace plat
