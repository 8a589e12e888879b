#pragma once
/// The schema's migrations as embedded in the binary.

#include "platform/sql/Connection.h"

#include <string>
#include <vector>

namespace zep::db {

/// The database products the schema is written for: the platform's.
using TProduct = plat::TDbProduct;

/// One embedded file: its name (NNNN_name[.product].sql) and its SQL text.
struct TMigrationFile {
    const char* Name;
    const char* Sql;
};

/// One schema version for one product: the texts of its files in name order.
struct TMigration {
    int Version = 0;
    std::vector<std::string> Names;
    std::vector<std::string> Scripts;
};

/// The migrations that apply to a product, by ascending version. Files without a product suffix
/// apply to both; a version may have files of both kinds.
std::vector<TMigration> MigrationsFor(TProduct product);

/// The highest version known to this binary.
int LatestVersion();

} // namespace zep::db
