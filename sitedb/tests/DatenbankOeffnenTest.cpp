// Opening as SQLite itself opens a file: a write-ahead log left by an
// interrupted checkpoint is replayed, a database another connection holds is
// waited for a bounded time and a due upgrade that cannot run fails loudly,
// and a switch to a file that cannot be opened keeps the database open before.
#include <gtest/gtest.h>

#include <QDebug>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cerrno>
#include <functional>
#include <iostream>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DatenbankTestHilfen.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/LogCapture.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"

namespace {

QByteArray dateiInhalt(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 3000 readings of seven sensors into the main connection's open
// transaction: more pages than the short check reads.
::testing::AssertionResult dreitausendMesswerte() {
    QSqlQuery q(dbMain());
    if (!q.prepare(QStringLiteral("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E) "
                                  "VALUES (?, ?, ?)")))
        return ::testing::AssertionFailure() << q.lastError().text().toStdString();
    for (int i = 0; i < 3000; ++i) {
        q.addBindValue(1 + i % 7);
        q.addBindValue(QStringLiteral("2024-03-01 06:%1:00").arg(i % 60, 2, 10, QChar('0')));
        q.addBindValue(i * 1.5);
        if (!q.exec())
            return ::testing::AssertionFailure() << "reading " << i << ": "
                                                 << q.lastError().text().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// A connection of a test of its own on `pfad`, closed and removed with it.
class Verbindung {
public:
    explicit Verbindung(const QString &pfad) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(pfad);
        m_ok = db.open();
    }
    ~Verbindung() {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool ok() const { return m_ok; }
    bool ausfuehren(const QString &sql) {
        QSqlQuery q(QSqlDatabase::database(kName, false));
        return q.exec(sql);
    }

private:
    inline static const QString kName = QStringLiteral("test_zweite");
    bool m_ok = false;
};

class WartezeitKurz {
public:
    WartezeitKurz() { DB_Wartezeit(200); }
    ~WartezeitKurz() { DB_Wartezeit(5000); }
};

qint64 zahl(const QString &sql) {
    QSqlQuery q(dbMain());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

TEST(Oeffne_Datenbank, UnterbrochenerCheckpointWirdNachgeholt) {
    FixtureDb quelle(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    ASSERT_TRUE(quelle.ok());
    QTemporaryDir kopie;
    const QString ziel = kopie.filePath(QStringLiteral("corvane.mdb"));
    {
        // Rows and a schema change (page 1) only in the log, as a crash
        // before the checkpoint leaves them.
        Verbindung v(quelle.path());
        ASSERT_TRUE(v.ok());
        ASSERT_TRUE(v.ausfuehren(QStringLiteral("PRAGMA journal_mode=WAL")));
        ASSERT_TRUE(v.ausfuehren(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        ASSERT_TRUE(v.ausfuehren(QStringLiteral("CREATE TABLE Notiz (x INTEGER)")));
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(v.ausfuehren(
                QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Bereich %1')").arg(i)));
        ASSERT_TRUE(QFile::copy(quelle.path(), ziel));
        ASSERT_TRUE(
            QFile::copy(quelle.path() + QStringLiteral("-wal"), ziel + QStringLiteral("-wal")));
    }
    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = ziel;
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer")), 300);
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.1b"));
    DB_Schliessen();
}

TEST(Oeffne_Datenbank, ErneutesOeffnenEinerErweitertenDateiProtokolliertNichts) {
    FixtureDb alt(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    ASSERT_TRUE(alt.ok());
    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = alt.path();
    ASSERT_TRUE(Oeffne_Datenbank());
    DB_Schliessen();
    // The columns added by the first opening are found, not added again.
    dbtest::LogMitschnitt log;
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_TRUE(log.zeilen.isEmpty()) << log.zeilen.join('\n').toStdString();
    EXPECT_TRUE(ui.messages().empty());
    DB_Schliessen();
}

TEST(Oeffne_Datenbank, GesperrteDatenbankMeldetUndScheitertDannWirdSieErweitert) {
    WartezeitKurz kurz;
    FixtureDb alt(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    ASSERT_TRUE(alt.ok());
    FixtureDb offen;
    ASSERT_TRUE(offen.ok());
    offen.addBereich(QStringLiteral("offen"));
    const QByteArray vorher = dateiInhalt(alt.path());
    {
        Verbindung sperre(alt.path());
        ASSERT_TRUE(sperre.ok());
        ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("BEGIN IMMEDIATE")));

        testsupport::ScopedFakeUi ui;
        Programm.sDBPath = alt.path();
        EXPECT_FALSE(Oeffne_Datenbank());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text,
                  Meldung_Bauen(meldung::KeinExklusiverZugriff, QString()).text);
        // The database open before still answers.
        EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer")), 1);
        ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("ROLLBACK")));
    }
    EXPECT_EQ(dateiInhalt(alt.path()), vorher);

    testsupport::ScopedFakeUi ui;
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.1b"));
    EXPECT_TRUE(dbtest::spalten(QStringLiteral("Sensoren")).contains(QStringLiteral("DX")));
}

// A step whose write lock another program holds longer than the wait: the
// step asks for the lock before it reads or adds anything, so the user is
// told once that the database is not his alone (message 38), with nothing
// of the step written; the version stays. A point column that SQLite
// itself refuses inside the lock (here the table has become a view) gets
// the box naming the column, the database and the cause, with the
// exclamation mark of the program's other failure boxes, and nothing of the
// step stays.
TEST(Oeffne_Datenbank, SchrittOhneSperreMeldet38SpalteAbgelehntNenntDieSpalte) {
    WartezeitKurz kurz;
    FixtureDb alt(QStringLiteral("V1.1a"), FixtureDb::FileOnly);
    ASSERT_TRUE(alt.ok());
    FixtureDb offen;
    ASSERT_TRUE(offen.ok());
    {
        Verbindung sperre(alt.path());
        ASSERT_TRUE(sperre.ok());
        // The guarded additions have nothing to do: the point columns' step
        // is the first to write.
        ASSERT_TRUE(sperre.ausfuehren(
            QStringLiteral("ALTER TABLE MP_DFU ADD COLUMN bIsCorrosionmeter INTEGER DEFAULT 0")));
        ASSERT_TRUE(sperre.ausfuehren(
            QStringLiteral("ALTER TABLE VL_PGM ADD COLUMN bIsSMSSpare INTEGER DEFAULT 0")));
        ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("BEGIN IMMEDIATE")));

        testsupport::ScopedFakeUi ui;
        Programm.sDBPath = alt.path();
        EXPECT_FALSE(Oeffne_Datenbank());
        ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(ui.messages()[0].text,
                  Meldung_Bauen(meldung::KeinExklusiverZugriff, QString()).text);
        ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("ROLLBACK")));
    }
    ASSERT_TRUE(alt.connect());
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.1a"));
    EXPECT_FALSE(dbtest::spalten(QStringLiteral("Messpunkte")).contains(QStringLiteral("LKS")));
    DB_Schliessen();

    // Inside the step's lock, on the opening's own connection, the points
    // become a view, which SQLite gives no column.
    DB_SetUmbauHalt([](const QString &schritt, Umbaupunkt punkt) {
        if (schritt != QLatin1String("DBUpdate_V11b") || punkt != Umbaupunkt::Gesperrt)
            return;
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (!name.startsWith(QLatin1String("dbMain_neu_")))
                continue;
            QSqlQuery q(QSqlDatabase::database(name, false));
            EXPECT_TRUE(q.exec(QStringLiteral("ALTER TABLE Messpunkte RENAME TO Punkte")));
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE VIEW Messpunkte AS SELECT * FROM Punkte")));
        }
    });
    testsupport::ScopedFakeUi ui;
    EXPECT_FALSE(Oeffne_Datenbank());
    DB_SetUmbauHalt({});
    ASSERT_FALSE(ui.messages().empty());
    const testsupport::UiCall box = ui.messages()[0];
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("Die Spalte LKS kann nicht an die Tabelle Messpunkte der Datenbank\r\n") +
        QDir::toNativeSeparators(alt.path()) + QStringLiteral("\r\nangefügt werden.\r\n\r\n")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("Cannot add a column to a view")))
        << box.text.toStdString();
    EXPECT_EQ(box.style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(box.title, QStringLiteral("Corvane"));
    ASSERT_TRUE(alt.connect());
    EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.1a"));
    EXPECT_TRUE(dbtest::tabelleDa(QStringLiteral("Messpunkte")));
    EXPECT_FALSE(dbtest::spalten(QStringLiteral("Messpunkte")).contains(QStringLiteral("LKS")));
    DB_Schliessen();
}

// A page that the opening does not read: the short check opens the file
// (its time does not grow with the file); the full check, which the start
// after an unclean end and a file new to the run get, and the compaction
// find the damage, say so once and leave the file as it was.
TEST(Oeffne_Datenbank, NurDieVollePruefungLiestJedeSeite) {
    QString pfad;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    pfad = db.path();
    {
        DbTransaktion t(dbMain());
        ASSERT_TRUE(dreitausendMesswerte());
        ASSERT_TRUE(t.commit());
    }
    DB_Schliessen();
    ASSERT_TRUE(FixtureDb::damageTable(pfad, QStringLiteral("SensorMW")));
    const QByteArray beschaedigt = dateiInhalt(pfad);

    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = pfad;
    ASSERT_TRUE(Oeffne_Datenbank(DateiPruefung::Kurz));
    EXPECT_TRUE(ui.messages().empty());
    DB_Schliessen();
    EXPECT_EQ(dateiInhalt(pfad), beschaedigt);

    EXPECT_FALSE(Oeffne_Datenbank(DateiPruefung::Voll));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, Meldung_Bauen(meldung::KeineDatenbank, pfad).text);
    EXPECT_EQ(dateiInhalt(pfad), beschaedigt);

