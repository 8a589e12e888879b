#pragma once
/// The remote data module "Zep00700.rdmTransferContabil": its methods, called by name.

#include "appserver/Database.h"
#include "appserver/NumberIssuer.h"
#include "appserver/ReferenceCache.h"
#include "platform/net/Transport.h"

#include <string>

namespace zep::server {

/// The only module this server offers.
inline constexpr const char* kTransferModuleName = "Zep00700.rdmTransferContabil";

/// What a call runs with: the worker's connection, the session's operator, the process's
/// number issuer and reference cache.
struct TCallEnv {
    TDatabase& Db;
    std::string Operator;
    TNumberIssuer& Numbers;
    TReferenceCache& References;
    /// The hash of the session's token, under which the session's retry keys are kept.
    std::string Session;
};

/// Runs a method of the module. Refusals throw EOperatorError with the operator's message;
/// an unknown method or a wrong number of arguments is refused the same way.
plat::TCallReply CallTransferModule(TCallEnv& env, const plat::TCallRequest& request);

} // namespace zep::server
