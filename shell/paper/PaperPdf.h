#pragma once
/// A paper document written as a PDF: A4 portrait, the title, header lines and "page N of M" on
/// every page, blocks kept together when they fit, tables that run on between rows.

#include "platform/forms/Paper.h"

#include <QString>

namespace shell::paper {

/// Writes the document to `path`. Needs a QGuiApplication (any platform, offscreen included).
/// @warning Throws plat::EOperatorError with the document's WriteFailure when it cannot be written.
void WritePdf(const plat::TPaperDocument& document, const QString& path);

} // namespace shell::paper
