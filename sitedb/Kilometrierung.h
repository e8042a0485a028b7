#pragma once
// Edits of protected objects and measuring points that the main window
// triggers: new positions for the points of an object, and moving an object
// into another area or a point into another object (the rows of the tree's
// drag and drop; the tree asks and shows). Each writes in one transaction:
// when the database refuses a step, nothing is changed and the function
// returns false.
#include <QString>

// Gives the points of object `ObjektID` the positions (Meter) 0, 10, 20 ...
// in the order the table shows them (point order `sortCrit`, the object's
// SortCrit). Asks with message 17 and runs on any answer but No; true also
// when the user declined.
bool Neu_Kilometrieren(qint32 ObjektID, int sortCrit);

// Moves object `objekt` into area `bereich`: its points, values, limits and
// sensor links go with it.
bool SObjekt_Verschieben(qint32 objekt, qint32 bereich);

// Moves point `punkt` into object `objekt`. The point's values leave the
// series of the old object: MessreiheID becomes Null where it names a series
// (not 0, not Null).
bool Messpunkt_Verschieben(qint32 punkt, qint32 objekt);
