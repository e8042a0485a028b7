#pragma once
// Reads a handheld measurement file (Messdatei.h) into the site database as
// a new measurement series of one protected object.
#include <QString>

namespace exchange {

// The pre-scan of a measurement file: 0 the file cannot be read (the user
// is told the path and the reason) or its version line is refused (message
// 39 for a later handheld format, else message 5); 1 some point line has no
// metre; 2 every point line has one and no step between neighbours exceeds
// 10; 3 every point line has one and some step does.
int Pruefe_Messdatei(const QString &pfad);

// Stores the file `pfad` as a new series of object `objektId`: asks for the
// series' date and title, creates missing points on request (message 7),
// overwrites changed point data on request (message 31), fills the object's
// empty comment, criterion and handheld file name, and orders the object by
// metre when the file has metres. A type map "TYPEN.TXT" near the file is
// offered first. Everything is stored in one transaction: a cancelled
// question or a database failure leaves the database as it was. While it
// runs, the main loop decodes no received message. True when the series
// was stored.
bool Import_Messdatei(const QString &pfad, qint32 objektId);

}  // namespace exchange
