#pragma once
// Turns a stored raw reading of a sensor (SensorMW) into a value of the
// measuring point its channel is assigned to (MP_DFU): the reading times the
// assignment's correction becomes one new MP_MW row.
#include <QDateTime>
#include <QString>

#include <optional>

// Finds the assignment of sensor `sensorId` (`kanalB`: channel B of the
// Dualix add-on; otherwise the N assignment, or the X assignment of a doubled
// sensor when `kanalX` is set), its point and the SensorMW reading with
// `mwIndex` at `datum` (to the second; the last one stored when there are
// several), and inserts one MP_MW row of kind `messtyp` at exactly `datum`:
//  - channel 1 from DC1E, DC1A, AC1 (with `kanalX`: DC2E, DC2A, AC2), channel 2
//    from the other channel; potentials = value x Kan?F / 100000 + Kan?K,
//    AC = value x |Kan?F / 100000|; a factor 0 leaves the channel empty;
//  - micro-volt values m = value x MikF + MikK go to MikE/MikA when the point
//    has a pipe resistance R (and, when R is not 0, (m/1000)/(R/1000) to
//    StromE/StromA), else to StromE/StromA;
//  - for the customer profile OSTVALDA a point whose Ort or Kommentar holds
//    "SELVARO" (any case) gets channels 1 and 2 exchanged;
//  - RRohr is the point's pipe resistance.
// Factors and constants are taken in single precision, the products formed in
// double precision. A Null reading value gives a Null in the column computed
// from it. Without assignment, point or reading nothing is stored.
// Returns false when a database statement failed (nothing is stored then).
bool Speichere_MPMesswert(qint32 sensorId, qint32 mwIndex, const QDateTime &datum, qint16 messtyp,
                          bool kanalB, bool kanalX);

// The values of a reading as its SensorMW row holds them, in the order DC1E,
// DC1A, DC2E, DC2A, AC1, AC2, MikE, MikA; empty for Null.
struct MPRohwerte {
    std::optional<double> w[8];
};

// As above for the reading just stored: its values are given, not read back.
bool Speichere_MPMesswert(qint32 sensorId, const QDateTime &datum, qint16 messtyp, bool kanalB,
                          bool kanalX, const MPRohwerte &werte);