    DB_Komprimieren(pfad);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(dateiInhalt(pfad), beschaedigt);
    EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(pfad)));
}

// A file another program holds under an exclusive lock (in the rollback
// journal's mode, where that keeps even readers out) is there: it is
// reported as locked, in German alone, so the user ends the other
// program; not as missing (which would send the user to correct the path),
// nor as an upgrade (message 38), which a current file does not need.
TEST(Oeffne_Datenbank, ExklusivGehalteneDateiWirdAlsGesperrtGemeldet) {
    WartezeitKurz kurz;
    FixtureDb neu(QStringLiteral("V1.1b"), FixtureDb::FileOnly);
    ASSERT_TRUE(neu.ok());
    {
        // Brought up to date first: nothing is due for the profile.
        Programm.sDBPath = neu.path();
        testsupport::ScopedFakeUi ui;
        ASSERT_TRUE(Oeffne_Datenbank());
        DB_Schliessen();
    }
    FixtureDb offen;
    ASSERT_TRUE(offen.ok());
    offen.addBereich(QStringLiteral("offen"));
    Verbindung sperre(neu.path());
    ASSERT_TRUE(sperre.ok());
    ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("PRAGMA journal_mode=DELETE")));
    ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
    ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("BEGIN EXCLUSIVE")));

    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = neu.path();
    EXPECT_FALSE(Oeffne_Datenbank());
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString text = ui.messages()[0].text;
    EXPECT_NE(text, Meldung_Bauen(meldung::KeinExklusiverZugriff, QString()).text);
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(neu.path()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Die Datenbank ist gesperrt"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("database is locked"))) << text.toStdString();
    EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer")), 1);
    ASSERT_TRUE(sperre.ausfuehren(QStringLiteral("ROLLBACK")));
}

