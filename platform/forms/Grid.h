#pragma once
/// The data-bound grid (`dbg...`): columns, options, the in-cell editor and owner drawing.

#include "platform/forms/Canvas.h"
#include "platform/forms/Control.h"
#include "platform/forms/FieldDataLink.h"
#include "platform/forms/Mask.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class TDBGrid;

/// Button shown in a column's cells while editing.
enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
using enum TColumnButtonStyle;

/// A column's title.
struct TColumnTitle {
    std::string Caption; ///< empty: the field's display label
    TAlignment Alignment = taLeftJustify;
};

/// One column of a grid, bound to a field by name.
class TColumn {
public:
    /// The field shown, by name.
    std::string FieldName;
    int Width = 64;
    TColumnTitle Title;
    bool ReadOnly = false;
    bool Visible = true;
    /// Texts offered in the cell's drop-down list (the operator's choice is typed for him).
    std::vector<std::string> PickList;
    TColumnButtonStyle ButtonStyle = cbsAuto;

    /// The field of the grid's open dataset, nullptr when there is none.
    TField* Field() const;
    /// The title caption, falling back to the field's display label.
    std::string TitleCaption() const;
    TDBGrid& Grid() const { return *grid_; }
    int Index() const { return index_; }

private:
    friend class TDBGrid;
    TDBGrid* grid_ = nullptr;
    int index_ = 0;
};

/// Grid options.
enum class TGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect, ///< Ctrl+click, Shift+click and Shift+arrows mark several rows
};
using enum TGridOption;

/// A set of grid options.
class TGridOptions {
public:
    TGridOptions() = default;
    TGridOptions(std::initializer_list<TGridOption> l) {
        for (auto o : l)
            Include(o);
    }
    bool Has(TGridOption o) const { return (bits_ >> static_cast<int>(o)) & 1u; }
    void Include(TGridOption o) { bits_ |= 1u << static_cast<int>(o); }
    void Exclude(TGridOption o) { bits_ &= ~(1u << static_cast<int>(o)); }
    friend bool operator==(const TGridOptions&, const TGridOptions&) = default;

private:
    unsigned bits_ = 0;
};

/// State of a cell being drawn.
struct TGridDrawState {
    bool Selected = false; ///< the current cell (or the current row with row select)
    bool Focused = false;  ///< selected and the grid has the focus
};

/// The grid's in-cell editor: the text being typed in the selected cell.
class TInplaceEditor {
public:
    bool Active() const { return active_; }
    /// The text as the operator sees it (mask literals and blanks included).
    std::string Text() const;
    /// The text as its field receives it (per the field's edit mask).
    std::string FieldText() const;
    bool Modified() const { return modified_; }
    int SelStart() const { return caret_; }

private:
    friend class TDBGrid;
    bool active_ = false;
    bool modified_ = false;
    std::u32string text_;
    int caret_ = 0;
    TEditMask mask_;
};

