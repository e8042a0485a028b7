#pragma once
// One print job on a printer the user set up (in the print dialog or the
// printer set-up): the job runs on a fresh printer with the same settings,
// never on the set-up printer itself. A printer that could not start stays
// unusable for Qt; this way the next job (another printer, a PDF file)
// starts afresh. A job that fails is said to the user once, with its reason.
#include <QString>

#include <functional>

class QPrinter;

namespace views {

// Copies the settings the print dialog and the printer set-up change (the
// printer or the PDF file, page layout, copies, duplex, colour, page range)
// from `von` to `nach`.
void druckerEinstellungen(const QPrinter &von, QPrinter &nach);

// Why `printer` could not start, in German: no printer set up, an unknown
// printer, a PDF file that cannot be written, or a printer that refused.
QString druckFehlerGrund(const QPrinter &printer);

// Runs `malen` (false when it could not paint) on a fresh printer set up
// like `vorlage`. On failure a message with `titel` and the reason is shown
// through platform::ui(). Returns whether the job was printed.
bool druckAuftrag(const QPrinter &vorlage, const std::function<bool(QPrinter &)> &malen,
                  const QString &titel);

}  // namespace views
