// What a failed statement means, from real failures: another connection's
// lock, SQLite's writes failing as on a full disk or a broken one, a broken
// rule, the system refusing a file. Each is told in German alone (SQLite's
// English text is kept for the log), a refusal of the system as what it is
// on every road that opens the database, and a watch over the work sees the
// causes that go by themselves, after which it begins no transaction.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/ScopedReadOnlyFolder.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"

namespace {

const QString kAndere = QStringLiteral("andere_anwendung");

struct Fall {
    const char *name;
    DbFehlerart art;
    bool voruebergehend;
    const char *satz;      // the message: German alone
    const char *original;  // SQLite's text, kept for the log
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
        {"a rule broken", DbFehlerart::Regel, false,
         "Der Wert verletzt eine Regel der Datenbank: in Eigentuemer.Name darf jeder Wert nur "
         "einmal stehen.",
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
            EXPECT_EQ(fehler.meldung(), QString::fromUtf8(f.satz));
            EXPECT_EQ(fehler.text, QString::fromUtf8(f.original));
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

// Each rule SQLite keeps, broken by a real statement: told in German, the
// column named where SQLite names one; a trigger's refusal in its own words.
TEST(DatenbankFehler, GebrocheneRegelnDeutschMitIhrerSpalte) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(
        QStringLiteral("CREATE TABLE Regeln (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL UNIQUE, "
                       "Wert INTEGER CHECK (Wert >= 0))")));
    ASSERT_TRUE(q.exec(
        QStringLiteral("CREATE TRIGGER Nie BEFORE INSERT ON Regeln WHEN NEW.Name = 'verboten' "
                       "BEGIN SELECT RAISE(ABORT, 'Name gesperrt'); END")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Regeln VALUES (1, 'Nord', 1)")));
    const QString satz = QStringLiteral("Der Wert verletzt eine Regel der Datenbank");
    const struct {
        const char *sql;
        QString meldung;
    } faelle[] = {
        {"INSERT INTO Regeln VALUES (2, 'Nord', 1)",
         satz + ": in Regeln.Name darf jeder Wert nur einmal stehen."},
        {"INSERT INTO Regeln VALUES (1, 'Süd', 1)",
         satz + ": in Regeln.ID darf jeder Wert nur einmal stehen."},
        {"INSERT INTO Regeln VALUES (2, NULL, 1)", satz + ": Regeln.Name darf nicht leer sein."},
        {"INSERT INTO Regeln VALUES (2, 'Süd', -1)", satz + "."},
        {"INSERT INTO Regeln VALUES (2, 'verboten', 1)", satz + ". (Name gesperrt)"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.sql);
        ASSERT_FALSE(q.exec(QString::fromUtf8(f.sql)));
        const DbFehler fehler = DB_Fehler(q);
        EXPECT_EQ(fehler.art, DbFehlerart::Regel);
        EXPECT_EQ(fehler.meldung(), f.meldung);
    }
}

namespace {

// The closed site database of a FixtureDb, in the write-ahead log's mode:
// its first read makes the log and the log's index beside it.
QByteArray walDatenbank() {
    FixtureDb db;
    EXPECT_TRUE(db.ok());
    QFile f(db.path());
    DB_Schliessen();
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray dateiInhalt(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Files of a database the system will not open or extend, each for its own
// reason. SQLite says "unable to open database file" or "disk I/O error"
// for all of them; the system's error number tells them apart: a full disk
// is "voll", only a folder the process may not write is "schreibgeschützt",
// any other refusal names the system's reason.
TEST(DatenbankFehler, VerweigerteDateienNachDemGrundDesSystems) {
    const QByteArray bytes = walDatenbank();
    ASSERT_FALSE(bytes.isEmpty());
    const QString nichtOffen = QStringLiteral("Eine Datei der Datenbank lässt sich nicht öffnen");
    enum class Art {
        OrdnerStattLog,
        ZuVieleDateien,
        OrdnerNurLesbar,
        VollerDatentraeger
    };
    const struct {
        const char *name;
        Art art;
        DbFehlerart erwartet;
        QString satz;
    } faelle[] = {
        {"a folder in the place of the log", Art::OrdnerStattLog, DbFehlerart::NichtGeoeffnet,
         nichtOffen + " (Ist ein Ordner)."},
        {"too many open files (RLIMIT_NOFILE)", Art::ZuVieleDateien, DbFehlerart::ZuVieleDateien,
         nichtOffen + ": es sind zu viele Dateien geöffnet."},
        {"a folder the process may not write", Art::OrdnerNurLesbar, DbFehlerart::Schreibschutz,
         "Die Datenbank ist schreibgeschützt, oder es fehlen die Rechte, in sie zu schreiben."},
        {"a full tmpfs for the log's index", Art::VollerDatentraeger, DbFehlerart::Voll,
         "Der Datenträger der Datenbank ist voll."},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        std::cout << "[ fault    ] " << f.name << std::endl;
        QTemporaryDir ordner;
        std::optional<testsupport::KleinesDateisystem> fs;
        QString pfad = ordner.filePath(QStringLiteral("corvane.mdb"));
        if (f.art == Art::VollerDatentraeger) {
            fs.emplace(1024);
            if (!fs->bereit()) {
                std::cout << "[ skipped  ] no tmpfs can be mounted here" << std::endl;
                continue;
            }
            pfad = fs->pfad() + QStringLiteral("/corvane.mdb");
        }
        {
            QFile datei(pfad);
            ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
            ASSERT_EQ(datei.write(bytes), bytes.size());
        }
        if (f.art == Art::OrdnerStattLog)
            ASSERT_TRUE(QDir().mkpath(pfad + QStringLiteral("-wal")));
        if (fs)
            ASSERT_TRUE(fs->fuelle(0));
        bool gelesen = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kAndere);
            db.setDatabaseName(pfad);
            std::optional<testsupport::ScopedReadOnlyFolder> nurLesbar;
            if (f.art == Art::OrdnerNurLesbar)
                nurLesbar.emplace(QFileInfo(pfad).absolutePath());
            ASSERT_TRUE(db.open());
            rlimit vorher{};
            ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &vorher), 0);
            if (f.art == Art::ZuVieleDateien) {
                // No descriptor left for the log.
                const int freie = ::open("/dev/null", O_RDONLY);
                ::close(freie);
                rlimit knapp = vorher;
                knapp.rlim_cur = rlim_t(freie);
                ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &knapp), 0);
            }
            QSqlQuery q(db);
            gelesen = SqlAusfuehren(q, QStringLiteral("SELECT count(*) FROM Eigentuemer"));
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &vorher), 0);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(kAndere);
        EXPECT_FALSE(gelesen);
        const DbFehler fehler = DB_LetzterFehler();
        EXPECT_EQ(fehler.art, f.erwartet) << fehler.meldung().toStdString();
        EXPECT_EQ(fehler.meldung(), f.satz);
    }
}

