// Opening of the site database: the version chain per customer profile, the
// guarded column additions and their flags, open failures, upgrade steps
// that fail half-way, and the change of the database path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Schema.h"
#include "sitedb/Typen.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

using namespace dbtest;

namespace {

// Sets KundenProfil for the lifetime of the object.
class Profil {
public:
    // The initializer list runs before the body, so m_alt keeps the old profile before p
    // overwrites it. The tests without a Profil object depend on this restoring.
    explicit Profil(const QString &p) : m_alt(Programm.KundenProfil) { Programm.KundenProfil = p; }
    ~Profil() { Programm.KundenProfil = m_alt; }

private:
    QString m_alt;
};

// Puts all four column flags to one known value before an opening. With false beforehand, a flag
// that is true afterwards was set by the opening itself; with true beforehand, a false one was
// cleared by it.
void setzeFlags(bool wert) {
    DbSpalten.bDBHat_bIsNA = DbSpalten.bDBHat_bIsCorrosionmeter = DbSpalten.bDBHat_bIsSMSSpare =
        DbSpalten.bDBHat_IsExported = wert;
}

// A few rows in every table the upgrades touch, so that a test can see that
// they survive. Point numbers include an empty one, a Null one and one
// longer than 15 characters.
void fuelleBeispieldaten(FixtureDb &db, bool mitWatchdog) {
    // The IDs follow from the order of the inserts: the points get 1 to 4, the deleted one gets 5.
    // The tests build on these numbers (the next new point must be 6), so a row added here or a
    // change of order shifts their expectations.
    const qint32 e = db.addBereich(QStringLiteral("Nord"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("Leitung 1"));
    const qint32 p1 = db.addMesspunkt(so, QStringLiteral("12"), QStringLiteral("LA"), 120.5);
    const qint32 p2 = db.addMesspunkt(so, QString(""), QStringLiteral("P"), 0);
    // Inserted with SO_ID alone, so that Nummer is left out entirely. The point before has an
    // empty text instead; the row comparison tells the two apart by "<null>".
    const qint32 p3 = db.insert(QStringLiteral("Messpunkte"), {{QStringLiteral("SO_ID"), so}});
    db.addMesspunkt(so, QStringLiteral("Lange Nummer 123456789"), QStringLiteral("RA"), 7);
    // The highest ID is deleted again: the counter must not hand it out twice.
    const qint32 weg = db.addMesspunkt(so, QStringLiteral("weg"));
    dbtest::ausfuehren(QStringLiteral("DELETE FROM Messpunkte WHERE ID = %1").arg(weg));
    const qint32 s = db.addSensor(4711, QStringLiteral("+49170123"));
    db.addZuordnung(s, p1);
    db.addMesswert(p1, QStringLiteral("2024-03-01 00:00:01"), 2, 0.85);
    db.insert(QStringLiteral("VL_PGM"), {{QStringLiteral("VL_ID"), s}, {QStringLiteral("MR1"), 1}});
    // MP_Watchdog exists only in start versions ending in 'b', so callers pass true just for
    // those. The rows become 1|1|2, 2|1|3 and 3|2|1, read as ID, MP_ID, MPWATCH_ID; the cascade
    // test counts on this.
    if (mitWatchdog) {
        db.addWatchdog(p1, p2);
        db.addWatchdog(p1, p3);
        db.addWatchdog(p2, p1);
    }
}

// The first entry is the empty profile. kKetten copies this list while it is initialized, so it
// must stay defined above it in this file.
const QStringList kAlleProfile = {QString(),
                                  QStringLiteral("ZEB"),
                                  QStringLiteral("DRM"),
                                  QStringLiteral("QAF"),
                                  QStringLiteral("QAFGAS"),
                                  QStringLiteral("BRAMMEL"),
                                  QStringLiteral("DRAVENHOLT"),
                                  QStringLiteral("TESSIGAR")};

// Expected end versions for one start version. A profile in neither list stays at "V1.1b" even
// after the second opening.
struct Kettenfall {
    QString start;
    // Profiles that reach "V1.2b" at the first opening; the others reach "V1.1b".
    QStringList zuV12b;
    // Profiles that reach "V1.2b" only at the second opening.
    QStringList zuV12bBeimZweiten;
};

// The result depends on the start as well as on the profile. From "V1.0", DRM reaches "V1.2b" at
// once and TESSIGAR only at the second opening; from "V1.1b", TESSIGAR gets there at once while
// DRM stays at "V1.1b". The "V1.2" starts end at "V1.2b" for every profile.
const std::vector<Kettenfall> kKetten = {
    {QStringLiteral("V1.0"),
     {QStringLiteral("DRM"), QStringLiteral("QAF"), QStringLiteral("QAFGAS")},
     {QStringLiteral("DRAVENHOLT"), QStringLiteral("TESSIGAR")}},
    {QStringLiteral("V1.1"),
     {QStringLiteral("DRM"), QStringLiteral("QAF"), QStringLiteral("QAFGAS")},
     {QStringLiteral("DRAVENHOLT"), QStringLiteral("TESSIGAR")}},
    {QStringLiteral("V1.1a"),
     {QStringLiteral("DRM"), QStringLiteral("QAF"), QStringLiteral("QAFGAS")},
     {QStringLiteral("DRAVENHOLT"), QStringLiteral("TESSIGAR")}},
    {QStringLiteral("V1.1b"),
     {QStringLiteral("QAF"), QStringLiteral("DRAVENHOLT"), QStringLiteral("TESSIGAR")},
     {}},
    {QStringLiteral("V1.2"), kAlleProfile, {}},
    {QStringLiteral("V1.2a"), kAlleProfile, {}},
    {QStringLiteral("V1.2b"), kAlleProfile, {}},
};

// Takes the base list by value, so the constants stay untouched. The additions go to the end,
// where ALTER TABLE ADD COLUMN places new columns too; the comparisons therefore check the order
// as well as the names.
QStringList mit(QStringList basis, const QStringList &dazu) {
    basis << dazu;
    return basis;
}

// Columns at "V1.0" in table order. The size of this list is also used to cut rows to their first
// 12 values when they are compared before and after an upgrade.
const QStringList kMesspunkteV10 = {
    QStringLiteral("ID"),        QStringLiteral("SO_ID"),     QStringLiteral("Nummer"),
    QStringLiteral("Typ"),       QStringLiteral("Meter"),     QStringLiteral("Ort"),
    QStringLiteral("RRohr"),     QStringLiteral("DN"),        QStringLiteral("Section"),
    QStringLiteral("Kommentar"), QStringLiteral("SortIndex"), QStringLiteral("Priority")};
const QStringList kSensorenV10 = {QStringLiteral("ID"),      QStringLiteral("Serial"),
                                  QStringLiteral("Telefon"), QStringLiteral("Software"),
                                  QStringLiteral("BattNew"), QStringLiteral("NetzSoll"),
                                  QStringLiteral("Netz"),    QStringLiteral("Kommentar"),
                                  QStringLiteral("Modus"),   QStringLiteral("Kalibrierung")};
const QStringList kMpDfuV10 = {
    QStringLiteral("VL_ID"), QStringLiteral("MP_ID"), QStringLiteral("Kan1T"),
    QStringLiteral("Kan1F"), QStringLiteral("Kan1K"), QStringLiteral("Kan2T"),
    QStringLiteral("Kan2F"), QStringLiteral("Kan2K"), QStringLiteral("MikT"),
    QStringLiteral("MikF"),  QStringLiteral("MikK")};

// What the four flags and the schema of the guarded columns look like.
struct Stand {
    // The members are filled by position in stand(). Three of the four bools could be swapped
    // there without a compile error, so keep both orders the same.
    QString version;
    bool isNA, corrosion, smsSpare, exported;
};

// Copies the flags by value, so a later opening cannot change a Stand already taken.
Stand stand() {
    return {Get_DBVersion(), DbSpalten.bDBHat_bIsNA, DbSpalten.bDBHat_bIsCorrosionmeter,
            DbSpalten.bDBHat_bIsSMSSpare, DbSpalten.bDBHat_IsExported};
}

}  // namespace

// Every start version under every profile: the version after the first and
// the second opening, the columns, the indexes and the flags; a further
// opening changes nothing, and the rows stay.
TEST(Oeffne_Datenbank, VersionsketteJeStartversionUndProfil) {
    // One fake for all combinations of start and profile: the messages add up over the loops, and
    // the check after them demands that no opening showed any.
    testsupport::ScopedFakeUi ui;
    for (const Kettenfall &k : kKetten) {
        for (const QString &profil : kAlleProfile) {
            SCOPED_TRACE(("start " + k.start + " profile '" + profil + "'").toStdString());
            Profil p(profil);
            // The flags are global and would otherwise still be true from the previous
            // combination, which would hide an opening that does not set them.
            setzeFlags(false);
            FixtureDb db(k.start, FixtureDb::AtVersion);
            ASSERT_TRUE(db.ok());
            fuelleBeispieldaten(db, k.start.endsWith(QLatin1Char('b')));
            const QStringList punkteVorher = inhalt(QStringLiteral("Messpunkte"));
            // Start versions without the table give an empty list here, and the comparison of the
            // watchdog rows further down is then skipped.
            const QStringList watchdogsVorher = tabelleDa(QStringLiteral("MP_Watchdog"))
                                                    ? inhalt(QStringLiteral("MP_Watchdog"))
                                                    : QStringList();
            Programm.sDBPath = db.path();

            ASSERT_TRUE(Oeffne_Datenbank());
            // Example: from "V1.0", QAF is listed and must be at "V1.2b" now, while DRAVENHOLT is
            // expected at "V1.1b" until the next opening.
            const QString erste =
                k.zuV12b.contains(profil) ? QStringLiteral("V1.2b") : QStringLiteral("V1.1b");
            EXPECT_EQ(Get_DBVersion(), erste);

            ASSERT_TRUE(Oeffne_Datenbank());
            // Profiles outside the second list must keep the version of the first opening. From
            // here on the schema is checked against this second result.
            const QString zweite =
                k.zuV12bBeimZweiten.contains(profil) ? QStringLiteral("V1.2b") : erste;
            EXPECT_EQ(Get_DBVersion(), zweite);

            // Only these three profiles get the IsExported column and its flag; the other three
            // guarded columns are expected under every profile.
            const bool exportiert = profil == QLatin1String("QAF") ||
                                    profil == QLatin1String("QAFGAS") ||
                                    profil == QLatin1String("BRAMMEL");
            EXPECT_TRUE(DbSpalten.bDBHat_bIsNA);
            EXPECT_TRUE(DbSpalten.bDBHat_bIsCorrosionmeter);
            EXPECT_TRUE(DbSpalten.bDBHat_bIsSMSSpare);
            EXPECT_EQ(DbSpalten.bDBHat_IsExported, exportiert);

            // Columns.
            EXPECT_EQ(spalten(QStringLiteral("Messpunkte")),
                      mit(kMesspunkteV10, {QStringLiteral("LKS"), QStringLiteral("Takt")}));
            EXPECT_EQ(spalten(QStringLiteral("Sensoren")),
                      mit(kSensorenV10, {QStringLiteral("DX"), QStringLiteral("VD")}));
            // The guarded column comes before VD_X when "V1.2" gains VD_X after it.
            QStringList dfu = spalten(QStringLiteral("MP_DFU"));
            // The first 12 columns have a fixed order: the 11 of "V1.0" and then DX_B. What
            // follows depends on the start version, so it is cut off and compared sorted.
            EXPECT_EQ(dfu.mid(0, kMpDfuV10.size() + 1), mit(kMpDfuV10, {QStringLiteral("DX_B")}));
            dfu = dfu.mid(kMpDfuV10.size() + 1);
            // The sort is case-sensitive and puts capitals first, hence VD_X before
            // bIsCorrosionmeter in the expected list.
            dfu.sort();
            EXPECT_EQ(dfu,
                      (QStringList{QStringLiteral("VD_X"), QStringLiteral("bIsCorrosionmeter")}));
            const QStringList pgm = spalten(QStringLiteral("VL_PGM"));
            // 41 columns at "V1.0", two more from the step to "V1.1" and two guarded ones make 45.
            // mid(41) picks out these four additions in the order they were made.
            EXPECT_EQ(pgm.size(), 45);
            EXPECT_EQ(pgm.mid(41),
                      (QStringList{QStringLiteral("DX_bIsDefB"), QStringLiteral("TaktDiff"),
                                   QStringLiteral("bIsNA"), QStringLiteral("bIsSMSSpare")}));
            EXPECT_EQ(spalten(QStringLiteral("MP_MW")).contains(QStringLiteral("IsExported")),
                      exportiert);
            // 19 columns without IsExported, 20 with it; the count also catches any other column
            // that should not have been added.
            EXPECT_EQ(spalten(QStringLiteral("MP_MW")).size(), exportiert ? 20 : 19);
            EXPECT_EQ(spalten(QStringLiteral("MP_Watchdog")),
                      (QStringList{QStringLiteral("ID"), QStringLiteral("MP_ID"),
                                   QStringLiteral("MPWATCH_ID")}));
            // Taken from the version after the second opening, because DRAVENHOLT and TESSIGAR may
            // get the new column type only then. SQLite does not enforce the length in TEXT(15),
            // so the point number with 22 characters has to survive uncut.
            const bool v12 = zweite == QLatin1String("V1.2b");
            EXPECT_EQ(spaltentyp(QStringLiteral("Messpunkte"), QStringLiteral("Nummer")),
                      v12 ? QStringLiteral("TEXT(15)") : QStringLiteral("TEXT"));

            // Indexes.
            EXPECT_EQ(indexe(QStringLiteral("MP_DFU")),
                      (QMap<QString, bool>{{QStringLiteral("VL_ID"), false},
                                           {QStringLiteral("MP_DFU_MP_ID"), false}}));
            EXPECT_EQ(indexe(QStringLiteral("MP_Watchdog")),
                      (QMap<QString, bool>{{QStringLiteral("ID"), true},
                                           {QStringLiteral("MP_Watchdog_MP_ID"), false}}));
            // The index Nummer is expected only as long as the column has its old type; after the
            // rebuild Messpunkte_SO_ID must be the only one left. Whole maps are compared, so a
            // surplus index fails as well as a lost one.
            QMap<QString, bool> punktIndexe{{QStringLiteral("Messpunkte_SO_ID"), false}};
            if (!v12)
                punktIndexe.insert(QStringLiteral("Nummer"), false);
            EXPECT_EQ(indexe(QStringLiteral("Messpunkte")), punktIndexe);

            // The relation "Watchdog".
            QSqlQuery fk(dbMain());
            ASSERT_TRUE(fk.exec(QStringLiteral("PRAGMA foreign_key_list(MP_Watchdog)")));
            ASSERT_TRUE(fk.next());
            EXPECT_EQ(fk.value(2).toString(), QStringLiteral("Messpunkte"));
            EXPECT_EQ(fk.value(3).toString(), QStringLiteral("MP_ID"));
            EXPECT_EQ(fk.value(4).toString(), QStringLiteral("ID"));
            EXPECT_EQ(fk.value(5).toString(), QStringLiteral("CASCADE"));
            EXPECT_EQ(fk.value(6).toString(), QStringLiteral("CASCADE"));
            // next() was called only once, so the statement may still be active. Finishing it ends
            // the read before the database is opened again below.
            fk.finish();

            // The rows stay, with every value; new points get new IDs.
            EXPECT_EQ(inhalt(QStringLiteral("Messpunkte")).size(), punkteVorher.size());
            // The rows are read again by hand instead of with inhalt(), because the upgrades
            // append columns and only the first 12 values can be compared. Separator and "<null>"
            // marker must match the text that inhalt() produces.
            QStringList punkteNachher;
            QSqlQuery q(dbMain());
            q.exec(QStringLiteral("SELECT * FROM Messpunkte ORDER BY ID"));
            while (q.next()) {
                QStringList werte;
                for (int i = 0; i < kMesspunkteV10.size(); ++i)
                    werte << (q.value(i).isNull() ? QStringLiteral("<null>")
                                                  : q.value(i).toString());
                punkteNachher << werte.join(QLatin1Char('|'));
            }
            QStringList punkteVorherGekuerzt;
            // Start versions that already have LKS and Takt give 14 fields per row, which are cut
            // to 12 here; rows from "V1.0" have 12 and stay as they are. A '|' inside a value
            // would shift the fields, so the sample data must not contain one.
            for (const QString &z : punkteVorher)
                punkteVorherGekuerzt << z.split(QLatin1Char('|'))
                                            .mid(0, kMesspunkteV10.size())
                                            .join(QLatin1Char('|'));
            EXPECT_EQ(punkteNachher, punkteVorherGekuerzt);
            // IDs 1 to 5 were given out and 5 was deleted again. A counter restarted from the
            // highest remaining ID would give 5, so 6 shows that the table rebuild carried the
            // counter over. The insert comes after the row comparison because it adds a row
            // itself.
            EXPECT_EQ(db.addMesspunkt(1, QStringLiteral("neu")), 6);
            if (!watchdogsVorher.isEmpty()) {
                EXPECT_EQ(inhalt(QStringLiteral("MP_Watchdog")), watchdogsVorher);
            }

            // A third opening finds nothing left to do.
            const QStringList schemaVorher = inhalt(QStringLiteral("sqlite_master"));
            const Stand vorher = stand();
            ASSERT_TRUE(Oeffne_Datenbank());
            const Stand nachher = stand();
            EXPECT_EQ(inhalt(QStringLiteral("sqlite_master")), schemaVorher);
            EXPECT_EQ(nachher.version, vorher.version);
            EXPECT_EQ(nachher.isNA, vorher.isNA);
            EXPECT_EQ(nachher.corrosion, vorher.corrosion);
            EXPECT_EQ(nachher.smsSpare, vorher.smsSpare);
            EXPECT_EQ(nachher.exported, vorher.exported);
        }
    }
    EXPECT_TRUE(ui.messages().empty());
}

// A database at "V1.0" has none of the later columns; the upgrade steps alone
// give each version its columns.
TEST(Oeffne_Datenbank, StartversionenDerFixture) {
    // One row per start version: which later columns and tables the fixture must already have, and
    // whether Nummer has its new type.
    struct Fall {
        QString version;
        bool dx, vd, lks, watchdog, nummer15;
    };
    // "V1.2" is not a continuation of "V1.1b": it has the DX columns and the new type of Nummer,
    // but lacks VD, LKS and the watchdog table, which come with "V1.2a" and "V1.2b".
    const std::vector<Fall> faelle = {
        {QStringLiteral("V1.0"), false, false, false, false, false},
        {QStringLiteral("V1.1"), true, false, false, false, false},
        {QStringLiteral("V1.1a"), true, true, false, false, false},
        {QStringLiteral("V1.1b"), true, true, true, true, false},
        {QStringLiteral("V1.2"), true, false, false, false, true},
        {QStringLiteral("V1.2a"), true, true, false, false, true},
        {QStringLiteral("V1.2b"), true, true, true, true, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.version.toStdString());
        FixtureDb db(f.version, FixtureDb::AtVersion);
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(Get_DBVersion(), f.version);
        EXPECT_EQ(spalten(QStringLiteral("Sensoren")).contains(QStringLiteral("DX")), f.dx);
        EXPECT_EQ(spalten(QStringLiteral("MP_DFU")).contains(QStringLiteral("DX_B")), f.dx);
        // The step to "V1.1" adds two columns to VL_PGM. bIsNA and bIsSMSSpare are not counted
        // here, as they come from the guarded additions and not from a version step.
        EXPECT_EQ(spalten(QStringLiteral("VL_PGM")).size(), f.dx ? 43 : 41);
        EXPECT_EQ(spalten(QStringLiteral("Sensoren")).contains(QStringLiteral("VD")), f.vd);
        EXPECT_EQ(spalten(QStringLiteral("MP_DFU")).contains(QStringLiteral("VD_X")), f.vd);
        EXPECT_EQ(spalten(QStringLiteral("Messpunkte")).contains(QStringLiteral("LKS")), f.lks);
        EXPECT_EQ(spalten(QStringLiteral("Messpunkte")).contains(QStringLiteral("Takt")), f.lks);
        EXPECT_EQ(tabelleDa(QStringLiteral("MP_Watchdog")), f.watchdog);
        EXPECT_EQ(spaltentyp(QStringLiteral("Messpunkte"), QStringLiteral("Nummer")),
                  f.nummer15 ? QStringLiteral("TEXT(15)") : QStringLiteral("TEXT"));
        EXPECT_EQ(indexe(QStringLiteral("MP_DFU")).value(QStringLiteral("VL_ID")), !f.dx);
        // Absent in every start version, so that the chain test can only find this column if the
        // opening has added it.
        EXPECT_EQ(spalten(QStringLiteral("MP_DFU")).contains(QStringLiteral("bIsCorrosionmeter")),
                  false);
    }
}

// Files that cannot be used: each gets its message, the opening fails, and
// the file (or its absence) stays exactly as it was; no journal file is left.
TEST(Oeffne_Datenbank, UnbrauchbareDateienBleibenUnveraendert) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A valid site database to cut pieces from.
    QByteArray gueltig;
    {
        // The content is copied into gueltig while the fixture still exists; later cases need only
        // these bytes, not the file.
        FixtureDb db(QStringLiteral("V1.0"), FixtureDb::FileOnly);
        ASSERT_TRUE(db.ok());
        gueltig = bytes(db.path());
    }
    // The cases below cut the content to 4096 bytes or take 1000 bytes off its end. The minimum
    // size makes sure that both really lose a part of the database.
    ASSERT_GT(gueltig.size(), 8192);
    QByteArray fremdeSqlite;
    {
        const QString pfad = dir.filePath(QStringLiteral("fremd.db"));
        {
            // The handle f lives in its own block because removeDatabase() must be called only
            // when no QSqlDatabase object uses the connection any more.
            QSqlDatabase f =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fremd"));
            f.setDatabaseName(pfad);
            ASSERT_TRUE(f.open());
            QSqlQuery(f).exec(QStringLiteral("CREATE TABLE Adressen (Name TEXT)"));
            f.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fremd"));
        fremdeSqlite = bytes(pfad);
        QFile::remove(pfad);
    }
    // The length is given explicitly because the content starts with a zero byte; without it the
    // array would be empty. 4 bytes, 15 characters of text and a closing zero make 20, and the
    // filler brings the file to 2048 bytes.
    QByteArray access("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    access.append(QByteArray(2028, '\x42'));

    // With anlegen false no file is written, and the test then demands that the opening has not
    // created one. meldung is the number of the one message expected.
    struct Fall {
        const char *name;
        bool anlegen;
        QByteArray inhalt;
        bool schreibgeschuetzt;
        int meldung;
    };
    // Everything that is missing or is no complete site database gives message 9, including an
    // intact SQLite file with foreign tables. Only the valid but write-protected file gives 37.
    const std::vector<Fall> faelle = {
        {"fehlt", false, {}, false, 9},
        {"leer", true, QByteArray(), false, 9},
        {"text", true, QByteArray("Hallo Welt\r\nZeile 2\r\n"), false, 9},
        {"access", true, access, false, 9},
        {"nur kopf", true, gueltig.left(100), false, 9},
        {"abgeschnitten", true, gueltig.left(4096), false, 9},
        {"abgeschnitten mitten in einer seite", true, gueltig.left(gueltig.size() - 1000), false,
         9},
        {"fremde sqlite-datei", true, fremdeSqlite, false, 9},
        {"schreibgeschuetzt", true, gueltig, true, 37},
    };

    // dbMain stays on the database open before.
    FixtureDb offen;
    ASSERT_TRUE(offen.ok());
    const QString offenPfad = offen.path();

    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        testsupport::ScopedFakeUi ui;
        // Blank, '#' and '?' in the name also check that the path is taken literally. If it were
        // read as a URI, the name would end at the '#' and another file would be meant.
        const QString pfad = dir.filePath(QStringLiteral("%1 #1?.mdb").arg(QLatin1String(f.name)));
        if (f.anlegen) {
            QFile out(pfad);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.inhalt);
            out.close();
            // The protection comes after writing, since the file could not be filled otherwise.
            if (f.schreibgeschuetzt)
                QFile::setPermissions(pfad, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        // Listed after the file was created and before the opening, so a journal or any other file
        // left by the failed attempt makes the lists differ.
        const QStringList dateienVorher = QDir(dir.path()).entryList(QDir::Files);

        Programm.sDBPath = pfad;
        EXPECT_FALSE(Oeffne_Datenbank());

        // An ASSERT, because the lines below access the first message and need it to exist.
        ASSERT_EQ(ui.messages().size(), 1u);
        const Meldung m = Meldung_Bauen(f.meldung, pfad);
        EXPECT_EQ(ui.messages()[0].text, m.text);
        EXPECT_EQ(ui.messages()[0].title, m.title);
        EXPECT_EQ(ui.messages()[0].style, m.style);
        if (f.anlegen)
            EXPECT_EQ(bytes(pfad), f.inhalt);
        else
            EXPECT_FALSE(QFileInfo::exists(pfad));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), dateienVorher);
        EXPECT_TRUE(dbMain().isOpen());
        // Only the file name is compared, so the check does not depend on how the folder part of
        // the path is written.
        EXPECT_TRUE(dbMain().databaseName().contains(QFileInfo(offenPfad).fileName()));
        // Gives write permission back so that the protected file does not hinder the removal of
        // the temporary folder. For the missing file the call merely returns false.
        QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A path with blanks, '#', '?' and umlauts is opened as it is.
TEST(Oeffne_Datenbank, PfadMitSonderzeichen) {
    QTemporaryDir dir;
    FixtureDb quelle(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    ASSERT_TRUE(quelle.ok());
    const QString ordner = dir.filePath(QStringLiteral("Daten #1 Ä?"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString pfad = ordner + QStringLiteral("/Größe 50%.mdb");
    ASSERT_TRUE(QFile::copy(quelle.path(), pfad));

    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = pfad;
    ASSERT_TRUE(Oeffne_Datenbank());
    // No Profil is set here, so the result depends on the profile in force outside the tests that
    // change it. "V1.1b" is what "V1.0" reaches at the first opening with an empty profile.
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.1b"));
    // Closing comes before the listing: in WAL mode the side files exist while the connection is
    // open and go away when the last one is closed.
    DB_Schliessen();
    EXPECT_EQ(QDir(ordner).entryList(QDir::Files), QStringList{QStringLiteral("Größe 50%.mdb")});
    EXPECT_TRUE(ui.messages().empty());
}

// A new path: the data source is pointed at it, the former connection is
// closed (its journal goes away) and dbMain works on the new file.
TEST(Oeffne_Datenbank, NeuerPfadSchliesstDieAlteVerbindung) {
    testsupport::ScopedFakeMainServices services;
    FixtureDb b(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    FixtureDb a;
    ASSERT_TRUE(a.ok() && b.ok());
    a.addBereich(QStringLiteral("in A"));
    // Proves that A is open and has been written to. Without this check the missing "-wal" file
    // further down would say nothing about the closing of the connection.
    EXPECT_TRUE(QFileInfo::exists(a.path() + QStringLiteral("-wal")));

    Programm.sDBPath = b.path();
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_FALSE(QFileInfo::exists(a.path() + QStringLiteral("-wal")));
    EXPECT_TRUE(services.called(QStringLiteral("setDataSourceDatabase(%1)").arg(b.path())));
    EXPECT_EQ(b.count(QStringLiteral("Eigentuemer")), 0);
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.1b"));
}

// An upgrade step that fails part-way leaves the version and every row and
// definition as before; the opening reports it (message 38) and fails, so
// no one works on an older schema than the program needs.
TEST(Oeffne_Datenbank, FehlschlagMittenImUpdateAendertNichts) {
    // Lets an upgrade do its work but refuses the new version number. RAISE(ABORT) undoes only the
    // refused statement, not the earlier ones of the same transaction, so the step has to roll
    // those back itself.
    const QString versionSperre =
        QStringLiteral("CREATE TRIGGER Versionssperre BEFORE UPDATE ON Version BEGIN SELECT "
                       "RAISE(ABORT, 'gesperrt'); END");
    struct Fall {
        const char *name;
        QString start;
        QString profil;
        QString stoerung;
    };
    // Start version and profile together select the step that runs first and fails; name says
    // which one. From "V1.1", for example, ZEB leads to the step to "V1.1a" and DRM to the rebuild
    // of Nummer.
    const std::vector<Fall> faelle = {
        {"V1.1 (version write refused)", QStringLiteral("V1.0"), QString(), versionSperre},
        {"V1.1 (MP_DFU missing)", QStringLiteral("V1.0"), QString(),
         QStringLiteral("DROP TABLE MP_DFU")},
        {"V1.1a", QStringLiteral("V1.1"), QStringLiteral("ZEB"), versionSperre},
        {"Nummer rebuild", QStringLiteral("V1.1"), QStringLiteral("DRM"), versionSperre},
        {"Nummer rebuild with watchdogs", QStringLiteral("V1.1b"), QStringLiteral("TESSIGAR"),
         versionSperre},
        {"V1.1b", QStringLiteral("V1.1a"), QString(), versionSperre},
        {"V1.2a", QStringLiteral("V1.2"), QString(), versionSperre},
        {"V1.2b", QStringLiteral("V1.2a"), QString(), versionSperre},
    };
    // The tables the version steps change (the guarded additions are steps
    // of their own and may succeed).
    const QStringList beobachtet = {QStringLiteral("Messpunkte"), QStringLiteral("Sensoren"),
                                    QStringLiteral("MP_Watchdog"), QStringLiteral("Version")};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        testsupport::ScopedFakeUi ui;
        Profil p(f.profil);
        FixtureDb db(f.start, FixtureDb::AtVersion);
        ASSERT_TRUE(db.ok());
        fuelleBeispieldaten(db, f.start.endsWith(QLatin1Char('b')));
        // Comes before the snapshots, so that the trigger or the dropped table counts as part of
        // the state before and not as a change made by the upgrade.
        ASSERT_TRUE(dbtest::ausfuehren(f.stoerung));

        QMap<QString, QStringList> vorher;
        // Definition, rows and index names go into one list per table, so a rebuild that was only
        // half undone shows in the comparison, even if the rows are the same.
        for (const QString &t : beobachtet)
            vorher.insert(t, QStringList{definition(t)} + inhalt(t) + indexe(t).keys());
        // The ID counters are kept in this table of SQLite. Only the entries naming Messpunkte are
        // compared, because a rebuild of that table could change its counter without touching a
        // row.
        const QStringList folgeVorher = inhalt(QStringLiteral("sqlite_sequence"));

        Programm.sDBPath = db.path();
        EXPECT_FALSE(Oeffne_Datenbank());
        EXPECT_EQ(Get_DBVersion(), f.start);
        for (const QString &t : beobachtet)
            EXPECT_EQ(QStringList{definition(t)} + inhalt(t) + indexe(t).keys(), vorher.value(t))
                << t.toStdString();
        QStringList folgeNachher = inhalt(QStringLiteral("sqlite_sequence"));
        EXPECT_EQ(folgeNachher.filter(QStringLiteral("Messpunkte")),
                  folgeVorher.filter(QStringLiteral("Messpunkte")));
        // Exactly one message: after the failed step no further step may run and report an error
        // of its own.
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, Meldung_Bauen(meldung::KeinExklusiverZugriff, {}).text);
    }
}

// The rebuild of the point number keeps the relation: deleting a station
// afterwards still takes its watchdog rows with it.
TEST(Oeffne_Datenbank, KaskadeNachDemNummernUmbau) {
    testsupport::ScopedFakeUi ui;
    // From "V1.1b" this profile goes to "V1.2b" at the first opening, so a single call is enough
    // to have the table rebuilt while watchdog rows refer to it.
    Profil p(QStringLiteral("TESSIGAR"));
    FixtureDb db(QStringLiteral("V1.1b"), FixtureDb::AtVersion);
    ASSERT_TRUE(db.ok());
    fuelleBeispieldaten(db, true);
    Programm.sDBPath = db.path();
    ASSERT_TRUE(Oeffne_Datenbank());
    ASSERT_EQ(Get_DBVersion(), QStringLiteral("V1.2b"));
    // Checked before the deletion: the rebuild itself must not have set off the cascade and lost
    // rows.
    ASSERT_EQ(db.count(QStringLiteral("MP_Watchdog")), 3);
    // Rows 1|1|2 and 2|1|3 belong to point 1 through MP_ID and must go. 3|2|1 stays although its
    // MPWATCH_ID names the deleted point, since the cascade acts on MP_ID only.
    ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("DELETE FROM Messpunkte WHERE ID = 1")));
    EXPECT_EQ(inhalt(QStringLiteral("MP_Watchdog")), QStringList{QStringLiteral("3|2|1")});
}

// A guarded addition refused by the database (here: the table is a view)
// shows message 38 once per addition; its flag stays false, the others are
// set, and the opening succeeds.
TEST(Oeffne_Datenbank, GeschuetzteErweiterungAbgelehnt) {
    testsupport::ScopedFakeUi ui;
    Profil p(QStringLiteral("QAF"));
    // The flags start as true here, so the two expected as false must have been cleared by the
    // opening.
    setzeFlags(true);
    FixtureDb db(QStringLiteral("V1.1"), FixtureDb::AtVersion);
    ASSERT_TRUE(db.ok());
    // SQLite refuses to add a column to a view, while reading through it still works. The opening
    // therefore sees that the columns are missing, tries to add them and fails.
    ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("ALTER TABLE VL_PGM RENAME TO VL_PGM_Daten")));
    ASSERT_TRUE(
        dbtest::ausfuehren(QStringLiteral("CREATE VIEW VL_PGM AS SELECT * FROM VL_PGM_Daten")));
    ASSERT_EQ(spalten(QStringLiteral("VL_PGM")).size(), 43);

