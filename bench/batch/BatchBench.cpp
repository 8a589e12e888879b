// The batch screen's generation run over 10,000 and 100,000 assets against a real zep-server
// process over loopback, each printed beside the floors measured in the same run: raw TCP echo
// round trips as many as the run's calls, and a straight insert of the rows it stores. The
// target: the run within 2.5 times the echo floor plus 3 times the insert floor. Also the
// client's peak memory and the size of the one final write.
// SQLite always; PostgreSQL when ZEP_TEST_PG names a server (scripts/pg-throwaway starts one).
// ZEP_BENCH_SERVER_LOG names a file for the server's log (one line per call, with its time).
// --longest-observation: the observation at its 2000 characters, each a 4-byte one (the most
// the client holds per item); otherwise a short one.

#include "batch/CadAuto.h"
#include "batch/Cli_zep00701.h"
#include "transfer/Cli_zep00700.h"
#include "transfer/TransfContabil.h"

#include "appserver/detail/Log.h"
#include "bench/support/BenchData.h"
#include "bench/support/Floors.h"
#include "library/Lookup.h"
#include "library/Oribal.h"
#include "library/Showavi.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedInteraction.h"
#include "platform/net/NetConnection.h"
#include "platform/net/Protocol.h"
#include "platform/sql/Connection.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zepbench;
using namespace zeptest;
using namespace zep::server;

