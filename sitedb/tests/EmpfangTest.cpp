// The receive road's own tables: receipts of stored messages, the outbox of
// forwards with the claims of the programs that move them, and the
// database's identity. They come with the opening, survive compaction, and
// receipts older than the kept months go at the next opening.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/Ausgangszeilen.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/Zeitfaelle.h"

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
        EXPECT_EQ(spalten(QStringLiteral("SMS_Ausgang")),
                  (QStringList{"ID", "Satz", "Programm", "Beansprucht"}));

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

namespace {

// The outbox of dbMain as an earlier version made it (ID and Satz alone),
// a row waiting in it.
void ausgangDerFrueherenVersion() {
    ASSERT_TRUE(ausfuehren(QStringLiteral("DROP TABLE SMS_Ausgang")));
    ASSERT_TRUE(ausfuehren(QStringLiteral("CREATE TABLE SMS_Ausgang (ID INTEGER PRIMARY KEY "
                                          "AUTOINCREMENT, Satz TEXT NOT NULL)")));
    ASSERT_TRUE(ausfuehren(QStringLiteral("INSERT INTO SMS_Ausgang (Satz) VALUES ('1,wartet')")));
}

}  // namespace

// The outbox of an earlier version (ID and Satz alone, a row waiting in it)
// gets the claim columns at the opening, its row kept and claimed by none;
// the statements of that version still work on it.
TEST(Empfangstabellen, EinAusgangOhneAnspruchsspaltenBekommtSieUndBleibtFuerDieFruehereVersion) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_NO_FATAL_FAILURE(ausgangDerFrueherenVersion());
    EXPECT_FALSE(Empfang_TabellenVorhanden(dbMain()));

    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_TRUE(Empfang_TabellenVorhanden(dbMain()));
    EXPECT_EQ(spalten(QStringLiteral("SMS_Ausgang")),
              (QStringList{"ID", "Satz", "Programm", "Beansprucht"}));
    EXPECT_EQ(inhalt(QStringLiteral("SMS_Ausgang")), QStringList{"1|1,wartet|<null>|<null>"});

    // The earlier version: its row in, its rows read, one deleted.
    ASSERT_TRUE(ausfuehren(QStringLiteral("INSERT INTO SMS_Ausgang (Satz) VALUES ('2,alt')")));
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ID, Satz FROM SMS_Ausgang ORDER BY ID")));
    QStringList gelesen;
    while (q.next())
        gelesen << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    EXPECT_EQ(gelesen, (QStringList{"1|1,wartet", "2|2,alt"}));
    ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SMS_Ausgang WHERE ID = 1")));
    EXPECT_EQ(inhalt(QStringLiteral("SMS_Ausgang")), QStringList{"2|2,alt|<null>|<null>"});
    EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
}

namespace {

// Two programs opening one file, each on a connection of its own: threads
// here, released at one instant. Whenever one of them waits for the write
// lock or comes to add a column, `ereignis` learns it.
struct ZweiOeffnungen {
    std::mutex m;
    std::condition_variable cv;
    int losgelassen = 0;  // threads ready to begin
    int amAnfuegen = 0;   // threads come to add a column
    bool wartetAufSperre = false;

    void ereignis(const std::function<void()> &was) {
        const std::lock_guard<std::mutex> l(m);
        was();
        cv.notify_all();
    }
    template <typename Bedingung>
    void warte(Bedingung b) {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::seconds(30), b);
    }

