#include "shell/detail/GridView.h"

#include "shell/DesktopLook.h"

#include "platform/data/DataSet.h"
#include "platform/forms/Grid.h"
#include "platform/forms/Menu.h"
#include "platform/forms/UserActions.h"
#include "shell/FormView.h"
#include "shell/detail/GridExport.h"
#include "shell/detail/QtMapping.h"

#include <QDebug>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <map>

namespace shell::detail {

using namespace plat;

// ---------------------------------------------------------------- model

TGridModel::TGridModel(TDBGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
    Reload();
}

// Rebuilds the map from Qt columns to grid columns, which skips hidden ones: with grid columns 0
// to 3 and 1 hidden, columns_ is {0, 2, 3}, so Qt column 1 is grid column 2. A missing or inactive
// dataset counts as no rows. The reset signals enclose the whole change, so attached views drop
// what they knew of the old shape.
void TGridModel::Reload() {
    beginResetModel();
    columns_.clear();
    for (int i = 0; i < grid_.ColumnCount(); ++i)
        if (grid_.Columns(i).Visible)
            columns_.push_back(i);
    TDataSet* ds = grid_.DataSet();
    rows_ = ds && ds->Active() ? ds->ViewRowCount() : 0;
    cursor_ = grid_.Row();
    endResetModel();
}

// Each row change is announced between Qt's begin and end calls, with rows_ altered in between, as
// Qt requires. The indicator row moves along with its record: with cursor_ at 4, an insertion at 2
// makes it 5 and a removal at 2 makes it 3. A change that does not fit rows_ leaves the switch and
// ends in Reload.
void TGridModel::Follow(const TRowChange& change) {
    const int r = change.Row;
    switch (change.What) {
    case TRowChange::Kind::Inserted:
        // A row equal to rows_ is valid here, since it appends; for a removal or a change the last
        // valid row is rows_ - 1.
        if (r < 0 || r > rows_)
            break;
        beginInsertRows({}, r, r);
        ++rows_;
        if (cursor_ >= r)
            ++cursor_;
        endInsertRows();
        return;
    case TRowChange::Kind::Removed:
        if (r < 0 || r >= rows_)
            break;
        beginRemoveRows({}, r, r);
        --rows_;
        // With the indicated row gone no row carries the mark until DataChanged or Reload reads
        // the grid's row again.
        if (cursor_ == r)
            cursor_ = -1;
        else if (cursor_ > r)
            --cursor_;
        endRemoveRows();
        return;
    case TRowChange::Kind::Changed:
        if (r < 0 || r >= rows_)
            break;
        // With no visible columns there is no valid index to name in the signal.
        if (!columns_.empty())
            emit dataChanged(index(r, 0), index(r, int(columns_.size()) - 1));
        return;
    case TRowChange::Kind::Reset:
        break;
    }
    Reload(); // a reset, or a row this model does not have: read everything afresh
}

void TGridModel::DataChanged() {
    TDataSet* ds = grid_.DataSet();
    // The count is compared before the cursor is used: after a drift, rows_ would be the wrong
    // bound for the header signals.
    if (rows_ != (ds && ds->Active() ? ds->ViewRowCount() : 0)) {
        Reload();
        return;
    }
    const int now = grid_.Row();
    if (now == cursor_)
        return;
    // Two header rows need repainting, the one that loses the mark and the one that gains it.
    // cursor_ is set before either signal, because headerData compares against it.
    const int before = cursor_;
    cursor_ = now;
    HeaderChanged(before);
    HeaderChanged(now);
}

// Drops rows outside the table, which covers the -1 that stands for no cursor.
void TGridModel::HeaderChanged(int row) {
    if (row >= 0 && row < rows_)
        emit headerDataChanged(Qt::Vertical, row, row);
}

// A valid parent means a cell, and cells of a flat table have no children; Qt expects 0 there.
int TGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

int TGridModel::GridColumn(int qtColumn) const {
    return qtColumn >= 0 && qtColumn < int(columns_.size()) ? columns_[qtColumn] : -1;
}

int TGridModel::QtColumn(int gridColumn) const {
    auto it = std::find(columns_.begin(), columns_.end(), gridColumn);
    return it == columns_.end() ? -1 : int(it - columns_.begin());
}

// Gives the plain display text, which painting uses when no recording exists for the cell and
// which copying and exporting read. Other roles get nothing, so their defaults apply.
QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_)
        return {};
    try {
        return Q(grid_.CellText(index.row(), GridColumn(index.column())));
    } catch (const std::exception& e) {
        // A text handler failed while Qt paints: an exception must not cross Qt's event loop.
        qWarning() << "grid cell text failed:" << e.what();
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal) {
        int c = GridColumn(section);
        if (c < 0)
            return {};
        const TColumn& col = grid_.Columns(c);
        if (role == Qt::DisplayRole)
            return Q(col.TitleCaption());
        if (role == Qt::TextAlignmentRole)
            return int(col.Title.Alignment == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                       : col.Title.Alignment == taCenter     ? Qt::AlignCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    // Rows without the cursor get an empty string, so the vertical header shows no row numbers.
    if (role == Qt::DisplayRole)
        return section == cursor_ ? QStringLiteral("▶") : QString();
    return {};
}

namespace {

// ---------------------------------------------------------------- painting

/// What the grid's drawing recorded for the rows first..last, filed by cell.
class TCellOps {
public:
    // Draws the rows afresh and replaces all that was filed before. When the range is empty or the
    // drawing fails, nothing is filed and Of returns null for each cell, which sends the delegate
    // to its plain text. Pointers handed out by Of do not outlast this call.
    void Rebuild(TDBGrid& g, int first, int last) {
        cells_.clear();
        if (first < 0 || last < first || g.ColumnCount() == 0)
            return;
        TCanvas* canvas = nullptr;
        try {
            canvas = &g.PaintRows(first, last);
        } catch (const std::exception& e) {
            // A drawing handler failed: the cells show their plain texts instead.
            qWarning() << "grid drawing failed:" << e.what();
            return;
        }
        // Column edges from the first row, row edges from the first column: cells form a
        // regular table, so each recorded operation is filed by where it starts.
        std::vector<std::pair<int, int>> colEdges; // (left, column)
        for (int c = 0; c < g.ColumnCount(); ++c)
            if (g.Columns(c).Visible)
                colEdges.emplace_back(g.CellRect(0, c).Left, c);
        // The binary search below needs the edges in order of position, which the loop over column
        // numbers does not itself ensure.
        std::sort(colEdges.begin(), colEdges.end());
        int firstVisible = colEdges.empty() ? 0 : colEdges.front().second;
        std::vector<int> rowTops;
        for (int r = first; r <= last; ++r)
            rowTops.push_back(g.CellRect(r, firstVisible).Top);
        for (const TCanvasOp& op : canvas->Ops()) {
            int x = op.Op == TCanvasOp::Kind::TextOut ? op.X : op.Rect.Left;
            int y = op.Op == TCanvasOp::Kind::TextOut ? op.Y : op.Rect.Top;
            // Finds the last edge at or before x. INT32_MAX as the second member makes an
            // operation starting exactly on an edge belong to that column: with edges (12,0),
            // (76,1), (140,3), x = 76 stops at (140,3), and the entry before it gives column 1. An
            // x of 5 lies before the first edge and is skipped below.
            auto ci = std::upper_bound(colEdges.begin(), colEdges.end(),
                                       std::pair<int, int>{x, INT32_MAX});
            auto ri = std::upper_bound(rowTops.begin(), rowTops.end(), y);
            if (ci == colEdges.begin() || ri == rowTops.begin())
                continue; // titles or indicator: drawn by the headers
            int col = std::prev(ci)->second;
            // The position among the tops counts from first: with first = 10 and tops 18, 36, 54,
            // y = 40 falls in entry 1, which is row 11.
            int row = first + int(std::prev(ri) - rowTops.begin());
            // Appending keeps the order of drawing within the cell, which the replay relies on to
            // have fills under their texts.
            cells_[{row, col}].push_back(op);
        }
    }
    const std::vector<TCanvasOp>* Of(int row, int col) const {
        auto it = cells_.find({row, col});
        return it == cells_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::pair<int, int>, std::vector<TCanvasOp>> cells_;
};

/// Paints a cell by replaying what the grid recorded for it, moved to where Qt shows the cell.
class TCellDelegate : public QStyledItemDelegate {
public:
    TCellDelegate(TDBGrid& g, const TGridModel& m, const TCellOps& ops, QObject* parent)
        : QStyledItemDelegate(parent), grid_(g), model_(m), ops_(ops) {}

    // Replays the operations filed for the cell, or lets Qt draw the model's text when there are
    // none. The painter's state is saved and restored around the replay, since Qt uses the same
    // painter for the cells that follow.
    void paint(QPainter* p, const QStyleOptionViewItem& opt,
               const QModelIndex& index) const override {
        int col = model_.GridColumn(index.column());
        const auto* ops = col < 0 ? nullptr : ops_.Of(index.row(), col);
        if (!ops) {
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        TRect cell = grid_.CellRect(index.row(), col);
        // The recording uses the grid's coordinates and Qt has its own, scrolled ones, so
        // everything shifts by the distance between the two cell corners. A cell recorded at (76,
        // 36) and shown at (64, 18) gives (-12, -18), and a text at (78, 38) lands at (66, 20).
        QPoint offset = opt.rect.topLeft() - QPoint(cell.Left, cell.Top);
        const QPalette& pal = opt.palette;
        p->save();
        p->setClipRect(opt.rect);
        // The text is drawn readable on the last fill under it.
        QColor background = pal.color(QPalette::Base);
        for (const TCanvasOp& op : *ops) {
            QRect r(op.Rect.Left, op.Rect.Top, op.Rect.Width(), op.Rect.Height());
            r.translate(offset);
            if (op.Op == TCanvasOp::Kind::FillRect) {
                background = ToQColor(op.BrushColor, pal).value_or(pal.color(QPalette::Base));
                p->fillRect(r, background);
                continue;
            }
            // Typeface and size come from the view; of the recorded font, weight and colour are
            // used.
            QFont f = opt.font;
            f.setBold(op.Font.Bold);
            p->setFont(f);
            p->setPen(Readable(ToQColor(op.Font.Color, pal).value_or(pal.color(QPalette::Text)),
                               background));
            QPoint at = QPoint(op.X, op.Y) + offset;
            if (op.Op == TCanvasOp::Kind::TextRect) {
                // A TextRect is clipped to its own rectangle as well as to the cell. The inner
                // save and restore bring the cell's clip back for the next operation.
                p->save();
                p->setClipRect(r.intersected(opt.rect));
                // Recorded positions are taken as the top of the text, while drawText wants the
                // baseline, so the font's ascent is added.
                p->drawText(at + QPoint(0, p->fontMetrics().ascent()), Q(op.Text));
                p->restore();
            } else {
                p->drawText(at + QPoint(0, p->fontMetrics().ascent()), Q(op.Text));
            }
        }
        p->restore();
    }

private:
    TDBGrid& grid_;
    const TGridModel& model_;
    const TCellOps& ops_;
};

/// The in-cell editor. Qt's focus stays with the table, which takes every key for the grid, and
/// a line edit without the focus draws no caret: the editor draws it itself while the grid has
/// the focus, so the operator sees where the next character goes.
class TCellEditor : public QLineEdit {
public:
    explicit TCellEditor(QWidget* parent) : QLineEdit(parent) {}
    void SetCaretShown(bool shown) {
        if (shown == caretShown_)
            return;
        caretShown_ = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QLineEdit::paintEvent(e);
        // With the focus, QLineEdit draws a caret of its own and a second one would double it.
        if (!caretShown_ || hasFocus())
            return;
        QPainter p(this);
        const QRect at = cursorRect();
        p.fillRect(QRect(at.center().x(), at.top(), 1, at.height()),
                   palette().color(QPalette::Text));
    }

private:
    bool caretShown_ = false;
};

// A table that runs a hook before it paints. The view uses it to bring the recording up to date,
// so the delegates called by QTableView::paintEvent find operations for the rows being drawn.
class TGridTable : public QTableView {
public:
    std::function<void()> BeforePaint;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (BeforePaint)
            BeforePaint();
        QTableView::paintEvent(e);
    }
    // The model's keys move the grid; Qt's own cursor movement would run behind its back.
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
};

// ---------------------------------------------------------------- the view

class TGridView : public TControlView {
public:
    TGridView(TFormView& f, TDBGrid& g, QWidget* parent)
        : TControlView(f, g, new TGridTable), grid_(g), table_(static_cast<TGridTable*>(widget_)),
          model_(g) {
        table_->setParent(parent);
        table_->setModel(&model_);
        table_->setItemDelegate(new TCellDelegate(g, model_, ops_, table_));
        table_->setSelectionMode(QAbstractItemView::NoSelection);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setTabKeyNavigation(false);
        table_->setWordWrap(false);
        table_->viewport()->setFocusPolicy(Qt::NoFocus);
        table_->horizontalHeader()->setFocusPolicy(Qt::NoFocus);
        table_->verticalHeader()->setFocusPolicy(Qt::NoFocus);
        table_->horizontalHeader()->setHighlightSections(false);
        table_->verticalHeader()->setHighlightSections(false);
        f.Watch(table_->viewport(), *this);
        table_->BeforePaint = [this] { RecordVisibleRows(); };
        InstallGridExport(
            table_, [this] { return grid_.Row(); }, [this](QMenu& menu) { AddScreenEntries(menu); },
            [this] { return grid_.SelectedRows(); });
        // A title click and a dragged column edge are the operator's actions on the grid; the
        // widths the view sets itself are not.
        QHeaderView* titles = table_->horizontalHeader();
        titles->setSectionsClickable(true);
        QObject::connect(titles, &QHeaderView::sectionClicked, &context_, [this](int q) {
            TDBGrid* g = &grid_;
            const int col = model_.GridColumn(q);
            if (col >= 0 && g->Reachable())
                form_.Act([g, col] { TUser::ClickTitle(*g, col); });
        });
        QObject::connect(
            titles, &QHeaderView::sectionResized, &context_, [this](int q, int, int size) {
                if (applyingColumns_)
                    return;
                TDBGrid* g = &grid_;
                const int col = model_.GridColumn(q);
                const int width = size - (g->HasOption(dgColLines) ? 1 : 0);
                if (col >= 0 && g->Reachable())
                    form_.Act([g, col, width] { TUser::ResizeColumn(*g, col, width); });
            });

        editor_ = new TCellEditor(table_->viewport());
        editor_->setFocusPolicy(Qt::NoFocus);
        editor_->setFrame(false);
        editor_->hide();
        f.Watch(editor_, *this);
        button_ = new QToolButton(table_->viewport());
        button_->setFocusPolicy(Qt::NoFocus);
        button_->hide();
        QObject::connect(button_, &QToolButton::clicked, &context_, [this] { CellButton(); });
        // The pick list the keyboard dropped (Alt+Down); a click on an entry chooses it.
        list_ = new QListWidget(table_->viewport());
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setObjectName(QStringLiteral("pickList"));
        list_->hide();
        QObject::connect(list_, &QListWidget::itemClicked, &context_, [this](QListWidgetItem* i) {
            TDBGrid* g = &grid_;
            std::string text = U8(i->text());
            form_.Act([g, text] { TUser::ChoosePick(*g, text); });
        });

        // The grid may go before the view (a form destroys its controls first): the listener
        // asks the shared link whether the view is still there, and the view never calls the
        // grid to remove it.
        auto link = std::make_shared<TGridView*>(this);
        link_ = link;
        g.AddRowListener([link](const TRowChange& change) {
            if (TGridView* v = *link)
                v->RowsChanged(change);
        });
    }
    ~TGridView() override {
        if (auto link = link_.lock())
            *link = nullptr;
        // The table may outlive the grid until its window goes: it must not read the grid.
        table_->BeforePaint = nullptr;
        table_->setModel(nullptr);
        table_->setItemDelegate(nullptr);
    }

    QWidget* FocusWidget() const override { return table_; }
    bool HasContextMenu() const override { return true; }

    // An empty p refreshes everything. Changed columns or a new source need a model reset, while a
    // data change takes the cheaper DataChanged path, and options reapply the sizes because grid
    // lines add to them. ShowCurrent comes last, as it reads the model's rows and the column
    // widths set above.
    void Refresh(TRefresh p) override {
        TControlView::Refresh(p);
        const bool all = !p;
        if (all || p == TProperty::Columns || p == TProperty::DataSource) {
            model_.Reload();
            ApplyColumns();
        } else if (p == TProperty::Data) {
            model_.DataChanged();
            ShowSortIndicator();
        }
        if (all || p == TProperty::Options) {
            table_->horizontalHeader()->setVisible(grid_.HasOption(dgTitles));
            table_->verticalHeader()->setVisible(grid_.HasOption(dgIndicator));
            // Qt has one switch for both directions of lines, so either option turns it on.
            table_->setShowGrid(grid_.HasOption(dgColLines) || grid_.HasOption(dgRowLines));
            table_->horizontalHeader()->setSectionResizeMode(
                grid_.HasOption(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
            ApplyColumns();
        }
        dirty_ = true;
        table_->viewport()->update();
        table_->verticalHeader()->viewport()->update();
        ShowCurrent();
    }
    // Recorded operations are filed by row number, so an inserted or removed row leaves them under
    // the wrong rows. Marking them stale makes the next paint record again even if the same row
    // numbers are in sight.
    void RowsChanged(const TRowChange& change) {
        model_.Follow(change);
        dirty_ = true;
    }
    void AfterAction() override {
        dirty_ = true;
        table_->viewport()->update();
        ShowCurrent();
    }

    bool HandleEvent(QObject* watched, QEvent* e) override {
        if (watched == table_)
            return false;
        if (e->type() == QEvent::Wheel) {
            // The wheel moves the record, as the arrow keys do; the view follows the cursor.
            int steps = static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
            TDBGrid* g = &grid_;
            if (steps != 0 && g->Reachable())
                form_.Act([g, steps] { TUser::MoveRow(*g, -steps); });
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* m = static_cast<QMouseEvent*>(e);
            QModelIndex at = table_->indexAt(m->position().toPoint());
            TDBGrid* g = &grid_;
            int col = at.isValid() ? model_.GridColumn(at.column()) : -1;
            if (at.isValid() && col >= 0) {
                int row = at.row();
                // A right-click on a selected row opens the menu for the whole selection.
                if (m->button() == Qt::RightButton && g->MarkedCount() > 0 && g->RowSelected(row))
                    return true;
                const TShiftState shift = ShiftOf(m->modifiers());
                form_.Act([g, row, col, shift] { TUser::SelectCell(*g, row, col, shift); });
            } else if (!g->Focused()) {
                form_.Act([g] { TUser::Focus(*g); });
            }
            return true;
        }
        return e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove;
    }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole TextRole() const override { return QPalette::Text; }

private:
    // Copies row height, indicator width and column widths from the grid to the headers.
    // setColumnWidth emits sectionResized at once, and applyingColumns_ keeps that from being sent
    // back to the grid as the operator's resize.
    void ApplyColumns() {
        applyingColumns_ = true;
        // Grid lines take a pixel of their own in the grid's geometry.
        int rowLine = grid_.HasOption(dgRowLines) ? 1 : 0;
        int colLine = grid_.HasOption(dgColLines) ? 1 : 0;
        table_->verticalHeader()->setDefaultSectionSize(grid_.DefaultRowHeight + rowLine);
        table_->verticalHeader()->setMinimumSectionSize(1);
        table_->verticalHeader()->setFixedWidth(grid_.IndicatorWidth + 4);
        for (int q = 0; q < model_.columnCount(); ++q)
            table_->setColumnWidth(q, grid_.Columns(model_.GridColumn(q)).Width + colLine);
        applyingColumns_ = false;
        ShowSortIndicator();
    }

    /// The title of the column the dataset is ordered by shows the order.
    void ShowSortIndicator() {
        QHeaderView* titles = table_->horizontalHeader();
        const TDataSet* ds = grid_.DataSet();
        for (int q = 0; ds && q < model_.columnCount(); ++q)
            if (grid_.Columns(model_.GridColumn(q)).FieldName == ds->IndexFieldNames()) {
                titles->setSortIndicator(q, ds->IndexOrder() == TSortOrder::Descending
                                                ? Qt::DescendingOrder
                                                : Qt::AscendingOrder);
                titles->setSortIndicatorShown(true);
                return;
            }
        titles->setSortIndicatorShown(false);
    }

    /// Has the grid draw the rows in sight, when they or what they show changed: the drawing of
    /// a long list costs what the window shows, not the list's length.
    void RecordVisibleRows() {
        const int rows = model_.rowCount();
        // rowAt gives -1 where there is no row. At the top that becomes row 0 if rows exist; at
        // the bottom it means the list ends above the edge, so the last row is used: 5 rows of 19
        // pixels in a viewport 300 high give last = 4. Without rows both ends are -1 and Rebuild
        // just clears.
        int first = rows > 0 ? std::max(table_->rowAt(0), 0) : -1;
        int last = table_->rowAt(table_->viewport()->height() - 1);
        if (last < 0)
            last = rows - 1;
        if (!dirty_ && first == recordedFirst_ && last == recordedLast_)
            return;
        ops_.Rebuild(grid_, first, last);
        recordedFirst_ = first;
        recordedLast_ = last;
        // Cleared even when the drawing failed, so a faulty handler is not run again at every
        // paint, but at the next change or scroll to other rows.
        dirty_ = false;
    }

    /// Scrolls to the dataset's cursor and places the in-cell editor and the cell's button.
    void ShowCurrent() {
        int row = grid_.Row();
        int col = model_.QtColumn(grid_.SelectedIndex());
        editor_->hide();
        button_->hide();
        list_->hide();
        if (row < 0 || row >= model_.rowCount() || col < 0)
            return;
        QModelIndex idx = model_.index(row, col);
        // Scrolling comes before visualRect, whose result depends on the scroll position.
        table_->scrollTo(idx);
        QRect cell = table_->visualRect(idx);
        const TColumn* column = grid_.SelectedColumn();
        bool focused = grid_.Focused();
        // The list's button only where a choice can be made, as Alt+Down drops it.
        bool pick = column && !column->PickList.empty() && column->ButtonStyle != cbsNone &&
                    grid_.CanEditCell();
        bool ellipsis = column && column->ButtonStyle == cbsEllipsis;
        int buttonWidth = 0;
        if (focused && (pick || ellipsis)) {
            // A little wider than the cell is high, up to 20 pixels: a height of 14 gives 16, a
            // height of 18 or more gives 20.
            buttonWidth = std::min(cell.height() + 2, 20);
            button_->setText(ellipsis ? QStringLiteral("…") : QStringLiteral("▾"));
            // QRect::right() is the last pixel inside, hence the + 1: a cell from 100 to 179 with
            // a 20 pixel button puts it at 160. The editor below gives up the same width.
            button_->setGeometry(cell.right() + 1 - buttonWidth, cell.top(), buttonWidth,
                                 cell.height());
            button_->show();
        }
        // The grid's in-place editor holds the text and the caret position; the line edit is
        // filled from it each time.
        if (grid_.EditorMode()) {
            const TInplaceEditor& ed = grid_.InplaceEditor();
            editor_->setGeometry(cell.adjusted(0, 0, -buttonWidth, 0));
            editor_->setText(Q(ed.Text()));
            editor_->setCursorPosition(ed.SelStart());
            editor_->SetCaretShown(focused);
            editor_->show();
        }
        if (focused && column && grid_.PickListDropped()) {
            list_->clear();
            for (const auto& text : column->PickList)
                list_->addItem(Q(text));
            list_->setCurrentRow(grid_.PickIndex());
            // The list is made tall enough for all its entries, using the first one's height for
            // each, plus 4 pixels.
            const int height = list_->sizeHintForRow(0) * int(column->PickList.size()) + 4;
            list_->setGeometry(cell.left(), cell.bottom() + 1, cell.width(), height);
            list_->show();
            list_->raise();
        }
    }

    /// The screen's entries of the grid's context menu, with the state its popup gives them now.
    void AddScreenEntries(QMenu& menu) {
        TDBGrid* g = &grid_;
        if (!g->PopupMenu() || !g->Reachable())
            return;
        form_.Act([g] { TUser::OpenPopup(*g); });
        if (TPopupMenu* popup = g->PopupMenu())
            form_.AddPopupItems(menu, popup->Items());
    }

    // An ellipsis button is passed to the grid as a press. Otherwise the pick list opens as a menu
    // under the button, and a chosen entry goes to the grid by its text.
    void CellButton() {
        TDBGrid* g = &grid_;
        const TColumn* column = grid_.SelectedColumn();
        if (!column)
            return;
        if (column->ButtonStyle == cbsEllipsis) {
            form_.Act([g] { TUser::PressEditButton(*g); });
            return;
        }
        QMenu menu(table_);
        for (const auto& text : column->PickList)
            menu.addAction(Q(text));
        QAction* chosen = nullptr;
        QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
        // exec runs its own event loop until the menu closes; if it is dismissed, chosen stays
        // null and the grid is left as it was.
        menu.exec(button_->mapToGlobal(QPoint(0, button_->height())));
        if (!chosen)
            return;
        std::string text = U8(chosen->text());
        form_.Act([g, text] { TUser::ChoosePick(*g, text); });
    }

    TDBGrid& grid_;
    TGridTable* table_;
    TGridModel model_;
    std::weak_ptr<TGridView*> link_;
    TCellOps ops_;
    // Starts true so that the first paint records whatever rows it shows.
    bool dirty_ = true;
    bool applyingColumns_ = false;               ///< the widths being set are the model's
    int recordedFirst_ = -1, recordedLast_ = -1; ///< the rows ops_ holds
    TCellEditor* editor_;
    QToolButton* button_;
    QListWidget* list_;
};

} // namespace

// The caller owns the view, while the table becomes a child of the parent widget.
std::unique_ptr<TControlView> MakeGridView(TFormView& form, TDBGrid& grid, QWidget* parent) {
    return std::make_unique<TGridView>(form, grid, parent);
}

} // namespace shell::detail
