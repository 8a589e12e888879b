#pragma once
/// The data-bound grid's view: a Qt table model over the dataset's view rows, cells painted
/// from the grid's canvas recording.

#include "shell/detail/ControlViews.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace plat {
class TDBGrid;
}

namespace shell::detail {

/// The grid's rows (the dataset's view rows) and visible columns as a Qt table.
class TGridModel : public QAbstractTableModel {
public:
    explicit TGridModel(plat::TDBGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    /// Reads rows and columns afresh.
    void Reload();
    /// The grid's column index of a Qt column, and back (-1 when not shown).
    int GridColumn(int qtColumn) const;
    int QtColumn(int gridColumn) const;

private:
    plat::TDBGrid& grid_;
    std::vector<int> columns_;
    int rows_ = 0;
};

/// The view of a grid.
std::unique_ptr<TControlView> MakeGridView(TFormView& form, plat::TDBGrid& grid, QWidget* parent);

} // namespace shell::detail
