/*
 * Keeps records in memory with a cursor, an edit buffer, an optional index and a log of changes.
 * Loading goes through StoreRecords and then FinishOpen; moves go through Scroll, which first ends
 * an edit in progress. Edits are written to buffer_ and reach the record only in Post, which also
 * logs them and puts the record in its index place. Records are shared pointers, so the log and
 * the cursor can follow one while the rows are reordered. Attached data sources are told of state,
 * row and field changes, and the event handlers run around these steps.
 */
#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"
#include "platform/data/Format.h"

#include <algorithm>

namespace plat {
namespace {

// Lets CurrentValue return a reference even when there is no record to read from.
const TValue kNull;

// Brings a value to a field's type, as reading a packet or a locate key needs.
TValue Coerce(const TFieldDef& def, const TValue& v) {
    if (v.IsNull())
        return v;
    switch (def.DataType) {
    case TFieldType::String:
        // Empty text becomes null, so a string field has a single form of "no value"; KindMatches
        // refuses empty text for the same reason.
        if (v.IsText())
            return v.TextView().empty() ? TValue() : v;
        return TValue(ValueToText(v));
    case TFieldType::Integer:
    case TFieldType::Float:
        if (v.IsFloat())
            return v;
        if (v.IsText())
            return v.TextView().empty() ? TValue() : TValue(TextToFloat(v.TextView()));
        // Null, number and text are dealt with above, so what is left is a date, stored as its
        // number of days.
        return TValue(v.DateTime().Days());
    case TFieldType::DateTime:
        if (v.IsDateTime())
            return v;
        if (v.IsFloat())
            return TValue(TDateTime(v.Float()));
        if (v.TextView().empty())
            return TValue();
        {
            TDateTime d;
            // The ISO form is tried first; other text goes to TextToDateTime.
            if (TryIsoToDateTime(v.TextView(), d))
                return TValue(d);
            return TValue(TextToDateTime(v.TextView()));
        }
    }
    return v;
}

// The limit is in characters, not bytes: "ação" takes 6 bytes in UTF-8 but counts as 4. A Size of
// 0 means no limit.
void CheckFits(const TFieldDef& def, const TValue& v) {
    if (def.DataType == TFieldType::String && def.Size > 0 && v.IsText() &&
        Utf8Length(v.TextView()) > static_cast<std::size_t>(def.Size))
        throw EOperatorError("O texto \"" + Shown(v.TextView()) + "\" excede o tamanho do campo " +
                             def.Name + " (" + std::to_string(def.Size) + " caracteres).");
}

// Tells whether a value can be stored as it is, so loading calls Coerce only for the others.
bool KindMatches(const TFieldDef& def, const TValue& v) {
    switch (v.kind()) {
    case TValue::Kind::Null:
        return true;
    case TValue::Kind::Text:
        return def.DataType == TFieldType::String && !v.TextView().empty();
    case TValue::Kind::Float:
        return def.DataType == TFieldType::Float || def.DataType == TFieldType::Integer;
    case TValue::Kind::DateTime:
        return def.DataType == TFieldType::DateTime;
    }
    return false;
}

// Blanks around names and empty parts are dropped: "A; B;;" gives "A" and "B". The results are
// views into the argument, whose text must outlive them.
std::vector<std::string_view> SplitNames(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        const std::size_t p = s.find(';');
        std::string_view part = s.substr(0, p);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            out.push_back(part);
        if (p == std::string_view::npos)
            break;
        s.remove_prefix(p + 1);
    }
    return out;
}

} // namespace

TDataSet::TDataSet(std::string name) : name_(std::move(name)) {}

// Works on a copy of the list, because a source that detaches itself erases its entry from
// sources_ during the loop.
TDataSet::~TDataSet() {
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->SetDataSet(nullptr);
}