    Programm.sDBPath = db.path();
    EXPECT_TRUE(Oeffne_Datenbank());
    EXPECT_FALSE(DbSpalten.bDBHat_bIsNA);
    EXPECT_TRUE(DbSpalten.bDBHat_bIsCorrosionmeter);
    EXPECT_FALSE(DbSpalten.bDBHat_bIsSMSSpare);
    EXPECT_TRUE(DbSpalten.bDBHat_IsExported);
    // VL_PGM would get two guarded columns, bIsNA and bIsSMSSpare, and each refusal is reported
    // separately.
    ASSERT_EQ(ui.messages().size(), 2u);
    for (const auto &b : ui.messages()) {
        EXPECT_EQ(b.text, Meldung_Bauen(38, QString()).text);
        EXPECT_EQ(b.title, Meldung_Bauen(38, QString()).title);
    }
    // The refused additions do not hold up the version steps: QAF still goes from "V1.1" to
    // "V1.2b".
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.2b"));
}

// Without a readable version no step and no addition runs; the export flag
// is cleared, the other flags keep their values.
TEST(Oeffne_Datenbank, VersionNichtLesbar) {
    testsupport::ScopedFakeUi ui;
    // QAF would normally get IsExported, so the cleared flag and the unchanged schema show that
    // the addition was left out.
    Profil p(QStringLiteral("QAF"));
    FixtureDb db(QStringLiteral("V1.1"), FixtureDb::AtVersion);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("DELETE FROM Version")));
    const QStringList schemaVorher = inhalt(QStringLiteral("sqlite_master"));

    // Run with both values, because a single one could not tell a flag that was kept from one that
    // was set to that value.
    for (bool wert : {true, false}) {
        setzeFlags(wert);
        Programm.sDBPath = db.path();
        EXPECT_TRUE(Oeffne_Datenbank());
        EXPECT_EQ(DbSpalten.bDBHat_bIsNA, wert);
        EXPECT_EQ(DbSpalten.bDBHat_bIsCorrosionmeter, wert);
        EXPECT_EQ(DbSpalten.bDBHat_bIsSMSSpare, wert);
        EXPECT_FALSE(DbSpalten.bDBHat_IsExported);
        EXPECT_EQ(inhalt(QStringLiteral("sqlite_master")), schemaVorher);
    }
    // Starts as true, so the false below must have been written by Get_DBVersion. The empty text
    // alone would not reveal the failure, as a Null version gives the same text.
    bool ok = true;
    EXPECT_EQ(Get_DBVersion(&ok), QString());
    EXPECT_FALSE(ok);
    // With no row in the table there is nothing to update, and this must be reported as a failure
    // too.
    EXPECT_FALSE(Set_DBVersion(QStringLiteral("V1.1")));
}

