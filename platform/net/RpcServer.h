#pragma once
/// The server's side of the wire: listens, frames, decodes and dispatches to an IRpcHandler.

#include "platform/net/Protocol.h"
#include "platform/net/RpcHandler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

/// Where and how to listen.
struct TRpcServerSettings {
    /// Address to listen on; loopback unless the server is meant to be reached from elsewhere.
    std::string Address = "127.0.0.1";
    /// 0 picks a free port (Port() tells which).
    std::uint16_t Port = 0;
    /// Threads that run requests; this many handler calls can run at once. Idle connections
    /// take no thread.
    int Workers = 4;
    /// Largest payload accepted or sent, in bytes.
    std::size_t MaxMessageSize = rpc::kDefaultMaxMessageSize;
    /// Largest memory the decoding of one message may take (its parsers' indexes and tapes, and
    /// the values taken out): a frame of numbers or nulls takes many times its length. A frame
    /// beyond it is answered with an error; while decoding, a frame holds this much of
    /// MaxBufferedBytes.
    std::size_t MaxDecodedSize = 3 * rpc::kDefaultMaxMessageSize;
    /// Largest payload accepted before the connection has logged in (a session.login or a
    /// module.open that succeeded): a login is small, and nobody unknown may make the server
    /// hold large buffers.
    std::size_t MaxAnonymousMessageSize = 64 * 1024;
    /// A connection that has not logged in this long after it opened is closed.
    int LoginTimeoutMs = 10000;
    /// Bytes of unfinished requests and of replies not yet taken by their clients, across all
    /// logged-in connections; one operator may hold the larger of a quarter of it and
    /// MaxDecodedSize, one address the larger of half of it and MaxDecodedSize. A frame that would
    /// pass one of them is refused and its connection closed. Before login a connection holds at
    /// most MaxAnonymousMessageSize, outside it.
    std::size_t MaxBufferedBytes = 256u * 1024u * 1024u;
    /// Connections logged in at once; a login beyond them is told so and its connection closed.
    int MaxConnections = 1000;
    /// Logged-in connections of one operator at once (0: a quarter of MaxConnections, at least
    /// 16), so one operator cannot take every place.
    int MaxConnectionsPerOperator = 0;
    /// Connections not yet logged in, in a pool of their own so they never take a logged-in
    /// place. When it is full a new connection takes the place of the oldest one of the address
    /// holding most of them (one not busy with its login), so a flood of connections that never
    /// log in cannot keep a new login out.
    int MaxAnonymousConnections = 250;
    /// Budgets per client address: false when every client comes from one balancer's address,
    /// where they would make all clients share one.
    bool CountByAddress = true;
    /// Every connection begins with the PROXY protocol (v2) header of a balancer, read from the
    /// socket before anything else (a TLS handshake included), and is counted under the client
    /// address it names; a LOCAL header (the balancer's own check) keeps the balancer's. A
    /// connection without a valid header is closed.
    bool ProxyProtocol = false;
    /// Time allowed for a frame once its first bytes arrived, and for a reply to be taken by the
    /// client, so a stalled client cannot hold a half-read frame or its reply forever. Waiting
    /// between requests has no limit once logged in: a desktop keeps its connection open while
    /// the operator works.
    int FrameTimeoutMs = 30000;
};

/// A JSON-RPC server over TCP. Each connection has its own state (the module bound by
/// module.open) and runs one request at a time; a malformed or oversize frame is answered with an
/// error reply or closes that connection only. Replies are written without waiting on the
/// client: one that is not taken stays buffered (within MaxBufferedBytes) while the worker goes
/// on, and its connection is closed once it has waited FrameTimeoutMs.
class TRpcServer {
public:
    /// The handler must outlive the server.
    TRpcServer(IRpcHandler& handler, TRpcServerSettings settings = {});
    /// Stops the server.
    ~TRpcServer();
    TRpcServer(const TRpcServer&) = delete;
    TRpcServer& operator=(const TRpcServer&) = delete;

    /// Binds, listens and starts the workers. Throws EOperatorError when the address cannot be
    /// bound (port in use, bad address).
    void Start();
    /// Closes the listener and every connection and waits for running requests to finish.
    /// Idempotent.
    void Stop();
    /// The port listened on (the chosen one when Port was 0); 0 before Start.
    std::uint16_t Port() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace plat
