#pragma once
/// Operation and item numbers: never issued twice, by any server process on the database,
/// before or after a restart, although the records they are for do not exist yet. Every block of
/// numbers reserved is recorded, so a new record is accepted only with a number the server
/// issued, whichever process issued it.

#include "appserver/Database.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zep::server {

class TNumberIssuer {
public:
    enum class TKind { Operation, Item };

    /// `block`: how many numbers one durable reservation covers. Numbers of a block not used
    /// before the process ends are never issued.
    explicit TNumberIssuer(int block) : block_(block < 1 ? 1 : block) {}

    /// The next number of the company's counter, as ten zero-padded digits. Throws
    /// EOperatorError for an unknown company.
    std::string Next(TDatabase& db, const std::string& company, TKind kind);

    /// The first of `numbers` (the company's, of one kind) that the server never issued, or that
    /// is not ten digits; nullopt when all were issued.
    static std::optional<std::string> FirstNotIssued(TDatabase& db, const std::string& company,
                                                     TKind kind,
                                                     const std::set<std::string>& numbers);

private:
    struct TRange {
        long long Next = 0;
        long long Last = -1;
    };
    long long Reserve(TDatabase& db, const std::string& company, TKind kind);

    int block_;
    std::mutex mutex_;
    std::map<std::pair<std::string, TKind>, TRange> ranges_;
};

} // namespace zep::server
