#pragma once
/// The four commands that carry an operation through its situations (process, post, cancel the
/// posting, cancel the processing): their checks in their order, their catalogue keys and their
/// calls, in one place for the transfer screen's buttons and for a run over many operations.

#include "server/TransferContabilServer.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"
#include "platform/net/RemoteValue.h"

#include <functional>
#include <string>
#include <string_view>

namespace zep {

enum class TOperationCommand { Process, Post, CancelPosting, Cancel };

/// What the commands read of an operation's header.
struct TCommandOperation {
    std::string Company, Number, Responsible, Asset, Closing, Ident, Situation;
    plat::TDateTime Date;
};

/// Where the callers differ: how a refusal is told and how each call's reply is checked.
struct TCommandSeams {
    using TCall = std::function<plat::TRemoteValue()>;
    /// Tells the refusal of a catalogue key and ends the command: it must throw.
    std::function<void(const char* key)> Refuse;
    /// A short read before the write: the reply checked and loaded into the dataset.
    std::function<void(plat::TClientDataSet& target, const TCall& call)> Read;
    /// The command's one write, its reply checked.
    std::function<void(const TCall& call)> Write;
    /// The datasets the reads load: the asset's depreciation flags and the lot's situation.
    plat::TClientDataSet* Flags = nullptr;
    plat::TClientDataSet* Lot = nullptr;
};

/// The situation the command acts on.
std::string_view SituationFor(TOperationCommand command);

/// The key the command refuses another situation with; nullptr for the two cancels, which stop
/// without a message.
const char* WrongSituationKey(TOperationCommand command);

/// Accounting transfers of accounting closing are the only operations posted.
bool IsPosted(const TCommandOperation& op);

/// Runs the command on one operation: the situation check, the command's read where it makes
/// one (a revaluation's depreciation flags, a posting's lot), and its write. `kind` is the
/// operation kind the screen holds ("TC" or "R"): a revaluation's processing asks for the flags,
/// and the cancel first takes the kind of the operation's identification. Returns false when a
/// cancel stopped in another situation, without a call.
bool RunOperationCommand(TOperationCommand command, TTransferContabilServer& server,
                         const TCommandOperation& op, std::string& kind,
                         const TCommandSeams& seams);

} // namespace zep
