// Compaction of the closed site database and the name of its backup copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <iostream>
#include <thread>

#include <sys/stat.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Netzlaufwerk.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/AnderesProgramm.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/Netzfreigabe.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/SqliteStoerung.h"

using namespace dbtest;

TEST(DB_Sicherungsname, NurDieEndungAendertSich) {
    struct Fall {
        QString pfad, erwartet;
    };
    const std::vector<Fall> faelle = {
        {QStringLiteral("/daten/corvane.mdb"), QStringLiteral("/daten/corvane.BAK")},
        {QStringLiteral("/Daten/Lager/Corvane.MDB"), QStringLiteral("/Daten/Lager/Corvane.BAK")},
        {QStringLiteral("/daten/Alt.Mdb"), QStringLiteral("/daten/Alt.BAK")},
        {QStringLiteral("/daten/x.mdb.mdb"), QStringLiteral("/daten/x.mdb.BAK")},
        {QStringLiteral("/daten/site.db"), QStringLiteral("/daten/site.db.BAK")},
        {QStringLiteral("/Archiv.mdb/site"), QStringLiteral("/Archiv.mdb/site.BAK")},
        {QStringLiteral("C:\\Corvane\\Datenbank\\corvane.mdb"),
         QStringLiteral("C:\\Corvane\\Datenbank\\corvane.BAK")},
        {QStringLiteral("corvane.mdb"), QStringLiteral("corvane.BAK")},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(DB_Sicherungsname(f.pfad), f.erwartet) << f.pfad.toStdString();
}

namespace {

// A database with many deleted rows, closed.
void fuelleUndLoesche(FixtureDb &db) {
    const qint32 e = db.addBereich(QStringLiteral("Süd"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("Leitung"));
    const qint32 mp = db.addMesspunkt(so, QStringLiteral("1"));
    const qint32 s = db.addSensor(1234);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    q.prepare(QStringLiteral(
        "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, MWIndex) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < 6000; ++i) {
        q.addBindValue(s);
        q.addBindValue(QStringLiteral("2024-01-01 %1:%2:00")
                           .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(i * 10.0);
        q.addBindValue(i);
        ASSERT_TRUE(q.exec());
    }
    q.prepare(
        QStringLiteral("INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kommentar) VALUES (?, ?, 2, ?)"));
    for (int i = 0; i < 2000; ++i) {
        q.addBindValue(mp);
        q.addBindValue(QStringLiteral("2024-02-01 00:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(QString(200, QLatin1Char('k')));
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM SensorMW WHERE MWIndex % 10 <> 0")));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM MP_MW WHERE ID % 10 <> 1")));
}

}  // namespace

TEST(DB_Komprimieren, WirdKleinerUndBehaeltJedeZeile) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    fuelleUndLoesche(db);
    const QMap<QString, QStringList> vorher = alleInhalte();
    DB_Schliessen();
    const qint64 groesseVorher = QFileInfo(db.path()).size();

    // The work's three connections (its own on the database, the one that
    // holds the write lock while the copy is written, the copy's check) are
    // opened and used on its thread alone.
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    spur.nenneFaden(std::this_thread::get_id(), QStringLiteral("window thread"));
    DB_Komprimieren(db.path());
    EXPECT_EQ(spur.benutzteNeueVerbindungen().size(), 3u);
    const QStringList befund = spur.befundEigeneVerbindungen(std::this_thread::get_id(), -1);
    EXPECT_TRUE(befund.isEmpty()) << befund.join('\n').toStdString();

    EXPECT_TRUE(ui.messages().empty());
    EXPECT_LT(QFileInfo(db.path()).size(), groesseVorher / 2);
    EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(db.path())));
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_EQ(alleInhalte(), vorher);
    // New rows continue after the highest ID ever handed out.
    EXPECT_EQ(db.addMesswert(1, QStringLiteral("2024-03-01 00:00:00")), 2001);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(ui.messages().empty());
}

// Each failure is reported and leaves the database file as it was.
TEST(DB_Komprimieren, FehlerLassenDasOriginalStehen) {
    struct Fall {
        const char *name;
        enum {
            Sicherung,
            Ordner,
            Fehlt
        } art;
    };
    const std::vector<Fall> faelle = {
        {"backup file exists", Fall::Sicherung},
        {"folder not writable", Fall::Ordner},
        {"database missing", Fall::Fehlt},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        testsupport::ScopedFakeUi ui;
        FixtureDb db;
        ASSERT_TRUE(db.ok());
        fuelleUndLoesche(db);
        DB_Schliessen();
        const QString sicherung = DB_Sicherungsname(db.path());
        if (f.art == Fall::Sicherung) {
            QFile alt(sicherung);
            ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
            alt.write("alte Sicherung");
        }
        QString pfad = db.path();
        if (f.art == Fall::Fehlt)
            pfad = db.folder() + QStringLiteral("/anders.mdb");
        const QByteArray inhaltVorher = bytes(db.path());
        const QStringList dateienVorher = QDir(db.folder()).entryList(QDir::Files);
        if (f.art == Fall::Ordner)
            QFile::setPermissions(db.folder(), QFile::ReadOwner | QFile::ExeOwner);

        DB_Komprimieren(pfad);

        QFile::setPermissions(db.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(ui.messages().size(), 1u);
        if (!ui.messages().empty()) {
            EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Corvane"));
            // A failure: the exclamation mark, as the question before it.
            EXPECT_EQ(ui.messages()[0].style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
            EXPECT_FALSE(ui.messages()[0].text.isEmpty());
        }
        EXPECT_EQ(bytes(db.path()), inhaltVorher);
        EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files), dateienVorher);
        if (f.art == Fall::Sicherung) {
            EXPECT_EQ(bytes(sicherung), QByteArray("alte Sicherung"));
        }
    }
}

namespace {

// The closed database of fuelleUndLoesche(), as a file to copy for each run.
QByteArray aufgeblaeht() {
    FixtureDb db;
    EXPECT_TRUE(db.ok());
    fuelleUndLoesche(db);
    DB_Schliessen();
    return bytes(db.path());
}

}  // namespace

// Fault: a real tmpfs with too little room for the compacted copy. SQLite's
// "disk is full" is said as a full disk, naming the database and the step
// with the copy; the database stays byte for byte and the broken-off copy
// does not stay behind (it would block the next compaction).
TEST(DB_Komprimieren, AufEinemVollenDatentraegerBleibtDasOriginal) {
    const QByteArray original = aufgeblaeht();
    testsupport::KleinesDateisystem fs(qint64(original.size() / 1024) * 2 + 256);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here; the writer's seam test covers the rename";
    SCOPED_TRACE(testsupport::KleinesDateisystem::art());
    testsupport::ScopedFakeUi ui;
    const QString pfad = fs.pfad() + QStringLiteral("/corvane.mdb");
    testsupport::legeDatei(pfad, original);
    ASSERT_TRUE(fs.fuelle(64 * 1024));

    DB_Komprimieren(pfad);

    EXPECT_EQ(bytes(pfad), original);
    EXPECT_EQ(testsupport::dateienIn(fs.pfad()), (QStringList{".fueller", "corvane.mdb"}));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              QStringLiteral("Die Datenbank\r\n") + pfad +
                  QStringLiteral("\r\nwurde nicht komprimiert.\r\n\r\nSchritt: Schreiben der "
                                 "komprimierten Kopie\r\nDatei: ") +
                  DB_Sicherungsname(pfad) +
                  QStringLiteral("\r\nGrund: Der Datenträger der Datenbank ist voll.\r\n\r\nDie "
                                 "Datenbank ist unverändert."));

    fs.leere();
    ui.clear();
    DB_Komprimieren(pfad);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_LT(QFileInfo(pfad).size(), original.size() / 2);
}

