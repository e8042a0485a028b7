/*
 * Builds a small but complete area in a test database and offers helpers to extend it, run an
 * export over March 2024 and read the result back. The constructor inserts the rows from the area
 * down to the measured value, each using the row id its parent returned, and keeps the main ids as
 * members. Tests pass these ids, or those returned by the helpers, to further helpers. The static
 * functions need no fixture object and look at the outcome: the marked values and the lines of a
 * file.
 */
#pragma once
// A site database for the area export tests: area "Nordnetz" laid out as the
// short example file of the format (one object, one point on channel A of a
// Dualix sensor, one remote value), and helpers to add the cases around it.
#include <QByteArray>
#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "exchange/Bereichsexport.h"
#include "exchange/Codepage.h"
#include "sitedb/Datenbank.h"
#include "testsupport/FixtureDb.h"

struct BereichsexportFixture {
    // Declared first, so the database exists before the constructor body inserts its rows.
    FixtureDb db;
    // Row ids of the basic data, not serial or point numbers; the constructor fills them in.
    qint32 bereich = 0, objekt = 0, punkt = 0, sensor = 0, wert = 0;

    BereichsexportFixture() {
        bereich = db.addBereich(QStringLiteral("Nordnetz"));
        objekt = db.insert(QStringLiteral("Schutzobjekte"),
                           {{"E_ID", bereich}, {"Name", "Leitung 7"}, {"Kommentar", "Hauptleitung"},
                            {"KartexFile", "LTG7"}, {"Skrit", 850}, {"SortCrit", 0}});
        // The point belongs to the object just inserted, and the link below needs both its id and
        // the sensor's.
        punkt = punktIn(objekt, {{"Nummer", "12"}, {"Typ", "P"}, {"Meter", 1250.5},
                                 {"Ort", "Feldweg"}, {"Section", 1}, {"DN", 200},
                                 {"SortIndex", 1}, {"Priority", 2}});
        sensor = sensorMit(1234, true);
        link(sensor, punkt, false);
        programm(sensor);
        // Dated 6 March 2024, which lies inside the range that maerz() sets.
        wert = db.insert(QStringLiteral("MP_MW"),
                         {{"MP_ID", punkt}, {"Datum", "2024-03-06 06:00:00"}, {"Messtyp", 2},
                          {"Kan1E", -0.95}, {"Kan1A", -0.85}, {"Kan1AC", 0.2}, {"StromE", 0.012},
                          {"StromA", 0}});
    }

