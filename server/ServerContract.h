#pragma once
/// The methods of the application server's remote data module, with their argument lists.
///
/// Every call goes through CallServer, which checks the arguments against the method's signature
/// before anything is sent, so a call with the wrong number or kind of arguments fails in the
/// tests of the screen that makes it rather than as a puzzling server reply at the operator's desk.

#include "platform/net/NetConnection.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

/// Name of the remote data module the screens' connection opens.
inline constexpr std::string_view kServerName = "Zep00700.rdmTransferContabil";

/// The name of the argument that says which company a call is about; the server checks the
/// operator's access to it on every method that has one.
inline constexpr std::string_view kCompanyParam = "company";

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

/// The 30 methods of the remote data module.
const std::vector<TMethodSpec>& ServerMethods();

/// The signature of a method, or nullptr when the module has no method of that name.
const TMethodSpec* FindServerMethod(std::string_view name);

/// Where a call departs from its method's signature: the first fault found, for each side to word
/// in its own way (the client as a programming error, the server as a refusal to the operator).
struct TCallFault {
    enum class TWhat {
        NoSuchMethod, ///< the module has no method of that name
        Count,        ///< another number of arguments
        Reference,    ///< a value where a reference belongs, or the reverse
        Kind,         ///< a value of another kind
        FixedText,    ///< a fixed argument with another text
    };
    TWhat What;
    /// The method's signature; nullptr for NoSuchMethod.
    const TMethodSpec* Method = nullptr;
    /// The argument at fault (0-based); for Count, the number of arguments given.
    std::size_t Arg = 0;
};

/// How a value's kind must match its argument's kind.
enum class TKindMatch {
    /// What the screens send: a text is a text, a date a date.
    Exact,
    /// What the server reads: a text argument also takes the empty value, a number or a date
    /// (read as their plain text), a date argument the empty value or a text (read as a date),
    /// since other clients than these screens may call it.
    Readable,
};

/// The first fault of a call as it travels: the values in order and the 0-based positions of
/// the by-reference ones. nullopt when the call fits its signature.
std::optional<TCallFault> FindCallFault(std::string_view method,
                                        const std::vector<plat::TRemoteValue>& args,
                                        const std::vector<std::size_t>& byRef,
                                        TKindMatch match = TKindMatch::Exact);

/// The name of a kind of argument ("text", "date", "changes", "text by reference").
const char* KindName(TArgKind kind);

/// The method's signature written out: "GetItBem(company: text, ...)".
std::string Signature(const TMethodSpec& m);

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
