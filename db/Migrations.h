#pragma once
/// The schema's migrations as embedded in the binary.

#include "platform/sql/Connection.h"

#include <string>
#include <utility>
#include <vector>

namespace zep::db {

/// The database products the schema is written for: the platform's.
using TProduct = plat::TDbProduct;

/// One embedded file: its name (NNNN_name[.product].sql) and its SQL text.
struct TMigrationFile {
    const char* Name;
    const char* Sql;
};

/// One migration file that applies to a product.
struct TMigrationScript {
    std::string Name;
    int Version = 0;
    std::string Sql;
};

/// The migration files that apply to a product, in name order (which is version order). Files
/// without a product suffix apply to both.
std::vector<TMigrationScript> MigrationsFor(TProduct product);

/// The highest version known to this binary.
int LatestVersion();

/// What a migration script creates that can be looked for in a database: its tables, the columns
/// it adds to existing tables and its indexes, names in upper case. A script that creates none
/// of these (a function, a role, grants) is written to be run again safely.
struct TSchemaObjects {
    std::vector<std::string> Tables;
    std::vector<std::pair<std::string, std::string>> Columns;
    std::vector<std::string> Indexes;
    bool Empty() const { return Tables.empty() && Columns.empty() && Indexes.empty(); }
};

/// Reads the CREATE TABLE, ALTER TABLE ... ADD COLUMN and CREATE INDEX statements of a script,
/// outside comments.
TSchemaObjects ObjectsOf(std::string_view sql);

} // namespace zep::db