namespace {

constexpr const char* kOperator = "000000000001";
/// The new group of the run; its own assets are not chosen.
constexpr const char* kTargetGroup = "000005";

/// The dialog port of the run, which also notes when the loop ends and the send runs.
class TTimingPort : public plat::TScriptedInteraction {
public:
    Clock::time_point LoopEnd, SendStart, SendEnd;
    std::string Final;
    void SetStatusText(const std::string& text) override {
        plat::TScriptedInteraction::SetStatusText(text);
        if (!text.empty())
            Final = text;
    }
    void ShowBusy(int kind) override {
        // The send is the run's only write; the transfer list's refresh afterwards reads.
        if (kind == Showavi::kBusyWrite) {
            LoopEnd = SendStart = Clock::now();
            sending_ = true;
        }
        plat::TScriptedInteraction::ShowBusy(kind);
    }
    void HideBusy() override {
        if (sending_)
            SendEnd = Clock::now();
        sending_ = false;
        plat::TScriptedInteraction::HideBusy();
    }

private:
    bool sending_ = false;
};

std::unique_ptr<TTestDatabase> Prepare(TProduct product, int assets) {
    auto db = zepbench::Prepare(product, kPassword, assets);
    if (product == TProduct::PostgreSQL)
        db->Connect()->Exec("ANALYZE", {});
    return db;
}

void RunBench(TProduct product, const char* name, int wanted, const std::string& observation) {
    // A fifth of the generated assets is in the target group: generate enough.
    auto db = Prepare(product, wanted + wanted / 4 + 10);
    // The server's log shows each call's time inside the server (its "ms").
    const char* log = std::getenv("ZEP_BENCH_SERVER_LOG");
    TServerProcess server(ZEP_SERVER_BINARY, *db, {"--number-block", "500", "--workers", "8"},
                          log ? log : "/dev/null");
    const TDbSettings& settings = db->Settings();
    auto sql = product == TProduct::SQLite ? plat::OpenSQLite(settings.Path)
                                           : plat::OpenPostgreSQL(settings.ConnInfo);

    plat::TTransportSettings ts;
    ts.Host = "127.0.0.1";
    ts.Port = server.Port();
    const plat::TLoginReply login = plat::LoginToServer(ts, kOperator, kPassword);
    Oribal::TLoginValues v;
    v.Host = ts.Host;
    v.Port = ts.Port;
    v.Operador = login.Operator;
    v.NomeOperador = login.Name;
    v.Session = login.Token;
    Oribal::SetLogin(v);
    Oribal::SetDatabase(sql.get());

    TTimingPort port;
    Cli_zep00701::Initialization();
    auto& transfer = plat::Application().CreateForm<TfrmTransfContabil>();
    Cli_zep00700::frmTransfContabil = &transfer;
    transfer.medCdEmpresa->SetText("01", plat::TChangeEvent::Silent);

    // Every group but the target: the run's assets, by a group list.
    std::vector<std::string> groups;
    sql->QueryEach("SELECT CDGRUPOBEM FROM GRUPOBEM WHERE CDEMPRESA = '01' AND CDGRUPOBEM <> "
                   "'" +
                       std::string(kTargetGroup) + "' ORDER BY CDGRUPOBEM",
                   {}, [&](const std::vector<plat::TValue>& r) { groups.push_back(r[0].Text()); });
    const int assets = static_cast<int>(
        sql->Query("SELECT COUNT(*) FROM BEMATIVO WHERE CDEMPRESA = '01' AND CDGRUPOBEM <> '" +
                   std::string(kTargetGroup) + "'")
            .Rows[0][0]
            .Float());

    auto& b = plat::Application().CreateForm<TfrmCadAuto>();
    Cli_zep00701::frmCadAuto = &b;
    Cli_zep00701::stListaGrupo = Pesqlista::JoinList(groups);
    b.rbtTodosFil->SetChecked(true);
    b.rbtTodosBem->SetChecked(true);
    b.depData->SetDate(plat::TClock::Today());
    b.dbeCdTipoOper->SetText("000009");
    b.Vd_CdTipoOper();
    b.dbeCDMOTIVOOPER->SetText("000001");
    b.dbeCdOperResp->SetText(kOperator);
    b.dbeCdNovoGrupo->SetText(kTargetGroup);
    b.dbeCdTipoDepNovo->SetText("000001");
    b.dbmObsOper->SetText(observation);

    ResetPeak();
    const double before = PeakMiB(0);
    const auto t0 = Clock::now();
    b.sbtConfirmar->Click();
    const auto t1 = Clock::now();
    const double peak = PeakMiB(0);
    // The screen is released once the work queued by its close runs: read what it sent first.
    const plat::TDataPacket headers = plat::DecodeDataPacket(b.cdsTransferContabil->Data());
    const plat::TDataPacket items = plat::DecodeDataPacket(b.cdsItCapa->Data());
    const std::size_t plainBytes =
        b.cdsTransferContabil->Data().size() + b.cdsItCapa->Data().size();
    const auto [sentHeaders, sentItems] = TfrmCadAuto::WholePackets(
        *b.cdsTransferContabil, *b.cdsItCapa, transfer.netTransferContabil->MaxMessageSize());
    const std::size_t bytes = sentHeaders.size() + sentItems.size();
    plat::Application().ProcessMessages();
    if (static_cast<int>(items.Rows.size()) != assets)
        throw std::runtime_error("the run built " + std::to_string(items.Rows.size()) +
                                 " operations for " + std::to_string(assets) + " assets");

    const double loop = Seconds(t0, port.LoopEnd);
    const double send = Seconds(port.SendStart, port.SendEnd);
    const double refresh = Seconds(port.SendEnd, t1);
    const double run = Seconds(t0, port.SendEnd);
    const int calls = 4 * assets;
    const double echo = EchoFloor(calls, 160);

    auto floorDb = Prepare(product, wanted + wanted / 4 + 10);
    auto conn = floorDb->Connect();
    std::vector<std::string> hNames, iNames;
    auto hRows = StoredRows(headers, zep::HeaderLayout(), hNames);
    const auto iRows = StoredRows(items, zep::ItemLayout(), iNames);
    for (std::size_t r = 0; r < hRows.size(); ++r)
        hRows[r][0] = iRows[r][2]; // the header's asset is its item's
    const auto t4 = Clock::now();
    {
        auto tx = conn->WriteTransaction();
        conn->InsertRows("CAPAOPERABEM", hNames, hRows);
        conn->InsertRows("ITCAPAOPERABEM", iNames, iRows);
        tx.Commit();
    }
    const double insert = Seconds(t4, Clock::now());

    std::printf("%-10s batch screen run over %d assets (%s): %.2f s = loop %.2f s (%d calls) + "
                "send %.2f s\n",
                name, assets, port.Final.c_str(), run, loop, calls, send);
    std::printf("%-10s   floors: echo %.2f s, insert %.2f s; target 2.5 x echo + 3 x insert = "
                "%.2f s; ratio %.2f (target <= 1)\n",
                name, echo, insert, 2.5 * echo + 3 * insert, run / (2.5 * echo + 3 * insert));
    std::printf("%-10s   loop %.2f x echo, send %.2f x insert; the transfer list's refresh "
                "afterwards %.2f s\n",
                name, loop / echo, send / insert, refresh);
    std::printf("%-10s   final write %.1f MB as sent (%.1f MB as plain packets; limit %.1f MB); "
                "client peak %.0f MiB (+%.0f MiB during the run; target < 1024)\n",
                name, bytes / 1e6, plainBytes / 1e6, plat::rpc::kDefaultMaxMessageSize / 1e6, peak,
                peak - before);

    plat::Application().Reset();
    Cli_zep00701::Finalization();
    Cli_zep00700::frmTransfContabil = nullptr;
    Oribal::SetDatabase(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    std::string observation = "Transferência em lote";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--longest-observation") {
            observation.clear();
            for (int c = 0; c < 2000; ++c)
                observation += "\U0001D11E";
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    if (sizes.empty())
        sizes = {10000, 100000};
    zep::server::detail::SetLogEnabled(false);
    const auto products = BenchProducts();
    try {
        for (const auto& [product, name] : products)
            for (int n : sizes)
                RunBench(product, name, n, observation);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zep-bench-batch: %s\n", e.what());
        return 1;
    }
    return 0;
}
