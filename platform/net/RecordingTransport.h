#pragma once
/// A scripted transport for tests: replies are set up in advance and every call is recorded.

#include "platform/net/Transport.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

/// One call as the recording transport received it.
struct TRecordedCall {
    std::string Token;
    /// The module bound when the call was made.
    std::string Server;
    TCallRequest Request;
};

/// Replies are scripted per method name: each Reply/Fail/Drop queues one answer, used once and in
/// order; Always sets the answer used when the queue of that method is empty. A call without an
/// answer throws std::logic_error naming the method and its arguments, so a test fails loudly
/// rather than the code under test seeing an error it might handle. Arguments and replies pass
/// through the wire encoding, so they behave as over TCP.
///
/// Copies share the script and the record; Factory() hands copies to a TNetConnection while the
/// test keeps its own to script and inspect. Each copy is a connection of its own (open flag and
/// bound module).
class TRecordingTransport : public ITransport {
public:
    TRecordingTransport();
    TRecordingTransport(const TRecordingTransport& other);
    ~TRecordingTransport() override;

    // ---- script
    /// Queues a reply for the next call of the method.
    TRecordingTransport& Reply(const std::string& method, TCallReply reply);
    TRecordingTransport& Reply(const std::string& method, TRemoteValue value);
    /// Queues an error reply (ERemoteError) for the next call of the method.
    TRecordingTransport& Fail(const std::string& method, int code, const std::string& message);
    /// Queues a dropped connection (ETransportError) for the next call of the method.
    TRecordingTransport& Drop(const std::string& method);
    /// The reply used whenever the method's queue is empty.
    TRecordingTransport& Always(const std::string& method, TCallReply reply);
    /// Makes the next `times` connects fail as an unreachable server at the connect's host and
    /// port would.
    TRecordingTransport& FailConnects(int times = 1);
    /// Makes module.open refuse with this error from now on (code 0 accepts again).
    TRecordingTransport& RefuseOpen(int code, const std::string& message);

    // ---- record
    /// Every call so far, in order (failed ones included).
    std::vector<TRecordedCall> Calls() const;
    /// The methods called so far, in order.
    std::vector<std::string> Methods() const;
    /// Connects attempted and module opens accepted so far.
    int ConnectCount() const;
    int OpenCount() const;
    /// The tokens of the session.logout requests seen.
    std::vector<std::string> Logouts() const;
    /// Queued answers not used yet (a test can require 0 at its end).
    int PendingReplies() const;
    /// Forgets the recorded calls and counts (the script stays).
    void ClearRecord();

    /// A factory of copies of this transport.
    TTransportFactory Factory() const;

    void Connect() override;
    bool IsOpen() const override;
    TLoginReply Login(const std::string& op, const std::string& password) override;
    void Logout(const std::string& token) override;
    void OpenModule(const std::string& token, const std::string& server) override;
    TCallReply Call(const std::string& token, const TCallRequest& request) override;
    void Close() noexcept override;

private:
    struct TState;
    std::shared_ptr<TState> state_;
    TTransportSettings settings_;
    bool open_ = false;
    std::string server_;
};

} // namespace plat
