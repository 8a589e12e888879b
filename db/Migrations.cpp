/*
 * Selects the SQL scripts that suit a database product and groups them into migrations in
 * ascending version order. The script table ends at an entry whose name is null.
 */
#include "db/Migrations.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string_view>

namespace zep::db {
namespace detail {
extern const TMigrationFile kMigrationFiles[];
}

namespace {

// A name with neither product suffix applies to both products.
bool AppliesTo(std::string_view name, TProduct product) {
    const bool sqliteOnly = name.ends_with(".sqlite.sql");
    const bool pgOnly = name.ends_with(".postgresql.sql");
    if (product == TProduct::SQLite)
        return !pgOnly;
    return !sqliteOnly;
}

int VersionOf(std::string_view name) {
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos || underscore == 0)
        throw std::logic_error("migration file without a version: " + std::string(name));
    // Leading zeros do not matter: "003_x.sql" gives 3.
    return std::atoi(std::string(name.substr(0, underscore)).c_str());
}

} // namespace

std::vector<TMigration> MigrationsFor(TProduct product) {
    std::map<int, TMigration> byVersion;
    for (const TMigrationFile* f = detail::kMigrationFiles; f->Name; ++f) {
        if (!AppliesTo(f->Name, product))
            continue;
        // Files sharing a version join one migration, their scripts in table order.
        TMigration& m = byVersion[VersionOf(f->Name)];
        m.Version = VersionOf(f->Name);
        m.Names.emplace_back(f->Name);
        m.Scripts.emplace_back(f->Sql);
    }
    std::vector<TMigration> out;
    for (auto& [version, m] : byVersion)
        out.push_back(std::move(m));
    return out;
}

// Counts the files of both products, so it can exceed the last version MigrationsFor returns for
// one.
int LatestVersion() {
    int latest = 0;
    for (const TMigrationFile* f = detail::kMigrationFiles; f->Name; ++f)
        latest = std::max(latest, VersionOf(f->Name));
    return latest;
}

} // namespace zep::db
