/*
 * Plays the server for a connection inside a test: it takes answers from a script and keeps a
 * record of what was asked. Script and record sit in one shared state, so the copy a test holds
 * and the copies made by the factory see the same queues and counts, while the open flag, settings
 * and bound module belong to each copy. A call must follow a connect; it is encoded, decoded and
 * recorded, then matched with the next queued answer of its method, or else with the standing one.
 * That answer becomes an exception or a reply that is itself encoded and decoded.
 */
#include "platform/net/RecordingTransport.h"

#include "platform/data/Format.h"
#include "platform/net/RemoteError.h"
#include "platform/net/detail/Texts.h"
#include "platform/net/detail/Wire.h"

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>

namespace plat {
namespace {

// One scripted outcome. What decides which other members count: Reply for a reply, Code and
// Message for a failure, none of them for a drop.
struct TAnswer {
    enum class Kind { Reply, Fail, Drop };
    Kind What = Kind::Reply;
    TCallReply Reply;
    int Code = 0;
    std::string Message;
};

std::string Describe(const TRemoteValue& v) {
    switch (v.GetKind()) {
    case TRemoteValue::Kind::Empty:
        return "empty";
    case TRemoteValue::Kind::Text:
        return "\"" + v.Text() + "\"";
    case TRemoteValue::Kind::Number:
        return FloatToText(v.Number());
    case TRemoteValue::Kind::Date:
        return DateTimeToIso(v.Date());
    case TRemoteValue::Kind::Packet:
        return "packet";
    }
    return "?";
}

// Renders a call for the unexpected-call message, marking by-reference positions. With arguments
// "01" and "TC" and ByRef {1}, GetItBem gives GetItBem("01", ref "TC").
std::string Describe(const TCallRequest& call) {
    std::string s = call.Method + "(";
    for (std::size_t i = 0; i < call.Args.size(); ++i) {
        if (i)
            s += ", ";
        for (std::size_t r : call.ByRef)
            if (r == i)
                s += "ref ";
        s += Describe(call.Args[i]);
    }
    return s + ")";
}

} // namespace

struct TRecordingTransport::TState {
    std::map<std::string, std::deque<TAnswer>> Queues;
    std::map<std::string, TCallReply> Always;
    std::vector<TRecordedCall> Calls;
    int Connects = 0;
    int Opens = 0;
    std::vector<std::string> Logouts;
    // Connects still to fail; each failing one takes one off.
    int FailConnects = 0;
    // Zero accepts module opens; any other value refuses each one until it is set back.
    int RefuseCode = 0;
    std::string RefuseMessage;
};

TRecordingTransport::TRecordingTransport() : state_(std::make_shared<TState>()) {}
// Shares the state but not the settings, open flag or module, so a copy of an open transport
// starts closed.
TRecordingTransport::TRecordingTransport(const TRecordingTransport& other) : state_(other.state_) {}
TRecordingTransport::~TRecordingTransport() = default;

TRecordingTransport& TRecordingTransport::Reply(const std::string& method, TCallReply reply) {
    state_->Queues[method].push_back(TAnswer{TAnswer::Kind::Reply, std::move(reply), 0, {}});
    return *this;
}

TRecordingTransport& TRecordingTransport::Reply(const std::string& method, TRemoteValue value) {
    return Reply(method, TCallReply{std::move(value), {}});
}

TRecordingTransport& TRecordingTransport::Fail(const std::string& method, int code,
                                               const std::string& message) {
    state_->Queues[method].push_back(TAnswer{TAnswer::Kind::Fail, {}, code, message});
    return *this;
}

TRecordingTransport& TRecordingTransport::Drop(const std::string& method) {
    state_->Queues[method].push_back(TAnswer{TAnswer::Kind::Drop, {}, 0, {}});
    return *this;
}

TRecordingTransport& TRecordingTransport::Always(const std::string& method, TCallReply reply) {
    state_->Always[method] = std::move(reply);
    return *this;
}

TRecordingTransport& TRecordingTransport::FailConnects(int times) {
    state_->FailConnects = times;
    return *this;
}

TRecordingTransport& TRecordingTransport::RefuseOpen(int code, const std::string& message) {
    state_->RefuseCode = code;
    state_->RefuseMessage = message;
    return *this;
}

std::vector<TRecordedCall> TRecordingTransport::Calls() const {
    return state_->Calls;
}

std::vector<std::string> TRecordingTransport::Methods() const {
    std::vector<std::string> names;
    for (const auto& c : state_->Calls)
        names.push_back(c.Request.Method);
    return names;
}

int TRecordingTransport::ConnectCount() const {
    return state_->Connects;
}
std::vector<std::string> TRecordingTransport::Logouts() const {
    return state_->Logouts;
}

int TRecordingTransport::OpenCount() const {
    return state_->Opens;
}

// Counts queued answers only; standing answers and connect failures still due are left out. Two
// replies and a drop queued for one method give 2 after one call.
int TRecordingTransport::PendingReplies() const {
    int n = 0;
    for (const auto& [method, queue] : state_->Queues)
        n += static_cast<int>(queue.size());
    return n;
}

void TRecordingTransport::ClearRecord() {
    state_->Calls.clear();
    state_->Connects = 0;
    state_->Opens = 0;
    state_->Logouts.clear();
}

TTransportFactory TRecordingTransport::Factory() const {
    // The lambda owns a copy, so the shared state lives as long as the factory does, even after
    // the test's own object is gone.
    TRecordingTransport self(*this);
    return [self](const TTransportSettings& settings) {
        auto t = std::make_unique<TRecordingTransport>(self);
        t->settings_ = settings;
        return t;
    };
}

void TRecordingTransport::Connect() {
    if (open_)
        return;
    // Counted before the scripted failure: after FailConnects(2), the third connect opens and the
    // count is 3. Connecting while open counts nothing.
    ++state_->Connects;
    if (state_->FailConnects > 0) {
        --state_->FailConnects;
        throw ETransportError(detail::UnreachableText(settings_.Host, settings_.Port));
    }
    open_ = true;
    // A new connection has no module bound, so a call made before OpenModule is recorded with an
    // empty Server.
    server_.clear();
}

bool TRecordingTransport::IsOpen() const {
    return open_;
}

TLoginReply TRecordingTransport::Login(const std::string& op, const std::string&) {
    // The screens log in through the shell, never through their connection.
    throw std::logic_error("TRecordingTransport: session.login of '" + op + "' is not recorded");
}

void TRecordingTransport::Logout(const std::string& token) {
    if (!open_)
        throw ETransportError(detail::kDroppedText);
    state_->Logouts.push_back(token);
}

void TRecordingTransport::OpenModule(const std::string&, const std::string& server) {
    if (!open_)
        throw ETransportError(detail::kDroppedText);
    // A refusal leaves the connection open and its earlier binding unchanged, and is not counted
    // as an open.
    if (state_->RefuseCode != 0)
        throw ERemoteError(state_->RefuseCode, state_->RefuseMessage);
    ++state_->Opens;
    server_ = server;
}

TCallReply TRecordingTransport::Call(const std::string& token, const TCallRequest& request) {
    if (!open_)
        throw ETransportError(detail::kDroppedText);
    // The request and the reply make the trip through the wire encoding, so what is recorded and
    // returned is what a server and a client would see.
    const std::string frame =
        detail::EncodeCallRequest(1, token, request, rpc::kDefaultMaxMessageSize);
    detail::TPayload payload;
    payload.Assign(detail::FramePayload(frame));
    detail::TRequest received = detail::DecodeRequest(payload);
    // Recorded before an answer is looked up, so calls that fail, drop or have no script still
    // appear in the record.
    state_->Calls.push_back(TRecordedCall{token, server_, received.Call});

    TAnswer answer;
    auto q = state_->Queues.find(request.Method);
    // A used-up queue stays in the map, so it must also be checked for emptiness before the
    // standing answer gets its turn.
    if (q != state_->Queues.end() && !q->second.empty()) {
        answer = std::move(q->second.front());
        q->second.pop_front();
    } else if (auto a = state_->Always.find(request.Method); a != state_->Always.end()) {
        // Copied, not moved, because the standing answer serves later calls too; the kind keeps
        // its default, Reply.
        answer.Reply = a->second;
    } else {
        throw std::logic_error("TRecordingTransport: unexpected call " + Describe(received.Call));
    }
    switch (answer.What) {
    case TAnswer::Kind::Fail:
        throw ERemoteError(answer.Code, answer.Message);
    case TAnswer::Kind::Drop:
        // Later calls on this copy fail until Connect runs again. The queues are untouched, so a
        // Drop followed by a Reply lets a resent call get the Reply.
        open_ = false;
        throw ETransportError(detail::kDroppedText);
    case TAnswer::Kind::Reply:
        break;
    }
    const std::string reply =
        detail::EncodeCallResult(1, answer.Reply, rpc::kDefaultMaxMessageSize);
    payload.Assign(detail::FramePayload(reply));
    // Decoded against the caller's request, under the same id 1 that the reply was encoded with.
    return detail::DecodeCallReply(payload, 1, request);
}

void TRecordingTransport::Close() noexcept {
    open_ = false;
}

} // namespace plat