// Each refusal of the system named as what it is, on each of the four
// roads that open the database for writing and tell why they could not:
// the opening at the start, the switch to another database, the compaction
// and the duplicate removal. The system refuses every opening of a file of
// the database for writing (SQLite then opens it read-only, or reports a
// file it could neither make nor read as not found): only a refusal of
// rights or of a read-only file system is write protection (at the
// opening the program's message 37); a full disk, a read or write error,
// too many open files and a file not found each have their own sentence.
TEST(DatenbankFehler, JedeUrsacheWirdAufJedemWegBeimNamenGenannt) {
    testsupport::FakeProgress fortschritt;
    FixtureDb ziel(QStringLiteral("V1.1b"), FixtureDb::FileOnly);
    ASSERT_TRUE(ziel.ok());
    FixtureDb vorher;
    ASSERT_TRUE(vorher.ok());
    const QString pfad = ziel.path();
    testsupport::SqliteStoerung schicht(pfad);
    ASSERT_TRUE(schicht.bereit());
    const auto verweigere = [&](int nummer) {
        schicht.verweigereOpenAb(1, nummer, testsupport::SqliteStoerung::Aufrufe::ZumSchreiben,
                                 true);
    };
    // The one message of a road, after the refusal was lifted.
    const auto meldung = [&](const testsupport::ScopedFakeUi &ui) {
        EXPECT_GT(schicht.gescheitert(), 0);
        schicht.aufheben();
        EXPECT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
        return ui.messages().empty() ? QString() : ui.messages()[0].text;
    };
    for (const testsupport::Systemursache &u : testsupport::kSystemursachen) {
        SCOPED_TRACE(u.name);
        const QString satz = QString::fromUtf8(u.satz);
        for (const bool wechsel : {false, true}) {
            SCOPED_TRACE(wechsel ? "the switch" : "the opening at the start");
            Programm.sDBPath = vorher.path();
            ASSERT_TRUE(Oeffne_Datenbank());
            if (!wechsel)
                DB_Schliessen();
            testsupport::ScopedFakeUi ui;
            Programm.sDBPath = pfad;
            verweigere(u.nummer);
            EXPECT_FALSE(Oeffne_Datenbank());
            EXPECT_TRUE(testsupport::istOeffnungsmeldung(meldung(ui), pfad, u));
            EXPECT_EQ(dbMain().isOpen(), wechsel);
        }
        {
            SCOPED_TRACE("the compaction");
            DB_Schliessen();
            testsupport::ScopedFakeUi ui;
            verweigere(u.nummer);
            DB_Komprimieren(pfad);
            const QString text = meldung(ui);
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nSchritt: Öffnen der Datenbank\r\nGrund: ") +
                                      satz))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("unable to open"))) << text.toStdString();
            EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(pfad)));
        }
        {
            SCOPED_TRACE("the duplicate removal");
            Programm.sDBPath = pfad;
            ASSERT_TRUE(Oeffne_Datenbank());
            testsupport::ScopedFakeUi ui;
            verweigere(u.nummer);
            EXPECT_FALSE(Loesche_Duplikate());
            const QString text = meldung(ui);
            for (const char *vorgang : {"Löschen doppelter Sensorwerte (Tabelle SensorMW)",
                                        "Löschen doppelter Messwerte (Tabelle MP_MW)",
                                        "Löschen doppelter Statistiken (Tabelle SensorStat)"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(vorgang) + QStringLiteral(":\r\n") +
                                          satz))
                    << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("unable to open"))) << text.toStdString();
            DB_Schliessen();
        }
    }
}