// Fault: SQLite's writes of the compacted copy failing with ENOSPC from the
// k-th on, for every k, and with EIO for every fourth k (the writes are
// pages of the copy alike; what is told depends on the step, not on the
// page). Told once, naming the database, the
// step with the copy and the cause in German (a full disk is
// "voll", a failing one an input/output error, neither "schreibgeschützt");
// the database stays byte for byte, the copy goes.
TEST(DB_Komprimieren, JederSchreibfehlerDerKopieWirdMitDateiUndSchrittGesagt) {
    const QByteArray original = aufgeblaeht();
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    const QString kopie = DB_Sicherungsname(pfad);
    testsupport::SqliteStoerung schicht(kopie);
    ASSERT_TRUE(schicht.bereit());
    const struct {
        testsupport::SqliteStoerung::Art art;
        int schritt;
        const char *ursache;
    } faelle[] = {
        {testsupport::SqliteStoerung::Art::Voll, 1, "Der Datenträger der Datenbank ist voll."},
        {testsupport::SqliteStoerung::Art::EinAusgabe, 4,
         "Die Datenbankdatei konnte nicht gelesen oder geschrieben werden "
         "(Ein-/Ausgabefehler)."},
    };
    for (const auto &f : faelle) {
        int laeufe = 0;
        for (int k = 1;; k += f.schritt) {
            ++laeufe;
            SCOPED_TRACE(testing::Message() << testsupport::SqliteStoerung::art() << ", "
                                            << f.ursache << ", k = " << k);
            ASSERT_LT(k, 500) << "the compaction never succeeds";
            testsupport::legeDatei(pfad, original);
            testsupport::ScopedFakeUi ui;
            schicht.stoereAb(k, f.art);
            DB_Komprimieren(pfad);
            const bool gestoert = schicht.gescheitert() > 0;
            schicht.aufheben();
            if (!gestoert) {
                EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
                EXPECT_LT(QFileInfo(pfad).size(), original.size() / 2);
                break;
            }
            EXPECT_EQ(bytes(pfad), original);
            EXPECT_EQ(testsupport::dateienIn(dir.path()), QStringList{"corvane.mdb"});
            ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
            EXPECT_EQ(ui.messages()[0].text,
                      QStringLiteral("Die Datenbank\r\n") + pfad +
                          QStringLiteral("\r\nwurde nicht komprimiert.\r\n\r\nSchritt: "
                                         "Schreiben der komprimierten Kopie\r\nDatei: ") +
                          kopie + QStringLiteral("\r\nGrund: ") + QString::fromUtf8(f.ursache) +
                          QStringLiteral("\r\n\r\nDie Datenbank ist unverändert."));
        }
        std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art() << ": " << laeufe
                  << " compactions" << std::endl;
    }
}

