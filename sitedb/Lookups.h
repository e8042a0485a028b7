#pragma once
// Lookups of the data layer for the current selection (AktAuswahl.h): they
// fill parts of it from the database or return a single ID or text for it,
// and three fillers load the series of an object, its point-sensor pairs and
// the corrosion-meter flag for the views.
//
// All run on dbMain; every name, number and text enters the SQL as a bound
// value. A missing row is never an error: each function says what it then
// returns and which variables it leaves. Null fields read as empty texts.
// A query that fails reads like a missing row, so each lookup takes an
// optional `ok` that is set to false then (true otherwise): a caller that
// would create a row for "not found" checks it first. The failure is logged;
// what the user is told is the caller's part.
// Where a function takes "the first row", it is the first row the database
// delivers, which is the only one whenever the data is consistent.
#include <QDateTime>
#include <QString>

class QComboBox;
class QListWidget;

// ---------------------------------------------------------------------------
// Text forms used by the lookups

// The location text of a point as the selection holds it: every ";" removed,
// then every CR LF pair, then every remaining CR (a lone LF stays).
QString Bereinige_Ort(const QString &ort);

// The system's general date form: the short date of QLocale() (with a
// four-digit year), followed by " HH:mm:ss" when the time is not midnight.
QString Datum_Allgemein(const QDateTime &zeit);
// Reads a text written by Datum_Allgemein back; invalid when it is none.
QDateTime Datum_AusAllgemein(const QString &text);

// `format` with a four-digit year ("dd.MM.yy" gives "dd.MM.yyyy"); a format
// that has one stays as it is.
QString MitVierstelligemJahr(const QString &format);

// Reads a text the user typed as a date or a date with time: the program's
// date format sDateFormat with a four-digit or a two-digit year, the general
// date form, the short and long date forms of QLocale(), "d.M.yyyy",
// "d.M.yy", "yyyy-MM-dd", each optionally followed by "H:mm" or "H:mm:ss".
// A two-digit year is one of 2000 to 2099. Invalid when the text is no date,
// also when it names a day the calendar does not have ("31.02.2026").
QDateTime Lies_Datum(const QString &text);

// Reads the text of the date field named `feld` (as its label reads) into
// `datum`. A text that is no date is refused: the user is told which field
// holds what (platform::ui()), `datum` stays and false is returned.
bool Lies_Datumsfeld(const QString &text, const QString &feld, QDate *datum);

// ---------------------------------------------------------------------------
// Sensor and point of the current selection

// The sensor of point `mpId` (MP_DFU.VL_ID of its first assignment whose
// sensor exists). Sets Akt_Serial and Akt_Telefon to that sensor's serial and
// phone; without one returns 0 and sets Akt_Serial 0, Akt_Telefon empty.
qint32 Get_SensorVonMP(qint32 mpId, bool *ok = nullptr);

// The point, object and area of channel A of sensor `sensorId` into Akt_MPID,
// Akt_SObjektID, Akt_BereichID, Akt_MPNummer, Akt_MPOrt (cleaned),
// Akt_SObjektName and Akt_BereichName (0 and empty texts when the sensor
// feeds no point). The channel B variables are cleared first; when the
// sensor with serial Akt_Serial has the add-on, Get_MPVonSensorKanalB fills
// them. Callers set Akt_Serial to the serial of the same sensor first.
void Get_MPVonSensor(qint32 sensorId, bool *ok = nullptr);
// The same for channel B into the _B variables; nothing changes when the
// sensor has no channel B assignment.
void Get_MPVonSensorKanalB(qint32 sensorId, bool *ok = nullptr);

// The cleaned location text of point `mpId`; sets Akt_MPNummer, Akt_MPTyp
// (trimmed), Akt_MPOrt, Akt_MPRRohr and Akt_MPMeter. An ID without a point
// returns an empty text and sets nothing.
QString Get_Messpunkt(qint32 mpId, bool *ok = nullptr);

// Akt_Korrosionsmeter: 0, then -1 when the first assignment of point `mpId`
// has bIsCorrosionmeter set (only read when the column is present).
void Get_IsCorrosionmeter(qint32 mpId, bool *ok = nullptr);

// ---------------------------------------------------------------------------
// Areas and objects

// The ID of the area named `name` when exactly one area has this name
// (case is not significant); else 0.
qint32 Get_EigentuemerID(const QString &name, bool *ok = nullptr);
// The area's comment; sets Akt_BereichName. An empty text and nothing set
// when the area does not exist.
QString Get_Eigentuemer(qint32 eId, bool *ok = nullptr);
// The area's name; an empty text when it does not exist.
QString Get_EigentuemerName(qint32 eId, bool *ok = nullptr);

// The ID of the object named `name` in area `eId` when exactly one such
// object exists (case is not significant); else 0.
qint32 Get_SchutzobjektID(qint32 eId, const QString &name, bool *ok = nullptr);

// The object whose handheld file name (KartexFile) equals `datei` cut before
// its first "." (case is not significant). No such object shows message 12,
// several show message 19 (insert: the cut name); both return 0. The cut
// name goes to `geschnitten` when given. A failed query shows no message and
// returns 0 with `ok` false.
qint32 Get_SchutzobjektVonDatei(const QString &datei, QString *geschnitten = nullptr,
                                bool *ok = nullptr);

// Loads object `soId` into the selection: Akt_KartexFile, Akt_Skrit and
// Akt_SObjektKommentar are emptied; when the object exists, Akt_SObjektName,
// Akt_KartexFile (trimmed), Akt_Skrit (number as text), Akt_SObjektKommentar
// and Akt_SortCrit (0 when the object has none) are set. Then, when
// Akt_MessreiheID is not 0, Akt_MessreiheTitel and Akt_MessreiheDatum are
// emptied and, when the series exists, set with Akt_QMInfo (the date in the
// general date form). A missing object leaves the name, the order and the
// series variables as they were.
void Get_Schutzobjekt(qint32 soId, bool *ok = nullptr);
// The date of series `id` as Get_Schutzobjekt puts it into
// Akt_MessreiheDatum; empty when the series does not exist. The selection
// stays as it is.
QString Get_MessreiheDatum(qint32 id, bool *ok = nullptr);

// ---------------------------------------------------------------------------
// Series

// Sets the title of series `id` and, when `datum` reads as a date (see
// Lies_Datum), its date. A missing series changes nothing. False when a
// statement failed.
bool Update_Messreihe(qint32 id, const QString &datum, const QString &titel);

// Fills the control with "(letzte Messwerte)" (item value 0), then the series
// that hold values of points of object `soId`, newest first: "<date in
// sDateFormat with a four-digit year>, <title>" with the series ID as item value (Qt::UserRole for
// a list widget).
void Fill_Messreihen(qint32 soId, QComboBox *liste, bool *ok = nullptr);
void Fill_Messreihen(qint32 soId, QListWidget *liste, bool *ok = nullptr);

// ---------------------------------------------------------------------------
// Point-sensor table of an object

// Rows 0 to 1000; column 0 a point ID, column 1 the ID of a sensor assigned
// to it. Row 0 is never filled; rows after the last filled one hold 0.
inline constexpr int kMPSensorZeilen = 1001;
extern qint32 lMPSensor[kMPSensorZeilen][2];

// Clears lMPSensor and fills rows 1 to 1000 with every point of object `soId`
// that has a sensor, once per assignment (further rows are left out).
void Fill_MPSensoren(qint32 soId, bool *ok = nullptr);
// The same with the object ID as decimal text; a text that is no number
// leaves the table cleared.
void Fill_MPSensoren(const QString &soId, bool *ok = nullptr);
