/*
 * Builds benchmark data in two separate steps. Prepare creates the database and has Seed migrate
 * and fill it, while AddOperation works in memory alone and stores nothing. Each AddOperation call
 * adds one header and one item to a TBatch, and the caller turns the packets into table rows
 * later. The header is left without its asset, which only the item carries, so whoever stores the
 * batch has to copy it across.
 */
#pragma once
/// What the server benchmarks share: a seeded database, and a batch of transfers as the batch
/// screen builds it.

#include "appserver/DemoData.h"
#include "appserver/Schema.h"
#include "platform/data/Format.h"
#include "platform/data/Packet.h"
#include "records/OperationRecords.h"
#include "tests/support/TestDatabase.h"

#include <memory>
#include <string>

namespace zepbench {

/// Migrates a database and seeds the demo data with `assets` more generated assets in company 01.
inline void Seed(const zeptest::TTestDatabase& db, const std::string& password, int assets) {
    auto conn = zeptest::MigrateAndSeed(db, 10, 1, password);
    // With zero or a negative count the database holds just the demo data.
    if (assets > 0)
        zep::server::GenerateAssets(*conn, "01", assets);
}

/// A seeded database of the product with `assets` more generated assets in company 01.
inline std::unique_ptr<zeptest::TTestDatabase> Prepare(zep::server::TProduct product,
                                                       const std::string& password, int assets) {
    auto db = std::make_unique<zeptest::TTestDatabase>(product);
    Seed(*db, password, assets);
    return db;
}

/// The batch's packets as the batch screen builds them.
struct TBatch {
    // Row r of Headers and row r of Items belong to the same operation; code that stores the batch
    // pairs them by this index.
    plat::TDataPacket Headers, Items;
};

inline void AddOperation(TBatch& b, const std::string& number, const std::string& item,
                         const std::string& asset, double months, double rate) {
    using namespace zep::server;
    using plat::TValue;
    const auto& hc = zep::HeaderLayout();
    const auto& ic = zep::ItemLayout();
    // Each row gets one cell per layout column, so a column not set below goes out as a default
    // TValue.
    std::vector<TValue> h(hc.size()), i(ic.size());
    auto set = [](const std::vector<zep::TRecordField>& cols, std::vector<TValue>& row,
                  const char* name, TValue v) {
        // The index goes straight into the row, so the name has to be a column of the layout
        // passed with it.
        row[static_cast<std::size_t>(zep::FieldIndex(cols, name))] = std::move(v);
    };
    set(hc, h, "CDEMPRESA", TValue("01"));
    set(hc, h, "NRSEQCAPAOPEBEM", TValue(number));
    set(hc, h, "DTCAPAOPEBEM", TValue(plat::TClock::Today()));
    set(hc, h, "CDTIPOOPERBEM", TValue("000009"));
    set(hc, h, "CDMOTIVOOPER", TValue("000001"));
    set(hc, h, "CDOPERESPOPERA", TValue("000000000002"));
    set(hc, h, "IDSITCAPAOPER", TValue("1"));
    set(hc, h, "CDOPEATUCAPA", TValue("000000000001"));
    set(hc, h, "CDOPEINCCAPA", TValue("000000000001"));
    set(hc, h, "OPERATU", TValue("Administrador do sistema"));
    set(hc, h, "OPERINCL", TValue("Administrador do sistema"));
    set(hc, h, "IDIDENTCAPAOPER", TValue("09"));
    set(hc, h, "IDTIPOFECHAOPER", TValue("C"));
    set(ic, i, "NRSEQITCAPAOPE", TValue(item));
    set(ic, i, "CDEMPRESA", TValue("01"));
    set(ic, i, "NRSEQCAPAOPEBEM", TValue(number));
    set(ic, i, "CDOPEATUITCAPA", TValue("000000000001"));
    set(ic, i, "CDOPEINCITCAPA", TValue("000000000001"));
    set(ic, i, "CDBEMATIVO", TValue(asset));
    set(ic, i, "QTITCAPAOPEANTE", TValue(1.0));
    set(ic, i, "QTITCAPAOPENOVO", TValue(1.0));
    set(ic, i, "VRITCAPAOPERA", TValue(0.0));
    set(ic, i, "IDSIMULOPERABEM", TValue("R"));
    set(ic, i, "CDGRUPOITCANTE", TValue("000002"));
    set(ic, i, "CDGRUPOITCNOVO", TValue("000005"));
    set(ic, i, "QTMESDEPITCANTE", TValue(120.0));
    set(ic, i, "VRTAXDEPITCANTE", TValue(10.0));
    set(ic, i, "DSOBSITCAPAOPER", TValue("Transferência em lote"));
    set(ic, i, "CDTIPDEPITCANTE", TValue("000001"));
    set(ic, i, "CDTIPDEPITCNOVO", TValue("000001"));
    set(ic, i, "VRFALTADEPANTE", TValue(1000.0));
    set(ic, i, "QTMESDEPITCNOVO", TValue(months));
    set(ic, i, "VRTAXDEPITCNOVO", TValue(rate));
    // Both rows are appended together, which keeps the two packets equally long and their indexes
    // matched.
    b.Headers.Rows.push_back(std::move(h));
    b.Items.Rows.push_back(std::move(i));
}

} // namespace zepbench
