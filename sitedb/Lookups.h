#pragma once
// Lookups of the data layer for the current selection (Selection.h): they
// return what the selection holds of an area, object, point or sensor, or a
// single ID or text, and never write the selection themselves; the caller
// takes over what it needs (Selection::setze...). Two fillers load the
// series of an object and its point-sensor pairs for the views.
//
// All run on dbMain; every name, number and text enters the SQL as a bound
// value. A missing row is never an error: each function says what it then
// returns. Null fields read as empty texts.
// A query that fails reads like a missing row, so each lookup takes an
// optional `ok` that is set to false then (true otherwise): a caller that
// would create a row for "not found" checks it first. The failure is logged;
// what the user is told is the caller's part.
// Where a function takes "the first row", it is the first row the database
// delivers, which is the only one whenever the data is consistent.
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

class QComboBox;
class QListWidget;
#include <utility>
#include <vector>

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

// A wall-clock time as a QDateTime: local time, but with Qt::UTC as its
// Qt::TimeSpec when the local clock skips it (the hour at the start of daylight
// saving time), so that date() and time() always give what was read.
// Invalid only when `datum` or `zeit` is.
QDateTime Wandzeit(const QDate &datum, const QTime &zeit);
// `text` read as a date in `datumsmuster` of `locale`, followed by a time in
// `zeitmuster` (which starts with the blank that parts them, " H:mm:ss"; an
// empty one: the date alone, at midnight). Date and time are read apart, so
// no clock change voids the result (Wandzeit).
QDateTime Wandzeit_Lesen(const QLocale &locale, const QString &text, const QString &datumsmuster,
                         const QString &zeitmuster);

// `format` with a four-digit year ("dd.MM.yy" gives "dd.MM.yyyy"); a format
// that has one stays as it is.
QString MitVierstelligemJahr(const QString &format);

// Reads a text the user typed as a date or a date with time: the program's
// date format sDateFormat with a four-digit or a two-digit year, the general
// date form, the short and long date forms of QLocale(), "d.M.yyyy",
// "d.M.yy", "yyyy-MM-dd", each optionally followed by "H:mm" or "H:mm:ss".
// A two-digit year is read around today (platform::yearOfTwoDigits).
// Invalid when the text is no date, also when it names a day the calendar
// does not have ("31.02.2026"). A time the local clock skips is read all
// the same (Wandzeit).
QDateTime Lies_Datum(const QString &text);

// Reads the text of the date field named `feld` (as its label reads) into
// `datum`. A text that is no date is refused: the user is told which field
// holds what (platform::ui()), `datum` stays and false is returned.
bool Lies_Datumsfeld(const QString &text, const QString &feld, QDate *datum);

// ---------------------------------------------------------------------------
// Sensor and point of the current selection

// The sensor of a point: Sensoren.ID, serial and stored phone; 0 and empty
// when the point has none.
struct SensorVonMP {
    qint32 sensorId = 0;
    qint32 serial = 0;
    QString telefon;
};
// The sensor of point `mpId` (MP_DFU.VL_ID of its first assignment whose
// sensor exists).
SensorVonMP Get_SensorVonMP(qint32 mpId, bool *ok = nullptr);

// The point, object and area one channel of a sensor feeds; 0 and empty
// texts when it feeds none. The location text is cleaned (Bereinige_Ort).
struct Kanalpunkt {
    qint32 mpId = 0;
    qint32 soId = 0;
    qint32 eId = 0;
    QString nummer;
    QString ort;
    QString objektName;
    QString bereichName;
};
// Channel A and channel B (Dualix add-on) of a sensor.
struct SensorKanaele {
    Kanalpunkt a;
    Kanalpunkt b;
};

// Channel A of sensor `sensorId` and, when channel A feeds a point and the
// sensor with `serial` (the same sensor's serial) has the add-on, channel B.
SensorKanaele Get_MPVonSensor(qint32 sensorId, qint32 serial, bool *ok = nullptr);
// Channel B of the sensor; none when it has no channel B assignment.
std::optional<Kanalpunkt> Get_MPVonSensorKanalB(qint32 sensorId, bool *ok = nullptr);

