/*
 * Shows a dataset's view rows in columns and edits one cell at a time through an in-place editor.
 * Dataset notifications arrive through the link and reset the editor, shift the row marks or
 * announce new data; keys and clicks travel the other way, through the selected column into the
 * dataset. Typed text waits in the editor until UpdateData writes it to the field, so that call
 * has to come before the column or record changes. Marks and the Shift anchor are view row
 * indexes, which RowsChanged keeps in step with inserted and removed rows. Painting points the
 * dataset at each row in turn, so fields answer for the row being drawn.
 */
#include "platform/forms/Grid.h"

#include "platform/data/Format.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/detail/Utf8.h"

#include <algorithm>
#include <limits>

namespace plat {

// ---------------------------------------------------------------- link

/// Follows the grid's dataset and answers a field's request for the focus.
class TDBGrid::TGridLink : public TDataLink, public IFieldFocusTarget {
public:
    // Runs while the grid is still being constructed, so the reference may be stored here but not
    // used.
    explicit TGridLink(TDBGrid& g) : grid_(g) {}
    // The editor is dropped first, so row listeners called by the reset find no text left over
    // from the previous state of the dataset.
    void ActiveChanged() override {
        grid_.ResetEditor();
        grid_.RowsChanged({TRowChange::Kind::Reset});
        grid_.Changed(TProperty::Data);
    }
    void StateChanged() override { grid_.Changed(TProperty::Data); }
    void DataChanged(TField* f) override { grid_.DataChanged(f); }
    void RowsChanged(const TRowChange& change) override { grid_.RowsChanged(change); }
    void UpdateData() override { grid_.UpdateData(); }
    bool FocusField(TField& field) override {
        // A matching field name is not enough, as two datasets can hold fields of the same name;
        // the dataset itself is compared too. The focus is taken before the column is selected, so
        // enter handlers run with the old column.
        TColumn* col = grid_.ColumnByField(field.FieldName());
        if (!col || DataSet() != &field.DataSet() || !grid_.CanFocus())
            return false;
        grid_.SetFocus();
        grid_.SetSelectedIndex(col->Index());
        return true;
    }

private:
    TDBGrid& grid_;
};

// ---------------------------------------------------------------- column, editor

TField* TColumn::Field() const {
    // Looked up on each call instead of cached, so the column holds no field pointer that could
    // outlive a change of dataset. Null also means that the dataset is closed.
    TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

std::string TColumn::TitleCaption() const {
    if (!Title.Caption.empty())
        return Title.Caption;
    // A closed dataset keeps its declared fields, so the titles read right before any data.
    TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    TField* f = ds ? ds->FindField(FieldName) : nullptr;
    return f ? f->DisplayLabel() : FieldName;
}

std::string TInplaceEditor::Text() const {
    return detail::ToU8(text_);
}

// What the field receives, as opposed to Text, which is what the cell shows: with a mask, the mask
// turns the shown text into the stored one.
std::string TInplaceEditor::FieldText() const {
    return mask_.IsEmpty() ? detail::ToU8(text_) : mask_.TextOf(text_);
}

// ---------------------------------------------------------------- grid

TDBGrid::TDBGrid() : link_(std::make_unique<TGridLink>(*this)) {
    SetColor(clWindow);
    options_ = {dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
}

TDBGrid::~TDBGrid() = default;

TDataSource* TDBGrid::DataSource() const {
    return link_->DataSource();
}

// Text typed for the old source is discarded, not written; a caller who wants to keep it has to
// call UpdateData first.
void TDBGrid::SetDataSource(TDataSource* s) {
    link_->SetDataSource(s);
    ResetEditor();
    Changed(TProperty::DataSource);
}

TDataSet* TDBGrid::DataSet() const {
    return link_->DataSet();
}

TColumn& TDBGrid::AddColumn(std::string fieldName, int width) {
    auto c = std::make_unique<TColumn>();
    c->FieldName = std::move(fieldName);
    c->Width = width;
    c->grid_ = this;
    // Taken before the push, so the count is the new column's own position: 0 for the first one.
    // The columns are held by pointer, so the returned reference survives later additions.
    c->index_ = ColumnCount();
    columns_.push_back(std::move(c));
    Changed(TProperty::Columns);
    return *columns_.back();
}

// Scans in column order, so the first of several columns bound to the same field wins.
TColumn* TDBGrid::ColumnByField(std::string_view fieldName) const {
    for (const auto& c : columns_)
        if (detail::SameName(c->FieldName, fieldName))
            return c.get();
    return nullptr;
}

void TDBGrid::SetOptions(TGridOptions o) {
    if (o == options_)
        return;
    options_ = o;
    // Switching editing off throws away typed text that has not reached the field.
    if (!options_.Has(dgEditing))
        ResetEditor();
    Changed(TProperty::Options);
}

void TDBGrid::SetOption(TGridOption o, bool on) {
    // Works on a copy, because SetOptions compares with options_ and would see no change if the
    // member were altered here.
    TGridOptions n = options_;
    on ? n.Include(o) : n.Exclude(o);
    SetOptions(n);
}

// As with switching off dgEditing, pending text is dropped and not written.
void TDBGrid::SetReadOnly(bool r) {
    readOnly_ = r;
    if (r)
        ResetEditor();
    Changed(TProperty::ReadOnly);
}

// Null when selected_ names no column, as in a grid that has none yet, so callers have to test the
// result.
TColumn* TDBGrid::SelectedColumn() const {
    return selected_ >= 0 && selected_ < ColumnCount() ? &Columns(selected_) : nullptr;
}

TField* TDBGrid::SelectedField() const {
    TColumn* c = SelectedColumn();
    return c ? c->Field() : nullptr;
}

// Leaves the old cell completely before entering the new one. An index out of range is ignored,
// which lets the arrow keys pass selected_ - 1 or + 1 without checking the edges.
void TDBGrid::SetSelectedIndex(int i) {
    if (i == selected_ || i < 0 || i >= ColumnCount())
        return;
    // Has to run while selected_ still names the old column, because UpdateData writes to the
    // selected field. If the field rejects the text, the exception leaves the selection where it
    // was.
    UpdateData();
    if (OnColExit)
        OnColExit(*this);
    // text_ may keep its old content: SelectedText ignores it while the editor is inactive, and
    // ShowEditor refills it.
    editor_.active_ = false;
    editor_.modified_ = false;
    pickIndex_ = -1;
    selected_ = i;
    Changed(TProperty::SelectedIndex);
    if (OnColEnter)
        OnColEnter(*this);
}

// -1 stands for "no row" when there is no open dataset; other methods rely on that value instead
// of testing the dataset again.
int TDBGrid::Row() const {
    TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->ViewRow() : -1;
}

// A row out of range is ignored, not clamped; MoveBy does the clamping for relative moves.
void TDBGrid::SetRow(int row) {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || row == ds->ViewRow() || row < 0 || row >= ds->ViewRowCount())
        return;
    // The dataset's move gathers the editor's text and posts (or cancels) before it scrolls.
    ds->SetViewRow(row);
}

// True means the request is dealt with, not that a row was added: on an untouched new row nothing
// is appended, yet Tab and Down must not go on to their fallbacks.
bool TDBGrid::AppendAtEnd() {
    TDataSet* ds = DataSet();
    if (!options_.Has(dgEditing) || readOnly_ || !ds || !ds->Active())
        return false;
    // A new row that nothing was typed into yet is not followed by another one.
    if (ds->State() == TDataSetState::Insert && !ds->Modified() && !editor_.modified_)
        return true;
    ds->Append();
    return true;
}

// Needs an open dataset, since a column without a field is passed over. When no column qualifies,
// the selection stays as it is.
void TDBGrid::SelectFirstEditableColumn() {
    for (int col = 0; col < ColumnCount(); ++col) {
        const TColumn& c = Columns(col);
        if (c.Visible && !c.ReadOnly && c.Field()) {
            SetSelectedIndex(col);
            return;
        }
    }
}

void TDBGrid::MoveBy(int delta) {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->ViewRowCount() == 0)
        return;
    // From row 3 of 8, a delta of -10 gives row 0 and a delta of 10 gives row 7.
    const int to = std::clamp(ds->ViewRow() + delta, 0, ds->ViewRowCount() - 1);
    // At the list's edge the cursor stays, but the record is left all the same: what was typed
    // is posted (an untouched new row goes), as a move to another row does.
    if (to == ds->ViewRow())
        ds->CheckBrowseMode();
    else
        SetRow(to);
}

// An open editor wins over the field, so text typed but not yet written is what the caller gets.
std::string TDBGrid::SelectedText() const {
    if (editor_.active_)
        return editor_.Text();
    TField* f = SelectedField();
    return f ? f->Text() : std::string();
}

// True implies an attached, open dataset, because the field would be null otherwise; ApplyChar and
// ChoosePick use DataSet() without a null test on that ground. The dataset's state is not
// considered, so they call Edit themselves.
bool TDBGrid::CanEditCell() const {
    TColumn* c = SelectedColumn();
    TField* f = SelectedField();
    return options_.Has(dgEditing) && !options_.Has(dgRowSelect) && !readOnly_ && c &&
           !c->ReadOnly && f;
}

// Opens the editor on the field's text (F2, Backspace) or blank, so that a first typed character
// replaces the old content. The dataset is not put into edit here.
bool TDBGrid::ShowEditor(bool keepText) {
    if (!CanEditCell())
        return false;
    TField* f = SelectedField();
    editor_.mask_ = TEditMask(f->EditMask());
    if (keepText)
        editor_.text_ =
            editor_.mask_.IsEmpty() ? detail::ToU32(f->Text()) : editor_.mask_.Format(f->Text());
    else
        editor_.text_ = editor_.mask_.BlankText();
    // Without a mask the caret goes behind the last character; with one, the mask names the first
    // editable position counted from 0.
    editor_.caret_ = editor_.mask_.IsEmpty() ? static_cast<int>(editor_.text_.size())
                                             : editor_.mask_.NextEditable(0);
    editor_.active_ = true;
    // Opening alone is no change: UpdateData writes nothing until EditorChanged sets the flag.
    editor_.modified_ = false;
    Changed(TProperty::EditorMode);
    return true;
}

void TDBGrid::ResetEditor() {
    // Does nothing when the editor is already idle, which spares the repeated announcements that
    // frequent calls from DataChanged would cause.
    if (!editor_.active_ && !editor_.modified_)
        return;
    editor_.active_ = false;
    editor_.modified_ = false;
    editor_.text_.clear();
    Changed(TProperty::EditorMode);
}

void TDBGrid::EditorChanged() {
    editor_.modified_ = true;
    Changed(TProperty::EditorText);
}

// Moves typed text into the selected field and leaves the editor open. It is skipped silently when
// nothing was typed or the dataset is neither in edit nor in insert, so calling it more than once
// does no harm.
void TDBGrid::UpdateData() {
    TField* f = SelectedField();
    TDataSet* ds = DataSet();
    if (!editor_.active_ || !editor_.modified_ || !f || !ds ||
        (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert))
        return;
    // Cleared before the write: if setting the field notifies the grid, DataChanged then finds an
    // unmodified editor and reloads the text as the field took it, and a nested UpdateData returns
    // at once.
    editor_.modified_ = false;
    try {
        f->SetText(editor_.FieldText());
    } catch (...) {
        editor_.modified_ = true; // what was typed stays in the cell to be corrected
        throw;
    }
}

int TDBGrid::AddRowListener(std::function<void(const TRowChange&)> l) {
    // Ids only count up, so a late removal with an old id cannot hit a newer listener.
    int id = nextRowListener_++;
    rowListeners_.emplace_back(id, std::move(l));
    return id;
}

void TDBGrid::RemoveRowListener(int id) {
    std::erase_if(rowListeners_, [id](const auto& p) { return p.first == id; });
}

// Keeps marks and anchor on the same records when view rows shift. With rows 2 and 5 marked,
// removing row 3 leaves rows 2 and 4 marked.
void TDBGrid::RowsChanged(const TRowChange& change) {
    // The marks follow their rows; another list of rows has none.
    if (change.What == TRowChange::Kind::Reset) {
        marks_.clear();
        markCount_ = 0;
        anchor_ = -1;
    } else if (markCount_ > 0 && change.Row >= 0) {
        // marks_ can be shorter than the row index, and an iterator past its end would be
        // undefined behaviour. The bound turns such an insert into an append, and such a removal
        // into nothing.
        const auto at = marks_.begin() + std::min<std::ptrdiff_t>(change.Row, marks_.size());
        if (change.What == TRowChange::Kind::Inserted) {
            marks_.insert(at, false);
        } else if (change.What == TRowChange::Kind::Removed && at != marks_.end()) {
            markCount_ -= *at ? 1 : 0;
            marks_.erase(at);
            if (markCount_ == 0)
                marks_.clear();
        }
    }
    // With the anchor at 4, a row inserted at 2 moves it to 5 and a row removed at 2 moves it to
    // 3. It stays at 0 when the first row goes, and a reset has already set it to -1, so this is
    // skipped.
    if (anchor_ >= 0 && change.Row >= 0 && change.Row <= anchor_) {
        if (change.What == TRowChange::Kind::Inserted)
            ++anchor_;
        else if (change.What == TRowChange::Kind::Removed)
            anchor_ = std::max(0, anchor_ - 1);
    }
    // Copies: a listener may add or remove listeners while it runs.
    auto listeners = rowListeners_;
    // Since the copy is walked, a listener removed during the run is still called for this change,
    // and one added waits for the next.
    for (auto& [id, l] : listeners)
        l(change);
}

// A null field stands for the whole record, a given field for one value. In the second case row
// listeners are told about the current row only.
void TDBGrid::DataChanged(TField* field) {
    if (field != nullptr && Row() >= 0)
        RowsChanged({TRowChange::Kind::Changed, Row()});
    if (field == nullptr) {
        ResetEditor(); // another record, a post or a cancel: what was typed is gone
    } else if (editor_.active_ && !editor_.modified_ && field == SelectedField()) {
        // An open editor that nobody typed into follows the field, for instance when a handler
        // fills it in; typed text is never overwritten by this branch.
        editor_.text_ = editor_.mask_.IsEmpty() ? detail::ToU32(field->Text())
                                                : editor_.mask_.Format(field->Text());
        editor_.caret_ = static_cast<int>(editor_.text_.size());
    }
    Changed(TProperty::Data);
}

void TDBGrid::ApplyChar(char32_t key) {
    // The cell is checked before the dataset is touched, so a key on a read-only column does not
    // start an edit.
    if ((key < 32 && key != 8) || !CanEditCell())
        return;
    TDataSet* ds = DataSet();
    if (ds->State() == TDataSetState::Browse) {
        ds->Edit();
        // Edit() may leave the dataset browsing; the key is then dropped, because UpdateData could
        // not write the text.
        if (ds->State() == TDataSetState::Browse)
            return;
    }
    // The first character typed into a cell replaces its text, as a person expects.
    if (!editor_.active_ && !ShowEditor(key == 8))
        return;
    auto& t = editor_.text_;
    int& caret = editor_.caret_;
    // Stays false for a key without effect, such as Backspace at the start or a character the mask
    // or the length refuses, so the cell does not count as modified.
    bool changed = false;
    if (key == 8) {
        if (!editor_.mask_.IsEmpty()) {
            changed = editor_.mask_.Erase(t, caret, true);
        } else if (caret > 0) {
            t.erase(static_cast<std::size_t>(--caret), 1);
            changed = true;
        }
    } else if (!editor_.mask_.IsEmpty()) {
        changed = editor_.mask_.TypeChar(t, caret, key);
    } else {
        TField* f = SelectedField();
        // Only string fields with a size are limited: at size 10 the eleventh character is
        // ignored. Other types, and strings of size 0, grow freely here.
        if (f->DataType() != TFieldType::String || f->Size() == 0 ||
            static_cast<int>(t.size()) < f->Size()) {
            t.insert(static_cast<std::size_t>(caret++), 1, key);
            changed = true;
        }
    }
    if (changed)
        EditorChanged();
}

void TDBGrid::ChoosePick(const std::string& text) {
    // Closed before the checks, so a refused choice does not leave the list hanging open.
    ClosePickList();
    TColumn* c = SelectedColumn();
    if (!c || std::find(c->PickList.begin(), c->PickList.end(), text) == c->PickList.end())
        throw EUserActionRefused("the selected column offers no \"" + text + "\" in its list");
    if (!CanEditCell())
        throw EUserActionRefused("the selected cell of " + Name() + " cannot be edited");
    TDataSet* ds = DataSet();
    if (ds->State() == TDataSetState::Browse)
        ds->Edit();
    // Has to come before text_ is assigned, because ShowEditor loads the field's old text and
    // clears the modified flag.
    if (!editor_.active_)
        ShowEditor(true);
    editor_.text_ = detail::ToU32(text);
    editor_.caret_ = static_cast<int>(editor_.text_.size());
    // Marks the choice as typed text; it reaches the field with the next UpdateData, not at once.
    EditorChanged();
}

// A column without a button is refused with an exception, while a button without a handler does
// nothing.
void TDBGrid::PressEditButton() {
    TColumn* c = SelectedColumn();
    if (!c || c->ButtonStyle != cbsEllipsis)
        throw EUserActionRefused("the selected column of " + Name() + " has no button");
    if (OnEditButtonClick)
        OnEditButtonClick(*this);
}

void TDBGrid::ClickTitle(int col) {
    TColumn& c = Columns(col);
    if (OnTitleClick)
        OnTitleClick(*this, c);
}

void TDBGrid::ResizeColumn(int col, int width) {
    // A drag to zero or below stops at 1 pixel, so resizing can neither hide a column nor turn its
    // rectangle inside out.
    Columns(col).Width = std::max(1, width);
    Changed(TProperty::Columns);
}

// Row numbers in ascending order. Without marks the current row counts as the selection, so the
// result is empty only when there is no current row.
std::vector<int> TDBGrid::SelectedRows() const {
    std::vector<int> rows;
    if (markCount_ == 0) {
        if (Row() >= 0 && DataSet()->ViewRowCount() > 0)
            rows.push_back(Row());
        return rows;
    }
    rows.reserve(static_cast<std::size_t>(markCount_));
    for (std::size_t i = 0; i < marks_.size(); ++i)
        if (marks_[i])
            rows.push_back(static_cast<int>(i));
    return rows;
}

// Follows the same rule as SelectedRows: once a row is marked, the cursor's row counts only if it
// is marked itself.
bool TDBGrid::RowSelected(int row) const {
    if (markCount_ == 0)
        return row >= 0 && row == Row() && DataSet()->ViewRowCount() > 0;
    return Marked(row);
}

// Leaves anchor_ alone, so a later Shift move still extends from the old starting row.
void TDBGrid::ClearSelection() {
    if (markCount_ == 0)
        return;
    marks_.clear();
    markCount_ = 0;
    Changed(TProperty::Data);
}

// Shift marks the range from the anchor, Ctrl with a click toggles one row, and anything else
// drops the marks and sets a new anchor. With the anchor at 2, Shift to row 5 marks 2 to 5, and
// Shift back to row 3 leaves 2 and 3.
void TDBGrid::MarkAfterMove(int from, int to, TShiftState shift, bool toggle) {
    TDataSet* ds = DataSet();
    if (!options_.Has(dgMultiSelect) || !ds || !ds->Active() || to < 0)
        return;
    const std::size_t rows = static_cast<std::size_t>(ds->ViewRowCount());
    // marks_ is sized only when a mark is first needed. The count changes only if the bit does,
    // which keeps markCount_ equal to the number of set bits when ranges overlap.
    auto mark = [&](int row, bool on) {
        if (marks_.size() != rows)
            marks_.resize(rows, false);
        const std::size_t i = static_cast<std::size_t>(row);
        if (marks_[i] != on)
            markCount_ += on ? 1 : -1;
        marks_[i] = on;
    };
    if (shift.Shift) {
        // Without an anchor the range starts at the row being left, or at row 0 when there was
        // none.
        const int start = anchor_ >= 0 ? anchor_ : std::max(from, 0);
        // Ctrl with Shift adds the range to the existing marks instead of replacing them.
        if (!shift.Ctrl) {
            marks_.clear();
            markCount_ = 0;
        }
        for (int r = std::min(start, to); r <= std::max(start, to); ++r)
            mark(r, true);
        anchor_ = start;
    } else if (toggle && shift.Ctrl) {
        // The row the operator was on belongs to the selection he adds to.
        if (markCount_ == 0 && from >= 0 && from != to)
            mark(from, true);
        mark(to, !Marked(to));
        anchor_ = to;
    } else {
        marks_.clear();
        markCount_ = 0;
        anchor_ = to;
    }
    if (markCount_ == 0)
        marks_.clear();
    Changed(TProperty::Data);
}

void TDBGrid::KeyMove(int delta, TShiftState shift) {
    TDataSet* ds = DataSet();
    const int from = Row();
    if (!ds || !ds->Active() || ds->ViewRowCount() == 0 || from < 0) {
        MoveBy(delta);
        return;
    }
    // Clamped exactly as in MoveBy, so the marked row is the one the cursor reaches: from row 3 of
    // 5, PageDown gives row 4 in both.
    const int to = std::clamp(from + delta, 0, ds->ViewRowCount() - 1);
    MarkThenMove(from, to, shift, false, [&] { MoveBy(delta); });
}

void TDBGrid::MarkThenMove(int from, int to, TShiftState shift, bool toggle,
                           const std::function<void()>& move) {
    // The marks are set before the cursor moves, so what follows the cursor (the screen's
    // handlers of the new row) sees the selection it belongs to; a refused move keeps the old.
    if (to == from && !shift.Shift && !toggle) { // a plain key at the list's edge
        // Bypasses MarkAfterMove, which would drop the marks although the cursor stays; the move
        // still runs because MoveBy settles the record even at the edge.
        move();
        return;
    }
    // Vector, count and anchor are saved together, since restoring only some of them would leave
    // the count out of step with the marks.
    const std::vector<bool> marks = marks_;
    const int count = markCount_, anchor = anchor_;
    MarkAfterMove(from, to, shift, toggle);
    try {
        move();
    } catch (...) {
        marks_ = marks;
        markCount_ = count;
        anchor_ = anchor;
        Changed(TProperty::Data);
        throw;
    }
}

void TDBGrid::ClickCell(int row, int col, TShiftState shift) {
    // Read before the column changes, because the column handlers and the field write that follow
    // may move the record.
    const int from = Row();
    // The column goes first, so pending text is written to the old cell; if that throws, neither
    // row nor marks have changed.
    SetSelectedIndex(col);
    MarkThenMove(from, row, shift, true, [&] { SetRow(row); });
    if (OnCellClick && SelectedColumn())
        OnCellClick(*this, *SelectedColumn());
}

// Leaving the grid writes typed text to the field but does not post the record. With
// dgCancelOnExit, a new row nobody touched is cancelled instead. An exception from the write skips
// the exit handler and, as the form's focus rules say, keeps the focus here.
void TDBGrid::DoExit() {
    ClosePickList();
    TDataSet* ds = DataSet();
    if (ds && ds->Active()) {
        if (options_.Has(dgCancelOnExit) && ds->State() == TDataSetState::Insert &&
            !ds->Modified() && !editor_.modified_)
            ds->Cancel();
        else
            UpdateData();
    }
    TWinControl::DoExit();
}

// Tab is the only key declined, and only without dgTabs; with it, DefaultKeyDown uses Tab to walk
// the cells.
bool TDBGrid::WantsKey(TKey key, TShiftState) const {
    return key != vk::Tab || options_.Has(dgTabs);
}

void TDBGrid::ClosePickList() {
    if (pickIndex_ < 0)
        return;
    pickIndex_ = -1;
    Changed(TProperty::EditorMode); // the dropped list belongs to the editor
}

// Returns true when the open list has used up the keystroke. A stale index is dropped if the
// selected column has no list.
bool TDBGrid::PickListKey(TKey key) {
    TColumn* c = SelectedColumn();
    if (pickIndex_ < 0 || !c || c->PickList.empty()) {
        pickIndex_ = -1;
        return false;
    }
    const int last = static_cast<int>(c->PickList.size()) - 1;
    switch (key) {
    case vk::Up:
    case vk::Down:
        // Stops at the first and last entry instead of wrapping round.
        pickIndex_ = std::clamp(pickIndex_ + (key == vk::Up ? -1 : 1), 0, last);
        Changed(TProperty::EditorMode); // the dropped list belongs to the editor
        return true;
    case vk::Return: {
        // Read before ClosePickList sets the index to -1, and copied so the text does not depend
        // on the column's list while the choice is carried out.
        const std::string text = c->PickList[static_cast<std::size_t>(pickIndex_)];
        ClosePickList();
        ChoosePick(text);
        return true;
    }
    case vk::Escape:
    case vk::Tab:
        ClosePickList();
        return key == vk::Escape; // Tab goes on to move the cell
    default:
        return true; // the open list takes the keys
    }
}

// An open pick list is asked first, then the column's button or list, then the general keys; an
// earlier stage that handles the key returns, so Down with Alt never moves the row on such a
// column.
void TDBGrid::DefaultKeyDown(TKey& key, TShiftState shift) {
    TDataSet* ds = DataSet();
    // Concerns whole records, so the column is left out, unlike in CanEditCell. It includes the
    // test for an open dataset, which is why the Insert and Delete cases use ds directly.
    bool editable = options_.Has(dgEditing) && !readOnly_ && ds && ds->Active();
    if (PickListKey(key)) {
        SuppressKeyPress(); // the dropped list took the keystroke
        return;
    }
    if (TColumn* c = SelectedColumn()) {
        // F2 and Alt+Down open the cell's lookup, as they do in an edit beside its button.
        if (c->ButtonStyle == cbsEllipsis && c->PickList.empty() &&
            (key == vk::F2 || (key == vk::Down && shift.Alt))) {
            SuppressKeyPress();
            if (OnEditButtonClick)
                OnEditButtonClick(*this);
            return;
        }
        if (key == vk::Down && shift.Alt && !c->PickList.empty()) {
            if (CanEditCell()) {
                // The list opens on the cell's present text: with entries A, B, C and "C" in the
                // cell it starts at index 2, and at 0 when the text is not in the list.
                const std::string now = SelectedText();
                auto at = std::find(c->PickList.begin(), c->PickList.end(), now);
                pickIndex_ =
                    at == c->PickList.end() ? 0 : static_cast<int>(at - c->PickList.begin());
                Changed(TProperty::EditorMode); // the dropped list belongs to the editor
            }
            return;
        }
        if (key == vk::Return && shift.Ctrl && c->ButtonStyle == cbsEllipsis) {
            // The button's press is all the keystroke means: its Return is typed nowhere.
            SuppressKeyPress();
            if (OnEditButtonClick)
                OnEditButtonClick(*this);
            return;
        }
    }
    switch (key) {
    case vk::Tab: {
        // Tries the next column, then the neighbouring row, then a new row, and finally the form's
        // next control. With four columns, Tab in column 3 of row 0 goes to column 0 of row 1, and
        // Shift+Tab leads back.
        int next = selected_ + (shift.Shift ? -1 : 1);
        if (next >= 0 && next < ColumnCount()) {
            SetSelectedIndex(next);
        } else if (ds && ds->Active() && Row() + (shift.Shift ? -1 : 1) >= 0 &&
                   Row() + (shift.Shift ? -1 : 1) < ds->ViewRowCount()) {
            // The row moves before the column, so the dataset collects the typed text while its
            // own column is still selected.
            MoveBy(shift.Shift ? -1 : 1);
            SetSelectedIndex(shift.Shift ? ColumnCount() - 1 : 0);
        } else if (!shift.Shift && AppendAtEnd()) {
            SetSelectedIndex(0);
        } else if (TForm* f = Form()) {
            f->SelectNext(!shift.Shift);
        }
        break;
    }
    case vk::Left:
    case vk::Right: {
        // In an open editor the arrows move the caret and stop at the ends of the text; they
        // change column only when no editor is open.
        if (editor_.active_) {
            editor_.caret_ = std::clamp(editor_.caret_ + (key == vk::Left ? -1 : 1), 0,
                                        static_cast<int>(editor_.text_.size()));
        } else {
            SetSelectedIndex(selected_ + (key == vk::Left ? -1 : 1));
        }
        break;
    }
    case vk::Up:
        KeyMove(-1, shift);
        break;
    case vk::Down:
        // Only on the last row is AppendAtEnd tried. If it refuses, as in a read-only grid,
        // KeyMove still runs and the move at the edge settles the record.
        if (!ds || !ds->Active() || Row() + 1 < ds->ViewRowCount() || !AppendAtEnd())
            KeyMove(1, shift);
        break;
    case vk::PageUp:
        KeyMove(-10, shift);
        break;
    case vk::PageDown:
        KeyMove(10, shift);
        break;
    case vk::Escape:
        // Works in two steps: the first Escape drops the typed text, a second one cancels the
        // record's edit or insert.
        if (editor_.active_ && editor_.modified_)
            ResetEditor();
        else if (ds && ds->Active() && ds->State() != TDataSetState::Browse)
            ds->Cancel();
        break;
    case vk::Return:
        // Taken on key-down, so a key-press filter of a column cannot keep what was typed from
        // reaching its field.
        UpdateData();
        break;
    case vk::F2:
        // With the editor open, F2 writes the text and leaves the editor open; otherwise it opens
        // the cell with its text kept.
        if (editor_.active_)
            UpdateData();
        else
            ShowEditor(true);
        break;
    case vk::Insert:
        if (editable && !shift.Ctrl)
            ds->Insert();
        break;
    case vk::Home:
    case vk::End:
        if (shift.Ctrl) {
            // A delta of the full row count always overshoots and KeyMove clamps it: from row 3 of
            // 8, -8 gives row 0 and +8 gives row 7.
            if (ds && ds->Active())
                KeyMove(key == vk::Home ? -ds->ViewRowCount() : ds->ViewRowCount(), shift);
        } else if (editor_.active_) {
            editor_.caret_ = key == vk::Home ? 0 : static_cast<int>(editor_.text_.size());
        } else {
            // Searches inwards from the chosen end for a visible column; with three columns, End
            // tries 2, 1, 0.
            for (int i = 0; i < ColumnCount(); ++i) {
                const int col = key == vk::Home ? i : ColumnCount() - 1 - i;
                if (Columns(col).Visible) {
                    SetSelectedIndex(col);
                    break;
                }
            }
        }
        break;
    case vk::Delete:
        // Ctrl+Delete removes the record, and with dgConfirmDelete any answer but yes keeps it.
        // Plain Delete works on characters, and only in an open editor.
        if (shift.Ctrl && editable && !ds->IsEmpty()) {
            if (!options_.Has(dgConfirmDelete) ||
                Application().Interaction().MessageBox("Excluir registro?", "Confirmação",
                                                       TMsgIcon::Confirmation,
                                                       TMsgButtons::YesNo) == mrYes)
                ds->Delete();
        } else if (editor_.active_ && CanEditCell()) {
            bool changed = false;
            if (!editor_.mask_.IsEmpty()) {
                changed = editor_.mask_.Erase(editor_.text_, editor_.caret_, false);
            } else if (editor_.caret_ < static_cast<int>(editor_.text_.size())) {
                editor_.text_.erase(static_cast<std::size_t>(editor_.caret_), 1);
                changed = true;
            }
            if (changed)
                EditorChanged();
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- drawing

TRect TDBGrid::CellRect(int row, int col) const {
    // Adds up what lies to the left, hidden columns taking no room. With column lines and a first
    // column 50 wide, the second starts 51 pixels after the first.
    int x = options_.Has(dgIndicator) ? IndicatorWidth + 1 : 0;
    const int line = options_.Has(dgColLines) ? 1 : 0;
    for (int i = 0; i < col && i < ColumnCount(); ++i)
        if (Columns(i).Visible)
            x += Columns(i).Width + line;
    // Rows count from the top of the view without any scroll offset; col must be a valid index,
    // since its width is read below.
    int y = (options_.Has(dgTitles) ? TitleHeight + 1 : 0) +
            row * (DefaultRowHeight + (options_.Has(dgRowLines) ? 1 : 0));
    return {x, y, x + Columns(col).Width, y + DefaultRowHeight};
}

// Gives an empty text for a row out of range or a column without an open field, so callers need no
// check of their own.
std::string TDBGrid::CellText(int row, int col) const {
    TField* f = Columns(col).Field();
    TDataSet* ds = DataSet();
    if (!f || !ds || row < 0 || row >= ds->ViewRowCount())
        return {};
    // The field reads the row asked for, so its code-to-text handler applies to every row.
    TDataSet::TReadRowScope read(*ds, row);
    return f->DisplayText();
}

const TValue& TDBGrid::RowValue(int row, std::string_view fieldName) const {
    // The result is a reference, so the failing cases need an object that outlives the call.
    static const TValue null;
    TDataSet* ds = DataSet();
    TField* f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    if (!f || row < 0 || row >= ds->ViewRowCount())
        return null;
    return ds->ViewValue(row, f->Index());
}

void TDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn& column, TGridDrawState state) {
    canvas_.Brush.Color = state.Selected ? clHighlight : Color();
    canvas_.Font = Font();
    if (state.Selected)
        canvas_.Font.Color = clHighlightText;
    canvas_.FillRect(rect);
    // Outside PaintRows drawingRow_ is -1, and the text of the current row is drawn.
    int row = drawingRow_ >= 0 ? drawingRow_ : Row();
    canvas_.TextRect(rect, rect.Left + 2, rect.Top + 2, CellText(row, column.Index()));
}

TCanvas& TDBGrid::Paint() {
    // The upper bound is only a marker for "all rows"; PaintRows cuts it down to the last one.
    return PaintRows(0, std::numeric_limits<int>::max());
}

// Starts from a cleared canvas and draws the titles even when the dataset is closed; rows need an
// open one.
TCanvas& TDBGrid::PaintRows(int first, int last) {
    canvas_.Clear();
    TDataSet* ds = DataSet();
    if (options_.Has(dgTitles)) {
        for (int c = 0; c < ColumnCount(); ++c) {
            if (!Columns(c).Visible)
                continue;
            // Only the horizontal part of the cell's rectangle is used; top and bottom are
            // replaced by the title strip.
            TRect r = CellRect(0, c);
            r.Top = 0;
            r.Bottom = TitleHeight;
            canvas_.Brush.Color = clBtnFace;
            canvas_.Font = Font();
            canvas_.FillRect(r);
            canvas_.TextRect(r, r.Left + 2, r.Top + 2, Columns(c).TitleCaption());
        }
    }
    if (!ds || !ds->Active())
        return canvas_;
    // Resets drawingRow_ even when a draw handler throws; otherwise later drawing would take its
    // text from a stale row.
    struct RowScope {
        int& r;
        ~RowScope() { r = -1; }
    } scope{drawingRow_};
    const bool focused = Focused();
    const bool showSelection = focused || options_.Has(dgAlwaysShowSelection);
    // With no rows this is -1 and the loop does not run.
    const int end = std::min(last, ds->ViewRowCount() - 1);
    for (int row = std::max(first, 0); row <= end; ++row) {
        drawingRow_ = row;
        // Draw handlers that read fields see the row being drawn.
        TDataSet::TReadRowScope read(*ds, row);
        for (int c = 0; c < ColumnCount(); ++c) {
            TColumn& col = Columns(c);
            if (!col.Visible)
                continue;
            // With dgRowSelect every visible cell of the cursor's row is current, otherwise only
            // the one in the selected column.
            bool current = row == ds->ViewRow() && (c == selected_ || options_.Has(dgRowSelect));
            TGridDrawState state{current && showSelection, current && focused};
            // Marked rows are selected whole; the cursor's row then only when marked too.
            if (markCount_ > 0)
                state.Selected = Marked(row) && showSelection;
            TRect rect = CellRect(row, c);
            // The default drawing comes first, so a handler paints over it and can restyle single
            // cells.
            if (DefaultDrawing)
                DefaultDrawColumnCell(rect, c, col, state);
            if (OnDrawColumnCell)
                OnDrawColumnCell(*this, rect, c, col, state);
        }
    }
    return canvas_;
}

} // namespace plat
