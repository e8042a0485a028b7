// Two programs opening one database of an earlier version, each as its own
// process (the receive road's runner, without a modem): both start, neither
// is told it lacks exclusive access, and the database is afterwards what
// one program alone makes of it, every step of the upgrade done once. At
// every step one program is held right before the step's first statement
// while the other runs the whole upgrade; then it goes on, finds the step
// done, and holds the write lock while it looks.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/FixtureDb.h"

#ifdef CORVANE_E2E_RUNNER

namespace {

// A database at `version` with rows in every table the upgrade rebuilds or
// extends (point numbers empty, Null and longer than 15 characters, a
// deleted highest ID, watchdogs where the version has them), and a record
// of every change of its version (table Versionsspur: "V1.0>V1.1", ...).
struct AlteDatenbank {
    FixtureDb db;
    bool ok = false;

    AlteDatenbank(const QString &version, bool ohneAnsichtsindex)
        : db(version, FixtureDb::AtVersion) {
        if (!db.ok())
            return;
        const qint32 so = db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")),
                                             QStringLiteral("Leitung 1"));
        const qint32 p1 = db.addMesspunkt(so, QStringLiteral("12"), QStringLiteral("LA"), 120.5);
        const qint32 p2 = db.addMesspunkt(so, QString(""), QStringLiteral("P"), 0);
        const qint32 p3 = db.insert(QStringLiteral("Messpunkte"), {{QStringLiteral("SO_ID"), so}});
        db.addMesspunkt(so, QStringLiteral("Lange Nummer 123456789"), QStringLiteral("RA"), 7);
        const qint32 weg = db.addMesspunkt(so, QStringLiteral("weg"));
        const qint32 sensor = db.addSensor(4711, QStringLiteral("+49170123"));
        db.addZuordnung(sensor, p1);
        QSqlQuery q(dbMain());
        ok = p1 > 0 && p2 > 0 && p3 > 0 && sensor > 0 &&
             q.exec(QStringLiteral("DELETE FROM Messpunkte WHERE ID = %1").arg(weg)) &&
             db.insert(QStringLiteral("VL_PGM"),
                       {{QStringLiteral("VL_ID"), sensor}, {QStringLiteral("MR1"), 1}}) > 0 &&
             q.exec(QStringLiteral("CREATE TABLE Versionsspur (Nr INTEGER PRIMARY KEY, "
                                   "Schritt TEXT)")) &&
             q.exec(QStringLiteral("CREATE TRIGGER Versionsspur_Eintrag AFTER UPDATE ON Version "
                                   "BEGIN INSERT INTO Versionsspur (Schritt) VALUES "
                                   "(OLD.Version || '>' || NEW.Version); END"));
        if (version.endsWith(QLatin1Char('b'))) {
            db.addWatchdog(p1, p2);
            db.addWatchdog(p1, p3);
            db.addWatchdog(p2, p1);
        }
        // A file made before the table views had their indexes.
        if (ohneAnsichtsindex)
            ok = ok && q.exec(QStringLiteral("DROP INDEX MP_MW_Datum"));
        q = QSqlQuery();
        DB_Schliessen();
    }
};

// One program run on `datenbank` from a program folder of its own, without
// a modem, under the customer profile `profil`; with `haltBei` held at that
// upgrade step (the runner's --halt-at).
class Programmlauf {
public:
    Programmlauf(const QString &datenbank, const QString &profil, const QString &haltBei = {}) {
        QStringList args{m_ordner.path(),
                         datenbank,
                         QStringLiteral("/dev/null"),
                         QStringLiteral("1"),
                         QStringLiteral("2024-03-20T10:00:00"),
                         QStringLiteral("--no-modem"),
                         QStringLiteral("--max-ticks"),
                         QStringLiteral("100")};
        if (!profil.isEmpty())
            args << QStringLiteral("--profile") << profil;
        if (!haltBei.isEmpty())
            args << QStringLiteral("--halt-at") << haltBei;
        m_p.setProgram(QStringLiteral(CORVANE_E2E_RUNNER));
        m_p.setArguments(args);
        m_p.setProcessChannelMode(QProcess::MergedChannels);
        m_p.start();
    }
    ~Programmlauf() {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }

