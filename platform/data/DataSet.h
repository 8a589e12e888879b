#pragma once
/// The in-memory dataset: records, cursor, states, events and the change log.

#include "platform/data/Field.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

class TDataSource;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

/// Direction of a dataset's index.
enum class TSortOrder { Ascending, Descending };

/// Options of Locate.
struct TLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false;
};

/// A change of the dataset's view rows, told to its data links before the record change that
/// follows it, so a view keeping its own copy of the rows follows one row instead of all.
struct TRowChange {
    enum class Kind {
        Inserted, ///< a row came at Row
        Removed,  ///< the row at Row went
        Changed,  ///< the row at Row shows other values
        Reset,    ///< any rows may have changed
    };
    Kind What;
    int Row = -1; ///< the view row (-1 for Reset)
    friend bool operator==(const TRowChange&, const TRowChange&) = default;
};

/// One entry of a change log.
struct TChange {
    enum class Op { Insert, Update, Delete };
    Op Operation;
    /// Values when the data was loaded or the log last merged (empty for inserts).
    std::vector<TValue> Original;
    /// Current values (empty for deletes).
    std::vector<TValue> Current;
};

/// An in-memory dataset with the states inactive, browse, edit and insert.
///
/// Events: an exception thrown by a Before... event aborts the action and leaves the state as it
/// was. AfterScroll runs after open (also when empty), after every move (First, Next, Prior,
/// Last, Locate), after Insert and Append, after Delete and after the Cancel of an insert; never
/// after Post. Post first gathers the texts of the bound controls (UpdateRecord), then runs
/// BeforePost.
///
/// Change log: every insert, update and delete since the data was loaded or the log was last
/// merged, with the original values. An insert later deleted leaves nothing; repeated updates of
/// one record keep its first original; an update of an inserted record stays an insert.
///
/// Rows: data links hear of a view row that comes, goes or shows other values (RowsChanged)
/// before the record change that follows it; a change of the whole content that is not a load
/// is a Reset, while loading and closing are told as ActiveChanged.
class TDataSet {
public:
    using TEvent = std::function<void(TDataSet&)>;

    explicit TDataSet(std::string name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const std::string& Name() const { return name_; }

    // ---- structure
    /// Declares a field (only while inactive). Declared fields keep their handlers, labels and
    /// formats across loads; a dataset with none takes its fields from what it loads.
    TField& AddField(TFieldDef def);
    bool HasDeclaredFields() const { return declared_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int i) const { return *fields_.at(static_cast<std::size_t>(i)); }
    /// Case-insensitive lookup; nullptr when there is no such field.
    TField* FindField(std::string_view name) const;
    /// As FindField, throwing EDatabaseMisuse naming the field and the dataset.
    TField& FieldByName(std::string_view name) const;
    std::vector<TFieldDef> FieldDefs() const;

    // ---- life
    /// Opens the dataset: InternalOpen, then browse state on the first record.
    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::Inactive; }
    /// Opens an empty dataset with its declared fields.
    void CreateDataSet();
    TDataSetState State() const { return state_; }

    // ---- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    /// Posted records (a record being inserted is not counted).
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    /// 1-based number of the current record, 0 when there is none.
    int RecNo() const;
    /// Moves to a record by its 1-based number (as a scroll).
    void SetRecNo(int n);
    /// Moves to the first record whose fields (names separated by ';') hold the values.
    bool Locate(std::string_view keyFields, const std::vector<TValue>& values,
                TLocateOptions options = {});

    // ---- order
    /// Orders the records by the fields named (separated by ';'), as an index: the moves, the
    /// record numbers, Locate and the views follow it, and it holds across reloads and posts
    /// until it is changed. An empty text keeps the records in the order they were loaded in.
    /// The current record stays current and no scroll event runs. Texts of digits only compare
    /// as numbers, other texts with the case of the Latin letters folded; empty values first.
    /// Throws EDatabaseMisuse, changing nothing, for a field the dataset does not have.
    void SetIndexFieldNames(std::string_view names, TSortOrder order = TSortOrder::Ascending);
    const std::string& IndexFieldNames() const { return indexNames_; }
    TSortOrder IndexOrder() const { return indexOrder_; }

    // ---- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    /// True when a field was assigned since the edit or insert began.
    bool Modified() const { return modified_; }
    /// Asks every bound control to write its pending text into its field.
    void UpdateRecord();
    /// In edit or insert state: gathers the controls' texts, then posts when modified and cancels
    /// otherwise. Moves call it first.
    void CheckBrowseMode();

    // ---- change log
    int ChangeCount() const { return static_cast<int>(log_.size()); }
    /// The log's entries in the order their records were first changed.
    std::vector<TChange> Changes() const;
    /// Makes the logged changes part of the data and empties the log.
    void MergeChangeLog();
    /// Returns the data to what it was when loaded or last merged.
    void CancelUpdates();
    /// Removes every record and empties the log (stays open).
    void EmptyDataSet();

    // ---- events
    TEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TEvent OnNewRecord;

