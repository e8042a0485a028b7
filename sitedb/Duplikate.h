#pragma once
// Removal of repeated rows of the tables that received sensor messages feed.
// A repeat is a row of the same sensor (or measuring point) at the same time
// stamp, to the second, that is equal to another such row in every stored
// value apart from its ID; of such rows one stays. Rows that differ in any
// value all stay: the channel A and B readings of a Dualix sensor, the two
// statistics of a sensor with two radio times a day, readings of another
// measurement index.
//
//   SensorMW    key Sensor_ID, Datum; the first stored row stays
//   MP_MW       key MP_ID, Datum; only remote values (Messtyp 2) are
//               removed, compared without their Kommentar; the one with the
//               greatest Kommentar stays (rows without a comment come last;
//               equal comments: the first stored); manual and taken-over
//               values are never touched
//   SensorStat  key Sensor_ID, Datum; the first stored row stays
//
// The main window runs the three in this order (Loesche_Duplikate). Each
// shows its progress in the shared progress window (search text, then
// delete text with the bar moving as groups of repeats are passed); it is
// not cancelled by closing the window. All removals of one run are written in one transaction: when
// the database refuses a step, nothing is removed and the function returns
// false; a run killed at any moment leaves the table as it was. The work
// runs on a thread of its own with a connection of its own while the
// window stays alive (platform/Hintergrund.h); received messages are not
// decoded until it ends (Importsperre).
//
// A run reads and compares the rows of groups of equal key and time a batch
// of groups at a time and lets them go before it reads the next batch, so
// that its memory does not grow with the table; only the IDs of the repeats
// found are kept to the end.
//
// What a run has checked is kept in the database (table Duplikat_Stand: the
// highest ID checked per table; table Duplikat_Geaendert: rows changed
// after they were checked, written by triggers). A run over the new rows
// looks only at the groups of rows added or changed since the last run and
// removes what a run over all rows would remove.
#include <QSqlDatabase>

#include <cstddef>

enum class DuplikatUmfang {
    Alle,  // every row of the table
    Neu,   // the groups of rows added or changed since the last run
};

struct DbFehler;

// Each returns false when its removal did not go through (its table is then
// as it was) and puts why into `fehler` (SQLite's failure); it tells the
// user nothing itself.
bool Loesche_DoppelteSensorwerte(DuplikatUmfang umfang = DuplikatUmfang::Alle,
                                 DbFehler *fehler = nullptr);
bool Loesche_DoppelteMesswerte(DuplikatUmfang umfang = DuplikatUmfang::Alle,
                               DbFehler *fehler = nullptr);
bool Loesche_DoppelteStatistiken(DuplikatUmfang umfang = DuplikatUmfang::Alle,
                                 DbFehler *fehler = nullptr);

// The three removals in their order, as the menu command and the start
// option at the first tick run them. One that fails leaves its table as it
// was; the ones after it run all the same. What failed is told once, in one
// message naming the database file (sDBPath), each removal that failed with
// its table, and why (SQLite's failure in German, SQLite's text after it).
// False when one failed.
bool Loesche_Duplikate(DuplikatUmfang umfang = DuplikatUmfang::Alle);

// Tests only: how many rows of groups a run reads and compares at a time
// (whole groups; a larger group is read alone); 0 gives back the program's
// number.
void Duplikate_SetzeZeilenJeStapel(size_t zeilen);

// The bookkeeping tables and their triggers on `db`: whether they are
// there, and creating the missing ones in one transaction (true when they
// exist afterwards). The opening calls them.
bool Duplikate_TabellenVorhanden(QSqlDatabase db);
bool Duplikate_TabellenAnlegen(QSqlDatabase db);