namespace {

// The closed database of fuelleUndLoesche() and what its tables hold.
struct Aufgeblaeht {
    QByteArray datei;
    QMap<QString, QStringList> inhalte;
};

Aufgeblaeht aufgeblaehtMitInhalt() {
    FixtureDb db;
    EXPECT_TRUE(db.ok());
    fuelleUndLoesche(db);
    Aufgeblaeht a{QByteArray(), alleInhalte()};
    DB_Schliessen();
    a.datei = bytes(db.path());
    return a;
}

// `inhalt` put as the database `pfad` in WAL mode, or in the rollback
// journal and marked as shared (as a database on a share is kept), through
// a connection of its own, closed again.
::testing::AssertionResult legeAn(const QString &pfad, const QByteArray &inhalt, bool wal) {
    testsupport::legeDatei(pfad, inhalt);
    const QString name = QStringLiteral("komprimieren_anlegen");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pfad);
        ok = db.open() &&
             QSqlQuery(db).exec(wal ? QStringLiteral("PRAGMA journal_mode=WAL")
                                    : QStringLiteral("PRAGMA journal_mode=DELETE")) &&
             (wal || netzlaufwerk::markiere(db));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not laid out";
}

// The header of the closed database file `pfad` as far as the compaction
// must keep it: the read and write versions (bytes 18 and 19: 1 the
// rollback journal, 2 WAL) and user_version (bytes 60 to 63), which holds
// the shared file's mark.
QByteArray kopfFelder(const QString &pfad) {
    const QByteArray kopf = bytes(pfad).left(64);
    return kopf.mid(18, 2) + kopf.mid(60, 4);
}
const QByteArray kRollbackMarkiert("\x01\x01\x00\x00\x00\x01", 6);
const QByteArray kWalUnmarkiert("\x02\x02\x00\x00\x00\x00", 6);

