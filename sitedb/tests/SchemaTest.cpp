// The site database schema: the starting schema, text comparison and German
// sorting, the saved query "AB MP_MW Last", the relation "Watchdog" and the
// indexes of the frequent lookups.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

using namespace dbtest;

namespace {

// Returns the first column of each row as text, in the order of the query. NULL comes back as
// "<null>" and a failed query as one entry "<fehler: ...>", so neither can pass for an empty
// result: a test that expects no rows still fails on an SQL error, and the failure message shows
// its text.
QStringList spalteAbfragen(const QString &sql, const QVariantList &werte = {}) {
    QStringList out;
    QSqlQuery q(dbMain());
    q.prepare(sql);
    // Values are bound by position, so the list must have one entry for each "?" in the SQL, in
    // the same order.
    for (const QVariant &w : werte)
        q.addBindValue(w);
    if (!q.exec())
        return {QStringLiteral("<fehler: %1>").arg(q.lastError().text())};
    while (q.next())
        out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return out;
}

}  // namespace

// Compares the tables and the views found in the file with what the schema code promises for
// "V1.0", then tries the constraints by writing rows that must be refused.
TEST(Schema, StartschemaV10) {
    FixtureDb db(QStringLiteral("V1.0"), FixtureDb::AtVersion);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.0"));
    // SQLite creates sqlite_sequence by itself as soon as a table uses AUTOINCREMENT, so it is
    // left out of the comparison. Both sides are sorted by name because startTables() need not
    // list its tables alphabetically.
    EXPECT_EQ(spalteAbfragen(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name <> 'sqlite_sequence' ORDER BY name")),
              [] {
                  QStringList t = schema::startTables();
                  t.sort();
                  return t;
              }());
    EXPECT_EQ(spalteAbfragen(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")),
              QStringList{QStringLiteral("AB MP_MW Last")});
    // Field counts the guarded additions rely on (VL_PGM reaches 43 with
    // the two columns of "V1.1").
    EXPECT_EQ(spalten(QStringLiteral("VL_PGM")).size(), 41);
    EXPECT_EQ(spalten(QStringLiteral("MP_DFU")).size(), 11);
    EXPECT_EQ(spalten(QStringLiteral("MP_MW")).size(), 19);
    EXPECT_EQ(spalten(QStringLiteral("SensorStat")).size(), 24);
    EXPECT_EQ(spalten(QStringLiteral("MP_GRENZ")).size(), 19);
    EXPECT_EQ(spalten(QStringLiteral("MP_GRENZ_TEMP")).size(), 16);
    // One point per sensor at "V1.0".
    const qint32 s = db.addSensor(1);
    const qint32 e = db.addBereich(QStringLiteral("A"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("O"));
    EXPECT_TRUE(db.addZuordnung(s, db.addMesspunkt(so, QStringLiteral("1"))));
    // The point is new and only the sensor is the same as in the line before, so the refusal comes
    // from the sensor being taken already, not from a repeated pair.
    EXPECT_FALSE(db.addZuordnung(s, db.addMesspunkt(so, QStringLiteral("2"))));
    // Serials are unique.
    EXPECT_EQ(db.addSensor(1), 0);
    // Yes/no columns read 0 when not written.
    EXPECT_EQ(spalteAbfragen(QStringLiteral("SELECT NetzSoll FROM Sensoren")),
              QStringList{QStringLiteral("0")});
}

// createStartDatabase() has to refuse a path where a file already exists, say why, and leave that
// file as it was. The content here is deliberately no database, so the mere existence of the file
// must be enough for the refusal.
TEST(Schema, StartdatenbankUeberschreibtNichts) {
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("schon da");
    // Closing writes the buffered bytes to disk. Without it the call below could meet a file that
    // is still empty.
    f.close();
    QString fehler;
    EXPECT_FALSE(schema::createStartDatabase(pfad, &fehler));
    EXPECT_FALSE(fehler.isEmpty());
    // The whole content is compared, since a return value of false alone would not show that the
    // file had been truncated or appended to on the way.
    EXPECT_EQ(bytes(pfad), QByteArray("schon da"));
}

// Equality and LIKE on names, numbers and codes ignore case, as they did in
// the older database engine; a type code typed in lower case is found.
TEST(Schema, TextvergleichOhneGrossKlein) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 e = db.addBereich(QStringLiteral("Stadtwerke Nord"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("Leitung A"));
    // The update has no WHERE and reaches every protected object. The lookup of "leit1" below
    // expects exactly one name, so it relies on "Leitung A" being the only object at this point.
    dbtest::ausfuehren(QStringLiteral("UPDATE Schutzobjekte SET KartexFile = 'LEIT1'"));
    // One type code is the beginning of the other. The lookups below must keep them apart: "la"
    // finds only point 13 and "laf" only point 12A, so ignoring case must not turn into a prefix
    // match.
    db.addMesspunkt(so, QStringLiteral("12A"), QStringLiteral("LAF"));
    db.addMesspunkt(so, QStringLiteral("13"), QStringLiteral("LA"));
    db.insert(QStringLiteral("Typen"), {{QStringLiteral("E_ID"), e},
                                        {QStringLiteral("Standard"), QStringLiteral("LAF")},
                                        {QStringLiteral("User"), QStringLiteral("KS")},
                                        {QStringLiteral("SortIndex"), 12}});
    // The number carries letters because digits alone have no case, and the lookup would then
    // prove nothing.
    db.insert(QStringLiteral("GSM"), {{QStringLiteral("Nummer"), QStringLiteral("+49170ABC")}});

    // One lookup: the SQL with exactly one "?", the value bound to it, and the first column
    // expected back. An empty list means that no row may match.
    struct Fall {
        QString sql;
        QVariant wert;
        QStringList erwartet;
    };
    const std::vector<Fall> faelle = {
        {QStringLiteral("SELECT Name FROM Eigentuemer WHERE Name = ?"),
         QStringLiteral("stadtwerke nord"),
         {QStringLiteral("Stadtwerke Nord")}},
        {QStringLiteral("SELECT Name FROM Eigentuemer WHERE Name LIKE ?"),
         QStringLiteral("stadt%"),
         {QStringLiteral("Stadtwerke Nord")}},
        {QStringLiteral("SELECT Name FROM Schutzobjekte WHERE KartexFile = ?"),
         QStringLiteral("leit1"),
         {QStringLiteral("Leitung A")}},
        {QStringLiteral("SELECT Nummer FROM Messpunkte WHERE Nummer = ?"),
         QStringLiteral("12a"),
         {QStringLiteral("12A")}},
        {QStringLiteral("SELECT Nummer FROM Messpunkte WHERE Typ = ?"),
         QStringLiteral("la"),
         {QStringLiteral("13")}},
        {QStringLiteral("SELECT Nummer FROM Messpunkte WHERE Typ = ?"),
         QStringLiteral("laf"),
         {QStringLiteral("12A")}},
        {QStringLiteral("SELECT Standard FROM Typen WHERE \"User\" = ?"),
         QStringLiteral("ks"),
         {QStringLiteral("LAF")}},
        {QStringLiteral("SELECT Nummer FROM GSM WHERE Nummer = ?"),
         QStringLiteral("+49170abc"),
         {QStringLiteral("+49170ABC")}},
        // Case only: "Ö" and "O" stay different letters.
        {QStringLiteral("SELECT Name FROM Eigentuemer WHERE Name = ?"),
         QStringLiteral("Stadtwerke Nörd"),
         {}},
    };
    // EXPECT lets the remaining lookups run after a mismatch, and the SQL in the message tells
    // which one failed.
    for (const Fall &f : faelle)
        EXPECT_EQ(spalteAbfragen(f.sql, {f.wert}), f.erwartet) << f.sql.toStdString();
}

// Sorting by text with the collation "DE": umlauts sort as their base
// letters, case does not count.
TEST(Schema, DeutscheSortierung) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    // The order of insertion matters. "Äpfel" and "Straße" go in before "apfel" and "Strasse" but
    // are expected after them, so the collation itself has to rank them: if it called such a pair
    // equal, the lower ID would come first and the test would fail.
    for (const char *n : {"Zaun", "Übung", "Äpfel", "Bach", "la", "Ofen", "Ufer", "Öl", "apfel",
                          "LA", "Straße", "Strasse"})
        db.addBereich(QString::fromUtf8(n));
    // ID is the second sort key for names the collation treats as equal. "la" and "LA" differ only
    // in case, so their order follows insertion: "la" went in first and comes first.
    const QStringList sortiert =
        spalteAbfragen(QStringLiteral("SELECT Name FROM Eigentuemer ORDER BY Name COLLATE DE, ID"));
    EXPECT_EQ(
        sortiert,
        (QStringList{QStringLiteral("apfel"), QStringLiteral("Äpfel"), QStringLiteral("Bach"),
                     QStringLiteral("la"), QStringLiteral("LA"), QStringLiteral("Ofen"),
                     QStringLiteral("Öl"), QStringLiteral("Strasse"), QStringLiteral("Straße"),
                     QStringLiteral("Übung"), QStringLiteral("Ufer"), QStringLiteral("Zaun")}));
}

// "AB MP_MW Last": one row per point with the time of its latest value;
// joined back it gives the latest values of an object's points.
TEST(Schema, AbfrageLetzteMesswerte) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 e = db.addBereich(QStringLiteral("A"));
    const qint32 so1 = db.addSchutzobjekt(e, QStringLiteral("O1"));
    const qint32 so2 = db.addSchutzobjekt(e, QStringLiteral("O2"));
    const qint32 p1 = db.addMesspunkt(so1, QStringLiteral("1"), QStringLiteral("P"), 10);
    const qint32 p2 = db.addMesspunkt(so1, QStringLiteral("2"), QStringLiteral("R"), 20);
    const qint32 p3 = db.addMesspunkt(so2, QStringLiteral("3"));
    // The latest value of p1 is the second one written, and the last one written is the oldest. A
    // view that took the highest ID instead of the latest time would give 2023-12-31 rather than
    // 2024-01-06.
    db.addMesswert(p1, QStringLiteral("2024-01-05 10:00:00"), 2, 0.81);
    db.addMesswert(p1, QStringLiteral("2024-01-06 10:00:00"), 2, 0.82);
    db.addMesswert(p1, QStringLiteral("2023-12-31 23:59:59"), 1, 0.70);
    db.addMesswert(p2, QStringLiteral("2024-01-01 00:00:01"), 2, 0.90);
    // This is the latest time of all, but it belongs to a point of the other object, so it must
    // not show up in the queries for so1.
    db.addMesswert(p3, QStringLiteral("2024-02-01 00:00:01"), 2, 1.10);
    // A point without any value. The view must still list it, with an empty Datum.
    db.addMesspunkt(so1, QStringLiteral("4"));

    EXPECT_EQ(spalten(QStringLiteral("AB MP_MW Last")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("SO_ID"), QStringLiteral("Nummer"),
                           QStringLiteral("Typ"), QStringLiteral("Meter"), QStringLiteral("Ort"),
                           QStringLiteral("Section"), QStringLiteral("DN"),
                           QStringLiteral("SortIndex"), QStringLiteral("Datum")}));
    // In SQL, text joined with NULL is NULL, so without IFNULL the row of point 4 would lose its
    // number as well. With it the row reads "4/-".
    EXPECT_EQ(spalteAbfragen(
                  QStringLiteral("SELECT Nummer || '/' || IFNULL(Datum, '-') FROM [AB MP_MW Last] "
                                 "WHERE SO_ID = ? ORDER BY Nummer"),
                  {so1}),
              (QStringList{QStringLiteral("1/2024-01-06 10:00:00"),
                           QStringLiteral("2/2024-01-01 00:00:01"), QStringLiteral("4/-")}));
    // Point and time together pick the value: for point 1 only the row of 2024-01-06 matches,
    // giving 0.82. Point 4 drops out, because its Datum is NULL and NULL equals nothing in a join.
    // The stored 0.90 reads "0.9" once turned into text.
    EXPECT_EQ(spalteAbfragen(
                  QStringLiteral("SELECT L.Nummer || '=' || MP_MW.Kan1E FROM [AB MP_MW Last] AS L "
                                 "INNER JOIN MP_MW ON MP_MW.MP_ID = L.ID AND MP_MW.Datum = L.Datum "
                                 "WHERE L.SO_ID = ? ORDER BY L.Nummer"),
                  {so1}),
              (QStringList{QStringLiteral("1=0.82"), QStringLiteral("2=0.9")}));
}

