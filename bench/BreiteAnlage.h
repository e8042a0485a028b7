#pragma once
// The site ten times wider than testsupport's big site database, for the
// benchmarks of what grows with the areas, objects, points and sensors:
// 1,000 areas, 10,000 objects, 100,000 points, 6,000 sensors, and only a
// few days of readings and one series per object, so that it is made in
// seconds.
#include "testsupport/BigSiteDb.h"

namespace bench {

inline testsupport::BigSiteDb::Groesse breiteAnlage() {
    testsupport::BigSiteDb::Groesse g;
    g.bereiche = 1000;
    g.objekte = 10000;
    g.punkte = 100000;
    g.sensoren = 6000;
    g.tage = 3;
    g.reihenJeObjekt = 1;
    return g;
}

}  // namespace bench
