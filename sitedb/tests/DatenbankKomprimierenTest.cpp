// Compaction of the closed site database and the name of its backup copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <iostream>
#include <thread>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/KleinesDateisystem.h"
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

    // The work's two connections (the copy's writer and its check) are
    // opened and used on its thread alone.
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    spur.nenneFaden(std::this_thread::get_id(), QStringLiteral("window thread"));
    DB_Komprimieren(db.path());
    EXPECT_EQ(spur.benutzteNeueVerbindungen().size(), 2u);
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
            Offen,
            Fehlt
        } art;
    };
    const std::vector<Fall> faelle = {
        {"backup file exists", Fall::Sicherung},
        {"folder not writable", Fall::Ordner},
        {"database still open", Fall::Offen},
        {"database missing", Fall::Fehlt},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        testsupport::ScopedFakeUi ui;
        FixtureDb db;
        ASSERT_TRUE(db.ok());
        fuelleUndLoesche(db);
        if (f.art != Fall::Offen)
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
        if (f.art != Fall::Offen) {
            EXPECT_EQ(bytes(db.path()), inhaltVorher);
        }
        EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files), dateienVorher);
        if (f.art == Fall::Sicherung) {
            EXPECT_EQ(bytes(sicherung), QByteArray("alte Sicherung"));
        }
        if (f.art == Fall::Offen) {
            EXPECT_EQ(db.count(QStringLiteral("MP_MW")), 200);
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

// Fault: the one writer's seam, at every system call that puts the compacted
// copy in place. The database stays byte for byte, the copy goes, and one
// message names the database.
TEST(DB_Komprimieren, EineKopieDieNichtAnDieStelleKommtLaesstDasOriginal) {
    const QByteArray original = aufgeblaeht();
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    testsupport::ScopedFakeUi ui;
    testsupport::jedenAufrufStoeren({
        [&] {
            testsupport::legeDatei(pfad, original);
            ui.clear();
        },
        [&] {
            DB_Komprimieren(pfad);
            return bytes(pfad) != original;
        },
        [&](bool ok, int, int) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(testsupport::dateienIn(dir.path()), QStringList{"corvane.mdb"});
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_TRUE(ui.messages()[0].text.contains(pfad))
                << ui.messages()[0].text.toStdString();
        },
    });
}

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