    // SQLite's wait for a lock another connection holds, as the busy
    // timeout would wait, telling the other thread that it waits.
    static int beschaeftigt(void *p, int versuch) {
        auto *z = static_cast<ZweiOeffnungen *>(p);
        z->ereignis([z] { z->wartetAufSperre = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return versuch < 20000;
    }

    // Empfang_TabellenAnlegen on both connections of the file `pfad` at
    // once; what each returned.
    std::array<bool, 2> laufe(const QString &pfad) {
        std::array<bool, 2> ok{false, false};
        std::vector<std::thread> faeden;
        for (int i = 0; i < 2; ++i) {
            faeden.emplace_back([this, i, &ok, pfad] {
                const QString name = QStringLiteral("oeffnung-%1").arg(i);
                {
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                    db.setDatabaseName(pfad);
                    if (db.open()) {
                        sqlite3_busy_handler(schema::nativeHandle(db), &beschaeftigt, this);
                        ereignis([this] { ++losgelassen; });
                        warte([this] { return losgelassen == 2; });
                        ok[size_t(i)] = Empfang_TabellenAnlegen(db);
                    }
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        }
        for (std::thread &t : faeden)
            t.join();
        return ok;
    }
};

}  // namespace

// Two programs open a database of the earlier version at one instant, each
// bringing its outbox up to date: both succeed, the claim columns are added
// once (no ALTER of a column there already, none that fails) and the
// waiting row stays. So it goes however their steps fall: released at once
// again and again, and with the one that comes first to add a column held
// there until the other is on its way (come to add one as well, or waiting
// for the write lock), as by a pause before the ALTER.
TEST(Empfangstabellen, ZweiProgrammeErweiternEinenAusgangDerFrueherenVersionZugleich) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_NO_FATAL_FAILURE(ausgangDerFrueherenVersion());
    const QString vorlage = db.path();
    DB_Schliessen();

    const struct {
        const char *fall;
        bool angehalten;  // the first held before its ALTER
        int versuche;
    } faelle[] = {
        {"held before the ALTER", true, 3},
        {"at once", false, 20},
    };
    for (const auto &f : faelle) {
        for (int versuch = 0; versuch < f.versuche; ++versuch) {
            SCOPED_TRACE(std::string(f.fall) + " " + std::to_string(versuch));
            QTemporaryDir dir;
            const QString pfad = dir.filePath(QStringLiteral("standort.mdb"));
            ASSERT_TRUE(QFile::copy(vorlage, pfad));
            ZweiOeffnungen z;
            if (f.angehalten)
                Empfang_SetVorDemSpaltenAnfuegen([&z] {
                    bool erster = false;
                    z.ereignis([&] { erster = ++z.amAnfuegen == 1; });
                    if (erster)
                        z.warte([&z] { return z.amAnfuegen == 2 || z.wartetAufSperre; });
                });
            testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
            ASSERT_TRUE(spur.alleNeuen());
            const std::array<bool, 2> ok = z.laufe(pfad);
            Empfang_SetVorDemSpaltenAnfuegen({});
            EXPECT_TRUE(ok[0]);
            EXPECT_TRUE(ok[1]);
            QStringList aenderungen;
            for (const auto &a : spur.anweisungen())
                if (a.text.startsWith(QLatin1String("ALTER")))
                    aenderungen << a.text;
            EXPECT_EQ(aenderungen,
                      (QStringList{"ALTER TABLE SMS_Ausgang ADD COLUMN Programm TEXT",
                                   "ALTER TABLE SMS_Ausgang ADD COLUMN Beansprucht TEXT"}));

            Programm.sDBPath = pfad;
            ASSERT_TRUE(Oeffne_Datenbank());
            EXPECT_EQ(spalten(QStringLiteral("SMS_Ausgang")),
                      (QStringList{"ID", "Satz", "Programm", "Beansprucht"}));
            EXPECT_EQ(inhalt(QStringLiteral("SMS_Ausgang")),
                      QStringList{"1|1,wartet|<null>|<null>"});
            DB_Schliessen();
        }
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
}

namespace {

const QString kIch = QStringLiteral("buero-1:/opt/corvane");
const QString kAndere = QStringLiteral("buero-2:/opt/corvane");

}  // namespace

// A program claims the rows free to it, and only those: a row no program
// claims (a NULL or an empty one, or one without a time), one whose claim
// is older than the limit, one of its own whose claim is due for renewal.
// A row another program claimed within the limit (just within it too) stays
// that program's, and an own claim not yet due stays as it was. A program
// that cannot send claims none of the first three kinds and renews its
// own. The rows are all given back, each with its program. The times are
// told in local time and kept in UTC, in UTC and in other zones, across
// their clock changes.
TEST(Empfangstabellen, EinProgrammBeanspruchtNurWasIhmFreiSteht) {
    for (const testsupport::Zeitfall &z : testsupport::kZeitfaelle) {
        for (const AusgangsUmfang umfang : {AusgangsUmfang::Frei, AusgangsUmfang::NurEigene}) {
            const testsupport::ImZeitfall zeitfall(z);
            const bool alle = umfang == AusgangsUmfang::Frei;
            SCOPED_TRACE(zeitfall.name() + (alle ? ", every row free" : ", its own alone"));
            FixtureDb db;
            ASSERT_TRUE(db.ok());
            const QDateTime jetzt = zeitfall.jetzt();
            const QDateTime verfallen = jetzt.addDays(-14);
            const QDateTime erneuern = jetzt.addSecs(-3600);
            const QString ich = kIch + '|' + zeitfall.utc();
            const auto zeit = [](const QDateTime &t) { return testsupport::ausgangsZeit(t); };
            const struct {
                const char *satz;
                QVariant programm;
                QVariant zeit;
                QString danach;  // the row's program and time after the claim
                bool nurFrei;    // claimed only as every row free
            } faelle[] = {
                {"1,frei", QVariant(), QVariant(), ich, true},
                {"2,leer", QString(""), zeit(jetzt.addDays(-1)), ich, true},
                {"3,ohne Zeit", kAndere, QVariant(), ich, true},
                {"4,verfallen", kAndere, zeit(verfallen.addSecs(-1)), ich, true},
                {"5,gerade noch", kAndere, zeit(verfallen), kAndere + '|' + zeit(verfallen), false},
                {"6,des anderen", kAndere, zeit(jetzt.addSecs(-5)),
                 kAndere + '|' + zeit(jetzt.addSecs(-5)), false},
                {"7,eigen faellig", kIch, zeit(erneuern.addSecs(-1)), ich, false},
                {"8,eigen frisch", kIch, zeit(erneuern), kIch + '|' + zeit(erneuern), false},
            };
            QStringList erwartet;
            for (const auto &f : faelle) {
                ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QLatin1String(f.satz), f.programm,
                                                                  f.zeit))
                    << f.satz;
                erwartet << QLatin1String(f.satz) + QLatin1Char('|') +
                                (alle || !f.nurFrei ? f.danach
                                                    : f.programm.toString() + QLatin1Char('|') +
                                                          f.zeit.toString());
            }

            const std::optional<QList<AusgangsSatz>> zeilen =
                Ausgang_Beanspruchen({kIch, jetzt}, verfallen, erneuern, nullptr, umfang);
            ASSERT_TRUE(zeilen.has_value());
            EXPECT_EQ(testsupport::ausgangMitAnspruechen(), erwartet);
            QStringList gegeben;
            for (const AusgangsSatz &a : *zeilen)
                gegeben << a.satz + QLatin1Char('|') + a.programm;
            QStringList ohneZeit;
            for (const QString &e : erwartet)
                ohneZeit << e.section(QLatin1Char('|'), 0, 1);
            EXPECT_EQ(gegeben, ohneZeit);
            if (!alle)
                continue;

            // Claimed then by the other program: every row the first claimed
            // stays the first's; of its own, the one due is renewed.
            ASSERT_TRUE(Ausgang_Beanspruchen({kAndere, jetzt}, verfallen, erneuern).has_value());
            erwartet[4] = "5,gerade noch|" + kAndere + '|' + zeitfall.utc();
            EXPECT_EQ(testsupport::ausgangMitAnspruechen(), erwartet);
        }
    }
}

// A program that cannot send gives the rows it claimed free again, those
// named and only its own; a row another program holds stays that one's. A
// refused change leaves every row as it was.
TEST(Empfangstabellen, EinProgrammGibtSeineZeilenFrei) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const QDateTime jetzt(QDate(2024, 9, 15), QTime(12, 0));
    const QString zeit = testsupport::ausgangsZeit(jetzt);
    ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("1,eigen"), {kIch, jetzt}));
    ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("2,eigen bleibt"), {kIch, jetzt}));
    ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("3,fremd"), {kAndere, jetzt}));
    const QList<AusgangsSatz> zeilen = Ausgang_Lesen().value_or(QList<AusgangsSatz>());
    ASSERT_EQ(zeilen.size(), 3);
    const QList<qint64> ids = {zeilen[0].id, zeilen[2].id};

    ASSERT_TRUE(ausfuehren(QStringLiteral("CREATE TRIGGER fest BEFORE UPDATE ON SMS_Ausgang "
                                          "BEGIN SELECT RAISE(ABORT, 'fest'); END")));
    const QStringList vorher = testsupport::ausgangMitAnspruechen();
    EXPECT_FALSE(Ausgang_Freigeben(kIch, ids));
    EXPECT_EQ(testsupport::ausgangMitAnspruechen(), vorher);
    ASSERT_TRUE(ausfuehren(QStringLiteral("DROP TRIGGER fest")));

    EXPECT_TRUE(Ausgang_Freigeben(kIch, ids));
    EXPECT_EQ(testsupport::ausgangMitAnspruechen(),
              (QStringList{"1,eigen||", "2,eigen bleibt|" + kIch + '|' + zeit,
                           "3,fremd|" + kAndere + '|' + zeit}));
    EXPECT_EQ(inhalt(QStringLiteral("SMS_Ausgang")).first(),
              QStringLiteral("%1|1,eigen|<null>|<null>").arg(zeilen[0].id));
}