TField& TDataSet::AddField(TFieldDef def) {
    if (Active())
        throw EDatabaseMisuse("Não é possível declarar campos no conjunto de dados " + name_ +
                              " aberto.");
    if (FindField(def.Name))
        throw EDatabaseMisuse("Campo " + def.Name + " duplicado em " + name_ + ".");
    // Fields taken over from an earlier load give way to the first declared one. From then on the
    // declared fields decide the shape, and StoreRecords fits incoming rows to them.
    if (!declared_)
        fields_.clear();
    declared_ = true;
    fields_.push_back(std::make_unique<TField>(*this, std::move(def), FieldCount()));
    return *fields_.back();
}

TField* TDataSet::FindField(std::string_view name) const {
    for (const auto& f : fields_)
        if (SameFieldName(f->FieldName(), name))
            return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseMisuse("Campo '" + Shown(name) + "' não encontrado em " + name_ + ".");
}

std::vector<TFieldDef> TDataSet::FieldDefs() const {
    std::vector<TFieldDef> defs;
    defs.reserve(fields_.size());
    for (const auto& f : fields_)
        defs.push_back(f->Def());
    return defs;
}

void TDataSet::BuildFields(const std::vector<TFieldDef>& defs) {
    // Keep the field objects when the shape is the same, so references held by code stay valid.
    bool same = defs.size() == fields_.size();
    for (std::size_t i = 0; same && i < defs.size(); ++i)
        same =
            fields_[i]->FieldName() == defs[i].Name && fields_[i]->DataType() == defs[i].DataType;
    if (same)
        return;
    // A different shape destroys the old field objects, so references to them must be fetched
    // again.
    fields_.clear();
    for (const auto& d : defs)
        fields_.push_back(std::make_unique<TField>(*this, d, FieldCount()));
}

// ---- life

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseMisuse("O conjunto de dados " + name_ + " não está aberto.");
}

void TDataSet::InternalOpen() {
    if (fields_.empty())
        throw EDatabaseMisuse("O conjunto de dados " + name_ + " não tem campos.");
}

// Converts the rows into a separate list before touching the current content, so a row of the
// wrong length or a text that is too long throws with the old records still in place.
void TDataSet::StoreRecords(const std::vector<TFieldDef>& fields,
                            std::vector<std::vector<TValue>> rows) {
    for (const auto& r : rows)
        if (r.size() != fields.size())
            throw EDatabaseMisuse("Registro com número de valores diferente do número de campos.");
    std::vector<std::shared_ptr<Record>> records;
    records.reserve(rows.size());
    if (declared_) {
        const std::size_t n = fields_.size();
        // Maps each incoming column to a declared field, or to -1 when there is none. With A and B
        // declared and B and C arriving, the map is {1, -1}: B goes to position 1, C is dropped
        // and A stays null.
        std::vector<int> map(fields.size(), -1);
        bool identity = fields.size() == n;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (TField* f = FindField(fields[i].Name))
                map[i] = f->Index();
            identity = identity && map[i] == static_cast<int>(i);
        }
        for (auto& row : rows) {
            auto rec = std::make_shared<Record>();
            // When the columns arrive in the declared order, the whole row is moved over and only
            // values of another kind are converted.
            if (identity) {
                rec->values = std::move(row);
                for (std::size_t i = 0; i < n; ++i) {
                    const TFieldDef& def = fields_[i]->Def();
                    if (!KindMatches(def, rec->values[i]))
                        rec->values[i] = Coerce(def, rec->values[i]);
                    CheckFits(def, rec->values[i]);
                }
            } else {
                rec->values.resize(n);
                for (std::size_t i = 0; i < row.size(); ++i) {
                    if (map[i] < 0)
                        continue;
                    const TFieldDef& def = fields_[static_cast<std::size_t>(map[i])]->Def();
                    TValue v = KindMatches(def, row[i]) ? std::move(row[i]) : Coerce(def, row[i]);
                    CheckFits(def, v);
                    rec->values[static_cast<std::size_t>(map[i])] = std::move(v);
                }
            }
            records.push_back(std::move(rec));
        }
    } else {
        for (auto& row : rows) {
            auto rec = std::make_shared<Record>();
            rec->values = std::move(row);
            records.push_back(std::move(rec));
        }
        BuildFields(fields);
    }
    // The edit has to go before the index is applied, because ApplyIndex does nothing while a
    // record is pending.
    DiscardEdit();
    rows_ = std::move(records);
    log_.clear();
    logIndex_.clear();
    ApplyIndex();
    // Set after the sort, so the first record in index order becomes current.
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void TDataSet::FinishOpen() {
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    if (state_ == TDataSetState::Browse) {
        // A reload in browse keeps the state, but what the sources follow (the record, and with
        // it the commands and layouts that depend on it) has changed: tell them, as a state
        // change would.
        for (TDataSource* src : std::vector<TDataSource*>(sources_))
            src->NotifyStateChanged();
    } else {
        // Reached from the inactive state, or from an edit that StoreRecords has discarded; here
        // SetState does the notifying.
        SetState(TDataSetState::Browse);
    }
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->NotifyActiveChanged();
    DataChanged(nullptr);
    Fire(AfterOpen);
    Fire(AfterScroll);
}

