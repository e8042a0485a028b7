// Compaction of the closed site database and the name of its backup copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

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

    DB_Komprimieren(db.path());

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
            EXPECT_EQ(ui.messages()[0].style, 0);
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