namespace {

// A sensor with 400 readings a minute apart: several pages of rows, so that
// the reads below have pages to fail on.
::testing::AssertionResult vierhundertMesswerte(FixtureDb &db) {
    const qint32 sensor = db.addSensor(100001);
    for (int i = 0; i < 400; ++i)
        if (db.insert(QStringLiteral("SensorMW"),
                      {{QStringLiteral("Sensor_ID"), sensor},
                       {QStringLiteral("Datum"), QStringLiteral("2024-03-01 %1:%2:00")
                                                     .arg(i / 60, 2, 10, QChar('0'))
                                                     .arg(i % 60, 2, 10, QChar('0'))},
                       {QStringLiteral("DC1E"), i * 0.5}}) <= 0)
            return ::testing::AssertionFailure() << "reading " << i << " not stored";
    return ::testing::AssertionSuccess();
}

}  // namespace

// A read of the database the system refuses (EIO below SQLite's file
// layer, which reports a page it cannot read as a damaged database), at
// each read of the compaction and of the duplicate removal in turn: either
// the work is done, or it is told once as the input/output error it is
// (never as a damaged file) and the database is as it was.
TEST(DatenbankFehler, EinLesefehlerImSystemIstKeinBeschaedigterDatentraeger) {
    testsupport::FakeProgress fortschritt;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(vierhundertMesswerte(db));
    const QString pfad = db.path();
    const QString satz = QString::fromUtf8(testsupport::systemursache(EIO).satz);
    const auto zeilen = [] {
        QSqlQuery q(dbMain());
        return q.exec(QStringLiteral("SELECT count(*) FROM SensorMW")) && q.next()
                   ? q.value(0).toInt()
                   : -1;
    };
    DB_Schliessen();
    testsupport::SqliteStoerung schicht(pfad);
    ASSERT_TRUE(schicht.bereit());
    const auto stoere = [&](int k) {
        schicht.stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
    };
    // Checks the message of a failed work; false when there was none.
    const auto gesagt = [&](const testsupport::ScopedFakeUi &ui) {
        if (ui.messages().empty())
            return false;
        EXPECT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
        const QString text = ui.messages()[0].text;
        EXPECT_TRUE(text.contains(satz)) << text.toStdString();
        for (const char *falsch : {"beschädigt", "disk I/O error", "malformed"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(falsch))) << text.toStdString();
        return true;
    };
    for (const bool komprimieren : {true, false}) {
        int k = 1;
        int gemeldet = 0;
        for (bool gestoert = true; gestoert; ++k) {
            SCOPED_TRACE(testing::Message()
                         << (komprimieren ? "the compaction" : "the duplicate removal") << ", read "
                         << k);
            ASSERT_LT(k, 2000) << "the work never passes";
            testsupport::ScopedFakeUi ui;
            if (komprimieren) {
                const QByteArray vorher = dateiInhalt(pfad);
                stoere(k);
                DB_Komprimieren(pfad);
                gestoert = schicht.gescheitert() > 0;
                schicht.aufheben();
                if (gesagt(ui)) {
                    ++gemeldet;
                    EXPECT_EQ(dateiInhalt(pfad), vorher);
                    EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(pfad)));
                }
                Programm.sDBPath = pfad;
                ASSERT_TRUE(Oeffne_Datenbank());
                EXPECT_EQ(zeilen(), 400);
                DB_Schliessen();
                QFile::remove(DB_Sicherungsname(pfad));
            } else {
                Programm.sDBPath = pfad;
                ASSERT_TRUE(Oeffne_Datenbank());
                stoere(k);
                const bool entfernt = Loesche_Duplikate();
                gestoert = schicht.gescheitert() > 0;
                schicht.aufheben();
                if (gesagt(ui))
                    ++gemeldet;
                EXPECT_EQ(entfernt, ui.messages().empty());
                EXPECT_EQ(zeilen(), 400);
                DB_Schliessen();
            }
        }
        EXPECT_GT(gemeldet, 0);
        std::cout << "[ fault    ] EIO on one read below SQLite at each read of the "
                  << (komprimieren ? "compaction" : "duplicate removal") << ": " << k - 1
                  << " reads, " << gemeldet << " told" << std::endl;
    }
}