void TDataSet::Open() {
    if (Active())
        return;
    Fire(BeforeOpen);
    InternalOpen();
    FinishOpen();
}

// An open dataset is closed first, which loses its records and change log. BeforeOpen fires before
// the check for fields, while the dataset is inactive, so a handler can still declare them.
void TDataSet::CreateDataSet() {
    if (Active())
        Close();
    Fire(BeforeOpen);
    if (fields_.empty())
        throw EDatabaseMisuse("O conjunto de dados " + name_ + " não tem campos.");
    StoreRecords(FieldDefs(), {});
    FinishOpen();
}

void TDataSet::LoadRecords(const std::vector<TFieldDef>& fields,
                           std::vector<std::vector<TValue>> rows) {
    // A reload of an open dataset replaces its content in place: no pass through the inactive
    // state, which would make screens following it give up their pages. Its sources hear one
    // state change, in browse, once the new records are current.
    Fire(BeforeOpen);
    StoreRecords(fields, std::move(rows));
    FinishOpen();
}

// An edit in progress is dropped, not posted: ClearRecords discards the buffer and the change log
// with the rows.
void TDataSet::Close() {
    if (!Active())
        return;
    Fire(BeforeClose);
    ClearRecords();
    SetState(TDataSetState::Inactive);
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->NotifyActiveChanged();
    Fire(AfterClose);
}

// Setting the state it already has notifies nobody, which is why FinishOpen signals a reload in
// browse itself.
void TDataSet::SetState(TDataSetState s) {
    if (state_ == s)
        return;
    state_ = s;
    for (TDataSource* src : std::vector<TDataSource*>(sources_))
        src->NotifyStateChanged();
}

// A field means that only its value changed; null means that the record as a whole must be read
// again.
void TDataSet::DataChanged(TField* f) {
    for (TDataSource* src : std::vector<TDataSource*>(sources_))
        src->NotifyDataChanged(f);
}

void TDataSet::RowsChanged(TRowChange change) {
    for (TDataSource* src : std::vector<TDataSource*>(sources_))
        src->NotifyRowsChanged(change);
}

// ---- navigation

int TDataSet::RecordCount() const {
    // A record being inserted already takes up a row but is not counted until posted: 3 posted
    // records and a new one give 3.
    return static_cast<int>(rows_.size()) - (pending_ ? 1 : 0);
}

// Counts from 1, and is 0 without a current record. A record being appended has a number too, one
// above RecordCount.
int TDataSet::RecNo() const {
    return cur_ + 1;
}

// Brings the cursor back into range after rows have gone: with 3 rows, 3 becomes 2 and -1 becomes
// 0. Without rows the cursor is -1 and both end flags are set.
void TDataSet::ClampCursor() {
    const int n = static_cast<int>(rows_.size());
    if (cur_ >= n)
        cur_ = n - 1;
    if (n > 0 && cur_ < 0)
        cur_ = 0;
    if (n == 0) {
        cur_ = -1;
        eof_ = bof_ = true;
    }
}

