#pragma once
// Removal of repeated rows of the tables that received sensor messages feed:
// of rows of the same sensor (or measuring point) with the same time stamp,
// to the second, one stays.
//
//   SensorMW    key Sensor_ID, Datum; the first stored row stays
//   MP_MW       key MP_ID, Datum; only remote values (Messtyp 2) are removed,
//               the one with the greatest Kommentar stays (rows without a
//               comment come last; equal comments: the first stored);
//               manual and taken-over values are never touched, and a remote
//               value that shares its time only with such a value stays
//   SensorStat  key Sensor_ID, Datum; the first stored row stays
//
// The main window runs the three in this order. Each shows its progress in
// the shared progress window (search text, then delete text with the bar
// moving as groups are passed); it is not cancelled by closing the window.
// All removals of one run are written in one transaction: when the database
// refuses a step, nothing is removed and the function returns false.
// Pending window events run while the groups are walked, never while the
// transaction is open.

bool Loesche_DoppelteSensorwerte();
bool Loesche_DoppelteMesswerte();
bool Loesche_DoppelteStatistiken();