// An upgrade that is due and cannot be written because the disk is full
// (SQLite's writes failing as on a full disk) is reported as such, not as
// another program's lock (message 38); the file stays as it was.
TEST(Oeffne_Datenbank, ErweiterungAufVollemDatentraegerNenntDenDatentraeger) {
    FixtureDb alt(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    ASSERT_TRUE(alt.ok());
    FixtureDb offen;
    ASSERT_TRUE(offen.ok());
    const QByteArray vorher = dateiInhalt(alt.path());
    {
        testsupport::SqliteStoerung voll(alt.path());
        ASSERT_TRUE(voll.bereit());
        std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art() << std::endl;
        voll.stoereAb(1);
        testsupport::ScopedFakeUi ui;
        Programm.sDBPath = alt.path();
        EXPECT_FALSE(Oeffne_Datenbank());
        EXPECT_GT(voll.gescheitert(), 0);
        ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
        const QString text = ui.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Corvane will Ihre Datenbank erweitern")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Der Datenträger der Datenbank ist voll.")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("disk is full"))) << text.toStdString();
    }
    EXPECT_EQ(dateiInhalt(alt.path()), vorher);
}

// A database on a real full disk (a small tmpfs), closed cleanly before:
// SQLite cannot even make the shared-memory file it reads with. The
// opening says that the disk is full, not that there is no database.
TEST(Oeffne_Datenbank, VollerDatentraegerWirdAlsSolcherGemeldet) {
    testsupport::KleinesDateisystem fs(1024);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
    FixtureDb neu(QStringLiteral("V1.1b"), FixtureDb::FileOnly);
    ASSERT_TRUE(neu.ok());
    const QString pfad = fs.pfad() + QStringLiteral("/corvane.mdb");
    ASSERT_TRUE(QFile::copy(neu.path(), pfad));
    FixtureDb offen;
    ASSERT_TRUE(offen.ok());
    ASSERT_TRUE(fs.fuelle(0));

    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = pfad;
    EXPECT_FALSE(Oeffne_Datenbank());
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString text = ui.messages()[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(pfad))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Der Datenträger der Datenbank ist voll.")))
        << text.toStdString();
    EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer")), 0);

    fs.leere();
    ui.clear();
    EXPECT_TRUE(Oeffne_Datenbank());
    EXPECT_TRUE(ui.messages().empty());
    DB_Schliessen();
}

TEST(Oeffne_Datenbank, WechselZuNichtOeffenbarerDateiBehaeltDieAlte) {
    FixtureDb neu(QStringLiteral("V1.1b"), FixtureDb::FileOnly);
    ASSERT_TRUE(neu.ok());
    FixtureDb offen;
    ASSERT_TRUE(offen.ok());
    offen.addBereich(QStringLiteral("offen"));
    // The log's place is taken by a folder: SQLite cannot open the file,
    // though its first bytes look like a site database.
    ASSERT_TRUE(QDir().mkpath(neu.path() + QStringLiteral("-wal")));
    const QStringList dateienVorher = QDir(neu.folder()).entryList(QDir::AllEntries);

    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = neu.path();
    EXPECT_FALSE(Oeffne_Datenbank());
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(dbMain().isOpen());
    EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer")), 1);
    EXPECT_EQ(QDir(neu.folder()).entryList(QDir::AllEntries), dateienVorher);
}

}  // namespace

namespace {

// The file a switch goes to, laid out afresh before each try: the bytes of
// `vorlage` under `pfad`, without a log or index left by a try before.
void legeNeuAn(const QString &pfad, const QByteArray &vorlage) {
    for (const char *endung : {"", "-wal", "-shm", "-journal"})
        QFile::remove(pfad + QLatin1String(endung));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(vorlage), vorlage.size());
}

// The database open before a switch, as a test lays it out: one area.
const QString kBereichVorher = QStringLiteral("offen");

struct DatenbankVorher : FixtureDb {
    DatenbankVorher() {
        if (ok())
            addBereich(kBereichVorher);
    }
};

// The bytes of a closed site database at `version`.
QByteArray dateiDerVersion(const QString &version) {
    FixtureDb alt(version, FixtureDb::FileOnly);
    return alt.ok() ? dateiInhalt(alt.path()) : QByteArray();
}

// Whether dbMain is open on `pfad` and answers.
bool offenAuf(const QString &pfad) {
    return dbMain().isOpen() && dbMain().databaseName().contains(pfad) &&
           zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer")) >= 0;
}

// One switch from the open database `vorher` to `pfad`, checked: refused
// with one message that names the file and `ursache` (never message 9,
// which sends the user to correct the path), the database before still
// open and answering; or taken without a word. Returns whether it was
// taken.
bool wechsleUndPruefe(const QString &pfad, const QString &vorher, const QString &ursache,
                      const std::function<void()> &vorDemWechsel,
                      const std::function<void()> &nachDemWechsel) {
    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = pfad;
    // The undefined-behaviour sanitizer checks the first call of a virtual
    // member on each type by reading the object's type through a pipe; with
    // no descriptor left that read fails and the call counts as one on a
    // wrong type. Calls before the limit let it know the types the failing
    // switch calls on (the dialogs, the log).
    (void)platform::ui().owner();
    {
        QString log;
        QDebug(&log) << pfad << 1;
    }
    vorDemWechsel();
    const bool genommen = Oeffne_Datenbank();
    nachDemWechsel();
    if (genommen) {
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
        EXPECT_TRUE(offenAuf(pfad));
        EXPECT_EQ(Get_DBVersion(), QStringLiteral("V1.1b"));
        return true;
    }
    EXPECT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
    if (!ui.messages().empty()) {
        const QString text = ui.messages()[0].text;
        EXPECT_NE(text, Meldung_Bauen(meldung::KeineDatenbank, pfad).text);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(pfad))) << text.toStdString();
        EXPECT_TRUE(text.contains(ursache)) << text.toStdString();
    }
    EXPECT_TRUE(offenAuf(vorher));
    EXPECT_EQ(dbtest::wert(QStringLiteral("SELECT Name FROM Eigentuemer"), {}).toString(),
              kBereichVorher);
    return false;
}

}  // namespace

