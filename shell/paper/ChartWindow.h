#pragma once
/// The projection's window: a chart per part of the document (the remaining value before and
/// after as lines, the monthly charge before and after as bars on a second axis, the marked
/// month as a vertical line), a tab with the same figures as tables ("Copiar", "Exportar CSV…"),
/// and "Salvar imagem…" for the charts as a PNG.

#include "platform/forms/Paper.h"

#include <QWidget>

#include <functional>

class QTabWidget;
class QTableView;

namespace shell::paper {

class TChartWindow : public QWidget {
public:
    explicit TChartWindow(QWidget* parent = nullptr);

    /// Shows the document in place of the one shown.
    void Show(const plat::TChartDocument& document);
    /// The charts as they are drawn, one under the other.
    QImage ChartsImage();
    /// Saves ChartsImage() as a PNG where the operator chooses; false when cancelled or failed.
    bool SaveImage();
    /// The tables, one per chart.
    const std::vector<QTableView*>& Tables() const { return tables_; }

private:
    QTabWidget* tabs_;
    QWidget* charts_;
    QWidget* tablesPage_;
    std::vector<QTableView*> tables_;
};

/// Asks where to save the image; empty when cancelled. Replaceable (tests).
std::function<QString(QWidget* parent)>& ImageFileChooser();

} // namespace shell::paper
