#pragma once
/// The demo data set, the asset generator for benchmarks, and the invariants the figures obey.

#include "appserver/Database.h"

#include <string>
#include <utility>
#include <vector>

namespace zep::server {

/// What SeedDemo creates beyond its fixed reference data.
struct TDemoOptions {
    /// Assets of company "01" and of company "02".
    int AssetsFirstCompany = 200;
    int AssetsSecondCompany = 100;
    /// Password of every demo operator; empty: a random one per operator, reported back.
    std::string Password;
};

/// The demo operators and the passwords they were given.
struct TSeedReport {
    std::vector<std::pair<std::string, std::string>> Passwords;
};

/// Seeds a migrated, empty database: two companies with branches, asset groups (depreciating
/// and not, one without fiscal depreciation), depreciation types, operation types with their
/// motives and especificações, operators, assets (some fully depreciated, one written off),
/// ledger accounts and standard histories for both sides, and operations in every situation: the
/// pending ones pass the processing checks on any day of the month, the others were processed
/// (and one posted, its past month's lot released) by the server's own steps. Runs in one
/// transaction; throws EOperatorError when the database already holds companies.
TSeedReport SeedDemo(TDatabase& db, const TDemoOptions& options = {});

/// Adds `count` generated assets to a company that SeedDemo created, numbered after its highest
/// asset code, with figures that obey CheckInvariants. Returns the codes added.
std::vector<std::string> GenerateAssets(TDatabase& db, const std::string& company, int count);

/// The invariants of the asset figures, checked over the stored data; one text per violation:
/// value to depreciate = initial value - value already depreciated >= 0 (accounting, and fiscal
/// unless a fiscal revaluation in force set the fiscal remaining value, which it must then hold),
/// months left = period - months already depreciated >= 0 (fiscal: never below 0), depreciation
/// start <= last depreciation <= planned end, at least one asset whose months already depreciated
/// equal its group's period; and every processed operation has its snapshot and processing
/// order, a processed transfer balanced entries.
std::vector<std::string> CheckInvariants(TDatabase& db);

} // namespace zep::server