// With nothing free to the program the rows are only read: while another
// connection holds the write lock (not waited for here) they are given all
// the same. With a row free, the claim is made under the write lock: while
// the other holds it the claim fails as such and nothing is claimed; a
// refused change is a failed claim as well, not a failed read. Once both
// are gone the free row is claimed.
TEST(Empfangstabellen, EinAnspruchBrauchtDieSchreibsperreUndNurWennEtwasFreiIst) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const QDateTime jetzt(QDate(2024, 9, 15), QTime(12, 0), Qt::UTC);
    const QDateTime verfallen = jetzt.addDays(-14);
    const QDateTime erneuern = jetzt.addSecs(-3600);
    ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("1,eigen"), {kIch, jetzt}));
    ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("2,fremd"), kAndere,
                                                      testsupport::ausgangsZeit(jetzt)));
    const DbOhneWarten ohneWarten(dbMain());
    AusgangsSchritt schritt = AusgangsSchritt::Lesen;
    {
        QSqlDatabase andere =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schreibsperre"));
        andere.setDatabaseName(db.path());
        ASSERT_TRUE(andere.open());
        QSqlQuery sperre(andere);
        ASSERT_TRUE(sperre.exec(QStringLiteral("BEGIN IMMEDIATE")));
        std::optional<QList<AusgangsSatz>> zeilen =
            Ausgang_Beanspruchen({kIch, jetzt}, verfallen, erneuern, &schritt);
        ASSERT_TRUE(zeilen.has_value());
        EXPECT_EQ(zeilen->size(), 2);

        ASSERT_TRUE(sperre.exec(QStringLiteral("ROLLBACK")));
        ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("3,frei")));
        ASSERT_TRUE(sperre.exec(QStringLiteral("BEGIN IMMEDIATE")));
        zeilen = Ausgang_Beanspruchen({kIch, jetzt}, verfallen, erneuern, &schritt);
        EXPECT_FALSE(zeilen.has_value());
        EXPECT_EQ(schritt, AusgangsSchritt::Beanspruchen);
        EXPECT_EQ(DB_LetzterFehler().art, DbFehlerart::Gesperrt);
        ASSERT_TRUE(sperre.exec(QStringLiteral("ROLLBACK")));
        sperre = QSqlQuery();
        andere.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schreibsperre"));
    const QStringList vorher = testsupport::ausgangMitAnspruechen();
    EXPECT_EQ(vorher.last(), QStringLiteral("3,frei||"));

    ASSERT_TRUE(ausfuehren(QStringLiteral("CREATE TRIGGER bleibt BEFORE UPDATE ON SMS_Ausgang "
                                          "BEGIN SELECT RAISE(ABORT, 'bleibt'); END")));
    schritt = AusgangsSchritt::Lesen;
    EXPECT_FALSE(Ausgang_Beanspruchen({kIch, jetzt}, verfallen, erneuern, &schritt).has_value());
    EXPECT_EQ(schritt, AusgangsSchritt::Beanspruchen);
    EXPECT_TRUE(DB_LetzterFehler().text.contains(QLatin1String("bleibt")))
        << DB_LetzterFehler().text.toStdString();
    EXPECT_EQ(testsupport::ausgangMitAnspruechen(), vorher);
    ASSERT_TRUE(ausfuehren(QStringLiteral("DROP TRIGGER bleibt")));

    ASSERT_TRUE(Ausgang_Beanspruchen({kIch, jetzt}, verfallen, erneuern, &schritt).has_value());
    EXPECT_EQ(testsupport::ausgangMitAnspruechen(),
              (QStringList{"1,eigen|" + kIch + '|' + testsupport::ausgangsZeit(jetzt),
                           "2,fremd|" + kAndere + '|' + testsupport::ausgangsZeit(jetzt),
                           "3,frei|" + kIch + '|' + testsupport::ausgangsZeit(jetzt)}));
}