    // ---- for views (grids) and codecs
    /// Rows to draw: the posted records plus a record being inserted, at its place.
    int ViewRowCount() const { return static_cast<int>(rows_.size()); }
    /// 0-based view row of the cursor, -1 when there is none.
    int ViewRow() const { return cur_; }
    /// A value of a view row; the current row shows the values being edited.
    const TValue& ViewValue(int row, int field) const;
    /// Moves the cursor to a view row (as a scroll).
    void SetViewRow(int row);

    /// While alive, fields read a view row instead of the cursor's, with no event and no move:
    /// what a grid does while it draws each row, so text handlers and draw handlers see the row
    /// being drawn. Writing a field meanwhile is refused.
    class TReadRowScope {
    public:
        TReadRowScope(const TDataSet& ds, int row) : ds_(ds), previous_(ds.readRow_) {
            ds_.readRow_ = row;
        }
        ~TReadRowScope() { ds_.readRow_ = previous_; }
        TReadRowScope(const TReadRowScope&) = delete;
        TReadRowScope& operator=(const TReadRowScope&) = delete;

    private:
        const TDataSet& ds_;
        int previous_;
    };

    /// Replaces the whole content: with declared fields the columns are taken by name (missing
    /// ones stay Null, unknown ones are dropped); otherwise the fields become `fields`. Empties
    /// the log and leaves the dataset open in browse state on the first record (AfterOpen and
    /// AfterScroll run). An open dataset is reloaded in place, never passing through inactive;
    /// its data sources hear exactly one state change, in browse, with the new records current
    /// (also when it was in browse before). Rows must have one value per entry of `fields`, of
    /// the field's type.
    void LoadRecords(const std::vector<TFieldDef>& fields, std::vector<std::vector<TValue>> rows);
    /// Posted records' values in order, for encoders.
    template <class F> void ForEachRecord(F&& f) const {
        for (const auto& r : rows_)
            if (r.get() != pending_.get())
                f(r->values);
    }
    /// The change log without copying, for encoders: f(op, original, current) where original is
    /// null for inserts and current is null for deletes.
    template <class F> void ForEachChange(F&& f) const {
        for (const auto& e : log_)
            f(e.op, e.op == TChange::Op::Insert ? nullptr : &e.original,
              e.op == TChange::Op::Delete ? nullptr : &e.record->values);
    }

    // ---- data sources (called by TDataSource)
    void AttachDataSource(TDataSource* s);
    void DetachDataSource(TDataSource* s);

protected:
    /// Fills the dataset when opened; the default opens with the declared fields, empty.
    /// Overrides fill it with StoreRecords.
    virtual void InternalOpen();
    /// Replaces fields (when none are declared) and records without running any event; the
    /// change log is emptied. Throws, changing nothing, when a value does not fit its field.
    void StoreRecords(const std::vector<TFieldDef>& fields, std::vector<std::vector<TValue>> rows);

private:
    friend class TField;
    struct Record {
        std::vector<TValue> values;
    };
    struct LogEntry {
        TChange::Op op;
        std::shared_ptr<Record> record;
        std::vector<TValue> original;
        std::size_t position; ///< where the record stood, to put a deleted one back
    };

    const TValue& CurrentValue(int field) const;
    const TValue* StoredValue(int field) const;
    void AssignFieldValue(int field, TValue v);
    void CheckActive() const;
    void SetState(TDataSetState s);
    void DataChanged(TField* f);
    void RowsChanged(TRowChange change);
    void MoveTo(int row);
    void Scroll(const std::function<void()>& move);
    void BeginInsert(bool append);
    void BuildFields(const std::vector<TFieldDef>& defs);
    void FinishOpen();
    void DiscardEdit();
    void ClearRecords();
    void ClampCursor();
    void LogUpdate(const std::shared_ptr<Record>& r, std::vector<TValue> original);
    void LogInsert(const std::shared_ptr<Record>& r);
    void LogDelete(const std::shared_ptr<Record>& r, std::size_t position);
    /// Puts the records in the index's order, the cursor on the record it was on.
    void ApplyIndex();
    void Fire(const TEvent& e) {
        if (e)
            e(*this);
    }

    std::string name_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool declared_ = false;
    TDataSetState state_ = TDataSetState::Inactive;
    std::vector<std::shared_ptr<Record>> rows_;
    int cur_ = -1;
    bool eof_ = true, bof_ = true;
    std::vector<TValue> buffer_;      ///< values being edited or inserted
    std::shared_ptr<Record> pending_; ///< the record being inserted, already in rows_
    int insertFrom_ = -1;             ///< the current row before the insert began
    bool modified_ = false;
    mutable int readRow_ = -1; ///< the row fields read while a TReadRowScope lives
    std::vector<LogEntry> log_;
    std::unordered_map<const Record*, std::size_t> logIndex_;
    std::vector<TDataSource*> sources_;
    std::string indexNames_;
    TSortOrder indexOrder_ = TSortOrder::Ascending;
};

} // namespace plat
