/*
 * Describes, field by field, the specification lines and accounting entries of an operation item:
 * name, type, width and role. Each list is built once, on the first call, and handed out by
 * reference, so callers share one unchanging table.
 */
#include "appserver/detail/LineRecords.h"

namespace zep::server::detail {
namespace {

using plat::TFieldType;
// Short names keep each column on one readable row of the tables below.
constexpr auto S = TFieldType::String;
constexpr auto F = TFieldType::Float;
constexpr auto D = TFieldType::DateTime;
constexpr auto Stored = TRole::Stored;
constexpr auto Stamp = TRole::Stamp;
constexpr auto Copy = TRole::Copy;

} // namespace

const std::vector<TColumn>& SpecLineColumns() {
    // The width counts for texts; dates and floats carry 0. VRESPECITCAPAOP is a text of 9 here,
    // while the value of an accounting entry is a float.
    static const std::vector<TColumn> columns = {
        {"CDEMPRESA", S, 2, Stored},
        {"IDSIMULOPERABEM", S, 1, Stored},
        {"NRSEQCAPAOPEBEM", S, 10, Stored},
        {"NRSEQITCAPAOPE", S, 10, Stored},
        {"CDESPECIFICABEM", S, 6, Stored},
        // Name and kind belong to the specification; the kind a line is checked by is the stored
        // one.
        {"NMESPECIFICABEM", S, 50, Copy},
        {"IDESPECIFICABEM", S, 2, Copy},
        {"DSESPECITCAPAOP", S, 255, Stored},
        {"DTESPECITCAPAOP", D, 0, Stored},
        {"VRESPECITCAPAOP", S, 9, Stored},
        {"DTINCESPEOPERA", D, 0, Stamp},
        {"CDOPEINCESPOPER", S, 12, Stamp},
        {"DTATUOPEESPOPER", D, 0, Stamp},
        {"CDOPEATUESPOPER", S, 12, Stamp},
        {"OPERATU", S, 40, Copy},
        {"OPERINCL", S, 40, Copy},
        // The grid's value column, worked out by the screen from the typed field of the kind.
        {"VALOR", S, 50, Copy},
    };
    return columns;
}

const std::vector<TColumn>& EntryColumns() {
    // Read the pairs left to right, then down. The order differs from the specification lines:
    // OPERINCL comes before OPERATU, both are 50 wide instead of 40, and the stored LOCATE stands
    // between copied fields.
    static const std::vector<TColumn> columns = {
        {"CDEMPRESA", S, 2, Stored},        {"IDSIMULOPERABEM", S, 1, Stored},
        {"NRSEQCAPAOPEBEM", S, 10, Stored}, {"NRSEQITCAPAOPE", S, 10, Stored},
        {"IDTIPOOPERCONT", S, 1, Stored},   {"NRSEQCTBLITCAPA", S, 3, Stored},
        {"VRCONTCTBLITC", F, 0, Stored},    {"DTINCCTBLITC", D, 0, Stamp},
        {"CDOPEATUCTBLITC", S, 12, Stamp},  {"CDOPEINCCTBLITC", S, 12, Stamp},
        {"DTATUOPECTBLITC", D, 0, Stamp},   {"OPERINCL", S, 50, Copy},
        {"OPERATU", S, 50, Copy},           {"CDHISTPADR", S, 4, Stored},
        {"DSHISTPADR", S, 60, Copy},        {"LOCATE", S, 24, Stored},
        {"CDCONTCTBL", S, 20, Stored},      {"NMCONTCTBL", S, 40, Copy},
    };
    return columns;
}

} // namespace zep::server::detail
