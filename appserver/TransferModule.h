#pragma once
/// The remote data module (zep::kServerName): its methods, called by name.

#include "appserver/Database.h"
#include "appserver/NumberIssuer.h"
#include "appserver/ReferenceCache.h"
#include "platform/net/Transport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zep::server {

/// What a call runs with: the worker's connection, the session's operator, the process's
/// number issuer and reference cache.
struct TCallEnv {
    TDatabase& Db;
    std::string Operator;
    TNumberIssuer& Numbers;
    TReferenceCache& References;
    /// The hash of the session's token, under which the session's retry keys are kept.
    std::string Session = {};
    /// Retry keys a session may hold; a keyed write past them is refused.
    int MaxSessionKeys = 20000;
    /// A connection of its own, for learning a write's fate when its commit broke off; none:
    /// that fate is reported as unknown.
    std::function<std::unique_ptr<TDatabase>()> OpenConnection = {};
    /// Until when a write whose commit broke off may look for its fate.
    std::chrono::steady_clock::time_point SettleBy = {};
};

/// Runs a method of the module. Refusals throw EOperatorError with the operator's message; a
/// method not served, or a call that does not fit the method's signature in the contract (the
/// one the screens check before sending), is refused the same way.
plat::TCallReply CallTransferModule(TCallEnv& env, const plat::TCallRequest& request);

/// The names of the methods this server serves, in the order they are registered.
std::vector<std::string_view> ServedMethods();

} // namespace zep::server