    // Takes the map by value because the object's id is added to it; an SO_ID already in the map
    // is replaced.
    qint32 punktIn(qint32 so, QVariantMap werte) {
        werte.insert(QStringLiteral("SO_ID"), so);
        return db.insert(QStringLiteral("Messpunkte"), werte);
    }
    // Returns the id of the new row, which link() and programm() expect, not `serial`. Yes is
    // stored as -1 and no as 0, as Access does.
    qint32 sensorMit(qint32 serial, bool dualix) {
        return db.insert(QStringLiteral("Sensoren"),
                         {{"Serial", serial}, {"BattNew", "2024-03-05 00:00:00"}, {"NetzSoll", 0},
                          {"Netz", 0}, {"DX", dualix ? -1 : 0}, {"VD", 0}});
    }
    // `vl` and `mp` are the ids from sensorMit() and punktIn(). Calling it twice for one sensor,
    // with `kanalB` false and then true, ties a point to each channel.
    void link(qint32 vl, qint32 mp, bool kanalB) {
        db.insert(QStringLiteral("MP_DFU"),
                  {{"VL_ID", vl}, {"MP_ID", mp}, {"Kan1F", 100000}, {"Kan1K", 0},
                   {"Kan2F", 100000}, {"Kan2K", 0}, {"MikF", 100000}, {"MikK", 0},
                   {"DX_B", kanalB ? -1 : 0}});
    }
    // Inserts a full default program for sensor `vl`; `mehr` changes single columns or adds some.
    // Pure times of day carry the date 1899-12-30, day zero of Access dates.
    void programm(qint32 vl, QVariantMap mehr = {}) {
        QVariantMap p{{"VL_ID", vl},
                      {"PgmDatum", "2024-03-05 10:15:00"},
                      {"MR1", 1},
                      {"MR2", 1},
                      {"MZeiten", 2},
                      {"MMittel", 0},
                      {"MZeit1", "1899-12-30 06:00:00"},
                      {"MZeit2", "1899-12-30 18:00:00"},
                      {"MZeit3", "1899-12-30 00:00:00"},
                      {"MZeit4", "1899-12-30 00:00:00"},
                      {"FDiagnose", 0},
                      {"FbWorkDay", 0},
                      {"FZeiten", 1},
                      {"FZeit1", "1899-12-30 12:00:00"},
                      {"FZeit2", "1899-12-30 00:00:00"},
                      {"FZeit3", "1899-12-30 00:00:00"},
                      {"FZeit4", "1899-12-30 00:00:00"},
                      {"TaktMode", 1},
                      {"TaktEin", 0},
                      {"TaktAus", 0},
                      {"TaktDiff", 0}};
        // Runs after the defaults are in place, because insert() replaces the value of an existing
        // key; {"MZeiten", 4} in `mehr` thus wins over the 2 above.
        for (auto it = mehr.cbegin(); it != mehr.cend(); ++it)
            p.insert(it.key(), it.value());
        db.insert(QStringLiteral("VL_PGM"), p);
    }
    // The constructor adds no such row, so a test that needs limits for a point has to call this
    // itself.
    void grenzen(qint32 mp) {
        db.insert(QStringLiteral("MP_GRENZ"),
                  {{"MP_ID", mp}, {"Kan1E_G", -0.85}, {"Kan1E_GUD", 1}, {"Kan1AC_G", 10},
                   {"Kan1AC_GUD", 2}, {"StromD_G", 5}, {"StromD_GUD", 1}});
    }
    // Of the measured quantities only Kan1E is set. Without `reihe` the value gets a Null
    // MessreiheID and so belongs to no series.
    qint32 messwert(qint32 mp, const QString &datum, int messtyp, double kan1E = -0.9,
                    const QVariant &reihe = QVariant()) {
        return db.insert(QStringLiteral("MP_MW"), {{"MP_ID", mp},
                                                   {"Datum", datum},
                                                   {"Messtyp", messtyp},
                                                   {"Kan1E", kan1E},
                                                   {"MessreiheID", reihe}});
    }

    QString pfad() const { return db.folder() + QStringLiteral("/Nordnetz.cvd"); }

    // Both ends are days of March 2024, the first and the last. The options not set here keep the
    // defaults of their struct.
    static exchange::Bereichsexportoptionen maerz(bool fern = true, bool reihen = false) {
        exchange::Bereichsexportoptionen o;
        o.von = QDate(2024, 3, 1);
        o.bis = QDate(2024, 3, 31);
        o.fernwerte = fern;
        o.messreihen = reihen;
        return o;
    }

    // How many values carry the export mark.
    static int markiert() {
        // A failed query gives -1, which cannot be mistaken for a count of 0.
        QSqlQuery q(dbMain());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM MP_MW WHERE IsExported <> 0")) &&
                       q.next()
                   ? q.value(0).toInt()
                   : -1;
    }

    // A file that cannot be opened gives the same empty bytes as an empty file; zeilen() reports
    // both as lacking the final CR LF.
    static QByteArray lies(const QString &pfad) {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The lines of the file written at `pfad` (which must end with CR LF).
    static QStringList zeilen(const QString &pfad) {
        const QByteArray bytes = lies(pfad);
        // The text returned in place of the lines makes a comparison fail with a readable reason.
        if (!bytes.endsWith("\r\n"))
            return {QStringLiteral("<no CR LF at the end>")};
        QStringList z = exchange::fromCp1252(bytes).split(QStringLiteral("\r\n"));
        // Splitting "a", CR LF, "b", CR LF yields "a", "b" and an empty text after the last
        // ending, which is no line.
        z.removeLast();
        return z;
    }
};
