#pragma once
// Reads an area exchange file (Bereichsdatei.h) into an area of the site
// database: its objects and points (created after asking), the sensor links
// the points name, the links' channel data, the sensors' programming and
// master data, the points' limits and the values with their series.
#include <QString>

namespace exchange {

// Imports the area file `pfad` into area `bereichId`.
//  - Everything happens in one transaction while the main loop decodes no
//    received message; the window's events run about every 25 ms (the
//    user's clicks and keys wait for the end of the import). A database or
//    read error rolls everything back and the user is told so; a stop by
//    the user (No to the area question, Cancel to an object or point
//    question) and a wrong file type or version roll back as well, without
//    a message. A run killed at any moment leaves the database as it was.
//  - A record cut short is left out, and a limits or programming row is
//    only replaced by a whole one. A field that does not read in its form
//    (a date in a form the import does not know) is left empty in a new row
//    and unchanged in an existing one; only a value whose date does not
//    read is left out.
//  - A point met in the file for the first time without a sensor is linked
//    to every sensor its "[MP]" records name (the file writes a point once
//    more for each further sensor); a point that had a sensor keeps what it
//    has.
//  - Channel data and programming apply to the point's link to the sensor
//    the file wrote them for, and are left out when the point has none.
//    Limits belong to the point, whatever its sensor.
//  - A value the file holds more than once (files of the earlier form wrote
//    a point's values under each of its sensors) is stored once.
//  - Records and fields left out that way, and object names the area holds
//    more than once (the lowest ID is used), are named in a closing note.
// The sensor add-on caches are reloaded afterwards.
void Import_Bereichsdatei(qint32 bereichId, const QString &pfad);

}  // namespace exchange
