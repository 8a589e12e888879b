// A remote call's round trip over loopback TCP next to a raw TCP echo of the same sizes, measured
// in the same run: the echo is the floor, and the ratio is the cost of framing, JSON and dispatch.

#include "platform/net/InProcessTransport.h"
#include "platform/net/NetConnection.h"
#include "platform/net/RpcServer.h"
#include "platform/net/detail/Wire.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace plat;

const char* const kModule = "Zep00700.rdmTransferContabil";

// Answers every call with a short text, as a number draw or a type check would.
class TPingHandler : public IRpcHandler {
public:
    TLoginReply Login(const std::string& op, const std::string&, const std::string&) override {
        return {"t", op, op};
    }
    void Logout(const std::string&) override {}
    std::string OpenModule(const std::string&, const std::string&) override { return "bench"; }
    TCallReply Call(const TCallContext&, const TCallRequest& req) override {
        return {TRemoteValue::FromText(req.Args.at(0).Text()), {}};
    }
};

const std::vector<TArg> CallArgs() {
    return {Arg("01"), Arg("000123"), Arg("R")};
}

// The wire sizes of that call, so the echo moves the same bytes.
std::pair<std::size_t, std::size_t> CallSizes() {
    TCallRequest req{"PrxItCapaOperaBem", {}, {}};
    for (const TArg& a : CallArgs())
        req.Args.push_back(a.Value());
    const std::string request = detail::EncodeCallRequest(1, "t", req, rpc::kDefaultMaxMessageSize);
    const std::string reply = detail::EncodeCallResult(
        1, TCallReply{TRemoteValue::FromText("01"), {}}, rpc::kDefaultMaxMessageSize);
    return {request.size(), reply.size()};
}

void NoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool ReadAll(int fd, char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// A blocking echo peer: reads `in` bytes, answers `out` bytes, until the client leaves.
class TEchoServer {
public:
    TEchoServer(std::size_t in, std::size_t out) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 1) != 0)
            throw std::runtime_error("listen");
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, in, out] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            NoDelay(fd);
            std::string buf(std::max(in, out), 'x');
            while (ReadAll(fd, buf.data(), in) && WriteAll(fd, buf.data(), out)) {
            }
            ::close(fd);
        });
    }
    ~TEchoServer() {
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }

private:
    int listener_;
    std::uint16_t port_;
    std::thread thread_;
};

void BM_RawEcho(benchmark::State& state) {
    const auto [in, out] = CallSizes();
    TEchoServer server(in, out);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("connect");
    NoDelay(fd);
    std::string request(in, 'r'), reply(out, '\0');
    for (auto _ : state) {
        if (!WriteAll(fd, request.data(), in) || !ReadAll(fd, reply.data(), out))
            state.SkipWithError("echo failed");
        benchmark::DoNotOptimize(reply.data());
    }
    ::close(fd);
    state.SetLabel(std::to_string(in) + " B out, " + std::to_string(out) + " B back");
}

// state.range(0): the server's worker threads.
void BM_CallRoundTrip(benchmark::State& state) {
    TPingHandler handler;
    TRpcServerSettings settings;
    settings.Workers = static_cast<int>(state.range(0));
    TRpcServer server(handler, settings);
    server.Start();
    TNetConnection net;
    net.SetHost("127.0.0.1");
    net.SetPort(server.Port());
    net.SetServerName(kModule);
    net.SetToken("t");
    net.SetConnected(true);
    for (auto _ : state) {
        TRemoteValue v = net.Call("PrxItCapaOperaBem", CallArgs());
        benchmark::DoNotOptimize(v);
    }
}

// The same call without a socket: what encoding, decoding and dispatch cost on their own.
void BM_CallInProcess(benchmark::State& state) {
    TPingHandler handler;
    TNetConnection net;
    net.SetServerName(kModule);
    net.SetToken("t");
    net.SetTransportFactory(TInProcessTransport::Factory(handler));
    net.SetConnected(true);
    for (auto _ : state) {
        TRemoteValue v = net.Call("PrxItCapaOperaBem", CallArgs());
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_CallInProcess);

// Keeps each run's time per iteration, by benchmark family, to print the ratio after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Loopback latency drifts with the machine's load, so the floor and the call are measured in
    // alternating rounds and compared by their medians.
    constexpr int kRounds = 5;
    for (int i = 0; i < kRounds; ++i) {
        benchmark::RegisterBenchmark("BM_RawEcho", BM_RawEcho)->UseRealTime();
        benchmark::RegisterBenchmark("BM_CallRoundTrip", BM_CallRoundTrip)->Arg(4)->UseRealTime();
        benchmark::RegisterBenchmark("BM_CallRoundTrip1Worker", BM_CallRoundTrip)
            ->Arg(1)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double echo = Median(reporter.times["BM_RawEcho"]);
    const double call = Median(reporter.times["BM_CallRoundTrip"]);
    const double call1 = Median(reporter.times["BM_CallRoundTrip1Worker"]);
    if (echo > 0 && call > 0)
        std::printf("median raw echo %.1f us, call round trip %.1f us (4 workers), %.1f us "
                    "(1 worker): ratio %.2f and %.2f (target: at most 2)\n",
                    echo / 1000, call / 1000, call1 / 1000, call / echo, call1 / echo);
    benchmark::Shutdown();
    return 0;
}
