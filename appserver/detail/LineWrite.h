#pragma once
/// The write of a change packet of lines that belong to an operation's item (especificação
/// lines, accounting entries): one transaction, all or nothing.

#include "appserver/TransferModule.h"
#include "appserver/detail/OperationLock.h"
#include "appserver/detail/WriteRecords.h"

#include <string>
#include <utility>
#include <vector>

namespace zep::server::detail::write {

/// A table of lines keyed by company, operation, item and a code of the line.
struct TLineTable {
    const char* Table;
    const std::vector<TRecordField>& Columns;
    const char* Record;     ///< what a line is called in messages ("Lançamento")
    const char* LineColumn; ///< the line's own key column
    const char* LineLabel;  ///< what that column is called in messages ("ordem")
    /// Code columns brought to their widths, the line's key column among them.
    std::vector<std::pair<const char*, int>> Codes;
};

/// Writes a change packet of one operation's lines. The operation's rows are locked first
/// (LockOperation), then each change is applied in the packet's order, every rule checked again
/// against what is stored: a change to the key is refused, updates and deletes must find the row
/// as the client read it, and stamps come from the session.
class TLineWriter {
public:
    TLineWriter(TCallEnv& env, const TLineTable& table);
    virtual ~TLineWriter() = default;
    TLineWriter(const TLineWriter&) = delete;
    TLineWriter& operator=(const TLineWriter&) = delete;

    /// Applies the packet, the call's first argument (an empty value writes nothing), once per
    /// retry key.
    void Run(const TArgs& args);

protected:
    /// Refuses a write that the operation does not allow as it is stored.
    virtual void CheckOperation(const TLockedOperation& op, const std::string& name) = 0;
    /// Re-applies the rules of a line to the record as it is to be stored.
    virtual void CheckLine(const TRecord& line, const TLockedOperation& op, const std::string& name,
                           bool inserting) = 0;

    /// A column's value in a record of the table, and its text ("" for a non-text).
    const plat::TValue& Value(const TRecord& r, const char* column) const;
    std::string TextOf(const TRecord& r, const char* column) const;
    /// "Lançamento 001 do item … da operação … da empresa …".
    std::string Name(const TRecord& r) const;

    TCallEnv& env_;
    TDatabase& db_;
    const TLineTable& table_;

private:
    std::vector<TEntry> Decode(const TArgs& args) const;
    std::vector<int> StoredColumns() const;
    std::string KeyWhere() const;
    std::vector<plat::TValue> KeyParams(const TRecord& r) const;
    std::optional<TRecord> Stored(const TRecord& key);
    void Stamp(TRecord& r, bool inclusion) const;
    /// Every line the module writes carries the simulation indicator "R".
    void RequireSimulation(TRecord& line, const std::string& name) const;
    void Exec(const std::string& sql, const std::vector<plat::TValue>& params,
              const std::string& name);

    void Insert(TRecord& line, const TLockedOperation& op);
    void Update(const TEntry& e, const TLockedOperation& op);
    void Delete(const TRecord& original);

    plat::TDateTime now_;
};

} // namespace zep::server::detail::write