// The file `pfad` names (its inode); 0 when there is none.
ino_t inode(const QString &pfad) {
    struct stat st {};
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_ino : 0;
}

// The files of the database `lokal` and its backup name gone, where one
// folder serves several cases.
void raeumeAuf(const QString &lokal) {
    for (const char *rest : {"", "-journal", "-wal", "-shm"})
        QFile::remove(lokal + QLatin1String(rest));
    QFile::remove(DB_Sicherungsname(lokal));
}

// After the other program ended: dbMain opens the file `lokal`, every page
// read; each table holds what `vorher` says, Eigentuemer besides the one row
// "Ost" the other program wrote.
void pruefeEndstand(const QString &lokal, QMap<QString, QStringList> vorher) {
    Programm.sDBPath = lokal;
    testsupport::ScopedFakeUi ui;
    ASSERT_TRUE(Oeffne_Datenbank(DateiPruefung::Voll)) << ui.messageTexts().join('|').toStdString();
    QMap<QString, QStringList> nachher = alleInhalte();
    EXPECT_EQ(wert(QStringLiteral("SELECT count(*) FROM Eigentuemer WHERE Name = ?"),
                   {QStringLiteral("Ost")})
                  .toInt(),
              1);
    nachher.remove(QStringLiteral("Eigentuemer"));
    vorher.remove(QStringLiteral("Eigentuemer"));
    EXPECT_EQ(nachher, vorher);
    DB_Schliessen();
}

// The share mounted (`netz`) when a case needs it; false, said once, when
// none can be mounted here.
bool netzDa(const testsupport::Netzfreigabe &netz, const char *fall) {
    if (!netz.bereit())
        std::cout << "[ share    ] no FUSE file system here (" << netz.grund().toStdString()
                  << "): " << fall << " left out" << std::endl;
    return netz.bereit();
}

}  // namespace

// Another program (a process of its own) holds the database open, by its
// local path, while the compaction runs; the compaction works on the file
// itself (by the local path or over a share whose locks reach the file): it
// is told nothing, the file is the same one, compacted, in its journal mode
// and with its mark, no backup is left, and the other program reads the
// compacted file and writes on in it. A -shm a crashed office left beside a
// database in the rollback journal holds nothing and stops nothing.
TEST(DB_Komprimieren, EinAnderesProgrammBehaeltDieDateiUndSchreibtWeiter) {
    testsupport::FakeProgress fortschritt;
    const Aufgeblaeht vorlage = aufgeblaehtMitInhalt();
    testsupport::Netzfreigabe netz;
    struct Fall {
        const char *name;
        bool wal;
        bool ueberNetz;
        bool shmLiegt;
    };
    const Fall faelle[] = {
        {"rollback journal, by the local path", false, false, false},
        {"rollback journal, compacted over the share", false, true, false},
        {"rollback journal, compacted over the share, an -shm left beside it", false, true, true},
        {"WAL, by the local path", true, false, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.ueberNetz && !netzDa(netz, f.name))
            continue;
        QTemporaryDir ordner;
        const QString lokal =
            (f.ueberNetz ? netz.lokal() : ordner.path()) + QStringLiteral("/corvane.mdb");
        const QString pfad = f.ueberNetz ? netz.pfad() + QStringLiteral("/corvane.mdb") : lokal;
        raeumeAuf(lokal);
        ASSERT_TRUE(legeAn(lokal, vorlage.datei, f.wal));
        if (f.shmLiegt)
            testsupport::legeDatei(lokal + QStringLiteral("-shm"), QByteArray(32768, '\0'));
        const ino_t datei = inode(lokal);
        const qint64 groesse = QFileInfo(lokal).size();

        testsupport::AnderesProgramm anderes(lokal);
        ASSERT_TRUE(anderes.bereit()) << anderes.letzterFehler().toStdString();
        ASSERT_EQ(anderes.wert(QStringLiteral("SELECT count(*) FROM MP_MW")),
                  QStringLiteral("200"));
        testsupport::ScopedFakeUi ui;
        DB_Komprimieren(pfad);
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(inode(lokal), datei);
        EXPECT_LT(QFileInfo(lokal).size(), groesse / 2);
        EXPECT_EQ(kopfFelder(lokal), f.wal ? kWalUnmarkiert : kRollbackMarkiert);
        EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(lokal)));

        EXPECT_EQ(anderes.wert(QStringLiteral("SELECT count(*) FROM MP_MW")),
                  QStringLiteral("200"));
        EXPECT_TRUE(
            anderes.fuehreAus(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Ost')")))
            << anderes.letzterFehler().toStdString();
        EXPECT_TRUE(anderes.ende());
        pruefeEndstand(lokal, vorlage.inhalte);
    }
}