// The full check finds something wrong. Where the system refused a read
// during it (SQLite's check goes on past a page it cannot read and lists
// it among its findings), at each read of the check that gives findings:
// the read error is told, naming the file, never message 9. Only the
// check's own findings with every read made are a damaged file (message
// 9), also when a read of the same file was refused before, in an opening
// given up for it.
TEST(Oeffne_Datenbank, DieVollePruefungNenntDenLesefehlerNichtIhreBefunde) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    {
        DbTransaktion t(dbMain());
        ASSERT_TRUE(dreitausendMesswerte());
        // Texts longer than a page: the check reads their overflow pages
        // as a list, and names one it cannot read without a result code.
        for (int i = 0; i < 20; ++i)
            ASSERT_GT(db.addBereich(QStringLiteral("Bereich %1 ").arg(i) + QString(9000, 'x')), 0);
        ASSERT_TRUE(t.commit());
    }
    const QString pfad = db.path();
    DB_Schliessen();
    const QByteArray heil = dateiInhalt(pfad);
    ASSERT_TRUE(FixtureDb::damageTable(pfad, QStringLiteral("SensorMW")));
    const QByteArray beschaedigt = dateiInhalt(pfad);
    legeNeuAn(pfad, heil);
    const QString satz = QString::fromUtf8(testsupport::systemursache(EIO).satz);
    const QString meldung9 = Meldung_Bauen(meldung::KeineDatenbank, pfad).text;
    testsupport::SqliteStoerung schicht(pfad);
    ASSERT_TRUE(schicht.bereit());
    Programm.sDBPath = pfad;

    int befunde = 0;
    int k = 1;
    for (bool gestoert = true; gestoert; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k);
        ASSERT_LT(k, 2000) << "the check never passes";
        legeNeuAn(pfad, heil);
        testsupport::ScopedFakeUi ui;
        testsupport::LogCapture log("corvane.sitedb");
        schicht.stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
        const bool genommen = Oeffne_Datenbank(DateiPruefung::Voll);
        gestoert = schicht.gescheitert() > 0;
        schicht.aufheben();
        if (genommen) {
            DB_Schliessen();
            continue;
        }
        if (log.lines.filter(QStringLiteral("quick_check")).filter(QStringLiteral("***")).isEmpty())
            continue;  // the check itself failed: told as every failed statement is
        ++befunde;
        ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
        const QString text = ui.messages()[0].text;
        EXPECT_NE(text.toStdString(), meldung9.toStdString());
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(pfad)) && text.contains(satz))
            << text.toStdString();
    }
    EXPECT_GT(befunde, 0) << "no read refused during the check gave findings";
    std::cout << "[ fault    ] EIO on one read below SQLite at each read of the full check: "
              << k - 1 << " openings, " << befunde << " with the check's findings" << std::endl;

    // The file really damaged; an opening before met a refused read.
    legeNeuAn(pfad, beschaedigt);
    {
        testsupport::ScopedFakeUi ui;
        schicht.stoereLesenAb(1, true, testsupport::SqliteStoerung::Ebene::System);
        EXPECT_FALSE(Oeffne_Datenbank(DateiPruefung::Voll));
        ASSERT_GT(schicht.gescheitert(), 0);
        schicht.aufheben();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.contains(satz)) << ui.messageTexts()[0].toStdString();
    }
    testsupport::ScopedFakeUi ui;
    EXPECT_FALSE(Oeffne_Datenbank(DateiPruefung::Voll));
    ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ui.messages()[0].text, meldung9);
    EXPECT_EQ(dateiInhalt(pfad), beschaedigt);
}

// A switch to a database whose disk is full or failing from its k-th write
// on, for every k of the opening (the check, each upgrade step, dbMain's own
// opening): refused, told as a full or failing disk with the file's name,
// the database open before stays open. Faults: a real small tmpfs filled
// to k pages before the switch (SQLite's shared-memory file included), and
// SQLite's writes failing with ENOSPC or EIO from the k-th on.
TEST(Oeffne_Datenbank, WechselAufVollenOderGestoertenDatentraegerBeiJedemSchreibvorgang) {
    const QByteArray vorlage = dateiDerVersion(QStringLiteral("V1.0"));
    ASSERT_FALSE(vorlage.isEmpty());
    DatenbankVorher offen;
    ASSERT_TRUE(offen.ok());
    const QString vorher = offen.path();

    enum class Art {
        Tmpfs,
        Voll,
        EinAusgabe
    };
    const struct {
        Art art;
        const char *ursache;
    } faelle[] = {
        {Art::Tmpfs, "Der Datenträger der Datenbank ist voll."},
        {Art::Voll, "Der Datenträger der Datenbank ist voll."},
        {Art::EinAusgabe, "(Ein-/Ausgabefehler)"},
    };
    for (const auto &f : faelle) {
        std::optional<testsupport::KleinesDateisystem> fs;
        QTemporaryDir ordner;
        QString pfad = ordner.filePath(QStringLiteral("neu.mdb"));
        if (f.art == Art::Tmpfs) {
            fs.emplace(1024);
            if (!fs->bereit()) {
                std::cout << "[ skipped  ] no tmpfs can be mounted here" << std::endl;
                continue;
            }
            pfad = fs->pfad() + QStringLiteral("/neu.mdb");
        }
        legeNeuAn(pfad, vorlage);
        std::optional<testsupport::SqliteStoerung> schicht;
        if (f.art != Art::Tmpfs) {
            schicht.emplace(pfad);
            ASSERT_TRUE(schicht->bereit());
        }
        const char *fehlerart = f.art == Art::Tmpfs ? testsupport::KleinesDateisystem::art()
                                                    : testsupport::SqliteStoerung::art();
        int k = 0;
        for (bool genommen = false; !genommen; ++k) {
            SCOPED_TRACE(testing::Message() << fehlerart << ", " << f.ursache << ", k = " << k);
            ASSERT_LT(k, 400) << "the opening never succeeds";
            legeNeuAn(pfad, vorlage);
            bool gestoert = true;
            genommen = wechsleUndPruefe(
                pfad, vorher, QString::fromUtf8(f.ursache),
                [&] {
                    if (fs)
                        ASSERT_TRUE(fs->fuelle(qint64(k) * 4096));
                    else
                        schicht->stoereAb(k + 1,
                                          f.art == Art::Voll
                                              ? testsupport::SqliteStoerung::Art::Voll
                                              : testsupport::SqliteStoerung::Art::EinAusgabe);
                },
                [&] {
                    if (fs) {
                        fs->leere();
                    } else {
                        gestoert = schicht->gescheitert() > 0;
                        schicht->aufheben();
                    }
                });
            if (genommen) {
                // Back to the database before, for the next k.
                Programm.sDBPath = vorher;
                testsupport::ScopedFakeUi ui;
                ASSERT_TRUE(Oeffne_Datenbank());
                if (gestoert && !fs)
                    genommen = false;  // a write failed that the opening may pass over
            }
        }
        std::cout << "[ fault    ] " << fehlerart << " (" << f.ursache << "): " << k << " switches"
                  << std::endl;
    }
}