// What the selection holds of a point: number, type code (trimmed), cleaned
// location text, pipe resistance and position as text.
struct MesspunktDaten {
    QString nummer;
    QString typ;
    QString ort;
    QString rrohr;
    QString meter;
};
// Point `mpId`; none when the ID names no point.
std::optional<MesspunktDaten> Get_Messpunkt(qint32 mpId, bool *ok = nullptr);

// -1 when the first assignment of point `mpId` has bIsCorrosionmeter set
// (only read when the column is present), else 0.
qint16 Get_IsCorrosionmeter(qint32 mpId, bool *ok = nullptr);

// ---------------------------------------------------------------------------
// Areas and objects

// The ID of the area named `name` when exactly one area has this name
// (case is not significant); else 0.
qint32 Get_EigentuemerID(const QString &name, bool *ok = nullptr);
// Name and comment of an area.
struct EigentuemerDaten {
    QString name;
    QString kommentar;
};
// Area `eId`; none when it does not exist, or when it could not be read
// (`ok` false then).
std::optional<EigentuemerDaten> Get_Eigentuemer(qint32 eId, bool *ok = nullptr);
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

// What the selection holds of a series: title, date (the general date form)
// and QM text.
struct MessreiheDaten {
    QString titel;
    QString datum;
    QString qmInfo;
};
// What the selection holds of an object: name, comment, handheld file name
// (trimmed), protection criterion (number as text), point order (0 when the
// object has none) and, when a series was asked for and exists, the series.
struct SchutzobjektDaten {
    QString name;
    QString kommentar;
    QString kartexFile;
    QString skrit;
    qint16 sortCrit = 0;
    std::optional<MessreiheDaten> reihe;
};
// Object `soId` and, when `messreiheId` is not 0, that series; none when the
// object does not exist.
std::optional<SchutzobjektDaten> Get_Schutzobjekt(qint32 soId, qint32 messreiheId,
                                                  bool *ok = nullptr);
// The date of series `id` as Get_Schutzobjekt returns it; empty when the
// series does not exist.
QString Get_MessreiheDatum(qint32 id, bool *ok = nullptr);

// ---------------------------------------------------------------------------
// Series

// Sets the title of series `id` and, when `datum` reads as a date (see
// Lies_Datum), its date. A missing series changes nothing. False when a
// statement failed.
bool Update_Messreihe(qint32 id, const QString &datum, const QString &titel);

// "(letzte Messwerte)" with 0, then the series that hold values of points of
// object `soId`, newest first: "<date in sDateFormat with a four-digit year>,
// <title>" with the series ID. The lists of the dialogs show them
// (Fill_Messreihen in dialogs/Listen.h).
std::vector<std::pair<QString, qint32>> Messreihen_Liste(qint32 soId, bool *ok = nullptr);

// ---------------------------------------------------------------------------
// Point-sensor table of an object

inline constexpr int kMPSensorZeilen = 1001;

// The point-sensor table of the object whose view was built last; the table
// engine looks a point up in column 0 and shows the sensor of column 1.
struct MPSensorTabelle {
    // Rows 0 to 1000; column 0 a point ID, column 1 the ID of a sensor
    // assigned to it. Row 0 is never filled; rows after the last filled one
    // hold 0.
    qint32 lMPSensor[kMPSensorZeilen][2] = {};

    // Every row back to 0.
    void leeren() { *this = MPSensorTabelle(); }
};

// The program's table.
MPSensorTabelle &mpSensorTabelle();

// Clears mpSensorTabelle() and fills rows 1 to 1000 with every point of object `soId`
// that has a sensor, once per assignment (further rows are left out).
void Fill_MPSensoren(qint32 soId, bool *ok = nullptr);
// The same with the object ID as decimal text; a text that is no number
// leaves the table cleared.
void Fill_MPSensoren(const QString &soId, bool *ok = nullptr);
