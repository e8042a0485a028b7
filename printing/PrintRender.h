#pragma once
// One renderer for every output of a PrintDoc: the preview, a PDF file and
// a printer. All of them get A4 landscape pages without margins.
#include <QString>

#include "platform/Dateischreiber.h"

class QPainter;
class QPagedPaintDevice;

namespace printing {

class PrintDoc;

// Paints page `page` (from 1) with `painter`, whose origin is the page's top
// left corner, at `scale` device pixels per unit (0.1 mm).
void renderPage(const PrintDoc &doc, int page, QPainter &painter, double scale);
// Writes every page into a PDF file (A4 landscape, no margins) through the
// one checked writer, replacing the file only when the whole document was
// written; `fehler` says why it was not.
bool writePdf(const PrintDoc &doc, const QString &path, platform::Schreibfehler *fehler = nullptr);
// Prints every page on `device`, a printer or a PDF file (A4 landscape, full
// page). The document counts as printing while it lasts.
bool printDocument(PrintDoc &doc, QPagedPaintDevice &device);

}  // namespace printing
