#pragma once
/// The interaction port: everything the model asks of the person in front of the screen.

#include "platform/forms/Graphics.h"
#include "platform/forms/Paper.h"

#include <string>
#include <vector>

namespace plat {

class TDataSet;
class TDataSource;
class TForm;

/// Icon of a message box.
enum class TMsgIcon { Error, Information, Confirmation, Warning };
/// Buttons of a message box.
enum class TMsgButtons { OK, YesNo, OKCancel };

/// Results of message boxes and modal forms; the numbers are the platform's (Yes is 6).
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

/// Where a long run stands: the part done and the line shown under the bar.
struct TRunProgress {
    long long Done = 0, Total = 0;
    std::string Text;
};

/// A long run the operator watches and may stop (a command over many records).
class ILongRun {
public:
    virtual ~ILongRun() = default;
    /// Does the work, once, on a thread of its own: it must touch no form or dataset of the
    /// screens.
    virtual void Run() = 0;
    /// Asks the work to stop after what is in flight; from any thread.
    virtual void Stop() noexcept = 0;
    /// From any thread, while the work runs and after.
    virtual TRunProgress Progress() const = 0;
};

/// A table of results the operator reads, copies or exports.
struct TResultTable {
    std::string Caption, Summary;
    std::vector<std::string> Titles;
    std::vector<std::vector<std::string>> Rows;
};

/// Implemented by the desktop shell with real dialogs and by TScriptedInteraction for tests.
/// Every method is pure, so an implementation that forgets a dialog does not compile.
class IInteraction {
public:
    virtual ~IInteraction() = default;

    /// Shows a message and waits for a button; returns the button as a modal result.
    virtual int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                           TMsgButtons buttons) = 0;
    /// Runs the form until it closes; returns its modal result.
    virtual int ShowModal(TForm& form) = 0;
    /// Shows the busy indication of a kind (the suite's kinds: 6 while reading, 1 while writing).
    virtual void ShowBusy(int kind) = 0;
    virtual void HideBusy() = 0;
    /// The screen cursor changed.
    virtual void CursorChanged(TCursor cursor) = 0;

    /// The lookup dialog: offers the rows of the source's open, non-empty dataset (its visible
    /// fields as columns, with their labels and widths) under a title. True when the operator
    /// chose a row, which is then the dataset's current row; false when cancelled.
    virtual bool ChooseRow(TDataSource& source, const std::string& title) = 0;
    /// The multi-choice list dialog: the rows with a mark each; `chosen` holds the keys (values
    /// of keyField) marked on entry and, when the operator confirms, the keys marked on return
    /// in the dataset's order. False when cancelled (`chosen` unchanged).
    virtual bool ChooseRows(TDataSource& source, const std::string& keyField,
                            const std::string& title, std::vector<std::string>& chosen) = 0;
    /// The search dialog on an open dataset: the row the operator finds becomes current.
    virtual void Search(TDataSet& dataset) = 0;
    /// The status line under the screens: a count or a long run's progress, set by a screen.
    /// It takes no focus, blocks nothing and stays until the next text; an empty text clears it.
    virtual void SetStatusText(const std::string& text) = 0;
    /// Puts a document on paper: the shell asks where to save it as a PDF, offering `fileName`,
    /// and writes it. False when the operator cancelled. A failure to write throws.
    virtual bool Print(const TPaperDocument& document, const std::string& fileName) = 0;
    /// Shows the chart window with the document, or changes what the open one shows; with
    /// `onlyIfOpen` a closed window stays closed. True when the window shows the document.
    virtual bool ShowChart(const TChartDocument& document, bool onlyIfOpen) = 0;
    /// Runs the work while a window shows its progress and a stop button; returns when the
    /// work has ended. An exception of the work is thrown here.
    virtual void RunWithProgress(const std::string& caption, ILongRun& run) = 0;
    /// Shows the table until the operator closes it.
    virtual void ShowResults(const TResultTable& table) = 0;
};

} // namespace plat
