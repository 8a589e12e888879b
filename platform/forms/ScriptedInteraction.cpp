/*
 * Plays the operator from a script: the Expect calls queue the dialogs a test foresees, and each
 * dialog method takes the front entry through Next, which throws when kind, text or message icon
 * differ. Order therefore matters across all kinds of dialog. Busy indications, cursors, status
 * texts, prints, charts, long runs and results need no expectation and are only recorded for the
 * test to read. The object installs itself as the application's interaction for its lifetime.
 */
#include "platform/forms/ScriptedInteraction.h"

#include "platform/data/DataSource.h"
#include "platform/forms/Form.h"

namespace plat {

const char* IconName(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Error:
        return "Error";
    case TMsgIcon::Information:
        return "Information";
    case TMsgIcon::Confirmation:
        return "Confirmation";
    case TMsgIcon::Warning:
        return "Warning";
    }
    return "?";
}

namespace {
std::string Describe(const TShownDialog& d) {
    switch (d.What) {
    case TShownDialog::Kind::Modal:
        return "modal form \"" + d.Text + "\"";
    case TShownDialog::Kind::Lookup:
        return "lookup dialog \"" + d.Text + "\"";
    case TShownDialog::Kind::List:
        return "list dialog \"" + d.Text + "\"";
    case TShownDialog::Kind::Search:
        return "search dialog";
    // Messages leave the switch to be described below, where the icon is part of the text.
    case TShownDialog::Kind::Message:
        break;
    }
    return std::string(IconName(d.Icon)) + " box \"" + d.Text + "\"";
}
} // namespace

// Remembers the interaction in place, if there is one, so that scripts can nest and the destructor
// can put it back.
TScriptedInteraction::TScriptedInteraction() {
    previous_ = Application().HasInteraction() ? &Application().Interaction() : nullptr;
    Application().SetInteraction(this);
}

TScriptedInteraction::~TScriptedInteraction() {
    // Restores only while this object is still the installed one, so it does not displace an
    // interaction set later. Expectations left over are not reported here; a test reads them from
    // Pending().
    if (Application().HasInteraction() && &Application().Interaction() == this)
        Application().SetInteraction(previous_);
}

TScriptedInteraction& TScriptedInteraction::ExpectMessage(std::string text, TMsgIcon icon,
                                                          int reply) {
    Expectation e;
    // The OK buttons are only a filler: Next does not compare buttons, and MessageBox checks the
    // reply against those of the real box.
    e.Dialog = {TShownDialog::Kind::Message, std::move(text), icon, TMsgButtons::OK};
    e.Reply = reply;
    expected_.push_back(std::move(e));
    return *this;
}

// The drive callback acts on the form in place of the operator and has to leave it closed, as
// ShowModal checks afterwards.
TScriptedInteraction& TScriptedInteraction::ExpectModal(std::string caption,
                                                        std::function<void(TForm&)> drive) {
    Expectation e;
    e.Dialog = {TShownDialog::Kind::Modal, std::move(caption), TMsgIcon::Information,
                TMsgButtons::OK};
    e.Drive = std::move(drive);
    expected_.push_back(std::move(e));
    return *this;
}

std::vector<std::string> TScriptedInteraction::Pending() const {
    std::vector<std::string> out;
    for (const auto& e : expected_)
        out.push_back(Describe(e.Dialog));
    return out;
}

// Matches a dialog with the front of the queue and hands back its scripted answer. The dialog is
// recorded first, so even an unexpected one appears among those shown, and a mismatch still uses
// up its expectation.
TScriptedInteraction::Expectation TScriptedInteraction::Next(const TShownDialog& shown) {
    shown_.push_back(shown);
    if (expected_.empty())
        throw EUnexpectedDialog("unexpected " + Describe(shown));
    Expectation e = std::move(expected_.front());
    expected_.pop_front();
    // The icon counts for messages only; other kinds carry a fixed Information icon.
    bool same = e.Dialog.What == shown.What && e.Dialog.Text == shown.Text &&
                (shown.What != TShownDialog::Kind::Message || e.Dialog.Icon == shown.Icon);
    if (!same)
        throw EUnexpectedDialog("unexpected " + Describe(shown) + " (expected " +
                                Describe(e.Dialog) + ")");
    return e;
}

int TScriptedInteraction::MessageBox(const std::string& text, const std::string&, TMsgIcon icon,
                                     TMsgButtons buttons) {
    Expectation e = Next({TShownDialog::Kind::Message, text, icon, buttons});
    // The reply must be a button the box offers: mrYes (6) fits a YesNo box but throws for OK or
    // OKCancel.
    bool fits = buttons == TMsgButtons::YesNo ? (e.Reply == mrYes || e.Reply == mrNo)
                : buttons == TMsgButtons::OK  ? e.Reply == mrOk
                                              : (e.Reply == mrOk || e.Reply == mrCancel);
    if (!fits)
        throw EUnexpectedDialog("the script answers \"" + text +
                                "\" with a button the box does not have");
    return e.Reply;
}