// Deleting a point removes the watchdog rows of its station; rows that name
// it as the watcher stay. A changed point ID is carried over; a watchdog of
// a point that does not exist is refused.
TEST(Schema, RelationWatchdog) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 so = db.addSchutzobjekt(db.addBereich(QStringLiteral("A")), QStringLiteral("O"));
    const qint32 station = db.addMesspunkt(so, QStringLiteral("LKS 1"));
    const qint32 w1 = db.addMesspunkt(so, QStringLiteral("W1"));
    const qint32 w2 = db.addMesspunkt(so, QStringLiteral("W2"));
    // After these three calls the table holds row 1 (station, watched by w1), row 2 (station,
    // watched by w2) and row 3 (w1, watched by the station). The station thus appears in both
    // roles, which the deletion below needs.
    ASSERT_NE(db.addWatchdog(station, w1), 0);
    ASSERT_NE(db.addWatchdog(station, w2), 0);
    ASSERT_NE(db.addWatchdog(w1, station), 0);
    // No point has the ID 999, so the row is refused and the helper returns 0.
    EXPECT_EQ(db.addWatchdog(999, w1), 0);

    // The new ID must not be in use yet. Row 3 belongs to w1, so its MP_ID has to change to 50
    // along with the point.
    ASSERT_TRUE(
        dbtest::ausfuehren(QStringLiteral("UPDATE Messpunkte SET ID = 50 WHERE ID = %1").arg(w1)));
    EXPECT_EQ(
        spalteAbfragen(QStringLiteral("SELECT MP_ID FROM MP_Watchdog ORDER BY ID")),
        (QStringList{QString::number(station), QString::number(station), QStringLiteral("50")}));

    // Rows 1 and 2 go with the station they belong to. Row 3 belongs to point 50 and stays, still
    // holding the ID of the deleted station as its watcher.
    ASSERT_TRUE(
        dbtest::ausfuehren(QStringLiteral("DELETE FROM Messpunkte WHERE ID = %1").arg(station)));
    EXPECT_EQ(inhalt(QStringLiteral("MP_Watchdog")),
              QStringList{QStringLiteral("3|50|%1").arg(station)});
}