// The common path of navigation. The edit is ended before the move runs, so the move works on the
// rows as they stand after a post or a cancel, including a new index order.
void TDataSet::Scroll(const std::function<void()>& move) {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    move();
    DataChanged(nullptr);
    Fire(AfterScroll);
}

void TDataSet::First() {
    Scroll([this] {
        cur_ = rows_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = rows_.empty();
    });
}

void TDataSet::Last() {
    Scroll([this] {
        cur_ = static_cast<int>(rows_.size()) - 1;
        eof_ = true;
        bof_ = rows_.empty();
    });
}

// The end flag is set only by a step that finds no further row. With 2 rows, the first Next goes
// to the second record with eof_ false and the next one stays there and sets it, so a loop until
// eof_ still handles the last record.
void TDataSet::Next() {
    Scroll([this] {
        if (cur_ + 1 < static_cast<int>(rows_.size())) {
            ++cur_;
            bof_ = eof_ = false;
        } else {
            eof_ = true;
        }
    });
}

void TDataSet::Prior() {
    Scroll([this] {
        if (cur_ > 0) {
            --cur_;
            bof_ = eof_ = false;
        } else {
            bof_ = true;
        }
    });
}

// Both flags are cleared even when the target is the first or last row; they tell of a step past
// an end, not of the position.
void TDataSet::MoveTo(int row) {
    cur_ = row;
    ClampCursor();
    if (!rows_.empty()) {
        bof_ = eof_ = false;
    }
}

void TDataSet::SetRecNo(int n) {
    SetViewRow(n - 1);
}

void TDataSet::SetViewRow(int row) {
    CheckActive();
    // Leaving a record being inserted may cancel it; the rows below it then move up by one.
    const std::size_t before = rows_.size();
    const int pendingAt = pending_ ? cur_ : -1;
    CheckBrowseMode();
    // Example: an untouched record is being inserted at row 2 and row 5 is asked for. Leaving it
    // cancels the insert, the rows below move up, and the wanted record is now at row 4. A posted
    // insert keeps the row count and the request unchanged.
    if (pendingAt >= 0 && rows_.size() < before && row > pendingAt)
        --row;
    Scroll([this, row] { MoveTo(row); });
}

// Searches from the first row and moves to the first record that matches every key. Names are
// separated by ";" and need one value each, and an unknown name throws.
bool TDataSet::Locate(std::string_view keyFields, const std::vector<TValue>& values,
                      TLocateOptions options) {
    CheckActive();
    const auto names = SplitNames(keyFields);
    if (names.size() != values.size())
        throw EDatabaseMisuse("Locate: número de campos e de valores diferentes.");
    std::vector<const TField*> fields;
    std::vector<TValue> keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TField& f = FieldByName(names[i]);
        fields.push_back(&f);
        // Keys are brought to the field's type as loaded values are, so an empty text key becomes
        // null and finds records without a value.
        TValue k = Coerce(f.Def(), values[i]);
        if (options.CaseInsensitive && k.IsText())
            k = TValue(Utf8Lower(k.Text()));
        keys.push_back(std::move(k));
    }
    // Ends the edit before comparing, so the search sees final values. This happens even when
    // nothing is found, although the cursor then stays where it was.
    CheckBrowseMode();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (std::size_t i = 0; match && i < fields.size(); ++i) {
            const TValue& v = rows_[r]->values[static_cast<std::size_t>(fields[i]->Index())];
            const TValue& k = keys[i];
            if (v.IsText() && k.IsText()) {
                std::string folded;
                std::string_view text = v.TextView();
                if (options.CaseInsensitive) {
                    folded = Utf8Lower(text);
                    text = folded;
                }
                const std::string_view key = k.TextView();
                // A partial key matches the start of the text, so "Mar" finds "Maria". It has no
                // effect on numbers and dates, which are compared whole below.
                match = options.PartialKey ? text.substr(0, key.size()) == key : text == key;
            } else {
                match = v == k;
            }
        }
        if (match) {
            Scroll([this, r] { MoveTo(static_cast<int>(r)); });
            return true;
        }
    }
    return false;
}