// Another program holds a lock on the database longer than the wait: its
// read (in the rollback journal, where it keeps the compaction's exclusive
// lock out) or its write lock. The compaction says so in German, naming the
// step, and leaves the file byte for byte, with no backup; the other program
// ends its transaction and writes on. In WAL mode its read stops nothing:
// the database is compacted under it, and its read goes on as it began.
TEST(DB_Komprimieren, EineSperreEinesAnderenProgrammsWirdGenanntUndLaesstDieDatei) {
    testsupport::FakeProgress fortschritt;
    const Aufgeblaeht vorlage = aufgeblaehtMitInhalt();
    testsupport::Netzfreigabe netz;
    DB_Wartezeit(200);
    struct Ende {
        ~Ende() { DB_Wartezeit(5000); }
    } ende;
    const QString lesen = QStringLiteral("SELECT count(*) FROM MP_MW");
    const char *komprimieren = "Komprimieren der Datenbank";
    const char *kopie = "Schreiben der komprimierten Kopie";
    struct Fall {
        const char *name;
        bool wal;
        bool ueberNetz;
        bool liest;           // the other program holds a read, else its write lock
        const char *schritt;  // where the compaction stops; none: it compacts
    };
    const Fall faelle[] = {
        {"rollback journal, a read held", false, false, true, komprimieren},
        {"rollback journal, the write lock held", false, false, false, kopie},
        {"rollback journal over the share, a read held", false, true, true, komprimieren},
        {"rollback journal over the share, the write lock held", false, true, false, kopie},
        {"WAL, a read held", true, false, true, nullptr},
        {"WAL, the write lock held", true, false, false, kopie},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.ueberNetz && !netzDa(netz, f.name))
            continue;
        QTemporaryDir ordner;
        const QString lokal =
            (f.ueberNetz ? netz.lokal() : ordner.path()) + QStringLiteral("/corvane.mdb");
        const QString pfad = f.ueberNetz ? netz.pfad() + QStringLiteral("/corvane.mdb") : lokal;
        raeumeAuf(lokal);
        ASSERT_TRUE(legeAn(lokal, vorlage.datei, f.wal));
        const QByteArray vorher = bytes(lokal);

        testsupport::AnderesProgramm anderes(lokal);
        ASSERT_TRUE(anderes.bereit()) << anderes.letzterFehler().toStdString();
        if (f.liest) {
            ASSERT_TRUE(anderes.fuehreAus(QStringLiteral("BEGIN")));
            ASSERT_EQ(anderes.wert(lesen), QStringLiteral("200"));
        } else {
            ASSERT_TRUE(anderes.fuehreAus(QStringLiteral("BEGIN IMMEDIATE")));
        }
        testsupport::ScopedFakeUi ui;
        DB_Komprimieren(pfad);
        if (f.schritt) {
            ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
            const QString datei =
                f.schritt == kopie
                    ? QStringLiteral("Datei: ") + DB_Sicherungsname(pfad) + QStringLiteral("\r\n")
                    : QString();
            EXPECT_EQ(ui.messages()[0].text,
                      QStringLiteral("Die Datenbank\r\n") + pfad +
                          QStringLiteral("\r\nwurde nicht komprimiert.\r\n\r\nSchritt: ") +
                          QString::fromUtf8(f.schritt) + QStringLiteral("\r\n") + datei +
                          QStringLiteral("Grund: Die Datenbank ist gesperrt: ein anderes "
                                         "Programm schreibt gerade in sie oder hält sie für "
                                         "sich allein.\r\n\r\nDie Datenbank ist unverändert."));
            EXPECT_EQ(bytes(lokal), vorher);
            EXPECT_FALSE(QFileInfo::exists(lokal + QStringLiteral("-journal")));
        } else {
            EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(lokal)));

        if (f.liest) {
            EXPECT_EQ(anderes.wert(lesen), QStringLiteral("200"));
        }
        EXPECT_TRUE(anderes.fuehreAus(QStringLiteral("COMMIT")));
        EXPECT_TRUE(
            anderes.fuehreAus(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Ost')")))
            << anderes.letzterFehler().toStdString();
        EXPECT_TRUE(anderes.ende());
        if (!f.schritt) {
            EXPECT_LT(QFileInfo(lokal).size(), vorher.size() / 2);
        }
        EXPECT_EQ(kopfFelder(lokal), f.wal ? kWalUnmarkiert : kRollbackMarkiert);
        pruefeEndstand(lokal, vorlage.inhalte);
    }
}