/// A grid over a data source. Rows are the dataset's view rows; the selected row is the
/// dataset's cursor. In an editable grid, Down or Tab past the last row appends a row. The grid
/// posts a modified record when its cursor moves to another row (an arrow key at the list's
/// edge leaves the record too, though the cursor stays) and,
/// with dgCancelOnExit, cancels an inserted record that was not modified when it loses the
/// focus. Key-down and key-press reach the grid's handlers first, then the editor.
class TDBGrid : public TWinControl {
public:
    TDBGrid();
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* s);
    TDataSet* DataSet() const;

    // ---- columns
    /// Adds a column for a field; returns it for its settings.
    TColumn& AddColumn(std::string fieldName, int width = 64);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TColumn& Columns(int i) const { return *columns_.at(static_cast<std::size_t>(i)); }
    /// Case-insensitive; nullptr when no column shows the field.
    TColumn* ColumnByField(std::string_view fieldName) const;

    // ---- options
    const TGridOptions& Options() const { return options_; }
    void SetOptions(TGridOptions o);
    bool HasOption(TGridOption o) const { return options_.Has(o); }
    /// Switches one option (screens switch dgEditing per column).
    void SetOption(TGridOption o, bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r);

    // ---- selection
    /// Index of the selected column.
    int SelectedIndex() const { return selected_; }
    /// Moves to another column: the editor's text is written, then OnColExit (which may refuse
    /// by throwing), then OnColEnter.
    void SetSelectedIndex(int i);
    TColumn* SelectedColumn() const;
    /// The field of the selected column, nullptr when none.
    TField* SelectedField() const;
    /// View row of the cursor (-1 when none).
    int Row() const;
    /// Moves the cursor to a view row: the editor's text is written and the dataset moves
    /// (which posts a modified record or cancels an unmodified insert).
    void SetRow(int row);
    /// The rows the operator marked (dgMultiSelect), ascending; with none marked, the cursor's
    /// row alone (none when the dataset is closed or empty). A reset of the rows (another
    /// list, another order) unmarks them all; a row inserted or removed keeps the others'.
    std::vector<int> SelectedRows() const;
    /// True when SelectedRows() holds the row.
    bool RowSelected(int row) const;
    /// Rows marked (0 when only the cursor's row is selected).
    int MarkedCount() const { return markCount_; }
    void ClearSelection();

    // ---- editor
    const TInplaceEditor& InplaceEditor() const { return editor_; }
    bool EditorMode() const { return editor_.active_; }
    /// True when the selected cell takes typing and its pick list's choice: the grid edits
    /// (dgEditing, not read-only) and the column and its field can be written.
    bool CanEditCell() const;
    /// Moves to the first column a new line is typed into (visible, not read-only).
    void SelectFirstEditableColumn();
    /// Text of the selected cell: the editor's text while it is active, else the field's text.
    std::string SelectedText() const;
    /// Writes a modified editor text into its field (the dataset must be in edit or insert).
    void UpdateData();

    // ---- drawing
    /// Geometry of the cells, in pixels.
    int DefaultRowHeight = 18;
    int TitleHeight = 19;
    int IndicatorWidth = 11;
    /// Draws default cell contents before the owner-draw handler runs.
    bool DefaultDrawing = true;
    TCanvas& Canvas() { return canvas_; }
    /// The cell's rectangle (view row, column index). Rows are laid out from the first one:
    /// scrolling belongs to whoever shows the grid.
    TRect CellRect(int row, int col) const;
    /// The text a cell shows by default (the field's display text).
    std::string CellText(int row, int col) const;
    /// Draws the titles and every cell into the canvas (cleared first) and returns it.
    TCanvas& Paint();
    /// As Paint, with only the view rows first..last (clamped to the rows there are): what a
    /// view showing part of a long list draws.
    TCanvas& PaintRows(int first, int last);
    /// Fills the cell and writes its text at 2, 2: the default drawing.
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn& column,
                               TGridDrawState state);
    /// The view row being drawn (-1 outside Paint).
    int DrawingRow() const { return drawingRow_; }
    /// A field's stored value in a view row, so a drawing handler can test the row it draws
    /// (fields themselves read the cursor's row). Null for an unknown field or row.
    const TValue& RowValue(int row, std::string_view fieldName) const;

    // ---- events
    /// A column was entered or left (an exception from OnColExit keeps the column); the
    /// ellipsis button of the selected cell was pressed.
    TNotifyEvent OnColEnter, OnColExit, OnEditButtonClick;
    /// A cell was clicked (after the column and row moved).
    std::function<void(TDBGrid& sender, TColumn& column)> OnCellClick;
    /// A column's title was clicked (with dgTitles); the grid itself does nothing more.
    std::function<void(TDBGrid& sender, TColumn& column)> OnTitleClick;
    std::function<void(TDBGrid& sender, const TRect& rect, int dataCol, TColumn& column,
                       TGridDrawState state)>
        OnDrawColumnCell;

    // ---- for views
    /// Told of every row-level change of the grid's rows before the Data change that follows:
    /// a row inserted, removed or changed (also by a field's edit), or a Reset when the dataset
    /// was opened, closed, replaced or changed as a whole. Returns an id for RemoveRowListener.
    int AddRowListener(std::function<void(const TRowChange& change)> l);
    void RemoveRowListener(int id);

    // ---- the operator's actions (TUser calls these)
    /// A click on a cell: column and row move, then OnCellClick. With dgMultiSelect, Ctrl marks
    /// or unmarks the row and Shift marks the rows from the last plain or Ctrl click to it; a
    /// plain click unmarks the others.
    void ClickCell(int row, int col, TShiftState shift = {});
    /// The ellipsis button of the selected cell; throws EUserActionRefused when the column
    /// has no ellipsis.
    void PressEditButton();
    /// Picks a text from the selected column's pick list, as if typed.
    void ChoosePick(const std::string& text);
    /// A click on a column's title (the grid shows titles): OnTitleClick.
    void ClickTitle(int col);
    /// The operator drags a column's edge (the grid lets columns be resized): its width, at
    /// least 1, stays until changed again.
    void ResizeColumn(int col, int width);

    // ---- the keyboard's way to the cell's buttons: Ctrl+Return presses the ellipsis; Alt+Down
    // drops the pick list, Up and Down move in it, Return chooses, Escape or Tab closes it.
    bool PickListDropped() const { return pickIndex_ >= 0; }
    /// The entry of the dropped pick list the keys are on (-1 when closed).
    int PickIndex() const { return pickIndex_; }

    void DoExit() override;
    bool WantsKey(TKey key, TShiftState shift) const override;

protected:
    void DefaultKeyDown(TKey& key, TShiftState shift) override;
    void ApplyChar(char32_t key) override;

private:
    class TGridLink;
    friend class TGridLink;
    bool ShowEditor(bool keepText);
    void EditorChanged();
    void ResetEditor();
    void MoveBy(int delta);
    /// Down or Tab past the last row of an editable grid: appends a row (true when the key was
    /// taken).
    bool AppendAtEnd();
    void DataChanged(TField* field);
    /// Keys while the pick list is dropped; true when the key was the list's.
    bool PickListKey(TKey key);
    void ClosePickList();
    void RowsChanged(const TRowChange& change);
    /// The marks after the operator moved the cursor from one row to another.
    void MarkAfterMove(int from, int to, TShiftState shift, bool toggle);
    /// A key's move of the cursor by rows; Shift extends the marks (dgMultiSelect).
    void KeyMove(int delta, TShiftState shift);
    /// Sets the marks for a move from one row to another, then moves.
    void MarkThenMove(int from, int to, TShiftState shift, bool toggle,
                      const std::function<void()>& move);
    bool Marked(int row) const {
        return markCount_ > 0 && row >= 0 && row < static_cast<int>(marks_.size()) &&
               marks_[static_cast<std::size_t>(row)];
    }

    std::unique_ptr<TGridLink> link_;
    std::vector<std::pair<int, std::function<void(const TRowChange&)>>> rowListeners_;
    int nextRowListener_ = 1;
    std::vector<std::unique_ptr<TColumn>> columns_;
    TGridOptions options_;
    bool readOnly_ = false;
    int selected_ = 0;
    TInplaceEditor editor_;
    TCanvas canvas_;
    int drawingRow_ = -1;
    int pickIndex_ = -1;
    /// One flag per view row while any row is marked; empty otherwise.
    std::vector<bool> marks_;
    int markCount_ = 0;
    int anchor_ = -1; ///< where a Shift move or click extends from
};

} // namespace plat
