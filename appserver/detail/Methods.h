#pragma once
/// The module's methods, one function each, and the argument helpers they share.
///
/// A new method is one entry in MethodTable.h and its function, written against TArgs: by the
/// time it runs, the call has passed its signature in server/ServerContract.cpp (count,
/// by-reference positions, kinds, fixed texts), so a method reads its arguments without checks
/// of its own.

#include "appserver/TransferModule.h"
#include "appserver/detail/PacketWriter.h"
#include "platform/data/Packet.h"
#include "platform/net/RemoteValue.h"

#include <map>
#include <optional>
#include <variant>

namespace zep::server::detail {

/// Positional arguments of a call that fits its method's signature.
class TArgs {
public:
    explicit TArgs(const plat::TCallRequest& request) : request_(request) {}
    /// The method called, for messages.
    const std::string& Method() const { return request_.Method; }
    /// An argument as text: empty for the empty value, the plain text of a number.
    std::string Text(std::size_t i) const;
    /// A code argument brought to its width.
    std::string Code(std::size_t i, int width) const;
    /// A date argument: nullopt for an empty value, an empty text or the zero date.
    std::optional<plat::TDateTime> Date(std::size_t i) const;
    const plat::TRemoteValue& Raw(std::size_t i) const { return request_.Args.at(i); }
    /// The call as it came, for what is keyed on the whole call (its retry key).
    const plat::TCallRequest& Request() const { return request_; }
    /// A packet argument decoded, once per call: the company check ahead of the method and the
    /// method read the same decoding (a batch's packet is tens of megabytes).
    const plat::TDataPacket& DataPacket(std::size_t i) const;
    const plat::TChangePacket& ChangePacket(std::size_t i) const;
    /// Lets go of a decoding the method no longer needs.
    void Forget(std::size_t i) const { decoded_.erase(i); }

private:
    const plat::TCallRequest& request_;
    mutable std::map<std::size_t, std::variant<plat::TDataPacket, plat::TChangePacket>> decoded_;
};

/// A reply holding a packet that a TPacketWriter wrote (only its texts are checked again).
plat::TCallReply PacketReply(std::string json);
/// Runs a query and writes its rows as a packet of the fields.
std::string QueryPacket(TDatabase& db, std::vector<plat::TFieldDef> fields, std::string_view sql,
                        const std::vector<plat::TValue>& params);

#define ZEP_METHOD(name) plat::TCallReply name(TCallEnv& env, const TArgs& args);
#include "appserver/detail/MethodTable.h"
#undef ZEP_METHOD

} // namespace zep::server::detail