// A Null version reads as an empty text, which no step takes for a version.
TEST(Oeffne_Datenbank, VersionNullIstLeer) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db(QStringLiteral("V1.0"), FixtureDb::AtVersion);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("UPDATE Version SET Version = NULL")));
    // The counterpart to the missing row: here the row exists and can be read, so ok must change
    // to true although the text is empty.
    bool ok = false;
    EXPECT_EQ(Get_DBVersion(&ok), QString());
    EXPECT_TRUE(ok);
    Programm.sDBPath = db.path();
    EXPECT_TRUE(Oeffne_Datenbank());
    // DX comes with the step from "V1.0" to "V1.1"; its absence shows that the empty version was
    // not treated as the oldest one.
    EXPECT_FALSE(spalten(QStringLiteral("Sensoren")).contains(QStringLiteral("DX")));
}

// The opening fills the built-in rows of the type table and clears the codes
// of the area loaded before.
TEST(Oeffne_Datenbank, TypentabelleWirdNeuGefuellt) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    // Leaves traces of an earlier area in three places: a code in row 12, which has a built-in
    // entry, and texts in rows 0 and 30. The opening must remove all three and still supply "LAF"
    // in row 12.
    Typen.TypTabelle[12][3] = QStringLiteral("KS");
    Typen.TypTabelle[0][1] = QStringLiteral("x");
    Typen.TypTabelle[30][2] = QStringLiteral("y");
    Typen.bTypenGeladen = true;
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_FALSE(Typen.bTypenGeladen);
    EXPECT_EQ(Typen.TypTabelle[12][1], QStringLiteral("LAF"));
    EXPECT_EQ(Typen.TypTabelle[12][3], QString());
    EXPECT_EQ(Typen.TypTabelle[0][1], QString());
    EXPECT_EQ(Typen.TypTabelle[30][2], QString());
}
