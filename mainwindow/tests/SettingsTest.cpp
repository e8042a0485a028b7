/*
 * Checks how start settings, command-line options, date formats and the window rectangle are
 * derived from raw text and numbers. Most tests walk a table of cases, and the case name is
 * appended to each check so that a failure names its row. The settings tests write real ini files
 * into a TempAppDir folder and go through readWith, which parses the arguments first and hands the
 * result to readIniSettings together with the default database path. The command-line, date and
 * placement tests call their functions directly and need no files.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRandomGenerator>

#include "mainwindow/Settings.h"
#include "testsupport/TempAppDir.h"

using namespace mainwindow;

namespace {

// Only compared as text: no test creates this file, so the default path has to come back without
// the file existing.
const QString kDefaultDb = QStringLiteral("/app/Datenbank/corvane.mdb");

// A null ini leaves the folder as it is, so a test can write its own files first or have none at
// all. An empty but non-null ini, such as "", still writes an empty Corvane.ini and so replaces
// the content of an earlier case.
IniReadResult readWith(const testsupport::TempAppDir &app, const QByteArray &ini,
                       const QStringList &args = {}, const QString &profil = {},
                       const QString &exe = QStringLiteral("corvane")) {
    if (!ini.isNull())
        app.writeFile("Corvane.ini", ini);
    // The folder is passed with a closing slash, which app.path() does not supply here.
    return readIniSettings(app.path() + "/", exe, profil, parseCommandLine(args), kDefaultDb);
}

}  // namespace

TEST(IniSettings, FileValuesBecomeTheSettings) {
    // The "no file" row shows the defaults: ClrDuplicate on, the other flags off, modem type and
    // port 1. A flag is on for a nonzero number, so 2 and -1 both count. Rundung=0.5 rounds to the
    // even 0 and stays off, where rounding half up would give 1 and switch it on. Unusable values
    // fall back to the default: ClrDuplicate=99999 stays on, Modemtyp=9 becomes 1, and Com=70000
    // becomes 1 while the valid Modemtyp=2 beside it is kept.
    const struct {
        const char *name;
        QByteArray ini;  // null: no file
        // expected
        bool clrDuplicate, modem, runden, zeilenfarbe, wertfarbe, cursor, achsen;
        int modemTyp, com;
    } cases[] = {
        {"no file", QByteArray(), true, false, false, false, false, false, false, 1, 1},
        {"modem on, ClrDuplicate missing", "[Startoptionen]\r\nModem=1\r\n", true, true, false,
         false, false, false, false, 1, 1},
        {"ClrDuplicate 0", "[Startoptionen]\r\nClrDuplicate=0\r\n", false, false, false, false,
         false, false, false, 1, 1},
        {"ClrDuplicate empty", "[Startoptionen]\r\nClrDuplicate=\r\n", true, false, false, false,
         false, false, false, 1, 1},
        {"Rundung 2", "[Tabellenoptionen]\r\nRundung=2\r\n", true, false, true, false, false, false,
         false, 1, 1},
        {"Rundung abc", "[Tabellenoptionen]\r\nRundung=abc\r\n", true, false, false, false, false,
         false, false, 1, 1},
        {"half rounds to even", "[Tabellenoptionen]\r\nRundung=0.5\r\nWertfarbe=1.5\r\n", true,
         false, false, false, true, false, false, 1, 1},
        {"flag out of range keeps default", "[Startoptionen]\r\nClrDuplicate=99999\r\n", true,
         false, false, false, false, false, false, 1, 1},
        {"all flags, other case",
         "[TABELLENOPTIONEN]\r\nrundung=1\r\nZEILENFARBE= 1\r\nWertfarbe=1\r\n"
         "[Grafikoptionen]\r\nCursor=1\r\nAchsenoptimierung=-1\r\n",
         true, false, true, true, true, true, true, 1, 1},
        {"port with leading blank", "[Schnittstelle]\r\nModemtyp= 3\r\nCom= 4\r\n", true, false,
         false, false, false, false, false, 3, 4},
        {"port values out of range or not numbers", "[Schnittstelle]\r\nModemtyp=9\r\nCom=abc\r\n",
         true, false, false, false, false, false, false, 1, 1},
        {"port beyond 16 bits", "[Schnittstelle]\r\nModemtyp=2\r\nCom=70000\r\n", true, false,
         false, false, false, false, false, 2, 1},
    };
    for (const auto &c : cases) {
        // A new folder for each case keeps the null ini of "no file" from picking up a Corvane.ini
        // left by another row.
        testsupport::TempAppDir app;
        const IniSettings s = readWith(app, c.ini).settings;
        EXPECT_EQ(s.bStartClrDuplicate, c.clrDuplicate) << c.name;
        EXPECT_EQ(s.bStartModem, c.modem) << c.name;
        EXPECT_EQ(s.bOptRunden, c.runden) << c.name;
        EXPECT_EQ(s.bOptZeilenfarbe, c.zeilenfarbe) << c.name;
        EXPECT_EQ(s.bOptWertfarbe, c.wertfarbe) << c.name;
        EXPECT_EQ(s.bOptGrafikCursor, c.cursor) << c.name;
        EXPECT_EQ(s.bOptAchsenoptimierung, c.achsen) << c.name;
        EXPECT_EQ(s.iModemTyp, c.modemTyp) << c.name;
        EXPECT_EQ(s.iComPort, c.com) << c.name;
        // No row has a Datenbank key, so the default path must survive whatever the other sections
        // contain.
        EXPECT_EQ(s.sDBPath, kDefaultDb) << c.name;
    }
}

// The database path: the file's Datenbank, replaced by an existing /DB=
// file only when the file names one.
TEST(IniSettings, DatabasePathFromFileAndCommandLine) {
    // One folder serves all cases because the database files must outlive them. That works only
    // since each row has a non-null ini, which rewrites Corvane.ini before reading.
    testsupport::TempAppDir app;
    // The blank in the folder name matters: the path must arrive whole both inside quotes and as
    // an unquoted argument.
    const QString other = app.writeFile("Other Site/site.mdb", "x");
    const QString typedCase = app.writeFile("Mixed/Site.MDB", "x");
    const QByteArray withDb = "[Verzeichnisse]\r\nDatenbank=/srv/kks/main.mdb\r\n";
    const struct {
        const char *name;
        QByteArray ini;
        QStringList args;
        QString db;
        QString missing;
    } cases[] = {
        {"no Datenbank, /DB= ignored", "", {"/DB=\"" + other + "\""}, kDefaultDb, ""},
        {"Datenbank only", withDb, {}, "/srv/kks/main.mdb", ""},
        {"/DB= existing", withDb, {"/DB=\"" + other + "\""}, other, ""},
        {"/db= lower case keeps the path's case",
         withDb,
         {"/db=\"" + typedCase + "\""},
         typedCase,
         ""},
        {"/DB= unquoted argument", withDb, {"/MODEM=0", "/DB=" + other}, other, ""},
        {"/DB= missing file",
         withDb,
         {"/DB=\"/nowhere/x.mdb\""},
         "/srv/kks/main.mdb",
         "/nowhere/x.mdb"},
        {"/DB= a folder", withDb, {"/DB=\"" + app.path() + "\""}, "/srv/kks/main.mdb", app.path()},
    };
    for (const auto &c : cases) {
        const IniReadResult r = readWith(app, c.ini, c.args);
        EXPECT_EQ(r.settings.sDBPath, c.db) << c.name;
        // The missing path is reported only when the file names a database and the /DB= target is
        // not a file, which includes an existing folder. The setting then stays at the file's
        // Datenbank. QString treats null and empty as equal, so "" here accepts either.
        EXPECT_EQ(r.missingDbPath, c.missing) << c.name;
    }
}

// A share the program cannot recognise as one is named in the file, with or
// without a database of its own.
TEST(IniSettings, DatenbankImNetzSaysTheDatabaseIsShared) {
    const struct {
        const char *name;
        QByteArray ini;
        bool imNetz;
    } cases[] = {
        {"missing", "[Verzeichnisse]\r\nDatenbank=/srv/kks/main.mdb\r\n", false},
        {"1, with the database",
         "[Verzeichnisse]\r\nDatenbank=/mnt/kks/main.mdb\r\nDatenbankImNetz=1\r\n", true},
        {"1, the program folder's database", "[Verzeichnisse]\r\nDatenbankImNetz=1\r\n", true},
        {"0", "[Verzeichnisse]\r\nDatenbankImNetz=0\r\n", false},
        {"other case", "[VERZEICHNISSE]\r\ndatenbankimnetz= 1\r\n", true},
        {"in another section", "[Startoptionen]\r\nDatenbankImNetz=1\r\n", false},
    };
    for (const auto &c : cases) {
        testsupport::TempAppDir app;
        // The key counts only under [Verzeichnisse]: the same line under [Startoptionen] leaves
        // the flag false. Letter case and a blank before the 1 make no difference.
        EXPECT_EQ(readWith(app, c.ini).settings.bDBImNetz, c.imNetz) << c.name;
    }
}

// For ZEB the port section comes from the executable's own settings file,
// whose name is found without regard to letter case.
TEST(IniSettings, ZebReadsThePortFromTheProgramsOwnFile) {
    testsupport::TempAppDir app;
    // The ports 2 and 5 differ from each other and from the default 1, so the value read tells
    // which file it came from. The calls below pass a null ini so that both files stay untouched.
    app.writeFile("Corvane.ini", "[Schnittstelle]\r\nCom= 2\r\n[Startoptionen]\r\nModem=1\r\n");
    app.writeFile("station.ini", "[Schnittstelle]\r\nCom= 5\r\nModemtyp= 4\r\n");

    IniSettings s = readWith(app, QByteArray(), {}, "ZEB", "corvane").settings;
    EXPECT_EQ(s.iComPort, 2) << "corvane finds Corvane.ini";
    EXPECT_TRUE(s.bStartModem);

    s = readWith(app, QByteArray(), {}, "ZEB", "station").settings;
    EXPECT_EQ(s.iComPort, 5);
    EXPECT_EQ(s.iModemTyp, 4);
    EXPECT_TRUE(s.bStartModem) << "other sections stay in Corvane.ini";

    // Same executable name as before but an empty profile: the port goes back from 5 to 2, so the
    // profile decides and the mere presence of station.ini does not.
    s = readWith(app, QByteArray(), {}, "", "station").settings;
    EXPECT_EQ(s.iComPort, 2) << "other profiles read Corvane.ini";
}

// Option names match in either letter case, and the first /DB= wins. An unclosed quote, a quote
// inside an unquoted value and an empty value all count as the option being absent, so the has
// flag stays false and the text empty. The modem switches are looser: they are found inside other
// text, as in "x/MODEM=1y", and both can be set at once, leaving the choice to the caller.
TEST(CommandLine, OptionsAndValues) {
    const struct {
        const char *name;
        QStringList args;
        bool hasDb;
        QString db;
        bool hasObject;
        QString object;
        bool hasDatum;
        QString datum;
        bool modem0, modem1;
    } cases[] = {
        {"empty", {}, false, "", false, "", false, "", false, false},
        {"quoted options in any order",
         {"/DATUM=\"12.03.06\"", "x", "/object=\"Leitung Nord\""},
         false,
         "",
         true,
         "Leitung Nord",
         true,
         "12.03.06",
         false,
         false},
        {"first occurrence counts",
         {"/DB=\"/a.mdb\"", "/DB=\"/b.mdb\""},
         true,
         "/a.mdb",
         false,
         "",
         false,
         "",
         false,
         false},
        {"unquoted argument with blanks",
         {"/Object=Leitung Süd"},
         false,
         "",
         true,
         "Leitung Süd",
         false,
         "",
         false,
         false},
        {"missing closing quote", {"/DB=\"/a.mdb"}, false, "", false, "", false, "", false, false},
        {"value with a quote", {"/DB=/a\"b.mdb"}, false, "", false, "", false, "", false, false},
        {"empty value", {"/DB=", "/OBJECT=\"\""}, false, "", false, "", false, "", false, false},
        {"both modem switches",
         {"/modem=0", "/MODEM=1"},
         false,
         "",
         false,
         "",
         false,
         "",
         true,
         true},
        {"modem switch inside other text",
         {"x/MODEM=1y"},
         false,
         "",
         false,
         "",
         false,
         "",
         false,
         true},
    };
    for (const auto &c : cases) {
        const CommandLine cl = parseCommandLine(c.args);
        // The raw line is the arguments joined by single blanks, with their quotes kept.
        EXPECT_EQ(cl.raw, c.args.join(' ')) << c.name;
        EXPECT_EQ(cl.hasDb, c.hasDb) << c.name;
        EXPECT_EQ(cl.db, c.db) << c.name;
        EXPECT_EQ(cl.hasObject, c.hasObject) << c.name;
        EXPECT_EQ(cl.object, c.object) << c.name;
        EXPECT_EQ(cl.hasDatum, c.hasDatum) << c.name;
        EXPECT_EQ(cl.datum, c.datum) << c.name;
        EXPECT_EQ(cl.modem0, c.modem0) << c.name;
        EXPECT_EQ(cl.modem1, c.modem1) << c.name;
    }
}

namespace {

// Returns 0 to maxLen characters; the + 1 is needed because bounded() excludes its upper limit.
// The alphabet is heavy in quotes, slashes, brackets, line ends and the letters of the option
// names, so that near-valid options and broken sections turn up often.
QString randomText(QRandomGenerator &rng, int maxLen) {
    static const QString alphabet =
        QStringLiteral("\"/=DBOJECTATUMdbojectatum01 .-\\[]\r\n\t;&HxÄ5");
    QString s;
    const int n = rng.bounded(maxLen + 1);
    for (int i = 0; i < n; ++i)
        s += alphabet.at(rng.bounded(alphabet.size()));
    return s;
}

}  // namespace

TEST(CommandLine, RandomLinesAndSettingsFilesNeverGiveAValueWithAQuote) {
    // The fixed seed gives the same 400 rounds on each run, so a failure can be repeated.
    QRandomGenerator rng(20261214);
    testsupport::TempAppDir app;
    app.writeFile("x.mdb", "x");
    for (int round = 0; round < 400; ++round) {
        QStringList args;
        const int n = rng.bounded(5);
        for (int i = 0; i < n; ++i)
            args << randomText(rng, 24);
        const CommandLine cl = parseCommandLine(args);
        for (const QString &v : {cl.db, cl.object, cl.datum})
            ASSERT_FALSE(v.contains('"')) << args.join('|').toStdString();
        // The has flag and the text must agree: an option never counts as given with an empty
        // value.
        EXPECT_EQ(cl.hasDb, !cl.db.isEmpty());

        // The random text may hold line ends and brackets, so it can break off a value or open a
        // section of its own. The ranges checked below must hold even then.
        QByteArray ini = "[Verzeichnisse]\r\nDatenbank=" + randomText(rng, 10).toLatin1() + "\r\n";
        for (const char *sec : {"Startoptionen", "Schnittstelle", "Tabellenoptionen"})
            ini += QByteArray("[") + sec + "]\r\n" + randomText(rng, 40).toLatin1() + "\r\n";
        const IniSettings s = readWith(app, ini, args).settings;
        ASSERT_GE(s.iModemTyp, 1);
        ASSERT_LE(s.iModemTyp, 5);
        ASSERT_GE(s.iComPort, 1);
        // A /DB= path may become the setting only if it is an existing file; when the file's
        // Datenbank or the default is used instead, there is nothing to check.
        if (cl.hasDb && s.sDBPath == cl.db)
            ASSERT_TRUE(QFileInfo(cl.db).isFile());
    }
}

// Only the separator is taken from the sample. Day stays before month even for "12/31/26", and a
// sample without a slash, such as "2026-12-31", gets dots.
TEST(DateFormats, SlashOrDotFromTheShortDate) {
    EXPECT_EQ(dateFormats("12/31/26").date, "dd/MM/yy");
    EXPECT_EQ(dateFormats("12/31/26").dateTime, "dd/MM/yy HH:mm");
    EXPECT_EQ(dateFormats("31.12.26").date, "dd.MM.yy");
    EXPECT_EQ(dateFormats("2026-12-31").dateTime, "dd.MM.yy HH:mm");
}

// A stored rectangle is used only in state 0, which is also what an unreadable or out-of-range
// state becomes; states 1 and 2 keep the default rectangle. The splitter is read in each state and
// falls back to 777 when empty or not a number.
TEST(Placement, FromStoreAndScreen) {
    // Exactly the smallest screen that gets the 1000 x 700 default. One pixel narrower gives 795 x
    // 550, cut to the screen in each direction separately: 699 x 600 yields 699 x 550.
    const QSize big(1024, 768);
    const struct {
        const char *name;
        StoredPlacement stored;
        QSize screen;
        int state;
        QRect rect;
        qint32 splitter;
    } cases[] = {
        {"first start: room for the tree's names beside a table", {}, big, 0,
         QRect(0, 0, 1000, 700), 777},
        {"first start below 1024 x 768", {}, QSize(1023, 768), 0, QRect(0, 0, 795, 550), 777},
        {"first start on a small screen", {}, QSize(640, 480), 0, QRect(0, 0, 640, 480), 777},
        {"narrow only", {}, QSize(699, 600), 0, QRect(0, 0, 699, 550), 777},
        {"stored normal",
         {"0", "1500", "3000", "9000", "6000", "2400"},
         big,
         0,
         QRect(100, 200, 600, 400),
         2400},
        {"stored maximised: default rectangle, splitter still read",
         {"2", "1500", "3000", "9000", "6000", "2400"},
         big,
         2,
         QRect(0, 0, 1000, 700),
         2400},
        {"minimised: nothing but the splitter read",
         {"1", "1500", "3000", "9000", "6000", ""},
         big,
         1,
         QRect(0, 0, 1000, 700),
         777},
        {"state not a number",
         {"max", "1500", "3000", "9000", "6000", ""},
         big,
         0,
         QRect(100, 200, 600, 400),
         777},
        {"state out of range", {"7", "", "", "", "", ""}, big, 0, QRect(0, 0, 1000, 700), 777},
        {"height beyond 16 bits",
         {"0", "15", "15", "9000", "40000", "x"},
         big,
         0,
         QRect(1, 1, 600, 0),
         777},
    };
    for (const auto &c : cases) {
        // With 15 twips per pixel, the stored 1500, 3000, 9000, 6000 become left 100, top 200,
        // width 600, height 400, while the splitter stays in twips. A height of 40000 does not fit
        // 16 bits and gives 0, not the default 700, with the other three values still used.
        const Placement p = computePlacement(c.stored, c.screen, 15, 777);
        EXPECT_EQ(p.state, c.state) << c.name;
        EXPECT_EQ(p.normalPx, c.rect) << c.name;
        EXPECT_EQ(p.splitterTwips, c.splitter) << c.name;
    }
}
