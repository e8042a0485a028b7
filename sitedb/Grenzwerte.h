#pragma once
// The limit work table MP_GRENZ_TEMP: the limits of MP_GRENZ in the form the
// limit-violation queries compare against, one row per limit record of an
// existing measuring point with a lower bound (X_Up) and an upper bound
// (X_Dn) for each of Kan1E, Kan1A, Kan1AC, Kan2E, Kan2A, StromE and StromA.
//
// A direction code X_GUD of 1 makes the limit X_G the lower bound, 2 the
// upper bound; any other code, or a Null limit, sets no bound. A side without
// a bound holds -999999 (lower) or +999999 (upper). Limits are carried in
// single precision. A value violates its band when it is below X_Up or above
// X_Dn; a point without a limit record has no row.
#include <QString>

// The bounds a side holds when no limit sets it.
inline constexpr float kGrenzeUnten = -999999.0f;
inline constexpr float kGrenzeOben = 999999.0f;

// The quantities with a limit band, in the work table's column order.
inline constexpr const char *kGrenzGroessen[] = {"Kan1E", "Kan1A",  "Kan1AC", "Kan2E",
                                                 "Kan2A", "StromE", "StromA"};

// The work table's row of a limit record as a query over MP_GRENZ (the
// columns MP_ID and X_Up, X_Dn for each quantity, no ID): what a rebuild
// would write for the record, read where it is needed. Joined to a point
// by MP_ID it reaches MP_GRENZ through its MP_ID index.
QString GrenzwertZeilenSql();

// A limit record that sets at least one bound, as a condition on MP_GRENZ's
// own columns (unqualified): also the condition of MP_GRENZ's partial index
// MP_GRENZ_Wirksam, which holds the points of such records with the columns
// the condition reads (GrenzwertWirksamSpalten), so that it is checked in
// the index alone.
QString GrenzwertWirksamSql();
QString GrenzwertWirksamSpalten();

// A reading of MP_MW beyond the bounds a side without a limit holds (below
// -999999 or above +999999) in any quantity: the only readings a record
// that sets no bound can find outside their band.
QString GrenzwertJenseitsSql();

// Empties MP_GRENZ_TEMP and fills it again from MP_GRENZ, on dbMain, in one
// transaction. Readers call it right before their own query. Returns false
// when the database refused a step; the table is then as it was before.
bool Erzeuge_GrenzwertTabelle();
