#pragma once
// Edits of protected objects and measuring points that the main window
// triggers: new positions for the points of an object, and moving an object
// into another area or a point into another object (tree drag and drop).
// Each asks first with a message of the catalogue and changes nothing unless
// the user agrees. Each writes in one transaction: when the database refuses
// a step, nothing is changed and the function returns false (true otherwise,
// also when the user declined). A move whose names cannot be read for its
// question shows the database message (23) and asks nothing.
#include <QString>

// Gives the points of object `ObjektID` the positions (Meter) 0, 10, 20 ...
// in the order the table shows them (the selection's point order). Asks
// with message 17 and runs on any answer but No.
bool Neu_Kilometrieren(qint32 ObjektID);

// Moves the object of tree key `sQuelle` ("SO" + object ID) into the area of
// tree key `sZiel` ("E" + area ID): its points, values, limits and sensor
// links go with it. Clears the selection's MessreiheID and loads the object
// and the area into it, asks with message 22 (Yes needed), then
// removes the object's tree node and fills the area's objects again.
bool Verschiebe_SObjekt(const QString &sQuelle, const QString &sZiel);

// Moves the point of tree key `sQuelle` ("MP" + point ID) into the object of
// tree key `sZiel` ("SO" + object ID). The point's values leave the series
// of the old object: MessreiheID becomes Null where it names a series (not
// 0, not Null). Clears the selection's MessreiheID and loads the target
// object and the point into it, asks with message 22 (Yes needed), then
// removes the point's tree node and fills the object's points again.
bool Verschiebe_Messpunkt(const QString &sQuelle, const QString &sZiel);