// The lookups run per received message and per row find an index, also
// after the rebuild of the point number.
TEST(Schema, IndexeDerHaeufigenAbfragen) {
    // A lookup and the name of the index that SQLite's plan for it must mention.
    struct Fall {
        QString sql;
        QString index;
    };
    // The statements are only planned, never run, so the literal values need not exist in the
    // tables. When a lookup in the program changes its conditions or its sorting, the matching
    // entry here has to follow, or the test no longer covers it.
    const std::vector<Fall> faelle = {
        {QStringLiteral("SELECT ID FROM Sensoren WHERE Serial = 1"),
         QStringLiteral("Sensoren_Serial")},
        {QStringLiteral(
             "SELECT ID FROM SensorMW WHERE Sensor_ID = 1 AND Datum = '2024-01-01 00:00:01'"),
         QStringLiteral("SensorMW_Sensor_Datum")},
        {QStringLiteral("SELECT ID FROM SensorMW WHERE Sensor_ID = 1 AND Datum >= '2024-01-01' AND "
                        "Datum <= '2024-01-02'"),
         QStringLiteral("SensorMW_Sensor_Datum")},
        {QStringLiteral("SELECT ID FROM MP_MW WHERE MP_ID = 1 AND Datum = '2024-01-01 00:00:01'"),
         QStringLiteral("MP_MW_MP_Datum")},
        {QStringLiteral("SELECT MAX(Datum) FROM MP_MW WHERE MP_ID = 1"),
         QStringLiteral("MP_MW_MP_Datum")},
        {QStringLiteral("SELECT ID FROM MP_MW WHERE MessreiheID = 1"),
         QStringLiteral("MP_MW_Messreihe")},
        {QStringLiteral(
             "SELECT ID FROM SensorStat WHERE Sensor_ID = 1 AND Datum = '2024-01-01 00:00:00'"),
         QStringLiteral("SensorStat_Sensor_Datum")},
        {QStringLiteral("SELECT VL_ID FROM MP_DFU WHERE MP_ID = 1"),
         QStringLiteral("MP_DFU_MP_ID")},
        {QStringLiteral("SELECT MP_ID FROM MP_DFU WHERE VL_ID = 1"), QStringLiteral("VL_ID")},
        {QStringLiteral("SELECT ID FROM Messpunkte WHERE SO_ID = 1"),
         QStringLiteral("Messpunkte_SO_ID")},
        {QStringLiteral("SELECT ID FROM VL_PGM WHERE VL_ID = 1"), QStringLiteral("VL_PGM_VL_ID")},
        {QStringLiteral("SELECT ID FROM MP_MW WHERE Datum > '2024-01-01'"),
         QStringLiteral("MP_MW_Datum")},
        {QStringLiteral("SELECT ID FROM SensorMW WHERE Datum > '2024-01-01'"),
         QStringLiteral("SensorMW_Datum")},
        {QStringLiteral("SELECT ID FROM SensorStat WHERE Datum > '2024-01-01'"),
         QStringLiteral("SensorStat_Datum")},
        {QStringLiteral("SELECT ID FROM Schutzobjekte WHERE E_ID = 1"),
         QStringLiteral("Schutzobjekte_E_ID")},
        {QStringLiteral("SELECT ID FROM Typen WHERE E_ID = 1 ORDER BY SortIndex"),
         QStringLiteral("Typen_E_ID_SortIndex")},
        {QStringLiteral("SELECT Kan1E_G FROM MP_GRENZ WHERE MP_ID = 1"),
         QStringLiteral("MP_GRENZ_MP_ID")},
        {QStringLiteral("SELECT ID FROM MP_GRENZ_TEMP WHERE MP_ID = 1"),
         QStringLiteral("MP_GRENZ_TEMP_MP_ID")},
        {QStringLiteral("SELECT MPWATCH_ID FROM MP_Watchdog WHERE MP_ID = 1"),
         QStringLiteral("MP_Watchdog_MP_ID")},
        // the series of a point: only the values of a series are indexed
        {QStringLiteral("SELECT DISTINCT MessreiheID FROM MP_MW WHERE MP_ID = 1 AND "
                        "MessreiheID IS NOT NULL"),
         QStringLiteral("MP_MW_Punkt_Reihe")},
    };
    for (const QString &profil : {QString(), QStringLiteral("QAF")}) {
        // The profile is a global, set only while the fixture builds its database. It is put back
        // before the first ASSERT, because a failed ASSERT leaves the test at once and would
        // otherwise pass the changed profile on to later tests.
        const QString alt = Programm.KundenProfil;
        Programm.KundenProfil = profil;
        FixtureDb db;
        Programm.KundenProfil = alt;
        ASSERT_TRUE(db.ok());
        for (const Fall &f : faelle) {
            QSqlQuery q(dbMain());
            ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + f.sql))
                << f.sql.toStdString();
            // A plan can have several rows, for example a further one for sorting or DISTINCT, so
            // all of them are collected. Column 3 of EXPLAIN QUERY PLAN holds the readable
            // description.
            QStringList details;
            while (q.next())
                details << q.value(3).toString();
            // Searching for "INDEX " plus the name accepts both "USING INDEX" and "USING COVERING
            // INDEX". The word in front also keeps similar names apart: "INDEX VL_ID" does not
            // match "INDEX VL_PGM_VL_ID".
            EXPECT_TRUE(details.join(QLatin1Char(' ')).contains(QStringLiteral("INDEX ") + f.index))
                << profil.toStdString() << ": " << f.sql.toStdString() << " -> "
                << details.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// A database made without the table views' indexes gets them at its next
// opening, once: the opening after finds them and changes nothing.
TEST(Schema, AlteDateiBekommtDieIndexeDerAnsichtenEinmal) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.connect());
    // Oeffne_Datenbank() takes no path, so the file it is to open is set here first.
    Programm.sDBPath = db.path();
    // Asks dbMain() anew at each call, so it also works after the database has been closed and
    // reopened. The query is local and gone before DB_Schliessen() runs, as Qt wants no query left
    // on a connection that is being closed.
    auto indexe = [&] {
        QSqlQuery q(dbMain());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('MP_MW_Datum', "
            "'SensorMW_Datum', 'SensorStat_Datum', 'Schutzobjekte_E_ID', 'Typen_E_ID_SortIndex', "
            "'MP_GRENZ_MP_ID', 'MP_GRENZ_TEMP_MP_ID', 'MP_Watchdog_MP_ID') ORDER BY name")));
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        return l;
    };
    // Seven of the eight names are dropped. MP_Watchdog_MP_ID is not among them, yet the check
    // below expects an empty list, so this "V1.0" file does not have it at this point; it appears
    // only with the opening.
    for (const char *n : {"MP_MW_Datum", "SensorMW_Datum", "SensorStat_Datum", "Schutzobjekte_E_ID",
                          "Typen_E_ID_SortIndex", "MP_GRENZ_MP_ID", "MP_GRENZ_TEMP_MP_ID"})
        ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("DROP INDEX \"%1\"").arg(n)));
    ASSERT_TRUE(indexe().isEmpty());
    ASSERT_FALSE(schema::viewIndexesPresent(dbMain()));
    // The connection made for the preparation has to go first, so that the call below really opens
    // the file again.
    DB_Schliessen();

    ASSERT_TRUE(Oeffne_Datenbank());
    // Listed in the order of the query's ORDER BY name, since the lists are compared entry by
    // entry.
    const QStringList alle = {"MP_GRENZ_MP_ID",    "MP_GRENZ_TEMP_MP_ID", "MP_MW_Datum",
                              "MP_Watchdog_MP_ID", "Schutzobjekte_E_ID",  "SensorMW_Datum",
                              "SensorStat_Datum",  "Typen_E_ID_SortIndex"};
    EXPECT_EQ(indexe(), alle);
    EXPECT_TRUE(schema::viewIndexesPresent(dbMain()));
    DB_Schliessen();
    // The second opening meets a file that already has all the indexes. It must succeed with the
    // same list, and neither opening may have shown the user a message.
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_EQ(indexe(), alle);
    EXPECT_TRUE(ui.messages().empty());
    DB_Schliessen();
}
