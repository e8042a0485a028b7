#pragma once
// The pipeline "Leitung Nord" of the report tests on a FixtureDb: object
// comment "Leitung Nord, 4711, Teil 2", protection criterion 850 mV, series 7
// "Frühjahr" (15.04.2024) and 8 "Herbst" (10.10.2024), three points at 3456,
// 3556 and 3756 m with a "U" section from point 1 to point 3 ("N"); point 2
// feeds 7 mA (StromA 0). The selection is the object and series 8.
#include <QString>

#include <memory>

#include "sitedb/MainServices.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedSelection.h"

namespace printing_test {

class PipeFixture {
public:
    PipeFixture();

    bool ok() const { return m_ok; }
    // The measured-values query of series `series` as the table shows it:
    // StromD is StromE - StromA, Null when either is.
    ShownQuery query(int series = 8) const;
    // Loads object and series into the selection.
    void waehle(int series = 8);
    // The object without a comment, named "Leitung Süd" with the handheld
    // number "LIN00016", loaded into the selection.
    bool ohneKommentar();

    FixtureDb db;
    qint32 objektId = 0;
    qint32 punkt[4] = {};

private:
    testsupport::ScopedSelection m_akt;
    bool m_ok = false;
};

}  // namespace printing_test