// Whether the outbox holds a row free to every program that can send: one
// claimed by none (the earlier version's row too, or one given back) or
// one whose claim is older than the limit; not one claimed within the limit
// (just within it too). Answered through the index of the claim times alone,
// which an outbox of the earlier version gets at the opening.
TEST(Empfangstabellen, FreieZeilenFindetEinBlickInDenIndexDerAnsprueche) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_NO_FATAL_FAILURE(ausgangDerFrueherenVersion());
    ASSERT_TRUE(Oeffne_Datenbank());
    const QDateTime verfallen = kJetzt.addDays(-14);
    const auto zeit = [](const QDateTime &t) { return testsupport::ausgangsZeit(t); };

    testsupport::Anweisungsspur spur;
    const int haupt = spur.beobachte(dbMain());
    EXPECT_EQ(Ausgang_FreieDa(verfallen), std::optional<bool>(true));  // the earlier version's
    const QStringList texte = spur.texte(haupt);
    ASSERT_EQ(texte.size(), 1) << texte.join('\n').toStdString();
    QSqlQuery plan(dbMain());
    ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + texte[0]));
    plan.addBindValue(zeit(verfallen));
    ASSERT_TRUE(plan.exec());
    QStringList schritte;
    while (plan.next())
        if (plan.value(3).toString().contains(QLatin1String("SMS_Ausgang")))
            schritte << plan.value(3).toString();
    ASSERT_FALSE(schritte.isEmpty());
    for (const QString &s : schritte)
        EXPECT_TRUE(s.startsWith(QLatin1String("SEARCH")) &&
                    s.contains(QLatin1String("INDEX SMS_Ausgang_Beansprucht")))
            << s.toStdString();

    const struct {
        const char *name;
        QVariant programm;
        QVariant zeit;
        bool frei;
    } faelle[] = {
        {"claimed by none", QVariant(), QVariant(), true},
        {"claimed, no time", kAndere, QVariant(), true},
        {"lapsed", kAndere, zeit(verfallen.addSecs(-1)), true},
        {"at the limit", kAndere, zeit(verfallen), false},
        {"lately", kAndere, zeit(kJetzt.addSecs(-5)), false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SMS_Ausgang")));
        EXPECT_EQ(Ausgang_FreieDa(verfallen), std::optional<bool>(false));
        // Beside a row claimed lately, which is not free.
        ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("1,des anderen"), kIch,
                                                          zeit(kJetzt)));
        ASSERT_TRUE(
            testsupport::ausgangszeileMitAnspruch(QStringLiteral("2,der Fall"), f.programm, f.zeit));
        EXPECT_EQ(Ausgang_FreieDa(verfallen), std::optional<bool>(f.frei));
    }
}