// ---- editing

const TValue& TDataSet::CurrentValue(int field) const {
    const auto i = static_cast<std::size_t>(field);
    // While readRow_ points at another row, values come from there and the cursor does not move; a
    // row past the end reads as null.
    if (readRow_ >= 0 && readRow_ != cur_) {
        if (readRow_ >= static_cast<int>(rows_.size()))
            return kNull;
        return rows_[static_cast<std::size_t>(readRow_)]->values[i];
    }
    // During an edit the buffer holds the operator's values and the row still holds the stored
    // ones.
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert)
        return buffer_[i];
    if (cur_ < 0)
        return kNull;
    return rows_[static_cast<std::size_t>(cur_)]->values[i];
}

// The value as it was before the edit. A new record has none, so the answer is a null pointer
// rather than a null value.
const TValue* TDataSet::StoredValue(int field) const {
    if (state_ == TDataSetState::Insert || cur_ < 0)
        return nullptr;
    return &rows_[static_cast<std::size_t>(cur_)]->values[static_cast<std::size_t>(field)];
}

// The current row goes through CurrentValue, so unposted changes show; for other rows an index out
// of range throws.
const TValue& TDataSet::ViewValue(int row, int field) const {
    if (row == cur_)
        return CurrentValue(field);
    return rows_.at(static_cast<std::size_t>(row))->values.at(static_cast<std::size_t>(field));
}

void TDataSet::AssignFieldValue(int field, TValue v) {
    if (readRow_ >= 0 && readRow_ != cur_)
        throw EDatabaseMisuse("O conjunto de dados " + name_ +
                              " não pode ser alterado enquanto outra linha é lida.");
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
        throw EDatabaseMisuse("O conjunto de dados " + name_ +
                              " não está em modo de edição ou inclusão.");
    buffer_[static_cast<std::size_t>(field)] = std::move(v);
    // Set even when the new value equals the old one, so CheckBrowseMode will post instead of
    // cancelling.
    modified_ = true;
    TField& f = *fields_[static_cast<std::size_t>(field)];
    // Sources are told before OnChange runs, so a handler that assigns further fields raises its
    // own notifications after this one.
    DataChanged(&f);
    if (f.OnChange)
        f.OnChange(f);
}

