#pragma once
/// The suite's utility functions: codes, texts, dates, error messages and reply checks.

#include "platform/data/Value.h"
#include "platform/net/RemoteValue.h"

#include <functional>
#include <string>
#include <string_view>

namespace plat {
class TWinControl;
class TClientDataSet;
class TDBGrid;
class TForm;
} // namespace plat

namespace Consiste {

/// Brings a code to its width: a code made only of digits gets leading zeros ("1" with width 2
/// is "01", "7" with width 3 is "007"); anything else comes back trimmed. A code already at or
/// past its width is only trimmed.
std::string Ajusta(std::string_view text, int width);
/// The text without blanks (or other control characters) at either end.
std::string AllTrim(std::string_view text);
/// True when the text is empty or holds only blanks.
bool EmptyString(std::string_view text);
/// Edit mask of date edits: dd/mm/yyyy, literals stored, blank '_'.
std::string DateMask();
/// First day of the date's month (time dropped).
plat::TDateTime PriDiaMes(plat::TDateTime date);

/// What follows an error message.
enum class TAfterError {
    /// The current action ends silently (plat::EAbort): a field exit keeps the focus, a post is
    /// refused, a command stops.
    Abort,
    /// The caller goes on.
    Continue,
};

/// Shows an error message box with the text, then does what `after` says.
void MensErro(const std::string& text, TAfterError after = TAfterError::Abort);

/// Runs a remote call and checks its reply: an error reply, an unreachable server or a timeout
/// is shown with the server's message through MensErro and ends the action; otherwise the reply
/// comes back (an empty value when the message lets the caller go on).
plat::TRemoteValue CheckResultServ(const std::function<plat::TRemoteValue()>& call,
                                   TAfterError after = TAfterError::Abort, int = 0);
/// Loads a reply's data packet into a dataset, replacing its content. A reply that holds no
/// packet is a fault of the server, shown like an error reply.
void LoadReply(plat::TClientDataSet& target, const plat::TRemoteValue& reply);

/// The index of the grid's column showing a field (case-insensitive), -1 when none does.
int IndiceCol(const plat::TDBGrid& grid, std::string_view fieldName);
/// The text of a field's cell on the grid's current row: while the in-cell editor is open on
/// that column, the text being typed (which has not reached the field yet); otherwise the
/// field's text (`editText` true: its edit text, false: its display text).
std::string GridText(const plat::TDBGrid& grid, std::string_view fieldName, bool editText = true);
/// Called before saving: writes what the focused control holds into its field, without running
/// the control's exit handler. Command buttons take no focus, so a code typed just before
/// confirm still reaches its field.
void RefreshGrid(plat::TForm& screen);

/// Enables or disables the direct children of a container. Only the direct children: a deeper
/// pass would enable the display-only edits that must stay disabled inside an enabled panel.
void SetChildEnabled(plat::TWinControl& container, bool enabled);

} // namespace Consiste
