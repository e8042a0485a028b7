// The receive road's own tables: receipts of stored messages, the outbox of
// forwards and the database's identity. They come with the opening, survive
// compaction, and receipts older than the kept months go at the next opening.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>

#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"
#include "sitedb/Globals.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"

using namespace dbtest;

namespace {

const QDateTime kJetzt(QDate(2024, 9, 15), QTime(12, 0));

QStringList schluessel() {
    QStringList l;
    QSqlQuery q(dbMain());
    q.exec(QStringLiteral("SELECT Schluessel FROM SMS_Empfang ORDER BY Schluessel"));
    while (q.next())
        l << q.value(0).toString();
    return l;
}

}  // namespace

// A database of any version gets both tables at its opening, the opening
// after that keeps their rows, and receipts stored more than the kept months
// before the opening go.
TEST(Empfangstabellen, KommenMitDerOeffnungUndAlteQuittungenGehen) {
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedNow uhr(kJetzt);
    for (const char *version : {"V1.0", "V1.1b"}) {
        SCOPED_TRACE(version);
        FixtureDb db(QLatin1String(version), FixtureDb::AtVersion);
        ASSERT_TRUE(db.ok());
        EXPECT_FALSE(Empfang_TabellenVorhanden(dbMain()));

        Programm.sDBPath = db.path();
        ASSERT_TRUE(Oeffne_Datenbank());
        ASSERT_TRUE(Empfang_TabellenVorhanden(dbMain()));
        EXPECT_EQ(spalten(QStringLiteral("SMS_Empfang")), (QStringList{"Schluessel", "Eingang"}));
        EXPECT_EQ(spalten(QStringLiteral("SMS_Ausgang")), (QStringList{"ID", "Satz"}));

        const QDateTime grenze = kJetzt.addMonths(-kEmpfangAufbewahrungMonate);
        ASSERT_TRUE(Empfang_Eintragen(QStringLiteral("a-alt"), grenze.addSecs(-1)));
        ASSERT_TRUE(Empfang_Eintragen(QStringLiteral("b-grenze"), grenze));
        ASSERT_TRUE(Empfang_Eintragen(QStringLiteral("c-neu"), kJetzt));
        // A receipt written again keeps its first time.
        ASSERT_TRUE(Empfang_Eintragen(QStringLiteral("a-alt"), kJetzt));
        ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("491717654321,Nr=1")));
        EXPECT_TRUE(Empfang_Bekannt(QStringLiteral("a-alt")));
        EXPECT_FALSE(Empfang_Bekannt(QStringLiteral("d-fehlt")));

        ASSERT_TRUE(Oeffne_Datenbank());
        EXPECT_EQ(schluessel(), (QStringList{"b-grenze", "c-neu"}));
        ASSERT_EQ(Ausgang_Lesen().value_or(QList<AusgangsSatz>()).size(), 1);
        EXPECT_EQ(Ausgang_Lesen()->at(0).satz, QStringLiteral("491717654321,Nr=1"));
        EXPECT_TRUE(ui.messages().empty());
    }
}

// A database of any version gets its identity at its first opening: 16 hex
// digits, two databases two different ones. Later openings keep it, and so
// does the file under another name or as a copy.
TEST(Empfangstabellen, DieKennungEntstehtEinmalUndBleibtBeiDerDatei) {
    testsupport::ScopedFakeUi ui;
    QStringList kennungen;
    for (const char *version : {"V1.0", "V1.1b"}) {
        SCOPED_TRACE(version);
        FixtureDb db(QLatin1String(version), FixtureDb::AtVersion);
        ASSERT_TRUE(db.ok());
        EXPECT_TRUE(Empfang_Kennung().isEmpty());
        Programm.sDBPath = db.path();
        ASSERT_TRUE(Oeffne_Datenbank());
        const QString kennung = Empfang_Kennung();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(kennung).hasMatch())
            << kennung.toStdString();
        kennungen << kennung;

        ASSERT_TRUE(Oeffne_Datenbank());
        EXPECT_EQ(Empfang_Kennung(), kennung);
        for (const bool kopie : {true, false}) {
            ASSERT_TRUE(db.benenneUm(db.folder() + (kopie ? "/kopie.mdb" : "/neu.mdb"), kopie));
            Programm.sDBPath = db.path();
            ASSERT_TRUE(Oeffne_Datenbank());
            EXPECT_EQ(Empfang_Kennung(), kennung);
            QSqlQuery q(dbMain());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Datenbankkennung")) &&
                        q.next());
            EXPECT_EQ(q.value(0).toInt(), 1);
        }
    }
    EXPECT_NE(kennungen.at(0), kennungen.at(1));
    EXPECT_TRUE(ui.messages().empty());
}

TEST(Empfangstabellen, AusgangInDerReihenfolgeDesEintragens) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    for (const char *satz : {"1,eins", "2,zwei", "3,drei"})
        ASSERT_TRUE(Ausgang_Eintragen(QLatin1String(satz)));
    QList<AusgangsSatz> saetze = Ausgang_Lesen().value_or(QList<AusgangsSatz>());
    ASSERT_EQ(saetze.size(), 3);
    ASSERT_TRUE(Ausgang_Entfernen(saetze.at(1).id));
    saetze = Ausgang_Lesen().value_or(QList<AusgangsSatz>());
    ASSERT_EQ(saetze.size(), 2);
    EXPECT_EQ(saetze.at(0).satz, QStringLiteral("1,eins"));
    EXPECT_EQ(saetze.at(1).satz, QStringLiteral("3,drei"));
    // A table that cannot be read is no empty outbox.
    ASSERT_TRUE(QSqlQuery(dbMain()).exec(QStringLiteral("DROP TABLE SMS_Ausgang")));
    EXPECT_FALSE(Ausgang_Lesen().has_value());
}

TEST(Empfangstabellen, KomprimierungBehaeltSie) {
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedNow uhr(kJetzt);
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(Empfang_Eintragen(QStringLiteral("k1"), kJetzt));
    ASSERT_TRUE(Empfang_Eintragen(QStringLiteral("k2"), kJetzt.addDays(-3)));
    ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("491717654321,Nr=1")));
    const QMap<QString, QStringList> vorher = alleInhalte();
    DB_Schliessen();

    DB_Komprimieren(db.path());

    EXPECT_TRUE(ui.messages().empty());
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_EQ(alleInhalte(), vorher);
    EXPECT_EQ(schluessel(), (QStringList{"k1", "k2"}));
    EXPECT_EQ(Ausgang_Lesen().value_or(QList<AusgangsSatz>()).size(), 1);
}
