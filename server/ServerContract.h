#pragma once
/// The methods of the application server's remote data module, with their argument lists.
///
/// Every call goes through CallServer, which checks the arguments against the method's signature
/// before anything is sent, so a call with the wrong number or kind of arguments fails in the
/// tests of the screen that makes it rather than as a puzzling server reply at the operator's desk.

#include "platform/net/NetConnection.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zep {

/// Name of the remote data module the screens' connection opens.
inline constexpr std::string_view kServerName = "Zep00700.rdmTransferContabil";

/// Kind of one positional argument.
enum class TArgKind {
    Text,    ///< a text value (codes are texts throughout)
    Date,    ///< a date value
    Changes, ///< a change or data packet, or the empty value when a dataset has no changes
    RefText, ///< a text variable of the caller passed by reference
};

/// One argument of a method's signature.
struct TParamSpec {
    std::string_view Name; ///< what the argument is, for messages about a wrong call
    TArgKind Kind;
    /// For arguments the module always sends with the same text (the simulation indicator "R",
    /// the empty text of the processing steps): that text.
    std::optional<std::string_view> Fixed = {};
};

/// What a method answers with.
enum class TReplyKind {
    Packet, ///< a data packet, loaded into the dataset named by Target
    Text,   ///< a text (the next operation or item number, zero-padded to the field's width)
    Number, ///< a number (the count of the existence check)
    None,   ///< nothing besides success or an error
};

/// The signature of one remote method.
struct TMethodSpec {
    std::string_view Name;          ///< the method's name on the server, case included
    std::vector<TParamSpec> Params; ///< positional arguments in order
    TReplyKind Reply;
    /// The dataset that takes the reply's packet, when there is one.
    std::string_view Target = {};
    /// False for the two number-issuing calls, whose reply is used as it comes instead of
    /// passing the library's reply check.
    bool CheckedReply = true;
};

/// The 29 methods of the remote data module.
const std::vector<TMethodSpec>& ServerMethods();

/// The signature of a method, or nullptr when the module has no method of that name.
const TMethodSpec* FindServerMethod(std::string_view name);

/// Checks a call against its method's signature.
/// @warning Throws std::logic_error, naming the method and the expected signature, for an unknown
/// method, a wrong number of arguments, a value where a reference belongs or the reverse, a value
/// of another kind (a number or an empty value for a text), or a fixed argument with another text.
void CheckServerCall(std::string_view method, const std::vector<plat::TArg>& args);

/// Checks the call (CheckServerCall) and then calls the method on the connection. By-reference
/// variables receive the server's new values; server and connection failures are thrown as
/// TNetConnection::Call throws them.
plat::TRemoteValue CallServer(plat::TNetConnection& conn, std::string_view method,
                              std::vector<plat::TArg> args);

} // namespace zep
