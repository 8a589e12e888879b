#include "appserver/Database.h"

#include "appserver/detail/Drivers.h"
#include "platform/data/Format.h"

namespace zep::server {

std::unique_ptr<TDatabase> TDatabase::Open(const TDbSettings& settings) {
    return settings.Product == TProduct::SQLite ? detail::OpenSqlite(settings)
                                                : detail::OpenPostgres(settings);
}

std::vector<TRow> TDatabase::Query(std::string_view sql, const std::vector<plat::TValue>& params) {
    std::vector<TRow> rows;
    QueryEach(sql, params, [&](const TRow& r) { rows.push_back(r); });
    return rows;
}

std::optional<TRow> TDatabase::QueryOne(std::string_view sql,
                                        const std::vector<plat::TValue>& params) {
    std::optional<TRow> first;
    QueryEach(sql, params, [&](const TRow& r) {
        if (!first)
            first = r;
    });
    return first;
}

plat::TValue TDatabase::DateOf(const plat::TValue& stored) {
    if (stored.IsText()) {
        if (stored.TextView().empty())
            return {};
        return plat::TValue(plat::IsoToDateTime(stored.TextView()));
    }
    return stored;
}

} // namespace zep::server
