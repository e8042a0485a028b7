/*
 * Builds a small site database and a temporary folder whose stored values the measurement file
 * tests know in advance, and offers helpers to write and read raw files and to spell out expected
 * point lines. The constructor runs from area to objects, points, series and values, because each
 * step needs IDs returned by the earlier ones. Tests reach the rows through the public ID members
 * and may change them freely, as each fixture object owns its own database and folder.
 */
#pragma once
// A site database with one area, object "A" (four points, one series) and
// object "B" whose point shares A's series, for the measurement file tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include "testsupport/FixtureDb.h"

// Points 1 to 4 are deliberately uneven: point 1 has nearly every field, point 4 has no priority,
// and points 3 and 4 have no measured values. Expected lines and row counts in the tests depend on
// this, among them the four rows in MP_MW.
struct MessdateiFixture {
    FixtureDb db;
    QTemporaryDir dir;
    qint32 bereich = 0, objektA = 0, objektB = 0, reihe = 0;
    qint32 p1 = 0, p2 = 0, p3 = 0, p4 = 0, pB = 0;

    MessdateiFixture() {
        bereich = db.addBereich(QStringLiteral("Nord"));
        objektA = db.insert(QStringLiteral("Schutzobjekte"),
                            {{"E_ID", bereich}, {"Name", "A"},
                             {"Kommentar", "Hauptstr. 5, Nordstadt"}, {"Skrit", 850},
                             {"SortCrit", 0}, {"KartexFile", "OBJA"}});
        objektB = db.addSchutzobjekt(bereich, QStringLiteral("B"));
        p1 = punkt({{"Nummer", "1"}, {"Typ", "P"}, {"Meter", 0}, {"Ort", "Weg"}, {"RRohr", 5},
                    {"DN", 100}, {"Section", 1}, {"SortIndex", 0}, {"Priority", 1},
                    {"Kommentar", "k1"}});
        p2 = punkt({{"Nummer", "2"}, {"Typ", "S"}, {"Meter", 12.5}, {"SortIndex", 10},
                    {"Priority", 2}});
        p3 = punkt({{"Nummer", "3"}, {"Typ", "LA"}, {"Meter", 20}, {"SortIndex", 20},
                    {"Priority", 3}});
        p4 = punkt({{"Nummer", "4"}, {"Typ", "P"}, {"Meter", 30}, {"SortIndex", 30}});
        pB = db.addMesspunkt(objektB, QStringLiteral("B1"));
        // The apostrophe would break SQL put together from plain text, and the ü and U+009D test
        // the code page conversion in both directions.
        reihe = db.insert(QStringLiteral("Messreihen"),
                          {{"Titel", QString::fromUtf8("Frühjahr")},
                           {"Datum", "2024-03-05 10:00:00"},
                           {"QMInfo", QStringLiteral("Q'") + QString::fromUtf8("ü") + QChar(0x9D)}});
        // Potentials are stored in volts, while the files carry millivolts: Kan1AC 0.012 is
        // written as 12.
        wert(p1, {{"Kan1E", -0.85}, {"Kan1A", -0.8}, {"Kan1AC", 0.012}, {"StromE", 1.25},
                  {"StromA", 0.5}, {"MikE", 3}, {"MikA", 1}, {"RRohr", 5}, {"Res", 1.5},
                  {"Kommentar", "gemessen"}, {"QM", "2"}});
        wert(p2, {{"Kan1E", -0.9}, {"Kan2E", -1.1}, {"Kan2A", -1.05}});
        wert(pB, {{"Kan1E", -0.5}});
        // A remote value at the same moment as the series value of point 1.
        db.insert(QStringLiteral("MP_MW"), {{"MP_ID", p1}, {"Datum", "2024-03-05 10:00:00"},
                                            {"Messtyp", 2}, {"Kan1E", -0.7}});
    }

    // Needs objektA to be set already. The map is taken by value, so adding the object's ID leaves
    // the caller's map alone.
    qint32 punkt(QVariantMap werte) {
        werte.insert(QStringLiteral("SO_ID"), objektA);
        return db.insert(QStringLiteral("Messpunkte"), werte);
    }
    // Every value gets the series, its moment and Messtyp 1, replacing such keys in the map. The
    // remote value is inserted directly because it must belong to no series.
    qint32 wert(qint32 mp, QVariantMap werte) {
        werte.insert(QStringLiteral("MP_ID"), mp);
        werte.insert(QStringLiteral("MessreiheID"), reihe);
        werte.insert(QStringLiteral("Datum"), QStringLiteral("2024-03-05 10:00:00"));
        werte.insert(QStringLiteral("Messtyp"), 1);
        return db.insert(QStringLiteral("MP_MW"), werte);
    }

    QString pfad(const QString &name) const { return dir.filePath(name); }

    // A file that cannot be opened reads as empty, so callers notice it by the missing content.
    static QByteArray lies(const QString &pfad) {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing truncates, so a shorter file leaves no tail of the longer one before it.
    static void schreibe(const QString &pfad, const QByteArray &bytes) {
        QFile f(pfad);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

// Fields 1 to 22, each followed by ";".
inline QString felder(const QStringList &f) {
    // Short lists are padded: {"4", "P", "30"} gains 19 empty fields and ends up with 22
    // semicolons. A longer list would pass through uncut.
    QStringList alle = f;
    while (alle.size() < 22)
        alle << QString();
    return alle.join(';') + ';';
}