// A read of the database the system refused once (EIO below SQLite's file
// layer, which keeps that error number across every later read of the
// file), then a page that is really damaged, met on the same connection:
// the refused read is told as the input/output error it is, the damaged
// page as a damaged file, however the failure is asked for (the statement's
// own, the connection's last, a statement run straight on SQLite).
TEST(DatenbankFehler, EineBeschaedigteSeiteNachEinemLesefehlerIstBeschaedigt) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(vierhundertMesswerte(db));
    ASSERT_GT(db.addBereich(QStringLiteral("Nord")), 0);
    const QString pfad = db.path();
    DB_Schliessen();
    const QString eioSatz = QString::fromUtf8(testsupport::systemursache(EIO).satz);
    const QString beschaedigt = QStringLiteral("Die Datenbankdatei ist beschädigt.");
    const struct {
        const char *wie;
        std::function<DbFehler(const QString &sql)> fehler;
    } wege[] = {
        {"the statement's failure",
         [](const QString &sql) {
             QSqlQuery q(dbMain());
             return SqlAusfuehren(q, sql) ? DbFehler() : DB_Fehler(q);
         }},
        {"the connection's last failure",
         [](const QString &sql) {
             QSqlQuery q(dbMain());
             return q.exec(sql) ? DbFehler() : DB_FehlerDerVerbindung(dbMain());
         }},
        {"a statement run straight on SQLite",
         [](const QString &sql) {
             NativeAnweisung a(dbMain(), sql);
             return a.ausfuehren() ? DbFehler() : DB_LetzterFehler();
         }},
    };
    testsupport::SqliteStoerung schicht(pfad);
    ASSERT_TRUE(schicht.bereit());
    for (const auto &weg : wege) {
        SCOPED_TRACE(weg.wie);
        // The file as it was, opened anew as the program opens it.
        const QByteArray heil = dateiInhalt(pfad);
        Programm.sDBPath = pfad;
        ASSERT_TRUE(Oeffne_Datenbank());
        schicht.stoereLesenAb(1, true, testsupport::SqliteStoerung::Ebene::System);
        const DbFehler lesen = weg.fehler(QStringLiteral("SELECT sum(DC1E) FROM SensorMW"));
        ASSERT_GT(schicht.gescheitert(), 0);
        schicht.aufheben();
        EXPECT_EQ(lesen.art, DbFehlerart::EinAusgabe) << lesen.text.toStdString();
        EXPECT_EQ(lesen.meldung().toStdString(), eioSatz.toStdString());
        // Reads made again; then a page the connection has not read yet
        // is damaged on the disk.
        ASSERT_FALSE(weg.fehler(QStringLiteral("SELECT count(*) FROM SensorMW")).vorhanden());
        ASSERT_FALSE(weg.fehler(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).vorhanden());
        ASSERT_TRUE(FixtureDb::damageTable(pfad, QStringLiteral("Eigentuemer")));
        const DbFehler seite = weg.fehler(QStringLiteral("SELECT Name FROM Eigentuemer"));
        EXPECT_EQ(seite.art, DbFehlerart::Beschaedigt) << seite.text.toStdString();
        EXPECT_EQ(seite.meldung().toStdString(), beschaedigt.toStdString());
        DB_Schliessen();
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(heil) == heil.size());
    }
}

