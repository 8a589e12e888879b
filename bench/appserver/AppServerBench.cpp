// End-to-end timings of the application server against a real zep-server process over loopback,
// each printed next to a floor measured in the same run:
//  - a batch of N assets (two number draws, Calculo_ZEP and GetIxisteItem per asset, then one
//    SetTransContabil with N headers and N items) against raw TCP echo round trips and a
//    straight insert of the same rows in one transaction;
//  - GetTransContabil of many operations: time and peak memory of both processes;
//  - small reads with 1, 2 and 8 concurrent clients, one client beside a raw echo;
//  - processing N pending transfers, one SetProcessar call each (with its retry key), against the
//    same statements run bare, one transaction per operation, on a copy of the data.
// SQLite always; PostgreSQL when ZEP_TEST_PG names a server (scripts/pg-throwaway starts one).

#include "appserver/Codes.h"
#include "appserver/DemoData.h"
#include "appserver/Schema.h"
#include "appserver/detail/Log.h"
#include "appserver/detail/Records.h"
#include "bench/appserver/Processing.h"
#include "bench/support/BenchData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "tests/support/ServerProcess.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>

using namespace zeptest;
using namespace zepbench;
using namespace zep::server;
using plat::TRemoteValue;
using plat::TValue;

namespace {

// Times the batch in two parts, the calls made per asset and the one write at the end, then gets a
// floor for each: echoes for the calls, a bare insert for the write. Of 10,000 assets asked for,
// 12,510 are generated; the fifth already in the target group leaves 10,008 to choose from, so the
// list below can still be filled.
void BatchBench(TProduct product, const char* name, int assets) {
    // A fifth of the generated assets is in the target group already: generate enough.
    auto db = Prepare(product, kPassword, assets + assets / 4 + 10);
    TServerProcess server(ServerBinary(ZEP_SERVER_BINARY), *db,
                          {"--number-block", "500", "--workers", "8"});
    server.SetPassword(kPassword);
    auto [t, token] = server.Client();
    std::vector<std::string> codes;
    // Assets already in 000005 are left out because that is the new group passed to Calculo_ZEP
    // and GetIxisteItem below. The order by code makes the choice the same on every run over the
    // same data.
    db->Connect()->QueryEach("SELECT CDBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = '01' AND "
                             "CDGRUPOBEM <> '000005' ORDER BY CDBEMATIVO",
                             {}, [&](const TRow& r) {
                                 // The query has no row limit, so rows past the wanted count are
                                 // read and dropped here. Should fewer qualify, the batch is
                                 // simply smaller: everything later counts with codes.size(), not
                                 // with the number asked for.
                                 if (static_cast<int>(codes.size()) < assets)
                                     codes.push_back(r[0].Text());
                             });
    TBatch batch;
    batch.Headers.Fields = detail::FieldDefs(zep::HeaderLayout());
    batch.Items.Fields = detail::FieldDefs(zep::ItemLayout());
    // From here to t1 the calls run strictly one after another on one connection, as each waits
    // for its reply. The time also holds the decoding of the Calculo_ZEP reply and the adding of
    // rows to the batch.
    const auto t0 = Clock::now();
    for (const std::string& asset : codes) {
        const std::string number =
            t->Call(token, {"PrxCapaOperaBem",
                            {TRemoteValue::FromText("01"), TRemoteValue::FromText("R")},
                            {}})
                .Value.Text();
        // The item's number is drawn under the operation number just received, so the two draws
        // cannot change places or be sent together.
        const std::string item =
            t->Call(token, {"PrxItCapaOperaBem",
                            {TRemoteValue::FromText("01"), TRemoteValue::FromText("R"),
                             TRemoteValue::FromText(number)},
                            {}})
                .Value.Text();
        const auto calc = plat::DecodeDataPacket(
            t->Call(token, {"Calculo_ZEP",
                            {TRemoteValue::FromText("01"), TRemoteValue::FromText(asset),
                             TRemoteValue::FromText("000005"), TRemoteValue::FromText("000001")},
                            {}})
                .Value.Packet());
        const double exists =
            t->Call(token, {"GetIxisteItem",
                            {TRemoteValue::FromText("000005"), TRemoteValue::FromText(asset),
                             TRemoteValue::FromText("01")},
                            {}})
                .Value.Number();
        // A transfer found for the asset means the data is not what the run counts on. The throw
        // leaves through main's handler, which ends the whole program with exit code 1 instead of
        // printing a timing.
        if (exists > 0)
            throw std::runtime_error("unexpected existing transfer");
        // The two calculated values are taken by position from the reply's first row, so a change
        // in the column order of Calculo_ZEP has to be followed here.
        AddOperation(batch, number, item, asset, calc.Rows[0][2].Float(), calc.Rows[0][4].Float());
    }
    const auto t1 = Clock::now();
    const double calls = Seconds(t0, t1);
    // Encoding sits between t1 and t2 and so counts in neither part: the write time starts with
    // both packets ready and covers the SetTransContabil call alone.
    const std::string headers = plat::EncodeDataPacket(batch.Headers);
    const std::string items = plat::EncodeDataPacket(batch.Items);
    const auto t2 = Clock::now();
    t->Call(token, {"SetTransContabil",
                    {TRemoteValue::FromPacket(headers), TRemoteValue::FromPacket(items),
                     TRemoteValue::FromText("TC")},
                    {2}});
    const auto t3 = Clock::now();
    const double write = Seconds(t2, t3);
    // The list right after the batch, on tables nobody analysed by hand.
    auto timeList = [&] {
        const auto l0 = Clock::now();
        const auto listed =
            t->Call(token, {"GetTransContabil",
                            {TRemoteValue::FromText("01"), {}, {}, TRemoteValue::FromText("T")},
                            {3}});
        return std::pair{Seconds(l0, Clock::now()), listed.Value.Packet().size()};
    };
    const auto [list, listBytes] = timeList();
    // The floor: the same list once the tables are analysed by hand.
    db->Connect()->Analyze({"CAPAOPERABEM", "ITCAPAOPERABEM", "BEMATIVO"});
    const double analysed = timeList().first;

    // Four echoes per asset, one for each call of the loop above: 10,000 assets give 40,000 round
    // trips. If a call is added to or taken from the loop, this 4 and those in the printed lines
    // must change with it.
    const double echo = EchoFloor(4 * static_cast<int>(codes.size()), 160);
    // Where the time of a call goes: a draw served from memory costs the wire and the session
    // check only.
    const auto d0 = Clock::now();
    for (std::size_t k = 0; k < codes.size(); ++k)
        t->Call(
            token,
            {"PrxCapaOperaBem", {TRemoteValue::FromText("01"), TRemoteValue::FromText("R")}, {}});
    const double perDraw = Seconds(d0, Clock::now()) / static_cast<double>(codes.size()) * 1e6;
    // The insert floor needs a second database made with the same arguments: the first one already
    // holds this batch's rows, and inserting them again would not repeat the work the server did.
    auto floorDb = Prepare(product, kPassword, assets + assets / 4 + 10);
    auto conn = floorDb->Connect();
    std::vector<std::string> hNames, iNames;
    const auto hRows = StoredRows(batch.Headers, zep::HeaderLayout(), hNames);
    auto hRows2 = hRows;
    const auto iRows = StoredRows(batch.Items, zep::ItemLayout(), iNames);
    // Pairs the rows by index, so header r and item r must belong to the same operation. It also
    // relies on the asset being column 0 of the stored header and column 2 of the stored item; a
    // layout change that moves either breaks this line without a compile error.
    for (std::size_t r = 0; r < hRows2.size(); ++r)
        hRows2[r][0] = iRows[r][2]; // the header's asset is its item's
    const auto t4 = Clock::now();
    {
        // Both inserts share one transaction, and the block closes before the clock is read, so
        // the commit and the end of the transaction are part of the floor.
        auto tx = conn->WriteTransaction();
        conn->InsertRows("CAPAOPERABEM", hNames, hRows2);
        conn->InsertRows("ITCAPAOPERABEM", iNames, iRows);
        tx.Commit();
    }
    const double insert = Seconds(t4, Clock::now());
    // Each ratio is the measured time over its floor: 20 s of calls against 10 s of echoes prints
    // 2.00. The targets are only text in the output; missing one does not change the exit code.
    std::printf("%-10s batch of %zu assets: %zu calls %.3f s, echo floor %.3f s, ratio %.2f "
                "(target <= 2.5)\n",
                name, codes.size(), 4 * codes.size(), calls, echo, calls / echo);
    std::printf(
        "%-10s   per call: %.1f us on average, %.1f us for a draw from memory, %.1f us per echo\n",
        name, calls / (4.0 * codes.size()) * 1e6, perDraw, echo / (4.0 * codes.size()) * 1e6);
    std::printf("%-10s batch write (%zu + %zu rows, %.1f MB): %.3f s, insert floor %.3f s, ratio "
                "%.2f (target <= 3)\n",
                name, codes.size(), codes.size(), (headers.size() + items.size()) / 1e6, write,
                insert, write / insert);
    std::printf("%-10s list right after the batch (%.1f MB): %.3f s, analysed by hand %.3f s, "
                "ratio %.2f (target about 1)\n",
                name, listBytes / 1e6, list, analysed, list / analysed);
}

// Times one large list against the sum of its two unavoidable costs, reading the rows and moving
// the bytes. The bare query runs before the server process is started, so the two do not compete
// for the machine or the database.
void ListBench(TProduct product, const char* name, int operations) {
    auto db = Prepare(product, kPassword, 1000);
    InsertOperations(*db, operations);
    // The floor: the list's rows with their names joined, stepped bare (no packet, no wire).
    double bare = 0;
    {
        auto conn = db->Connect();
        long rows = 0;
        const auto b0 = Clock::now();
        // The left joins keep an operation in the list even when a name it refers to has no row.
        // The callback does nothing but count, so the time is that of the statement and of
        // fetching its rows.
        conn->QueryEach(
            "SELECT C.*, B.NMBEMATIVO, B.DTBAIXATOTABEMA, B.CDPATRIBEMATIVO, M.NMMOTIVOOPER, "
            "R.NMOPERADOR, T.NMTIPOOPERBEM, OA.NMOPERADOR, OI.NMOPERADOR FROM CAPAOPERABEM C "
            "LEFT JOIN BEMATIVO B ON B.CDEMPRESA = C.CDEMPRESA AND B.CDBEMATIVO = C.CDBEMATIVO "
            "LEFT JOIN MOTIVOOPER M ON M.CDEMPRESA = C.CDEMPRESA AND M.CDTIPOOPERBEM = "
            "C.CDTIPOOPERBEM AND M.CDMOTIVOOPER = C.CDMOTIVOOPER "
            "LEFT JOIN OPERADOR R ON R.CDOPERADOR = C.CDOPERESPOPERA "
            "LEFT JOIN TIPOOPERBEM T ON T.CDEMPRESA = C.CDEMPRESA AND T.CDTIPOOPERBEM = "
            "C.CDTIPOOPERBEM "
            "LEFT JOIN OPERADOR OA ON OA.CDOPERADOR = C.CDOPEATUCAPA "
            "LEFT JOIN OPERADOR OI ON OI.CDOPERADOR = C.CDOPEINCCAPA "
            "WHERE C.CDEMPRESA = '01' ORDER BY C.DTCAPAOPEBEM, C.NRSEQCAPAOPEBEM",
            {}, [&](const TRow&) { ++rows; });
        bare = Seconds(b0, Clock::now());
    }
    TServerProcess server(ServerBinary(ZEP_SERVER_BINARY), *db, {"--workers", "2"});
    server.SetPassword(kPassword);
    auto [t, token] = server.Client();
    const double serverBefore = PeakMiB(server.Pid());
    // A peak never falls by itself, so what the inserts and the bare query used in this process
    // could hide the cost of the reply. It is reset first, and the client's figure is the growth
    // from here, through the call and the loading of the dataset.
    ResetPeak();
    const double clientBefore = PeakMiB(0);
    const auto t0 = Clock::now();
    const auto reply =
        t->Call(token, {"GetTransContabil",
                        {TRemoteValue::FromText("01"), {}, {}, TRemoteValue::FromText("T")},
                        {3}});
    const auto t1 = Clock::now();
    plat::TClientDataSet ds;
    ds.SetData(reply.Value.Packet());
    const auto t2 = Clock::now();
    const double call = Seconds(t0, t1), seconds = Seconds(t0, t2);
    const double echo = EchoFloor(1, reply.Value.Packet().size());
    // The ratio takes the call without the decoding, since the floor has no decoding either: a
    // call of 0.9 s over 0.4 s of SQL and 0.05 s of echo prints 2.00.
    std::printf("%-10s GetTransContabil of %d operations (%.1f MB): call %.3f s (target <= 1 s), "
                "decoded %.3f s; floor: SQL stepped bare %.3f s + echo of the bytes %.3f s, "
                "ratio %.2f\n",
                name, ds.RecordCount(), reply.Value.Packet().size() / 1e6, call, Seconds(t1, t2),
                bare, echo, call / (bare + echo));
    std::printf("%-10s   loaded end to end %.3f s; peak memory server %.0f -> %.0f MiB, client "
                "+%.0f MiB\n",
                name, seconds, serverBefore, PeakMiB(server.Pid()), PeakMiB(0) - clientBefore);
}

// Runs the same small read from each given number of clients, for the given seconds each time, all
// against one server process. Each count logs in its own new sessions.
void ReadsBench(TProduct product, const char* name, double seconds,
                const std::vector<int>& clientCounts) {
    auto db = Prepare(product, kPassword, 0);
    TServerProcess server(ServerBinary(ZEP_SERVER_BINARY), *db, {"--workers", "8"});
    server.SetPassword(kPassword);
    double single = 0, singleEcho = 0;
    for (int clients : clientCounts) {
        // Every client logs in before the clock starts: a login is a password hash, far dearer
        // than a read, and would be counted against the scaling.
        std::vector<std::pair<std::unique_ptr<plat::TTcpTransport>, std::string>> sessions;
        for (int c = 0; c < clients; ++c) {
            auto [t, token] = server.Client();
            sessions.emplace_back(std::move(t), std::move(token));
        }
        std::atomic<long> calls{0};
        std::atomic<bool> go{false}, stop{false};
        std::vector<std::thread> threads;
        // The threads borrow the transports that the sessions vector owns. This holds because the
        // vector no longer grows and every thread is joined before it goes out of scope. The token
        // is copied into each thread.
        for (auto& [t, token] : sessions)
            threads.emplace_back([&, tr = t.get(), tok = token] {
                // Holds the threads until all of them exist, so that starting them is not counted
                // and the first ones get no lead.
                while (!go)
                    std::this_thread::yield();
                while (!stop)
                    if (tr->Call(tok, {"GetCdPatrBem",
                                       {TRemoteValue::FromText("01"),
                                        TRemoteValue::FromText("0000000002")},
                                       {}})
                            .Value.IsPacket())
                        ++calls;
            });
        const long before = calls;
        go = true;
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // The count is taken before the threads are told to stop, so calls finishing during the
        // wind-down stay out. The real elapsed time is used because a sleep may overrun: 20,600
        // calls in 2.06 s are still 10,000 a second.
        const long counted = calls - before;
        const double elapsed = Seconds(t0, Clock::now());
        stop = true;
        for (auto& th : threads)
            th.join();
        const double rate = counted / elapsed;
        // The same count of raw echo loops, right after: how far this machine's scheduling lets
        // that many clients scale when the server does no work at all.
        const double echoRate = EchoRate(clients, std::min(seconds, 1.0), 160);
        // The first count in the list becomes the base of every later ratio, so the list has to
        // begin with 1 for the printed "one client" to hold.
        if (single == 0) {
            single = rate;
            singleEcho = echoRate;
        }
        std::printf("%-10s small reads, %d client(s): %.0f calls/s, %.2fx one client%s; raw echo "
                    "loops %.2fx one\n",
                    name, clients, rate, rate / single, clients == 8 ? " (target >= 6.5x)" : "",
                    echoRate / singleEcho);
        if (clients == 1) {
            // The floor of one call: a raw echo of the same count of round trips, right after.
            const int trips = static_cast<int>(std::min<long>(counted, 20000));
            const double echo = EchoFloor(trips, 160) / trips * 1e6;
            const double activeEcho = EchoFloor(trips, 160, true) / trips * 1e6;
            // And the call's statement run bare from this process, for what is left beside both.
            auto conn = db->Connect();
            const auto b0 = Clock::now();
            for (int i = 0; i < trips; ++i)
                conn->QueryOne(
                    "SELECT CDPATRIBEMATIVO FROM BEMATIVO WHERE CDEMPRESA = ? AND CDBEMATIVO = ?",
                    {TValue("01"), TValue("0000000002")});
            const double bare = Seconds(b0, Clock::now()) / trips * 1e6;
            std::printf("%-10s   one client: %.1f us a call, raw echo %.1f us, ratio %.2f (target "
                        "<= 2); the statement bare %.1f us; the echo with the reader waiting as "
                        "the client does %.1f us\n",
                        name, 1e6 / rate, echo, 1e6 / rate / echo, bare, activeEcho);
        }
    }
}

// Processing changes the data, so the server and the bare statements each get their own database
// with the same pending transfers. Of 10,000 wanted, 12,510 assets are generated; without the
// sixth already in the group, 10,425 remain.
void ProcessBench(TProduct product, const char* name, int count) {
    // A sixth of the assets is in group 000001 already: generate enough.
    const int assets = count + count / 4 + 10;
    auto db = Prepare(product, kPassword, assets);
    const auto numbers = PendingTransfers(*db->Connect(), count);
    TServerProcess server(ServerBinary(ZEP_SERVER_BINARY), *db, {"--workers", "2"});
    server.SetPassword(kPassword);
    auto [t, token] = server.Client();
    const auto t0 = Clock::now();
    int key = 0;
    for (const std::string& n : numbers) {
        plat::TCallRequest r{"SetProcessar",
                             {TRemoteValue::FromText("01"), TRemoteValue::FromText(""),
                              TRemoteValue::FromText(n), TRemoteValue::FromText("R"),
                              TRemoteValue::FromText("000000000002")},
                             {}};
        // Each operation gets a key of its own, from bench-1 upwards, so no call can pass for a
        // repeat of an earlier one. The floor restarts the count at 1, giving its operations the
        // same sequence.
        r.Key = "bench-" + std::to_string(++key);
        t->Call(token, r);
    }
    const double calls = Seconds(t0, Clock::now());

    auto floorDb = Prepare(product, kPassword, assets);
    auto conn = floorDb->Connect();
    const auto floorNumbers = PendingTransfers(*conn, count);
    const auto t1 = Clock::now();
    key = 0;
    for (const std::string& n : floorNumbers)
        BareProcessing(*conn, n, ++key);
    const double bare = Seconds(t1, Clock::now());
    std::printf("%-10s processing %zu operations one call each: %.3f s (%.0f calls/s), the same "
                "statements bare %.3f s, ratio %.2f\n",
                name, numbers.size(), calls, numbers.size() / calls, bare, calls / bare);
}

} // namespace

