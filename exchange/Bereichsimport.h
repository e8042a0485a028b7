#pragma once
// Reads an area exchange file (Bereichsdatei.h) into an area of the site
// database: its objects and points (created after asking), the sensor links
// the points name, the links' channel data, the sensors' programming and
// master data, the points' limits and the values with their series.
#include <QString>

namespace exchange {

// Imports the area file `pfad` into area `bereichId`.
//  - Everything happens in one transaction while the main loop decodes no
//    received message; the window's events run at least every 100 ms (the
//    user's clicks and keys wait for the end of the import). A database or
//    read error rolls everything back and the user is told so; a stop by
//    the user (No to the area question, Cancel to an object or point
//    question) and a wrong file type or version roll back as well, without
//    a message. A run killed at any moment leaves the database as it was.
//  - A record is applied whole or not at all: a data line that does not
//    read is left out, and a limits or programming row is only replaced by
//    one that was read whole.
//  - Channel data, programming and limits apply only to the sensor the file
//    wrote them for: when the point's sensor has another serial they are
//    left out.
//  - Records left out that way, and object names the area holds more than
//    once (the lowest ID is used), are named in a closing note.
// The sensor add-on caches are reloaded afterwards.
void Import_Bereichsdatei(qint32 bereichId, const QString &pfad);

}  // namespace exchange