// A switch whose opening of a file the system refuses (too many open
// files), at each opening in turn: the check's, that of the connection
// holding the database before, dbMain's own on the new file. Faults: a limit
// on the process's descriptors from the lowest free one up, which moves the
// refusal on by one file each time (the files dbMain gives back leave room
// for its own opening, so this never reaches dbMain's), and SQLite's
// openings of the new file's files refused from the k-th on, which reaches
// dbMain's too: then dbMain goes back to the file before. Refused with one
// message that names the file and the system's reason (not message 9), the
// database before stays open and answers; or taken.
TEST(Oeffne_Datenbank, WechselBehaeltDieAlteWennEineDateiNichtZuOeffnenIst) {
    const QByteArray vorlage = dateiDerVersion(QStringLiteral("V1.1b"));
    ASSERT_FALSE(vorlage.isEmpty());
    DatenbankVorher offen;
    ASSERT_TRUE(offen.ok());
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("neu.mdb"));
    const QString grund = QStringLiteral("es sind zu viele Dateien geöffnet");
    rlimit grenzeVorher{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &grenzeVorher), 0);
    const int ersteFreie = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(ersteFreie, 0);
    ::close(ersteFreie);

    enum class Art {
        Grenze,
        Schicht
    };
    for (const Art art : {Art::Grenze, Art::Schicht}) {
        const char *fehlerart = art == Art::Grenze
                                    ? "RLIMIT_NOFILE (EMFILE from the next descriptor)"
                                    : testsupport::SqliteStoerung::art();
        std::optional<testsupport::SqliteStoerung> schicht;
        if (art == Art::Schicht) {
            legeNeuAn(pfad, vorlage);
            schicht.emplace(pfad);
            ASSERT_TRUE(schicht->bereit());
        }
        int k = 1;
        for (bool genommen = false; !genommen; ++k) {
            SCOPED_TRACE(testing::Message() << fehlerart << ", k = " << k);
            ASSERT_LT(k, 40) << "the opening never succeeds";
            legeNeuAn(pfad, vorlage);
            genommen = wechsleUndPruefe(
                pfad, offen.path(), grund,
                [&] {
                    if (schicht) {
                        schicht->stoereOeffnenAb(k);
                        return;
                    }
                    rlimit knapp = grenzeVorher;
                    knapp.rlim_cur = rlim_t(ersteFreie + k - 1);
                    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &knapp), 0);
                },
                [&] {
                    if (schicht)
                        schicht->aufheben();
                    else
                        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &grenzeVorher), 0);
                });
            if (genommen) {
                Programm.sDBPath = offen.path();
                testsupport::ScopedFakeUi ui;
                ASSERT_TRUE(Oeffne_Datenbank());
            }
        }
        std::cout << "[ fault    ] " << fehlerart << ": " << k - 1 << " switches" << std::endl;
    }
}

