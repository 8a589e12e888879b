// Packet codec: decoding and encoding a 20,000 x 40 data packet, and building the change packet
// of 20,000 inserted rows. Targets: decode and encode each under 100 ms; the decoded dataset
// holds no more than 3x the memory of the JSON text.
#include "platform/data/ClientDataSet.h"
#include "platform/data/Packet.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>

using namespace plat;

namespace {

// Times a codec on one synthetic packet and weighs the dataset decoded from it. MakePacket builds
// the rows, and Json encodes them once into a text that the decode run, the encode run and the
// memory report share. The change-packet run skips that text and inserts the rows one by one into
// an empty dataset. main calls ReportMemory ahead of the timed runs, so its heap readings come
// before their allocations.
constexpr int kRows = 20000;
constexpr int kCols = 40;

// A mix like the operation item's: codes, names, numbers and dates.
std::vector<TFieldDef> Fields() {
    std::vector<TFieldDef> f;
    for (int c = 0; c < kCols; ++c) {
        std::string name = "F";
        name += std::to_string(c); // (not "F" + ...: GCC 12 warns falsely on it)
        // The switch in MakePacket must follow the same c % 4 pattern, or values and field types
        // part ways. Column 6 gives 2 here: a Float field, filled there with r * 1.25 + 6.
        switch (c % 4) {
        case 0:
            f.emplace_back(name, TFieldType::String, 10);
            break;
        case 1:
            f.emplace_back(name, TFieldType::String, 50);
            break;
        case 2:
            f.emplace_back(name, TFieldType::Float);
            break;
        default:
            f.emplace_back(name, TFieldType::DateTime);
        }
    }
    return f;
}

TDataPacket MakePacket() {
    TDataPacket p;
    p.Fields = Fields();
    p.Rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        std::vector<TValue> row;
        row.reserve(kCols);
        for (int c = 0; c < kCols; ++c) {
            switch (c % 4) {
            case 0: {
                char code[16];
                // Zero padding fills the field's declared width of 10 exactly: row 123 gives
                // "0000000123".
                std::snprintf(code, sizeof code, "%010d", r);
                row.emplace_back(std::string(code));
                break;
            }
            case 1:
                row.emplace_back("Máquina de produção " + std::to_string(r % 97));
                break;
            case 2:
                row.emplace_back(r * 1.25 + c);
                break;
            default:
                // The day stays within 1 to 28, so it is valid in any month. Row 100 gives
                // 2024-05-17.
                row.emplace_back(TDateTime::Encode(2020 + r % 6, 1 + r % 12, 1 + r % 28));
            }
        }
        p.Rows.push_back(std::move(row));
    }
    return p;
}

const std::string& Json() {
    // Built on the first call and kept until exit, so the references handed out stay valid.
    static const std::string json = EncodeDataPacket(MakePacket());
    return json;
}

void BM_DecodeDataPacket(benchmark::State& state) {
    const std::string& json = Json();
    for (auto _ : state) {
        // A new dataset for each pass, so its construction and destruction are part of the
        // measured time.
        TClientDataSet ds;
        ds.SetData(json);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_EncodeDataPacket(benchmark::State& state) {
    TClientDataSet ds;
    ds.SetData(Json());
    for (auto _ : state) {
        std::string out = ds.Data();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Json().size()));
}

void BM_ChangePacketOfInserts(benchmark::State& state) {
    const TDataPacket p = MakePacket();
    TClientDataSet ds;
    for (const auto& f : p.Fields)
        ds.AddField(f);
    ds.CreateDataSet();
    for (const auto& row : p.Rows) {
        ds.Append();
        for (int c = 0; c < kCols; ++c)
            ds.Fields(c).SetValue(row[static_cast<std::size_t>(c)]);
        ds.Post();
    }
    // Only Delta is timed; the 800,000 field assignments above stay outside the loop.
    for (auto _ : state) {
        std::string delta = ds.Delta();
        benchmark::DoNotOptimize(delta.data());
    }
}

// Memory held by a decoded dataset, against the size of its JSON text.
void ReportMemory() {
    // Fetched before the first reading, so that neither the text nor the packet it was encoded
    // from counts as dataset memory.
    const std::string& json = Json();
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    auto* ds = new TClientDataSet;
    ds->SetData(json);
    const std::size_t after = mallinfo2().uordblks;
    std::printf("packet: %zu rows x %d fields, JSON %.1f MB, dataset holds %.1f MB: %.2fx the "
                "text (target <= 3x)\n",
                static_cast<std::size_t>(ds->RecordCount()), kCols, json.size() / 1e6,
                (after - before) / 1e6, double(after - before) / double(json.size()));
    // Freed only now: the second reading and RecordCount above need the dataset alive.
    delete ds;
}

} // namespace

BENCHMARK(BM_DecodeDataPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDataPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangePacketOfInserts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ReportMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("targets: decode < 100 ms, encode < 100 ms\n");
    return 0;
}
