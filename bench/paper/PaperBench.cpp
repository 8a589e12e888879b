// The period's register and the projection of many operations against a zep-server process:
// each beside the time of reading the same data from the server, so a loaded machine moves both
// alike.
//
//   zep-bench-paper [--operations N]      (10,000 by default)

#include "bench/support/BenchData.h"
#include "catalog/Catalogs.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/TcpTransport.h"
#include "projection/RegisterFigures.h"
#include "server/ServerContract.h"
#include "shell/paper/PaperPdf.h"
#include "tests/support/ServerProcess.h"
#include "transfer/PeriodRegister.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace zepbench;
using plat::TRemoteValue;

namespace {

constexpr const char* kOperator = "000000000002";

// One logged-in connection serves the floor measurements and the timed work alike, so login and
// module opening stay outside each timed span.
class TReader {
public:
    // The order matters: the login needs a connected transport, and opening the module needs the
    // token that the login returns. The same token then goes with each later call.
    explicit TReader(int port) : transport_(Settings(port)) {
        transport_.Connect();
        token_ = transport_.Login(kOperator, kPassword).Token;
        transport_.OpenModule(token_, std::string(zep::kServerName));
    }
    // Fills `into` from the packet in the call's reply, so the time of a Load covers the round
    // trip and the handing of the data to the dataset.
    void Load(plat::TClientDataSet& into, const std::string& method,
              std::vector<TRemoteValue> args) {
        into.SetData(transport_.Call(token_, {method, std::move(args), {}}).Value.Packet());
    }
    void Register(plat::TClientDataSet& reg) {
        Load(reg, "GetRegTransContabil",
             {TRemoteValue::FromText("01"), {}, {}, TRemoteValue::FromText("")});
    }
    /// An operation's especificação lines and, once processed, its entries.
    void Lines(const plat::TDataSet& r, plat::TClientDataSet& lines,
               plat::TClientDataSet& entries) {
        // Reads from the record `r` stands on, so the caller must have positioned it on the
        // operation first.
        auto text = [&](const char* f) {
            return TRemoteValue::FromText(r.FieldByName(f).AsString());
        };
        Load(lines, "GetEspecItCapaOper",
             {TRemoteValue::FromText("01"), text("NRSEQCAPAOPEBEM"), text("NRSEQITCAPAOPE")});
        // An operation in state "1" costs one call, any other state two. The caller reuses
        // `entries` from one operation to the next, so it is closed here; otherwise the previous
        // operation's entries would still be in it.
        if (r.FieldByName("IDSITCAPAOPER").AsString() == "1") {
            entries.Close();
            return;
        }
        Load(entries, "GetCtblItCapaOper",
             {TRemoteValue::FromText("01"), text("DTCAPAOPEBEM"), text("CDBEMATIVO")});
    }

private:
    static plat::TTransportSettings Settings(int port) {
        plat::TTransportSettings s;
        s.Port = port;
        return s;
    }
    plat::TTcpTransport transport_;
    std::string token_;
};

} // namespace

int main(int argc, char** argv) {
    // Must come before the QGuiApplication is constructed, which reads the variable to pick its
    // platform. A value already set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int operations = 10000;
    // Arguments are read in pairs of flag and value: with "--operations 500", argc is 3 and i = 1
    // takes argv[2]. A last flag without a value is ignored and the default stays.
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--operations")
            operations = std::atoi(argv[i + 1]);
    try {
        QGuiApplication app(argc, argv);
        zeptest::TTestDatabase db(zep::server::TProduct::SQLite);
        Seed(db, kPassword, 1000);
        InsertOperations(db, operations);
        // Started once the database is filled, and declared after `db`, so the server object is
        // destroyed before the database it serves.
        zeptest::TServerProcess server(ZEP_SERVER_BINARY, db, {"--workers", "2"});
        TReader reader(server.Port());
        // The messages are loaded here, ahead of the first clock reading, so their loading is not
        // charged to the report or the projection.
        const TMessages& msg = []() -> const TMessages& {
            static TMessages m;
            zep::LoadTransferContabilMessages(m);
            return m;
        }();

        // Reading alone: the register and every operation's lines and entries.
        plat::TClientDataSet reg, lines, entries;
        auto t0 = Clock::now();
        reader.Register(reg);
        const double readRegister = Seconds(t0, Clock::now());
        t0 = Clock::now();
        // One or two calls per operation, made one after another, with `lines` and `entries`
        // overwritten each time.
        for (reg.First(); !reg.Eof(); reg.Next())
            reader.Lines(reg, lines, entries);
        const double readAll = readRegister + Seconds(t0, Clock::now());

        // The report: the same reads, the document built and the PDF written.
        const std::string pdf =
            (std::filesystem::temp_directory_path() / "zep-bench-registro.pdf").string();
        t0 = Clock::now();
        reader.Register(reg);
        zep::TRegisterHeader h{
            "01",      "Empresa", plat::TDateTime(), plat::TDateTime(), plat::TClock::Now(),
            kOperator, ""};
        // The builder gets each operation's lines and entries through this callback, so the calls
        // to the server fall inside the built time.
        const plat::TPaperDocument doc =
            zep::BuildRegister(msg, h, reg,
                               [&](const plat::TDataSet& r, plat::TClientDataSet& l,
                                   plat::TClientDataSet& e) { reader.Lines(r, l, e); });
        const double built = Seconds(t0, Clock::now());
        shell::paper::WritePdf(doc, QString::fromStdString(pdf));
        // Counted from the same t0 as `built`, so it includes it, and the PDF's share is the
        // difference: 4.0 s in all with 3.0 s built leaves 1.0 s for the PDF.
        const double report = Seconds(t0, Clock::now());
        std::printf("paper: register of %d operations written in %.3f s (built %.3f s, PDF "
                    "%.3f s; target < 10 s); floor: the same data read %.3f s, ratio %.2f; "
                    "%.1f MiB\n",
                    reg.RecordCount(), report, built, report - built, readAll, report / readAll,
                    static_cast<double>(std::filesystem::file_size(pdf)) / (1024 * 1024));
        // Only after the line above has taken the file's size.
        std::filesystem::remove(pdf);

        // The projection of every operation, summed by group, from the register's read.
        t0 = Clock::now();
        // This read is both the floor and the first part of the timed span, so the ratio cannot
        // fall below 1: a read of 0.5 s and a total of 0.8 s give 1.60.
        reader.Register(reg);
        const double read = Seconds(t0, Clock::now());
        zep::projection::TProjectionSums sums;
        std::size_t months = 0;
        // Works from the register's records alone, with no further call per operation.
        for (reg.First(); !reg.Eof(); reg.Next()) {
            const auto f = zep::projection::OperationFiguresOf(reg);
            const auto p = f.Projection();
            // Counts the rows of both books before they are summed; the chart's labels, printed
            // beside it, show how many remain afterwards.
            months += p.Accounting.Rows.size() + p.Fiscal.Rows.size();
            sums.Add(f.Group, p);
        }
        const plat::TChartDocument chart = zep::BuildProjectionChart(msg, "bench", sums);
        const double projected = Seconds(t0, Clock::now());
        std::printf("paper: projection of %d operations (%zu book-months, %zu summed) in %.3f s "
                    "(target < 2 s); floor: the same data read %.3f s, ratio %.2f\n",
                    reg.RecordCount(), months, chart.Charts[0].Labels.size(), projected, read,
                    projected / read);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zep-bench-paper: %s\n", e.what());
        return 1;
    }
    return 0;
}
