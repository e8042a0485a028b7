// What a failed statement means, from real failures: another connection's
// lock, SQLite's writes failing as on a full disk or a broken one, a broken
// rule. Each is told with a German sentence and SQLite's own text after it,
// and a watch over the work sees the causes that go by themselves, after
// which it begins no transaction.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>
#include <iostream>
#include <memory>

#include "sitedb/Datenbank.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/SqliteStoerung.h"

namespace {

const QString kAndere = QStringLiteral("andere_anwendung");

struct Fall {
    const char *name;
    DbFehlerart art;
    bool voruebergehend;
    const char *satz;      // the German sentence the message begins with
    const char *original;  // SQLite's text after it, in brackets
};

// Writes one row of a site in a transaction, as every writer does.
bool schreibeZeile() {
    DbTransaktion t(dbMain());
    QSqlQuery q(dbMain());
    return t.ok() &&
           SqlAusfuehren(q, QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Nord')")) &&
           t.commit();
}

}  // namespace

TEST(DatenbankFehler, EchteFehlerWerdenEingeordnetUndDeutschGesagt) {
    std::cout << "[ fault    ] lock of a second connection; " << testsupport::SqliteStoerung::art()
              << std::endl;
    const Fall faelle[] = {
        {"lock of another connection", DbFehlerart::Gesperrt, true,
         "Die Datenbank ist gesperrt: ein anderes Programm schreibt gerade in sie oder hält sie "
         "für sich allein.",
         "database is locked"},
        {"full disk", DbFehlerart::Voll, true, "Der Datenträger der Datenbank ist voll.",
         "database or disk is full"},
        {"failing disk", DbFehlerart::EinAusgabe, true,
         "Die Datenbankdatei konnte nicht gelesen oder geschrieben werden (Ein-/Ausgabefehler).",
         "disk I/O error"},
        {"a rule broken", DbFehlerart::Regel, false, "Der Wert verletzt eine Regel der Datenbank.",
         "UNIQUE constraint failed: Eigentuemer.Name"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<testsupport::SqliteStoerung> schicht;
        FixtureDb db;
        ASSERT_TRUE(db.ok());
        QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA busy_timeout=50"));
        if (f.art == DbFehlerart::Voll || f.art == DbFehlerart::EinAusgabe) {
            schicht = std::make_unique<testsupport::SqliteStoerung>(db.path());
            ASSERT_TRUE(schicht->bereit());
            // Opened again, so that the connection writes through the layer.
            DB_Schliessen();
            ASSERT_TRUE(Oeffne_Datenbank());
            schicht->stoereAb(1, f.art == DbFehlerart::Voll
                                     ? testsupport::SqliteStoerung::Art::Voll
                                     : testsupport::SqliteStoerung::Art::EinAusgabe);
        } else if (f.art == DbFehlerart::Regel) {
            ASSERT_TRUE(QSqlQuery(dbMain()).exec(
                QStringLiteral("CREATE UNIQUE INDEX NameEinmal ON Eigentuemer (Name)")));
            ASSERT_TRUE(schreibeZeile());
        } else {
            QSqlDatabase andere = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kAndere);
            andere.setDatabaseName(db.path());
            ASSERT_TRUE(andere.open());
            ASSERT_TRUE(QSqlQuery(andere).exec(QStringLiteral("BEGIN IMMEDIATE")));
        }

        {
            const DbFehlerWache aussen;
            const DbFehlerWache innen;
            EXPECT_FALSE(schreibeZeile());
            const DbFehler fehler = DB_LetzterFehler();
            EXPECT_EQ(fehler.art, f.art);
            EXPECT_EQ(fehler.voruebergehend(), f.voruebergehend);
            EXPECT_EQ(fehler.meldung(), QString::fromUtf8(f.satz) + QStringLiteral(" (") +
                                            QString::fromUtf8(f.original) + QLatin1Char(')'));
            for (const DbFehlerWache *w : {&aussen, &innen}) {
                EXPECT_EQ(w->erster().art, f.art);
                EXPECT_EQ(w->gestoert(), f.voruebergehend);
            }
            // Cut short by a cause that goes by itself, the work begins no
            // further transaction.
            EXPECT_EQ(DbTransaktion(dbMain()).ok(), !f.voruebergehend);
        }
        // Outside the watches transactions begin again.
        EXPECT_TRUE(DbTransaktion(dbMain()).ok());

        if (schicht)
            schicht->aufheben();
        if (QSqlDatabase::contains(kAndere)) {
            {
                QSqlDatabase andere = QSqlDatabase::database(kAndere, false);
                QSqlQuery(andere).exec(QStringLiteral("ROLLBACK"));
                andere.close();
            }
            QSqlDatabase::removeDatabase(kAndere);
        }
        // The cause gone, the same work succeeds.
        if (f.voruebergehend)
            EXPECT_TRUE(schreibeZeile());
        DB_Schliessen();
    }
}