// A refused opening is told by the cause of the refused call itself, though
// a later call (the close of the refused file) leaves another errno behind:
// for the opening of a database, a connection of its own for long work and
// the compaction's opening.
TEST(Oeffnung, DieUrsacheIstDieDesAbgelehntenAufrufsNichtDieEinesSpaeteren) {
    const QByteArray vorlage = dateiDerVersion(QStringLiteral("V1.1b"));
    ASSERT_FALSE(vorlage.isEmpty());
    DatenbankVorher offen;
    ASSERT_TRUE(offen.ok());
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("neu.mdb"));
    const QString anzeige = QDir::toNativeSeparators(pfad);
    const struct Fall {
        const char *name;
        int systemFehler;  // the refused opening's
        int danach;        // what a later call leaves in errno
        DbFehlerart art;
        // What the messages say of the cause.
        QString grund;
    } faelle[] = {
        {"no right to open it", EACCES, ENOSPC, DbFehlerart::Schreibschutz,
         QStringLiteral("Die Datenbank ist schreibgeschützt")},
        {"input/output error", EIO, EACCES, DbFehlerart::EinAusgabe,
         QStringLiteral("(Ein-/Ausgabefehler)")},
        {"too many open files", EMFILE, EIO, DbFehlerart::ZuVieleDateien,
         QStringLiteral("lässt sich nicht öffnen: es sind zu viele Dateien geöffnet.")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        legeNeuAn(pfad, vorlage);
        testsupport::SqliteStoerung schicht(pfad);
        ASSERT_TRUE(schicht.bereit());

        {
            SCOPED_TRACE("the opening of a database");
            testsupport::ScopedFakeUi ui;
            Programm.sDBPath = pfad;
            schicht.stoereOeffnenAb(1, f.systemFehler, f.danach);
            EXPECT_FALSE(Oeffne_Datenbank());
            EXPECT_GT(schicht.gescheitert(), 0);
            schicht.aufheben();
            ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
            const QString text = ui.messages()[0].text;
            if (f.art == DbFehlerart::Schreibschutz)
                EXPECT_EQ(text, Meldung_Bauen(meldung::KeinSchreibzugriff, pfad).text);
            else
                EXPECT_TRUE(text.contains(anzeige) && text.contains(f.grund)) << text.toStdString();
            EXPECT_TRUE(offenAuf(offen.path()));
        }
        {
            SCOPED_TRACE("a connection of its own");
            schicht.stoereOeffnenAb(1, f.systemFehler, f.danach);
            const DbFehlerWache wache;
            const EigeneVerbindung eigene({pfad, QString()});
            schicht.aufheben();
            EXPECT_FALSE(eigene.ok());
            EXPECT_EQ(wache.erster().art, f.art);
            EXPECT_EQ(wache.erster().systemFehler, f.systemFehler);
            EXPECT_TRUE(wache.erster().meldung().contains(f.grund))
                << wache.erster().meldung().toStdString();
        }
        {
            SCOPED_TRACE("the compaction");
            testsupport::ScopedFakeUi ui;
            schicht.stoereOeffnenAb(1, f.systemFehler, f.danach);
            DB_Komprimieren(pfad);
            schicht.aufheben();
            ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
            const QString text = ui.messages()[0].text;
            EXPECT_TRUE(text.contains(QStringLiteral("Schritt: Öffnen der Datenbank")) &&
                        text.contains(QStringLiteral("Grund: ")) && text.contains(f.grund))
                << text.toStdString();
            EXPECT_EQ(dateiInhalt(pfad), vorlage);
        }
    }
    Programm.sDBPath = offen.path();
}

namespace {

// Whether dbMain writes: a row written and taken away again.
bool dbMainSchreibt() {
    QSqlQuery q(dbMain());
    return q.exec(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Schreibprobe')")) &&
           q.exec(QStringLiteral("DELETE FROM Eigentuemer WHERE Name = 'Schreibprobe'"));
}

// Where a start or a switch sets out from: no database open (the start),
// or the database before, with one area, open as dbMain (the switch).
struct Ausgangslage {
    explicit Ausgangslage(bool wechsel) {
        if (wechsel)
            offen.emplace();
    }
    bool ok() const { return !offen || offen->ok(); }
    // Back to it after an opening.
    void herstellen() {
        if (!offen) {
            DB_Schliessen();
            return;
        }
        Programm.sDBPath = offen->path();
        testsupport::ScopedFakeUi ui;
        ASSERT_TRUE(Oeffne_Datenbank());
    }
    // After a refused opening it is as it was: the database before open
    // and writing, or none open.
    void geblieben() const {
        if (!offen) {
            EXPECT_FALSE(dbMain().isOpen());
            return;
        }
        EXPECT_TRUE(offenAuf(offen->path()));
        EXPECT_TRUE(dbMainSchreibt());
    }
    std::optional<DatenbankVorher> offen;
};

}  // namespace

// One call of open() for a file of the database refused by the system, at
// each call of the opening in turn (the check's, the upgrades', the table's
// and dbMain's; SQLite then opens a file it may not open for writing
// read-only, or reports one it could neither make nor read as not found),
// with each cause: at the start (no database open) and in a switch. Either
// the opening goes through and dbMain writes, or it is refused with one
// message naming the file and the cause the system gave (not the later
// failure SQLite reports), and the database open before stays open and
// writes.
TEST(Oeffne_Datenbank, StartUndWechselBeiJedemOpenMitJedemSystemfehler) {
    const QByteArray vorlage = dateiDerVersion(QStringLiteral("V1.1b"));
    ASSERT_FALSE(vorlage.isEmpty());
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("neu.mdb"));
    legeNeuAn(pfad, vorlage);
    testsupport::SqliteStoerung schicht(pfad);
    ASSERT_TRUE(schicht.bereit());
    for (const bool wechsel : {false, true}) {
        Ausgangslage ausgang(wechsel);
        ASSERT_TRUE(ausgang.ok());
        ausgang.herstellen();
        for (const int nummer : testsupport::kOpenVerweigerungen) {
            const testsupport::Systemursache &u = testsupport::systemursache(nummer);
            int k = 1;
            for (bool verweigert = true; verweigert; ++k) {
                SCOPED_TRACE(testing::Message() << (wechsel ? "switch" : "start") << ", "
                                                << u.name << ", call " << k);
                ASSERT_LT(k, 80) << "the opening never passes";
                legeNeuAn(pfad, vorlage);
                testsupport::ScopedFakeUi ui;
                Programm.sDBPath = pfad;
                schicht.verweigereOpenAb(k, nummer);
                const bool genommen = Oeffne_Datenbank();
                verweigert = schicht.gescheitert() > 0;
                schicht.aufheben();
                if (genommen) {
                    EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
                    EXPECT_TRUE(offenAuf(pfad));
                    EXPECT_TRUE(dbMainSchreibt());
                    ausgang.herstellen();
                    continue;
                }
                EXPECT_TRUE(verweigert);
                ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
                // The file refused, as the user names the database: it, its
                // log or the log's index.
                EXPECT_TRUE(testsupport::istOeffnungsmeldung(
                    ui.messages()[0].text, pfad, u,
                    testsupport::alsBenannt(pfad, schicht.verweigert())));
                ausgang.geblieben();
            }
            std::cout << "[ fault    ] open() refused with " << u.name << " at each call of the "
                      << (wechsel ? "switch" : "start") << ": " << k - 1 << " openings"
                      << std::endl;
        }
    }
}

