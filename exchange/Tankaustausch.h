#pragma once
// Tank files (Tankdatei.h) to and from the site database.
#include <QString>

#include "exchange/Messdateiexport.h"

namespace exchange {

// Writes object `objektId` to `pfad` as a tank file: header date line
// `datum` as it stands; the rows of `inhalt` (the object's points without
// values, the value rows of series `messreiheId`, or every point's latest
// values) in the object's own point order. The file is replaced only when it
// was written whole; otherwise the user is told the path and the reason.
// True when the file was written.
bool Export_Tankdatei(qint32 objektId, const QString &pfad, const QString &datum,
                      qint32 messreiheId, Messdateiinhalt inhalt);

// Stores tank file `pfad` as a new series of object `objektId` (manual
// values): refuses a file whose first lines are not "V1.0" and "[KOPF]"
// (message 34), asks for the series' date and title, creates missing points
// on request (message 7), overwrites a point's changed type and location on
// request (message 31), and fills the object's empty comment, criterion and
// handheld file name. Everything is stored in one transaction: a cancelled
// question or a failure leaves the database as it was. While it runs, the
// main loop decodes no received message.
void Import_Tankdatei(const QString &pfad, qint32 objektId);

}  // namespace exchange
