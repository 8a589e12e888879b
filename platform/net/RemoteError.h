#pragma once
/// Errors of remote calls.

#include "platform/data/Value.h"

#include <string>

namespace plat {

/// The server answered a request with an error. what() is the server's message for the operator;
/// Code() is one of the error codes of platform/net/Protocol.h (kErrServer for the usual refusals).
/// Server-side handlers throw it to choose the code of their error reply.
class ERemoteError : public EOperatorError {
public:
    ERemoteError(int code, const std::string& message) : EOperatorError(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

/// The connection to the server failed: unreachable, dropped, timed out, or the bytes received
/// were not a valid reply. The connection is closed when this is raised; the next call connects
/// again.
class ETransportError : public EOperatorError {
public:
    using EOperatorError::EOperatorError;
};

} // namespace plat