int main(int argc, char** argv) {
    int assets = 10000, operations = 100000, process = 10000;
    double seconds = 2;
    std::string cases = "batch,list,reads,process", only, clientList = "1,2,8";
    // Options come in pairs of name and value. A last name without a value is ignored, and an
    // unknown name is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--assets")
            assets = std::atoi(argv[i + 1]);
        else if (k == "--operations")
            operations = std::atoi(argv[i + 1]);
        else if (k == "--process")
            process = std::atoi(argv[i + 1]);
        else if (k == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (k == "--cases")
            cases = argv[i + 1];
        else if (k == "--products")
            only = argv[i + 1];
        else if (k == "--clients")
            clientList = argv[i + 1];
    }
    zep::server::detail::SetLogEnabled(false);
    const auto products = BenchProducts();
    std::vector<int> clientCounts;
    // Reads one number per turn, as atoi stops at the comma: "1,2,8" is read at positions 0, 2 and
    // 4, and the missing third comma moves the position to the end. A trailing comma adds no
    // entry.
    for (std::size_t at = 0; at < clientList.size();) {
        clientCounts.push_back(std::atoi(clientList.c_str() + at));
        const auto comma = clientList.find(',', at);
        at = comma == std::string::npos ? clientList.size() : comma + 1;
    }
    try {
        for (const auto& [product, name] : products) {
            // Products and cases are both looked up as substrings, so any separator works between
            // names. An empty product list selects every product.
            if (!only.empty() && only.find(product == TProduct::SQLite ? "sqlite" : "postgresql") ==
                                     std::string::npos)
                continue;
            if (cases.find("batch") != std::string::npos)
                BatchBench(product, name, assets);
            if (cases.find("list") != std::string::npos)
                ListBench(product, name, operations);
            if (cases.find("reads") != std::string::npos)
                ReadsBench(product, name, seconds, clientCounts);
            if (cases.find("process") != std::string::npos)
                ProcessBench(product, name, process);
        }
    } catch (const std::exception& e) {
        // The first failure ends the run for all remaining cases and products; results printed
        // before it stay valid.
        std::fprintf(stderr, "zep-bench-appserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
