#pragma once
// Supervision of LKS stations (customer profile ZEB).
//
// An LKS station is a measuring point with a sensor; MP_Watchdog assigns
// watched measuring points to it. The analysis checks the latest stored
// values of every watched point against the point's limits (MP_GRENZ_TEMP):
// a station with at least one watched point out of its limits is in error.
// The reaction then switches the station's sensor with a one-letter text
// SMS: "D" (open) when the station has come into error, "B" (measuring
// cycle) when it has left it, and records the switching state sent in the
// sensor's programming record (VL_PGM.TaktMode: 3 open, 1 measuring cycle).
// Every step is written to "LKS-Logbuch.txt" in the program folder.
//
// The supervision works on the values it looks up itself; the user's
// selection is never touched.
#include <QHash>
#include <QString>
#include <QtGlobal>

// Rows of the two result tables.
inline constexpr int kLKSStationenZeilen = 101;    // rows 0 to 100
inline constexpr int kLKSWatchpunkteZeilen = 201;  // rows 0 to 200

// What the supervision keeps between its runs.
struct LKSState {
    // Result tables of the last analysis. Column 0: a point ID, or -1 for a
    // free row (the filled rows come first, IDs ascending); column 1: 1 in
    // error, 0 not. A reader looks a point up by searching column 0 from row
    // 0 up to the first -1; a point not listed has no state. Before the first
    // analysis every row is (-1, 0).
    qint32 LKS_Stationen[kLKSStationenZeilen][2];      // the stations (MP_Watchdog.MP_ID)
    qint32 LKS_Watchpunkte[kLKSWatchpunkteZeilen][2];  // the watched points (MPWATCH_ID)

    // -1 while the tables hold the result of an analysis that is still
    // valid, 0 otherwise (at start). Set by every analysis; cleared by
    // whoever changes watchdogs or limits.
    qint16 LKS_AnalyseAktuell = 0;

    // Switching states sent to sensors without a programming record (sensor
    // ID -> TaktMode), for the database `zustandDatenbank`.
    QString zustandDatenbank;
    QHash<qint32, qint16> zustandOhneDatensatz;

    LKSState() { leeren(); }
    // Empty tables, no valid analysis, no remembered states.
    void leeren();
    // Both tables back to (-1, 0) in every row.
    void tabellenLeeren();
};

// The supervision's state for the whole run.
LKSState &lksZustand();

// The saved query the analysis recreates: one row per pair of station and
// watched point with the watched point's SO_ID, the station's MP_ID, the
// watched point's ID, Nummer, Typ, Meter, Ort, RRohr, DN, Section, SortIndex
// and the time of its latest value (Datum, Null when it has none).
inline const QString kAbMpMwLastWatch = QStringLiteral("AB MP_MW Last_Watch");

// Runs the analysis: fills both tables from MP_Watchdog, rebuilds the limit
// work table and the saved query, marks the stations and watched points in
// error, sets lksZustand().LKS_AnalyseAktuell once the tables are whole and
// writes the log. Shows the progress window while the main window is the one in use,
// and lets pending events run once (the user's clicks and keys wait until
// it is done). More stations or watched points than the tables hold are left
// out of them (the log says so once per analysis).
// An analysis is never run inside another: a call while one runs does
// nothing and returns false; true when this call analysed.
bool LKS_Analyse();
// True while an analysis runs (its tables are not whole).
bool LKS_AnalyseLaeuft();

// Switches the stations of the last analysis: a station in error whose
// sensor is not open gets "D", a station no longer in error whose sensor is
// open gets "B" (to the phone stored for its sensor). The state is recorded
// only when the SMS was queued. For a sensor without a programming record
// the state sent is remembered for the rest of the run (per database), so
// such a station is not sent the same SMS on every run and is switched back
// as well. Each switch is logged; the run ends with an empty log line.
void LKS_Reaktion();

// Records the switching state of the sensor of point `mpId`: in its first
// VL_PGM row TaktMode 3 (`offen`) or 1, PgmDatum today at 01:01:01. A sensor
// without a programming record gets the state remembered instead (see
// LKS_Reaktion); a point without a sensor changes nothing.
void Set_TaktMode(qint32 mpId, bool offen);

// TaktMode of the first VL_PGM row of the sensor of point `mpId`; -1 when the
// point has no sensor or the sensor no programming record; 0 when the field
// is Null.
qint16 Get_TaktMode(qint32 mpId);

// Appends "dd.MM.yyyy HH:mm:ss :  <text>" (CR LF) to "LKS-Logbuch.txt" in the
// program folder. A file that cannot be written is passed over.
void LKS_Logbuch(const QString &text);

// "<program folder>LKS-Logbuch.txt".
QString LKS_LogbuchDatei();
