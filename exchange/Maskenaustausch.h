#pragma once
// Mask files (Maskendatei.h) to and from the site database.
#include <QString>

namespace exchange {

struct Exporthinweise;

// Writes the mask of object `objektId` to `pfad` with the points that pass
// priority filter `prioritaet` (Prioritaetsfilter, Exportlauf.h), in the
// object's own point order. Without such a point the file holds the
// placeholder point and message 30 is shown. The file is replaced only when
// it was written whole; otherwise the user is told the path and the reason.
// True when the file was written. What the written file could not carry
// (and message 30) is told at once, or handed to `hinweise` for a caller
// that tells it once the file is where the user looks for it.
bool Export_Maske(qint32 objektId, const QString &pfad, int prioritaet,
                  Exporthinweise *hinweise = nullptr);

// The pre-scan of a mask file: 0 the file cannot be read (the user is told
// why) or is no mask (message 2); otherwise the metre verdict of
// Meterpruefung (Messdatei.h) over its point lines.
int Pruefe_MaskenDatei(const QString &pfad);

// Creates the points of mask `pfad` that object `objektId` lacks (existing
// points are never changed; new ones get the sort index 1, 11, 21 ... by
// their place in the file), fills the object's empty comment, criterion and
// handheld file name, and orders the object by metre when a point line has
// one. A type map "TYPEN.TXT" near the file is offered first. Everything is
// stored in one transaction; while it runs, the main loop decodes no
// received message.
void Import_MaskenDatei(const QString &pfad, qint32 objektId);

}  // namespace exchange
