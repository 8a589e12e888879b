#pragma once
/// Writes a data packet row by row, straight from query results, so a large reply is never held
/// twice (as rows and as text).

#include "appserver/Database.h"
#include "platform/data/Field.h"

#include <string>
#include <vector>

namespace zep::server::detail {

class TPacketWriter {
public:
    explicit TPacketWriter(std::vector<plat::TFieldDef> fields);
    /// Appends a row: the first FieldCount() values, each brought to its field's type (a stored
    /// ISO text becomes a date-time). Extra values are ignored.
    void Row(const TRow& values);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    int RowCount() const { return rows_; }
    /// The packet's JSON text; the writer is spent.
    std::string Finish();

private:
    std::vector<plat::TFieldDef> fields_;
    std::string out_;
    int rows_ = 0;
};

/// A value as a field of the type holds it: texts for strings, numbers, date-times; Null stays.
plat::TValue AsFieldType(const plat::TValue& v, plat::TFieldType type);

} // namespace zep::server::detail