void TDataSet::BeginInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // With 4 rows and the cursor on row 1, Insert takes position 1 and pushes that record down to
    // 2, while Append takes 4. Without a current record both go to the end.
    const int pos = append || cur_ < 0 ? static_cast<int>(rows_.size()) : cur_;
    // Remembered so that a cancelled insert can return to this record.
    insertFrom_ = cur_;
    pending_ = std::make_shared<Record>();
    pending_->values.resize(fields_.size());
    rows_.insert(rows_.begin() + pos, pending_);
    cur_ = pos;
    bof_ = eof_ = false;
    // The buffer and the insert state must both be ready before OnNewRecord, whose defaults are
    // written through AssignFieldValue.
    buffer_.assign(fields_.size(), TValue());
    modified_ = false;
    RowsChanged({TRowChange::Kind::Inserted, pos});
    SetState(TDataSetState::Insert);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        // A handler that throws leaves no half-made record: the placeholder row goes, the cursor
        // returns and the state is browse again before the exception travels on.
        DiscardEdit();
        RowsChanged({TRowChange::Kind::Removed, pos});
        cur_ = insertFrom_;
        ClampCursor();
        SetState(TDataSetState::Browse);
        DataChanged(nullptr);
        throw;
    }
    // Defaults set for a new record do not count as the operator's changes.
    modified_ = false;
    DataChanged(nullptr);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Append() {
    BeginInsert(true);
}
void TDataSet::Insert() {
    BeginInsert(false);
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert)
        return;
    // With no record to edit, the call turns into an insert.
    if (RecordCount() == 0) {
        Insert();
        return;
    }
    Fire(BeforeEdit);
    buffer_ = rows_[static_cast<std::size_t>(cur_)]->values;
    modified_ = false;
    // No record change is signalled: texts that controls hold stay pending.
    SetState(TDataSetState::Edit);
    Fire(AfterEdit);
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
        throw EDatabaseMisuse("O conjunto de dados " + name_ +
                              " não está em modo de edição ou inclusão.");
    // Controls hand over texts they still hold before BeforePost runs, so its handler sees the
    // complete record. The state is still edit or insert there, so it can also change fields.
    UpdateRecord();
    Fire(BeforePost);
    if (state_ == TDataSetState::Insert) {
        pending_->values = std::move(buffer_);
        LogInsert(pending_);
        // The record is already in rows_ and only stops being provisional. This must come before
        // ApplyIndex, which skips sorting while pending_ is set.
        pending_.reset();
    } else {
        auto& rec = rows_[static_cast<std::size_t>(cur_)];
        // An edit that ends with the values it began with writes nothing to the change log.
        if (rec->values != buffer_) {
            std::vector<TValue> original = std::move(rec->values);
            rec->values = std::move(buffer_);
            LogUpdate(rec, std::move(original));
        }
    }
    buffer_.clear();
    modified_ = false;
    // The posted record takes its place in the index: a record that moved changes the rows
    // between its two places.
    const int postedAt = cur_;
    ApplyIndex();
    RowsChanged(cur_ == postedAt ? TRowChange{TRowChange::Kind::Changed, cur_}
                                 : TRowChange{TRowChange::Kind::Reset});
    SetState(TDataSetState::Browse);
    DataChanged(nullptr);
    Fire(AfterPost);
}

namespace {

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The index's comparison of two values of one field: empty values first, numbers and dates by
/// value, texts of digits as numbers, other texts with the Latin letters' case folded.
int CompareForIndex(const TValue& a, const TValue& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    if (a.IsText() && b.IsText()) {
        std::string_view x = a.TextView(), y = b.TextView();
        if (AllDigits(x) && AllDigits(y)) {
            // Without leading zeros the longer text is the larger number, so "007" comes before
            // "12", and "10" after "9". Comparing lengths instead of converting leaves no limit on
            // the number of digits. A text of zeros becomes empty and sorts lowest.
            x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
            y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            return x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
        }
        const std::string fx = Utf8Lower(x), fy = Utf8Lower(y);
        return fx < fy ? -1 : fy < fx ? 1 : 0;
    }
    // A text sorts after a number or a date.
    if (a.IsText() != b.IsText())
        return a.IsText() ? 1 : -1;
    const double x = a.IsFloat() ? a.Float() : a.DateTime().Days();
    const double y = b.IsFloat() ? b.Float() : b.DateTime().Days();
    return x < y ? -1 : y < x ? 1 : 0;
}

} // namespace

void TDataSet::SetIndexFieldNames(std::string_view names, TSortOrder order) {
    // Looks the names up only for the exception, so an unknown field leaves the edit and the
    // present index as they were.
    for (std::string_view name : SplitNames(names))
        FieldByName(name);
    CheckBrowseMode();
    indexNames_ = std::string(names);
    indexOrder_ = order;
    // Empty names switch the index off; the rows stay in the order they have.
    if (!indexNames_.empty()) {
        ApplyIndex();
        RowsChanged({TRowChange::Kind::Reset});
        DataChanged(nullptr);
    }
}

