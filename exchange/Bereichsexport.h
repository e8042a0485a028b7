#pragma once
// Writes one area of the site database as an area exchange file
// (Bereichsdatei.h).
#include <QDate>
#include <QString>

namespace exchange {

// What of the point values goes into the file.
struct Bereichsexportoptionen {
    // Days of the values, both included (the time of day does not count);
    // given the wrong way round they are taken the right way round.
    QDate von;
    QDate bis;
    bool fernwerte = true;    // remote sensor values (Messtyp 2)
    bool messreihen = false;  // handheld and merged series values (Messtyp 1)
    // Leaves out values marked as exported (only where the database has
    // the mark, MP_MW.IsExported).
    bool nurNeue = false;
};

// Writes area `bereichId` to `pfad`: the head, each object of the area by
// name, each of its points in the object's order with link, channel data,
// programming and limits, and the point values the options select. The file
// takes the place of `pfad` only when it was written whole; otherwise the
// file before stays and the user is told the path and the reason. Where the
// database has the export mark, the values written are marked as exported,
// by ID and all in one transaction, once the file is in place; a run killed
// at any moment leaves the database as it was or with every value marked.
// The work runs on a thread of its own with a connection of its own while
// the window stays alive (platform/Hintergrund.h); received messages are
// not decoded meanwhile (Importsperre). True when the file was written.
bool Schreibe_BereichExport(qint32 bereichId, const QString &pfad,
                            const Bereichsexportoptionen &optionen);

}  // namespace exchange