    // Reads what the run prints until a line `zeile` came; false when the
    // run ended before (or had not printed it within two minutes).
    bool warteAuf(const QString &zeile) {
        const QString gesucht = zeile + QLatin1Char('\n');
        QDeadlineTimer frist(120000);
        while (!m_ausgabe.contains(gesucht)) {
            if (m_p.state() == QProcess::NotRunning || frist.hasExpired()) {
                m_ausgabe += QString::fromUtf8(m_p.readAll());
                return m_ausgabe.contains(gesucht);
            }
            m_p.waitForReadyRead(100);
            m_ausgabe += QString::fromUtf8(m_p.readAll());
        }
        return true;
    }
    // Lets the held run go on.
    void weiter() {
        QFile f(m_ordner.filePath(QStringLiteral("weiter")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The run's exit code once it ended by itself; -1 when it did not
    // within four minutes or crashed.
    int ende() {
        if (!m_p.waitForFinished(240000)) {
            m_p.kill();
            m_p.waitForFinished(5000);
            m_ausgabe += QString::fromUtf8(m_p.readAll());
            return -1;
        }
        m_ausgabe += QString::fromUtf8(m_p.readAll());
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }
    const QString &ausgabe() const { return m_ausgabe; }

private:
    QTemporaryDir m_ordner;
    QProcess m_p;
    QString m_ausgabe;
};

// Whether a connection holds the write lock of `pfad` now: a write lock
// asked for without waiting is refused for a lock.
bool schreibsperreGehalten(const QString &pfad) {
    const QString name = QStringLiteral("sperrprobe");
    bool gehalten = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(pfad);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                q.exec(QStringLiteral("ROLLBACK"));
            else
                gehalten = q.lastError().text().contains(QLatin1String("locked"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return gehalten;
}

// Every row `sql` gives, its fields joined by '|' (Null as "<null>").
QStringList zeilen(const QString &sql) {
    QStringList z;
    QSqlQuery q(dbMain());
    if (!q.exec(sql))
        return {QStringLiteral("<nicht lesbar: %1>").arg(q.lastError().text())};
    while (q.next()) {
        QStringList felder;
        for (int i = 0; i < q.record().count(); ++i)
            felder << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        z << felder.join(QLatin1Char('|'));
    }
    return z;
}

// What the tests compare of a database: the schema (without the pages the
// tables lie on), the rows of the points and watchdogs, the point counter,
// the version's record, what the foreign key check finds and how many
// identities the file has.
struct Stand {
    QStringList schema, punkte, watchdogs, zaehler, spur, fremdschluessel, kennungen;
    QString nummerTyp;
};

Stand stand(const QString &pfad) {
    Stand s;
    // Opened as it is, without any upgrade.
    QSqlDatabase db = QSqlDatabase::contains(kDbMainName)
                          ? QSqlDatabase::database(kDbMainName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDbMainName);
    db.setConnectOptions(QString());
    db.setDatabaseName(pfad);
    if (!db.open() || !schema::configureConnection(db, true)) {
        ADD_FAILURE() << "cannot open " << pfad.toStdString();
        return s;
    }
    s.schema = zeilen(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    // The point columns of the starting schema; the added ones are in the
    // schema.
    s.punkte = zeilen(QStringLiteral("SELECT ID, SO_ID, Nummer, Typ, Meter, Ort, RRohr, DN, "
                                     "Section, Kommentar, SortIndex, Priority FROM Messpunkte "
                                     "ORDER BY ID"));
    if (!zeilen(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'MP_Watchdog'")).isEmpty())
        s.watchdogs = zeilen(QStringLiteral("SELECT * FROM MP_Watchdog ORDER BY ID"));
    s.zaehler = zeilen(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Messpunkte'"));
    s.spur = zeilen(QStringLiteral("SELECT Schritt FROM Versionsspur ORDER BY Nr"));
    s.fremdschluessel = zeilen(QStringLiteral("PRAGMA foreign_key_check"));
    s.kennungen = zeilen(QStringLiteral("SELECT count(*) FROM Datenbankkennung"));
    const QStringList typ =
        zeilen(QStringLiteral("SELECT type FROM pragma_table_info('Messpunkte') "
                              "WHERE name = 'Nummer'"));
    s.nummerTyp = typ.value(0);
    DB_Schliessen();
    return s;
}

// The version chain of one opening, as its steps are described: from
// "V1.0" the steps to "V1.1", "V1.1a" and "V1.1b"; under QAF, QAFGAS and DRM
// the number rebuild takes "V1.1a" to "V1.2a" before "V1.2b"; from "V1.2"
// the steps to "V1.2a" and "V1.2b"; "V1.1b" under DRAVENHOLT, TESSIGAR and
// QAF the rebuild to "V1.2b".
QStringList kette(const QString &start, const QString &profil) {
    const bool nummer15 = profil == QLatin1String("QAF") || profil == QLatin1String("DRM");
    if (start == QLatin1String("V1.0"))
        return nummer15 ? QStringList{"V1.0>V1.1", "V1.1>V1.1a", "V1.1a>V1.2a", "V1.2a>V1.2b"}
                        : QStringList{"V1.0>V1.1", "V1.1>V1.1a", "V1.1a>V1.1b"};
    if (start == QLatin1String("V1.2"))
        return {"V1.2>V1.2a", "V1.2a>V1.2b"};
    return {"V1.1b>V1.2b"};
}

// The database after two programs: as one program alone makes it (`allein`),
// the rows of the points, their counter and the watchdogs as they were
// before (`vorher`), every relation whole, one identity, and every step of
// the version chain made once.
void pruefeEndstand(const Stand &zwei, const Stand &allein, const Stand &vorher,
                    const QString &start, const QString &profil) {
    EXPECT_EQ(zwei.spur, kette(start, profil));
    EXPECT_EQ(allein.spur, kette(start, profil));
    EXPECT_EQ(zwei.schema, allein.schema);
    EXPECT_EQ(zwei.punkte, vorher.punkte);
    EXPECT_EQ(zwei.zaehler, vorher.zaehler);
    EXPECT_EQ(zwei.watchdogs, vorher.watchdogs);
    EXPECT_EQ(zwei.fremdschluessel, QStringList());
    EXPECT_EQ(zwei.kennungen, QStringList{QStringLiteral("1")});
    EXPECT_EQ(zwei.nummerTyp, kette(start, profil).last().endsWith(QLatin1String("V1.2b"))
                                  ? QStringLiteral("TEXT(15)")
                                  : QStringLiteral("TEXT"));
}

void pruefeLauf(Programmlauf &l, const char *wer) {
    EXPECT_EQ(l.ende(), 0) << wer << ": " << l.ausgabe().toStdString();
    EXPECT_FALSE(l.ausgabe().contains(QStringLiteral("MELDUNG:")))
        << wer << ": " << l.ausgabe().toStdString();
}

}  // namespace

// Both programs started at one instant on a database of "V1.0", with and
// without the number rebuild: both start, and the database is what one
// program alone makes of it.
TEST(UmbauZweiProgramme, ZugleichGestartetStartenBeideUndJederSchrittGeschiehtEinmal) {
    for (const QString profil : {QString(), QStringLiteral("QAF")}) {
        AlteDatenbank referenz(QStringLiteral("V1.0"), false);
        ASSERT_TRUE(referenz.ok);
        const Stand vorher = stand(referenz.db.path());
        {
            Programmlauf allein(referenz.db.path(), profil);
            pruefeLauf(allein, "alone");
        }
        const Stand einer = stand(referenz.db.path());
        for (int versuch = 0; versuch < 4; ++versuch) {
            SCOPED_TRACE(("profile '" + profil + "' trial " + QString::number(versuch))
                             .toStdString());
            AlteDatenbank alt(QStringLiteral("V1.0"), false);
            ASSERT_TRUE(alt.ok);
            Programmlauf a(alt.db.path(), profil);
            Programmlauf b(alt.db.path(), profil);
            pruefeLauf(a, "A");
            pruefeLauf(b, "B");
            pruefeEndstand(stand(alt.db.path()), einer, vorher, QStringLiteral("V1.0"), profil);
        }
    }
}

// Each step of the upgrade, with program A held right before the step's
// first statement while program B runs the whole upgrade and ends: A then
// takes the write lock (which it holds while it looks: another connection
// cannot have it), finds the step done, goes on and starts; the database is
// what one program alone makes of it, the step made once.
TEST(UmbauZweiProgramme, JederSchrittFindetGetanWasDasAndereProgrammTat) {
    struct Fall {
        const char *schritt;
        QString start;
        QString profil;
        bool ohneAnsichtsindex = false;
    };
    const std::vector<Fall> faelle = {
        {"DBUpdate_V11", QStringLiteral("V1.0"), QString()},
        {"DBUpdate_V11a", QStringLiteral("V1.0"), QString()},
        {"DBAdd_bIsNA", QStringLiteral("V1.0"), QString()},
        {"DBAdd_bIsCorrosionmeter", QStringLiteral("V1.0"), QString()},
        {"DBAdd_bIsSMSSpare", QStringLiteral("V1.0"), QString()},
        {"DBAdd_IsExported", QStringLiteral("V1.0"), QStringLiteral("QAF")},
        {"DBUpdate_NummerText15", QStringLiteral("V1.0"), QStringLiteral("QAF")},
        {"DBUpdate_V12b", QStringLiteral("V1.0"), QStringLiteral("QAF")},
        {"DBUpdate_V11b", QStringLiteral("V1.0"), QString()},
        {"DBUpdate_V12a", QStringLiteral("V1.2"), QString()},
        // The rebuild of a table other tables refer to.
        {"DBUpdate_NummerText15", QStringLiteral("V1.1b"), QStringLiteral("DRAVENHOLT")},
        {"Empfang_TabellenAnlegen", QStringLiteral("V1.0"), QString()},
        {"Empfang_KennungAnlegen", QStringLiteral("V1.0"), QString()},
        {"Duplikate_TabellenAnlegen", QStringLiteral("V1.0"), QString()},
        {"Ansichtsindexe", QStringLiteral("V1.0"), QString(), true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE((QLatin1String(f.schritt) + " from " + f.start + " profile '" + f.profil +
                      "'")
                         .toStdString());
        AlteDatenbank referenz(f.start, f.ohneAnsichtsindex);
        ASSERT_TRUE(referenz.ok);
        const Stand vorher = stand(referenz.db.path());
        {
            Programmlauf allein(referenz.db.path(), f.profil);
            pruefeLauf(allein, "alone");
        }
        const Stand einer = stand(referenz.db.path());

        AlteDatenbank alt(f.start, f.ohneAnsichtsindex);
        ASSERT_TRUE(alt.ok);
        const QString schritt = QLatin1String(f.schritt);
        Programmlauf a(alt.db.path(), f.profil, schritt);
        ASSERT_TRUE(a.warteAuf(QStringLiteral("HALT %1 VOR").arg(schritt))) << a.ausgabe().toStdString();
        {
            Programmlauf b(alt.db.path(), f.profil);
            pruefeLauf(b, "B");
        }
        a.weiter();
        ASSERT_TRUE(a.warteAuf(QStringLiteral("HALT %1 GESPERRT").arg(schritt)))
            << a.ausgabe().toStdString();
        EXPECT_TRUE(schreibsperreGehalten(alt.db.path()));
        a.weiter();
        pruefeLauf(a, "A");
        pruefeEndstand(stand(alt.db.path()), einer, vorher, f.start, f.profil);
    }
}

#endif