void TDataSet::ApplyIndex() {
    if (indexNames_.empty() || rows_.size() < 2 || pending_)
        return;
    std::vector<int> keys;
    // Names without a field are passed over here, since a later load may bring other fields than
    // the index was set for.
    for (std::string_view name : SplitNames(indexNames_))
        if (const TField* f = FindField(name))
            keys.push_back(f->Index());
    if (keys.empty())
        return;
    // Sorting changes positions, so the current record is held by pointer and looked up again
    // afterwards.
    const std::shared_ptr<Record> current =
        cur_ >= 0 && cur_ < int(rows_.size()) ? rows_[std::size_t(cur_)] : nullptr;
    const int sign = indexOrder_ == TSortOrder::Descending ? -1 : 1;
    // Records with equal keys keep their former order, in descending order too, because the sign
    // turns the comparison round instead of reversing the result.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const std::shared_ptr<Record>& x, const std::shared_ptr<Record>& y) {
                         for (int k : keys) {
                             const int c = CompareForIndex(x->values[std::size_t(k)],
                                                           y->values[std::size_t(k)]);
                             if (c != 0)
                                 return sign * c < 0;
                         }
                         return false;
                     });
    if (current)
        cur_ = int(std::find(rows_.begin(), rows_.end(), current) - rows_.begin());
}

// Removes the provisional row and the buffer only. State, cursor and notifications are left to the
// caller.
void TDataSet::DiscardEdit() {
    if (pending_) {
        auto it = std::find(rows_.begin(), rows_.end(), pending_);
        if (it != rows_.end())
            rows_.erase(it);
        pending_.reset();
    }
    buffer_.clear();
    modified_ = false;
}

// With 4 rows and the cursor on row 1, a cancelled Append takes its row 4 away and returns to row
// 1. Outside an edit the call does nothing.
void TDataSet::Cancel() {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
        return;
    Fire(BeforeCancel);
    const bool wasInsert = state_ == TDataSetState::Insert;
    const int row = cur_;
    DiscardEdit();
    // The row being edited shows its stored values again; an inserted one goes.
    RowsChanged({wasInsert ? TRowChange::Kind::Removed : TRowChange::Kind::Changed, row});
    // A cancelled insert returns to the record that was current before it.
    if (wasInsert)
        cur_ = insertFrom_;
    ClampCursor();
    SetState(TDataSetState::Browse);
    DataChanged(nullptr);
    Fire(AfterCancel);
    if (wasInsert)
        Fire(AfterScroll);
}

void TDataSet::Delete() {
    CheckActive();
    if (state_ == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0)
        throw EDatabaseMisuse("Operação não permitida: o conjunto de dados " + name_ +
                              " está vazio.");
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    // Changes being made to the record are dropped, so the log receives its posted values.
    DiscardEdit();
    const auto pos = static_cast<std::size_t>(cur_);
    std::shared_ptr<Record> rec = rows_[pos];
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos));
    LogDelete(rec, pos);
    RowsChanged({TRowChange::Kind::Removed, static_cast<int>(pos)});
    // The following record has moved into the freed position and becomes current; after deleting
    // the last row the cursor steps back by one.
    ClampCursor();
    SetState(TDataSetState::Browse);
    DataChanged(nullptr);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::UpdateRecord() {
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->NotifyUpdateData();
}

