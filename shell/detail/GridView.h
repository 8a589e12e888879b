#pragma once
/// The data-bound grid's view: a Qt table model over the dataset's view rows, cells painted
/// from the grid's canvas recording.

#include "shell/detail/ControlViews.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace plat {
class TDBGrid;
struct TRowChange;
} // namespace plat

namespace shell::detail {

/// The grid's rows (the dataset's view rows) and visible columns as a Qt table. It keeps only
/// the row count and follows the grid's row-level changes one row at a time, so a change of
/// one row costs the same in a list of any length.
class TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(plat::TDBGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    /// Reads rows and columns afresh (a model reset).
    void Reload();
    /// Follows one row-level change of the grid's rows with Qt's row signals.
    void Follow(const plat::TRowChange& change);
    /// After any change of the grid's data: the cursor's indicator follows the dataset's
    /// cursor, and should the row count have drifted from the dataset's, all is read afresh.
    void DataChanged();
    /// The grid's column index of a Qt column, and back (-1 when not shown).
    int GridColumn(int qtColumn) const;
    int QtColumn(int gridColumn) const;

private:
    plat::TDBGrid& grid_;
    /// Emits the vertical header's change for a row, when it is one.
    void HeaderChanged(int row);

    std::vector<int> columns_;
    int rows_ = 0;
    int cursor_ = -1; ///< the row whose indicator is shown
};

/// The view of a grid.
std::unique_ptr<TControlView> MakeGridView(TFormView& form, plat::TDBGrid& grid, QWidget* parent);

} // namespace shell::detail