namespace {

// A site database brought up to date with `kBereiche` areas, as bytes: the
// file alone (written back at a clean end) or, after an unclean end, the
// file with the areas only in the write-ahead log beside it.
struct Abbild {
    QByteArray datei;
    QByteArray log;
};
constexpr int kBereiche = 300;

Abbild abbild(bool unsauber) {
    FixtureDb quelle;
    if (!quelle.ok())
        return {};
    DB_Schliessen();
    Abbild a;
    Verbindung v(quelle.path());
    if (!v.ok() || !v.ausfuehren(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !v.ausfuehren(QStringLiteral("PRAGMA wal_autocheckpoint=0")))
        return {};
    if (!v.ausfuehren(QStringLiteral("BEGIN")))
        return {};
    for (int i = 0; i < kBereiche; ++i)
        if (!v.ausfuehren(
                QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Bereich %1')").arg(i)))
            return {};
    if (!v.ausfuehren(QStringLiteral("COMMIT")) ||
        (!unsauber && !v.ausfuehren(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))))
        return {};
    a.datei = dateiInhalt(quelle.path());
    if (unsauber)
        a.log = dateiInhalt(quelle.path() + QStringLiteral("-wal"));
    return a;
}

void legeNeuAn(const QString &pfad, const Abbild &a) {
    legeNeuAn(pfad, a.datei);
    if (a.log.isEmpty())
        return;
    QFile f(pfad + QStringLiteral("-wal"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(a.log), a.log.size());
}

}  // namespace

// One read of the database the system refuses (EIO below SQLite's file
// layer, which reports a page it cannot read as a damaged database), at
// each read of a start and of a switch in turn, the file left cleanly (the
// short check at the start) or with its rows in the write-ahead log (the
// full check): either the opening goes through with every row and dbMain
// writes, or it is refused with one message naming the file and the
// input/output error; never as no database here (message 9) nor as a
// damaged file. The database open before a switch stays open and writes.
TEST(Oeffne_Datenbank, EinLesefehlerBeiJedemLesenIstEinEinAusgabefehler) {
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("neu.mdb"));
    const testsupport::Systemursache &eio = testsupport::systemursache(EIO);
    std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art() << ", system read (pread)"
              << std::endl;
    for (const bool unsauber : {false, true}) {
        const Abbild vorlage = abbild(unsauber);
        ASSERT_FALSE(vorlage.datei.isEmpty());
        ASSERT_EQ(vorlage.log.isEmpty(), !unsauber);
        for (const bool wechsel : {false, true}) {
            Ausgangslage ausgang(wechsel);
            ASSERT_TRUE(ausgang.ok());
            ausgang.herstellen();
            // As the program opens it: a switch and a start after an
            // unclean end read every page.
            const DateiPruefung pruefung =
                wechsel || unsauber ? DateiPruefung::Voll : DateiPruefung::Kurz;
            legeNeuAn(pfad, vorlage);
            testsupport::SqliteStoerung schicht(pfad);
            ASSERT_TRUE(schicht.bereit());
            int k = 1;
            int verweigert = 0;
            for (bool gestoert = true; gestoert; ++k) {
                SCOPED_TRACE(testing::Message()
                             << (unsauber ? "unclean end, " : "clean end, ")
                             << (wechsel ? "switch" : "start") << ", read " << k);
                ASSERT_LT(k, 2000) << "the opening never passes";
                legeNeuAn(pfad, vorlage);
                testsupport::ScopedFakeUi ui;
                Programm.sDBPath = pfad;
                schicht.stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
                const bool genommen = Oeffne_Datenbank(pruefung);
                gestoert = schicht.gescheitert() > 0;
                schicht.aufheben();
                if (genommen) {
                    EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
                    EXPECT_TRUE(offenAuf(pfad));
                    EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer")), kBereiche);
                    EXPECT_TRUE(dbMainSchreibt());
                    ausgang.herstellen();
                    continue;
                }
                ++verweigert;
                EXPECT_TRUE(gestoert);
                ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
                // The opening's message, or that of an upgrade step it
                // could not run.
                const QString text = ui.messages()[0].text;
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(pfad)) &&
                            text.contains(QString::fromUtf8(eio.satz)))
                    << text.toStdString();
                for (const char *falsch : {"beschädigt", "disk I/O error", "malformed"})
                    EXPECT_FALSE(text.contains(QString::fromUtf8(falsch))) << text.toStdString();
                ausgang.geblieben();
            }
            EXPECT_GT(verweigert, 0);
            std::cout << "[ fault    ] EIO on one read below SQLite at each read of the "
                      << (wechsel ? "switch" : "start")
                      << (unsauber ? " after an unclean end" : " after a clean end") << ": "
                      << k - 1 << " reads, " << verweigert << " refused" << std::endl;
        }
    }
}