void TDataSet::CheckBrowseMode() {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
        return;
    // Must come before the test of modified_, because a control handing over its text may be what
    // sets it. An untouched new record is cancelled instead of being stored empty.
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

// ---- change log

void TDataSet::LogInsert(const std::shared_ptr<Record>& r) {
    // The index is keyed by the record's address. The log entry shares ownership, so the address
    // cannot be reused while the entry exists, even after the row is deleted.
    logIndex_[r.get()] = log_.size();
    log_.push_back({TChange::Op::Insert, r, {}, 0});
}

void TDataSet::LogUpdate(const std::shared_ptr<Record>& r, std::vector<TValue> original) {
    if (logIndex_.count(r.get()))
        return; // an insert stays an insert; an update keeps its first original
    logIndex_[r.get()] = log_.size();
    log_.push_back({TChange::Op::Update, r, std::move(original), 0});
}

// A record without an entry gets a delete with its present values as the original. One inserted
// since the last merge leaves the log, and one already updated has its entry turned into a delete.
void TDataSet::LogDelete(const std::shared_ptr<Record>& r, std::size_t position) {
    auto it = logIndex_.find(r.get());
    if (it == logIndex_.end()) {
        logIndex_[r.get()] = log_.size();
        log_.push_back({TChange::Op::Delete, r, r->values, position});
        return;
    }
    LogEntry& e = log_[it->second];
    if (e.op == TChange::Op::Insert) {
        // Inserted and deleted since the last merge: nothing happened.
        const std::size_t idx = it->second;
        log_.erase(log_.begin() + static_cast<std::ptrdiff_t>(idx));
        logIndex_.erase(it);
        // Entries behind the removed one have moved down by one, so their stored positions are
        // renewed: after removing entry 0, the former entry 1 is found at 0.
        for (std::size_t i = idx; i < log_.size(); ++i)
            logIndex_[log_[i].record.get()] = i;
        return;
    }
    // The original from the first update stays, so the delete carries the values from before the
    // edits.
    e.op = TChange::Op::Delete;
    e.position = position;
}

std::vector<TChange> TDataSet::Changes() const {
    std::vector<TChange> out;
    out.reserve(log_.size());
    ForEachChange(
        [&](TChange::Op op, const std::vector<TValue>* orig, const std::vector<TValue>* cur) {
            // A side that ForEachChange passes as null is returned as an empty vector.
            out.push_back(
                {op, orig ? *orig : std::vector<TValue>(), cur ? *cur : std::vector<TValue>()});
        });
    return out;
}

// Makes the present rows the new starting point: later edits record fresh originals, and
// CancelUpdates cannot go back past this call.
void TDataSet::MergeChangeLog() {
    log_.clear();
    logIndex_.clear();
}

void TDataSet::CancelUpdates() {
    if (!Active())
        return;
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert)
        Cancel();
    // Undone from the newest entry back, since each position was taken with the earlier deletes
    // already done. From A, B, C, deleting A and then B logs position 0 twice; putting B back
    // first and then A restores A, B, C, while the other way round gives B, A, C.
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        switch (it->op) {
        case TChange::Op::Insert: {
            auto pos = std::find(rows_.begin(), rows_.end(), it->record);
            if (pos != rows_.end())
                rows_.erase(pos);
            break;
        }
        case TChange::Op::Update:
            it->record->values = it->original;
            break;
        case TChange::Op::Delete:
            // A record updated before its deletion still holds the updated values, so they are
            // reset before the row returns.
            it->record->values = it->original;
            rows_.insert(rows_.begin() +
                             static_cast<std::ptrdiff_t>(std::min(it->position, rows_.size())),
                         it->record);
            break;
        }
    }
    log_.clear();
    logIndex_.clear();
    ClampCursor();
    if (!rows_.empty())
        bof_ = eof_ = false;
    RowsChanged({TRowChange::Kind::Reset});
    DataChanged(nullptr);
}

// Shared by Close and EmptyDataSet, which do the notifying and set the state. The fields stay, so
// the dataset can be filled again.
void TDataSet::ClearRecords() {
    DiscardEdit();
    rows_.clear();
    log_.clear();
    logIndex_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
}

// The dataset stays open. The rows go without log entries, so they are not reported as deletes and
// CancelUpdates cannot bring them back.
void TDataSet::EmptyDataSet() {
    CheckActive();
    ClearRecords();
    RowsChanged({TRowChange::Kind::Reset});
    SetState(TDataSetState::Browse);
    DataChanged(nullptr);
}

// ---- data sources

void TDataSet::AttachDataSource(TDataSource* s) {
    // Attaching twice keeps one entry, otherwise the source would hear every change twice.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end())
        sources_.push_back(s);
}

void TDataSet::DetachDataSource(TDataSource* s) {
    // Detaching a source that is not in the list changes nothing.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

} // namespace plat
