#pragma once
/// The windows of a long run: its progress with "Parar", and the table of its results with
/// "Copiar" and "Exportar CSV…".

#include "platform/forms/Interaction.h"

#include <QString>

class QWidget;

namespace shell {

/// Runs the work on a thread of its own while a modal window shows its progress (the bar, the
/// count, the rate and the time left) and "Parar", which asks it to stop; closing the window asks
/// the same. Returns, once the work has ended, the last progress line shown; an exception of the
/// work is thrown here.
QString RunProgressWindow(QWidget* parent, const QString& caption, plat::ILongRun& run);

/// Shows the results in a modal window until the operator closes it.
void ShowResultsWindow(QWidget* parent, const plat::TResultTable& table);

} // namespace shell