// As above, with a read refused on another connection of the program on the
// same file (the table's reader, its count) just before the damaged page is
// met, and still that connection's last read: it is no cause of this
// connection's failure, whether the other connection reads on the same
// thread or on another.
TEST(DatenbankFehler, EinLesefehlerEinerAnderenVerbindungIstNichtDieUrsache) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(vierhundertMesswerte(db));
    ASSERT_GT(db.addBereich(QStringLiteral("Nord")), 0);
    const QString pfad = db.path();
    DB_Schliessen();
    const auto fehler = [](const QString &sql) {
        QSqlQuery q(dbMain());
        return SqlAusfuehren(q, sql) ? DbFehler() : DB_Fehler(q);
    };
    testsupport::SqliteStoerung schicht(pfad);
    ASSERT_TRUE(schicht.bereit());
    for (const bool andererFaden : {false, true}) {
        SCOPED_TRACE(andererFaden ? "the other connection on a thread of its own"
                                  : "the other connection on the same thread");
        const QByteArray heil = dateiInhalt(pfad);
        Programm.sDBPath = pfad;
        ASSERT_TRUE(Oeffne_Datenbank());
        // This connection met a refused read once (its file layer keeps the
        // error number) and has read again since.
        schicht.stoereLesenAb(1, true, testsupport::SqliteStoerung::Ebene::System);
        ASSERT_EQ(fehler(QStringLiteral("SELECT sum(DC1E) FROM SensorMW")).art,
                  DbFehlerart::EinAusgabe);
        schicht.aufheben();
        ASSERT_FALSE(fehler(QStringLiteral("SELECT count(*) FROM SensorMW")).vorhanden());
        ASSERT_FALSE(fehler(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).vorhanden());
        ASSERT_TRUE(FixtureDb::damageTable(pfad, QStringLiteral("Eigentuemer")));

        // The other connection, used by its thread alone.
        QThread faden;
        QObject arbeiter;
        if (andererFaden) {
            arbeiter.moveToThread(&faden);
            faden.start();
        }
        const auto dort = [&](const std::function<void()> &schritt) {
            if (andererFaden)
                QMetaObject::invokeMethod(&arbeiter, schritt, Qt::BlockingQueuedConnection);
            else
                schritt();
        };
        sqlite3 *andere = nullptr;
        int andereErgebnis = SQLITE_OK;
        dort([&] {
            sqlite3_open_v2(pfad.toUtf8().constData(), &andere, SQLITE_OPEN_READWRITE, nullptr);
        });
        ASSERT_TRUE(andere);
        schicht.stoereLesenAb(1, true, testsupport::SqliteStoerung::Ebene::System);
        dort([&] {
            andereErgebnis =
                sqlite3_exec(andere, "SELECT count(*) FROM SensorMW", nullptr, nullptr, nullptr);
        });
        EXPECT_GT(schicht.gescheitert(), 0);
        schicht.aufheben();
        EXPECT_NE(andereErgebnis, SQLITE_OK);

        const DbFehler seite = fehler(QStringLiteral("SELECT Name FROM Eigentuemer"));
        EXPECT_EQ(seite.art, DbFehlerart::Beschaedigt) << seite.text.toStdString();
        EXPECT_EQ(seite.meldung().toStdString(), "Die Datenbankdatei ist beschädigt.");

        dort([&] { sqlite3_close(andere); });
        faden.quit();
        faden.wait();
        DB_Schliessen();
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(heil) == heil.size());
    }
}