// Fault: a real tmpfs with room for the compacted copy but not for what the
// compaction in place writes beside the database (the rollback journal
// keeps every page before, the write-ahead log takes every page after).
// SQLite rolls the compaction back: the database stays byte for byte, the
// backup goes, and the full disk is told as such, naming the database and
// the step. With room again the compaction works, in the file's journal
// mode.
TEST(DB_Komprimieren, EinVollerDatentraegerBeimKomprimierenLaesstDieDatei) {
    testsupport::FakeProgress fortschritt;
    const QByteArray original = aufgeblaeht();
    // The compacted database's size, as SQLite makes it.
    qint64 kompakt = 0;
    {
        QTemporaryDir dir;
        const QString quelle = dir.filePath(QStringLiteral("quelle.mdb"));
        const QString ziel = dir.filePath(QStringLiteral("ziel.mdb"));
        testsupport::legeDatei(quelle, original);
        const QString name = QStringLiteral("komprimieren_groesse");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(quelle);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("VACUUM INTO '%1'").arg(ziel)));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        kompakt = QFileInfo(ziel).size();
    }
    ASSERT_GT(kompakt, 128 * 1024);
    ASSERT_LT(kompakt, original.size() / 2);
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        testsupport::KleinesDateisystem fs((original.size() + 3 * kompakt) / 1024 + 512);
        if (!fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        SCOPED_TRACE(testsupport::KleinesDateisystem::art());
        const QString pfad = fs.pfad() + QStringLiteral("/corvane.mdb");
        ASSERT_TRUE(legeAn(pfad, original, wal));
        const QByteArray vorher = bytes(pfad);
        ASSERT_TRUE(fs.fuelle(kompakt + kompakt / 2));

        testsupport::ScopedFakeUi ui;
        DB_Komprimieren(pfad);
        EXPECT_EQ(bytes(pfad), vorher);
        EXPECT_EQ(testsupport::dateienIn(fs.pfad()), (QStringList{".fueller", "corvane.mdb"}));
        ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(ui.messages()[0].text,
                  QStringLiteral("Die Datenbank\r\n") + pfad +
                      QStringLiteral("\r\nwurde nicht komprimiert.\r\n\r\nSchritt: Komprimieren "
                                     "der Datenbank\r\nGrund: Der Datenträger der Datenbank ist "
                                     "voll.\r\n\r\nDie Datenbank ist unverändert."));

        fs.leere();
        ui.clear();
        DB_Komprimieren(pfad);
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
        EXPECT_LT(QFileInfo(pfad).size(), vorher.size() / 2);
        EXPECT_EQ(kopfFelder(pfad), wal ? kWalUnmarkiert : kRollbackMarkiert);
        EXPECT_EQ(testsupport::dateienIn(fs.pfad()), QStringList{"corvane.mdb"});
    }
}