// Runs no loop of its own: the drive callback does everything before this returns. A form that is
// still modal afterwards is a script error, since its result would not be final.
int TScriptedInteraction::ShowModal(TForm& form) {
    Expectation e =
        Next({TShownDialog::Kind::Modal, form.Caption(), TMsgIcon::Information, TMsgButtons::OK});
    if (e.Drive)
        e.Drive(form);
    if (form.Modal())
        throw EUnexpectedDialog("the script left modal form \"" + form.Caption() + "\" open");
    return form.ModalResult();
}

void TScriptedInteraction::ShowBusy(int kind) {
    ++busyDepth_;
    busyKinds_.push_back(kind);
}

// Each hide must pair with an earlier show. Calls nest: two shows and one hide leave a depth of 1.
void TScriptedInteraction::HideBusy() {
    if (busyDepth_ == 0)
        throw EScriptFailure("busy indication hidden while not shown");
    --busyDepth_;
}

void TScriptedInteraction::CursorChanged(TCursor cursor) {
    cursors_.push_back(cursor);
}

void TScriptedInteraction::SetStatusText(const std::string& text) {
    statusTexts_.push_back(text);
}

// Writes no file and always reports success, so the cancelled case does not arise here.
bool TScriptedInteraction::Print(const TPaperDocument& document, const std::string& fileName) {
    printed_.emplace_back(document, fileName);
    return true;
}

bool TScriptedInteraction::ShowChart(const TChartDocument& document, bool onlyIfOpen) {
    // A refused update leaves no trace: neither the stored document nor the count changes.
    if (onlyIfOpen && !chartOpen_)
        return false;
    chart_ = document;
    chartOpen_ = true;
    ++chartsShown_;
    return true;
}

// Runs the work on the calling thread, so it has ended when this returns. If it throws, the
// exception passes to the caller and no run is recorded.
void TScriptedInteraction::RunWithProgress(const std::string& caption, ILongRun& run) {
    run.Run();
    runs_.emplace_back(caption, run.Progress());
}

void TScriptedInteraction::ShowResults(const TResultTable& table) {
    results_.push_back(table);
}

// The choose callback moves the dataset to the wanted row and returns true, or returns false to
// cancel.
TScriptedInteraction& TScriptedInteraction::ExpectLookup(std::string title,
                                                         std::function<bool(TDataSet&)> choose) {
    Expectation e;
    e.Dialog = {TShownDialog::Kind::Lookup, std::move(title), TMsgIcon::Information,
                TMsgButtons::OK};
    e.Choose = std::move(choose);
    expected_.push_back(std::move(e));
    return *this;
}

// The callback receives the keys marked on entry and edits them in place; returning false cancels.
TScriptedInteraction&
TScriptedInteraction::ExpectList(std::string title,
                                 std::function<bool(TDataSet&, std::vector<std::string>&)> choose) {
    Expectation e;
    e.Dialog = {TShownDialog::Kind::List, std::move(title), TMsgIcon::Information, TMsgButtons::OK};
    e.ChooseMany = std::move(choose);
    expected_.push_back(std::move(e));
    return *this;
}

TScriptedInteraction& TScriptedInteraction::ExpectSearch(std::function<void(TDataSet&)> find) {
    Expectation e;
    // A search has no title, so the text stays empty on both sides and the kind alone decides the
    // match.
    e.Dialog = {TShownDialog::Kind::Search, {}, TMsgIcon::Information, TMsgButtons::OK};
    e.Find = std::move(find);
    expected_.push_back(std::move(e));
    return *this;
}

bool TScriptedInteraction::ChooseRow(TDataSource& source, const std::string& title) {
    Expectation e =
        Next({TShownDialog::Kind::Lookup, title, TMsgIcon::Information, TMsgButtons::OK});
    // Checked after Next, so the dialog is already recorded and its expectation used up when this
    // throws.
    if (!source.DataSet())
        throw EScriptFailure("lookup dialog \"" + title + "\" has no dataset");
    // Without a callback the lookup counts as cancelled.
    return e.Choose ? e.Choose(*source.DataSet()) : false;
}

bool TScriptedInteraction::ChooseRows(TDataSource& source, const std::string&,
                                      const std::string& title, std::vector<std::string>& chosen) {
    Expectation e = Next({TShownDialog::Kind::List, title, TMsgIcon::Information, TMsgButtons::OK});
    if (!source.DataSet())
        throw EScriptFailure("list dialog \"" + title + "\" has no dataset");
    // The script works on a copy, so a cancelled dialog leaves the caller's keys unchanged even if
    // the callback edited them.
    std::vector<std::string> keys = chosen;
    if (!e.ChooseMany || !e.ChooseMany(*source.DataSet(), keys))
        return false;
    chosen = std::move(keys);
    return true;
}

void TScriptedInteraction::Search(TDataSet& dataset) {
    Expectation e = Next({TShownDialog::Kind::Search, {}, TMsgIcon::Information, TMsgButtons::OK});
    // The callback makes the found row current itself; without one the dataset stays where it is.
    if (e.Find)
        e.Find(dataset);
}

} // namespace plat
