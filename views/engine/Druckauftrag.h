#pragma once
// One print job on a printer the user set up (in the print dialog or the
// printer set-up): the job runs on a fresh printer with the same settings,
// never on the set-up printer itself. A printer that could not start stays
// unusable for Qt; this way the next job (another printer, a PDF file)
// starts afresh. A job that fails is said to the user once, with its reason.
//
// Output into a PDF file is written through the one checked writer
// (platform::Dateischreiber), never by the printer itself: the file takes
// the place of one before it only when it is whole.
#include <QString>

#include <functional>

#include "platform/Dateischreiber.h"

class QPageLayout;
class QPagedPaintDevice;
class QPrinter;

namespace views {

// Copies the settings the print dialog and the printer set-up change (the
// printer or the PDF file, page layout, copies, duplex, colour, page range)
// from `von` to `nach`.
void druckerEinstellungen(const QPrinter &von, QPrinter &nach);

// Why `printer` could not start, in German: no printer set up, an unknown
// printer, a PDF file that cannot be written, or a printer that refused.
QString druckFehlerGrund(const QPrinter &printer);

// Paints a PDF file: `malen` (false when it could not paint) paints on a
// PDF device with `layout` at `dpi` dots per inch, and the file replaces
// `pfad` only when it was painted and written whole. False with `fehler`
// set when it could not be written; the file before is then unchanged.
bool schreibePdf(const QString &pfad, const QPageLayout &layout, int dpi,
                 const std::function<bool(QPagedPaintDevice &)> &malen,
                 platform::Schreibfehler *fehler = nullptr);

// Runs `malen` (false when it could not paint) on a fresh printer set up
// like `vorlage`, or into its PDF file. On failure a message with `titel`
// and the reason is shown through platform::ui(). Returns whether the job
// was printed.
bool druckAuftrag(const QPrinter &vorlage, const std::function<bool(QPagedPaintDevice &)> &malen,
                  const QString &titel);

}  // namespace views