// A write-ahead log another user left beside the database (a run of hers
// cut short: her rows are in it), or the log's index, which this user may
// read but not write: SQLite would open it read-only, and every write
// through dbMain would fail. At the start and in a switch the opening is
// refused with message 37 naming that file (the database itself this user
// may write); the database and the log stay as they were, the database
// open before stays open and writes. Once the file may be written, the
// same database opens with her rows. The system's check of the rights is
// made at SQLite's calls of open() as for a user who is not root (the tests
// run as root, whom the system lets write every file).
TEST(Oeffne_Datenbank, LogEinesAnderenBenutzersWirdAlsSchreibschutzGemeldet) {
    const bool root = ::geteuid() == 0;
    const uid_t ich = root ? 1000 : ::geteuid();
    const gid_t meineGruppe = root ? 1000 : ::getegid();
    for (const char *ihre : {"-wal", "-shm"}) {
        for (const bool wechsel : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "her " << ihre << ", " << (wechsel ? "switch" : "start"));
            FixtureDb quelle(QStringLiteral("V1.1b"), FixtureDb::FileOnly);
            ASSERT_TRUE(quelle.ok());
            QTemporaryDir ordner;
            const QString pfad = ordner.filePath(QStringLiteral("corvane.mdb"));
            const QString log = pfad + QStringLiteral("-wal");
            const QString index = pfad + QStringLiteral("-shm");
            const QString ihreDatei = pfad + QLatin1String(ihre);
            constexpr int kIhreZeilen = 50;
            {
                Verbindung sie(quelle.path());
                ASSERT_TRUE(sie.ok());
                ASSERT_TRUE(sie.ausfuehren(QStringLiteral("PRAGMA journal_mode=WAL")));
                ASSERT_TRUE(sie.ausfuehren(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
                for (int i = 0; i < kIhreZeilen; ++i)
                    ASSERT_TRUE(sie.ausfuehren(
                        QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Ihr Bereich %1')")
                            .arg(i)));
                ASSERT_TRUE(QFile::copy(quelle.path(), pfad));
                ASSERT_TRUE(QFile::copy(quelle.path() + QStringLiteral("-wal"), log));
                ASSERT_TRUE(QFile::copy(quelle.path() + QStringLiteral("-shm"), index));
            }
            const QByteArray datei = QFile::encodeName(pfad);
            const QByteArray ihrName = QFile::encodeName(ihreDatei);
            if (root) {
                ASSERT_EQ(::chown(QFile::encodeName(ordner.path()).constData(), ich, meineGruppe),
                          0);
                for (const QString &f : {pfad, log, index})
                    ASSERT_EQ(::chown(QFile::encodeName(f).constData(), ich, meineGruppe), 0);
                ASSERT_EQ(::chown(ihrName.constData(), 65534, 65534), 0);  // nobody's
                ASSERT_EQ(::chmod(ihrName.constData(), 0644), 0);
            } else {
                ASSERT_EQ(::chmod(ihrName.constData(), 0444), 0);
            }
            const QByteArray dateiVorher = dateiInhalt(pfad);
            const QByteArray logVorher = dateiInhalt(log);

            std::optional<DatenbankVorher> offen;
            if (wechsel) {
                offen.emplace();
                ASSERT_TRUE(offen->ok());
            } else {
                DB_Schliessen();
            }
            testsupport::SqliteStoerung schicht(pfad);
            ASSERT_TRUE(schicht.bereit());
            schicht.pruefeRechteAls(ich, meineGruppe);
            {
                testsupport::ScopedFakeUi ui;
                Programm.sDBPath = pfad;
                EXPECT_FALSE(Oeffne_Datenbank());
                EXPECT_GT(schicht.gescheitert(), 0);
                ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
                EXPECT_EQ(ui.messages()[0].text,
                          Meldung_Bauen(meldung::KeinSchreibzugriff, ihreDatei).text);
            }
            EXPECT_EQ(dateiInhalt(pfad), dateiVorher);
            EXPECT_EQ(dateiInhalt(log), logVorher);
            if (wechsel) {
                EXPECT_TRUE(offenAuf(offen->path()));
                EXPECT_TRUE(dbMainSchreibt());
            } else {
                EXPECT_FALSE(dbMain().isOpen());
            }

            schicht.aufheben();
            if (!root)
                ASSERT_EQ(::chmod(ihrName.constData(), 0644), 0);
            testsupport::ScopedFakeUi ui;
            ASSERT_TRUE(Oeffne_Datenbank()) << ui.messageTexts().join('|').toStdString();
            EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer WHERE Name LIKE 'Ihr "
                                          "Bereich %'")),
                      kIhreZeilen);
            EXPECT_TRUE(dbMainSchreibt());
            DB_Schliessen();
        }
    }
}

// The same with the system's own check of the rights: the opening runs in a
// child process as the user nobody, and the log belongs to root (who runs
// the tests). Where the tests do not run as root, or there is no user
// nobody, the check made at SQLite's calls above stands alone.
TEST(Oeffne_Datenbank, LogEinesAnderenBenutzersImKindAlsNobody) {
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "a child as another user needs root and the user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    FixtureDb quelle(QStringLiteral("V1.1b"), FixtureDb::FileOnly);
    ASSERT_TRUE(quelle.ok());
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("corvane.mdb"));
    const QString log = pfad + QStringLiteral("-wal");
    {
        Verbindung root(quelle.path());
        ASSERT_TRUE(root.ok());
        ASSERT_TRUE(root.ausfuehren(QStringLiteral("PRAGMA journal_mode=WAL")));
        ASSERT_TRUE(root.ausfuehren(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        ASSERT_TRUE(root.ausfuehren(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('x')")));
        ASSERT_TRUE(QFile::copy(quelle.path(), pfad));
        ASSERT_TRUE(QFile::copy(quelle.path() + QStringLiteral("-wal"), log));
    }
    // The folder and the database are nobody's, the log root's.
    ASSERT_EQ(::chown(QFile::encodeName(ordner.path()).constData(), uid, gid), 0);
    ASSERT_EQ(::chown(QFile::encodeName(pfad).constData(), uid, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
    const QByteArray dateiVorher = dateiInhalt(pfad);
    const QByteArray logVorher = dateiInhalt(log);
    DB_Schliessen();

    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(10);
        testsupport::ScopedFakeUi ui;
        Programm.sDBPath = pfad;
        if (Oeffne_Datenbank())
            ::_exit(1);
        if (ui.messages().size() != 1)
            ::_exit(2);
        if (ui.messages()[0].text != Meldung_Bauen(meldung::KeinSchreibzugriff, log).text)
            ::_exit(3);
        ::_exit(dbMain().isOpen() ? 4 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // 1: opened; 2: not one message; 3: not message 37 naming the log; 4:
    // dbMain open.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dateiInhalt(pfad), dateiVorher);
    EXPECT_EQ(dateiInhalt(log), logVorher);

    testsupport::ScopedFakeUi ui;
    Programm.sDBPath = pfad;
    ASSERT_TRUE(Oeffne_Datenbank()) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(zahl(QStringLiteral("SELECT count(*) FROM Eigentuemer WHERE Name = 'x'")), 1);
    DB_Schliessen();
}
