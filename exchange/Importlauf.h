#pragma once
// What the handheld file imports (measurement, mask and tank files) share:
// the progress over the file, the steps' outcome, the
// filling of the object's empty header and the frame of one transaction
// around a whole import.
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

#include "exchange/Einfuegung.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"

class QFile;
class QSqlQuery;

namespace exchange {

// What a step of an import run leads to.
enum class Schritt {
    Weiter,
    Abbruch,  // the user cancelled: nothing is kept
    Fehler    // the database or the file refused: nothing is kept, the user is told
};

// The progress of a run over a file: the progress window set up with `text`
// for the file's length, advanced with the bytes read every 25 ms, with
// pending events let run apart from the user's clicks and keys (they wait
// for the end of the run).
class Fortschritt {
public:
    Fortschritt(qint64 groesse, const QString &text);
    void weiter(qint64 gelesen);

private:
    QElapsedTimer m_uhr;
};

// Opens `datei` for reading; when that fails the user is told the path and
// the reason in a box titled `titel`.
bool Oeffne_Importdatei(QFile &datei, const QString &titel);

// Runs `sql` with `werte` on `q`; on failure `fehler` gets the reason.
Schritt Sql_Schritt(QSqlQuery &q, const QString &sql, const QVariantList &werte, QString *fehler);

// Fills the empty header fields of object `objektId` from a file: the
// comment with `kommentar`, the criterion with `skrit` (a missing one stays
// Null), the handheld file name with Kartexname(`pfad`) unless another
// object already has that name. A missing object is left alone.
Schritt Update_SchutzobjektKopf(qint32 objektId, const QString &pfad, const QString &kommentar,
                                const std::optional<double> &skrit, QString *fehler);

// The date of a new series of object `objektId`: asks with the proposal
// that the file's date line `zeile` makes (today for an empty line) until
// the user gives a valid date that no series of the object has (message 14
// otherwise; a text that is no date is named with the form a date takes).
// A time the local clock skips is taken as typed. Abbruch for an empty
// answer.
Schritt Frage_Messreihendatum(qint32 objektId, const QString &zeile, QDateTime *datum,
                              QString *fehler);
// Asks for the title of the new series (the proposal `vorschlag`, or
// "(unbenannt)" when it is empty) and stores the series with `datum` and
// `qmInfo`; its ID goes to `reihe`. Abbruch for an empty answer.
Schritt Lege_Messreihe_an(const QDateTime &datum, const QString &vorschlag, const QString &qmInfo,
                          qint32 *reihe, QString *fehler);
// Whether the point `nummer` the object lacks is created: without asking
// once the user agreed for all (`alleAnlegen`), else by message 7 with the
// progress window hidden meanwhile: Yes creates it and every later one, No
// skips its line, Cancel ends the import (Abbruch).
Schritt Frage_Punkt_anlegen(const QString &nummer, bool *alleAnlegen, bool *anlegen);
// The point of object `objekt` a line with `nummer` (and `meter`, may be
// empty) belongs to (Suche_Messpunkt) into `id`; when there is none, whether
// it is to be created (Frage_Punkt_anlegen) into `anlegen`. Points that
// cannot be read give Fehler with the reason in `fehler`.
Schritt Finde_oderFrage_Punkt(const QString &nummer, const QString &meter, qint32 objekt,
                              bool *alleAnlegen, qint32 *id, bool *anlegen, QString *fehler);
// A point's position as the point search takes it: in whole metres
// (nearest, halves to even), as the search holds the stored positions; a
// position with a fraction would never find its own point. Empty for none.
QString Suchlage(const std::optional<double> &meter);

// The point numbers of an object as a file carries them. A tank file keeps
// the first fourteen characters with a blank for the fifth, a mask the first
// fifteen: a number the file could not carry whole comes back changed. The
// number a line of such a file gives stands for the point whose number the
// file carries in that form, unless the object has a point of that number
// itself (numbers compared without blanks at either end, as the point
// search compares them).
class Dateinummern {
public:
    // `dateiform` gives the number a stored number comes back as.
    Dateinummern(qint32 objekt, QString (*dateiform)(const QString &))
        : m_objekt(objekt), m_dateiform(dateiform) {}
    // The number to search the point of the file's `nummer` by; the
    // object's points are read at the first call. Fehler with the reason in
    // `fehler` when they cannot be read.
    Schritt gespeichert(const QString &nummer, QString *gesucht, QString *fehler);

private:
    qint32 m_objekt;
    QString (*m_dateiform)(const QString &);
    bool m_geladen = false;
    QSet<QString> m_nummern;              // the stored numbers, trimmed
    QHash<QString, QString> m_nachForm;   // file form (trimmed) -> stored number
};

// The date form the database holds series and values in.
inline const QString kDbZeit = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Offers the type map "TYPEN.TXT" near the file `pfad` for the area of
// object `objektId` (Lade_TypenTxt).
void Lade_Typenliste_zu(const QString &pfad, qint32 objektId);

// The insert of a new point: SO_ID, Nummer, Typ, Meter, DN, Section, RRohr,
// Ort, SortIndex, Priority.
inline const QString kPunktEinfuegen = QStringLiteral(
    "INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Meter, DN, Section, RRohr, Ort, "
    "SortIndex, Priority) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The file kind an import names in its messages and log.
struct Importart {
    QString titel;  // title of its message boxes, e.g. "Messdatei-Import"
    QString datei;  // e.g. "Die Messdatei"
    const char *log;  // e.g. "measurement file"
};

// The frame of an import on the main window: while it lives, the main loop
// decodes no received message (Importsperre) and the busy cursor shows; at
// its end the table is read again and the progress window hidden.
class Importrahmen {
public:
    Importrahmen();
    ~Importrahmen();
    Importrahmen(const Importrahmen &) = delete;
    Importrahmen &operator=(const Importrahmen &) = delete;

private:
    Importsperre m_sperre;
};

// Runs `lauf` in one transaction on the program's connection. Its changes
// are kept when it ends with Weiter and the commit succeeds; otherwise
// everything is rolled back, the point search cache is emptied (points made
// in the transaction are gone) and, for a failure, the user is told that
// `pfad` was not imported and why. True when the changes were kept. The
// commit runs on a thread of its own while the window's events run; the
// program's connection is lent to that thread meanwhile, and the main loop
// waits for the next tick (DbTransaktion::commitImHintergrund).
bool Importiere_in_Transaktion(const QString &pfad, const Importart &art,
                               const std::function<Schritt(QString *fehler)> &lauf);

}  // namespace exchange
