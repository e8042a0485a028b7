// Duplicate removal: which rows survive in each table, the progress window
// and its bar, counts beyond 16 bits, and a removal the database refuses.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "DatenbankTestHilfen.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Globals.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/Fenstertakt.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Todesstoss.h"

namespace {

std::set<qint64> ids(const QString &tabelle) {
    std::set<qint64> r;
    QSqlQuery q(dbMain());
    q.exec(QStringLiteral("SELECT ID FROM %1").arg(tabelle));
    while (q.next())
        r.insert(q.value(0).toLongLong());
    return r;
}

// The values above 0 the progress bar took, in order.
std::vector<int> bewegungen(const testsupport::FakeProgress &p) {
    std::vector<int> r;
    for (int v : p.values)
        if (v > 0)
            r.push_back(v);
    return r;
}

class DuplikateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()); }

    qint32 sensorwert(qint32 sensor, const QString &datum) {
        return db.insert("SensorMW", {{"Sensor_ID", sensor}, {"Datum", datum}, {"DC1E", 1.0}});
    }
    qint32 statistik(qint32 sensor, const QString &datum) {
        return db.insert("SensorStat", {{"Sensor_ID", sensor}, {"Datum", datum}, {"Batterie", 7}});
    }
    qint32 messwert(qint32 punkt, const QString &datum, int messtyp,
                    const QVariant &kommentar = QVariant()) {
        return db.insert(
            "MP_MW",
            {{"MP_ID", punkt}, {"Datum", datum}, {"Messtyp", messtyp}, {"Kommentar", kommentar}});
    }

    testsupport::ScopedFakeMainServices dienste;
    testsupport::FakeProgress fortschritt;
    FixtureDb db;
};

// SensorMW and SensorStat follow the same rule: of rows of one sensor at one
// second the first stored stays.
struct SensorTabelle {
    const char *tabelle;
    std::function<bool()> entferne;
};

TEST_F(DuplikateTest, SensorRowsKeepTheFirstOfEachSecond) {
    const std::vector<SensorTabelle> tabellen = {
        {"SensorMW", [] { return Loesche_DoppelteSensorwerte(); }},
        {"SensorStat", [] { return Loesche_DoppelteStatistiken(); }},
    };
    for (const auto &t : tabellen) {
        SCOPED_TRACE(t.tabelle);
        auto neu = [&](qint32 sensor, const QString &datum) {
            return QString(t.tabelle) == "SensorMW" ? sensorwert(sensor, datum)
                                                    : statistik(sensor, datum);
        };
        const qint32 erste = neu(5, "2024-03-01 12:00:00");
        const qint32 zweite = neu(5, "2024-03-01 12:00:00");
        const qint32 spaeter = neu(5, "2024-03-01 12:00:01");
        const qint32 anderer = neu(6, "2024-03-01 12:00:00");
        const qint32 dritte = neu(5, "2024-03-01 12:00:00");
        const qint32 paarA = neu(7, "2024-03-02 00:00:00");
        const qint32 paarB = neu(7, "2024-03-02 00:00:00");
        const qint32 ohneSensor1 = db.insert(t.tabelle, {{"Datum", "2024-03-01 12:00:00"}});
        const qint32 ohneSensor2 = db.insert(t.tabelle, {{"Datum", "2024-03-01 12:00:00"}});
        Q_UNUSED(zweite);
        Q_UNUSED(dritte);
        Q_UNUSED(paarB);

        // Rows of the other two tables are not touched.
        const auto andere = dbtest::alleInhalte();

        ASSERT_TRUE(t.entferne());
        EXPECT_EQ(ids(t.tabelle),
                  (std::set<qint64>{erste, spaeter, anderer, paarA, ohneSensor1, ohneSensor2}));
        auto nachher = dbtest::alleInhalte();
        for (const QString &name : andere.keys())
            if (name != t.tabelle && !name.startsWith(QStringLiteral("Duplikat_"))) {
                EXPECT_EQ(nachher.value(name), andere.value(name)) << name.toStdString();
            }

        // A second run finds nothing more.
        const auto stand = dbtest::alleInhalte();
        ASSERT_TRUE(t.entferne());
        EXPECT_EQ(dbtest::alleInhalte(), stand);
    }
}

// Each removal runs on a thread of its own with a connection of its own:
// that thread uses no other connection, and no other thread its own, while
// the window's timers go on reading dbMain.
TEST_F(DuplikateTest, EachRemovalKeepsToItsOwnConnectionWhileTheWindowReadsDbMain) {
    const qint32 punkt = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
    for (int i = 0; i < 6; ++i) {
        const QString datum = QStringLiteral("2024-03-01 12:00:0%1").arg(i / 2);
        sensorwert(5, datum);
        statistik(5, datum);
        messwert(punkt, datum, 2);
    }
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    const std::thread::id fenster = std::this_thread::get_id();
    spur.nenneFaden(fenster, QStringLiteral("window thread"));
    const int haupt = spur.beobachte(dbMain());
    // Slowed down, so that the window's timer runs while the work does.
    spur.bremseAndereFaeden(std::chrono::milliseconds(3));
    int laeufe = 0;
    {
        const testsupport::Fenstertakt takt(dbMain());
        ASSERT_TRUE(Loesche_Duplikate(DuplikatUmfang::Alle));
        laeufe = takt.laeufe();
    }
    EXPECT_GT(laeufe, 0) << "the window's timer did not run while the removals worked";
    EXPECT_EQ(spur.benutzteNeueVerbindungen().size(), 3u);
    const QStringList befund = spur.befundEigeneVerbindungen(fenster, haupt);
    EXPECT_TRUE(befund.isEmpty()) << befund.join('\n').toStdString();
    for (const char *tabelle : {"SensorMW", "SensorStat", "MP_MW"})
        EXPECT_EQ(ids(tabelle).size(), 3u) << tabelle;
}

// Keys and times of every kind SQLite may hold in the two columns: the rows
// that stay are exactly the first of each group as the database's own
// GROUP BY forms it, and rows without key or time all stay.
TEST_F(DuplikateTest, GroupsAreFormedAsTheDatabaseComparesValues) {
    // Column affinity makes 5, '5' and 5.0 one key and 20240301 a text.
    // clang-format off
    const std::vector<const char *> schluessel = {
        "5", "'5'", "5.0", "5.5", "'abc'", "'ABC'", "X'616263'", "-3", "NULL",
        "9223372036854775807", "9223372036854775808.0", "1e300", "-0.0"};
    const std::vector<const char *> zeiten = {
        "'2024-03-01 12:00:00'", "'2024-03-01 12:00:00 '", "'2024-03-01 12:00:0'", "'20'",
        "20240301", "'20240301'", "X'C3A4'", "'ä'", "'Ä'", "NULL"};
    // clang-format on
    std::mt19937 zufall(11);
    {
        DbTransaktion t(dbMain());
        for (int i = 0; i < 600; ++i)
            ASSERT_TRUE(dbtest::ausfuehren(
                QStringLiteral("INSERT INTO SensorMW (Sensor_ID, Datum) VALUES (%1, %2)")
                    .arg(schluessel[zufall() % schluessel.size()],
                         zeiten[zufall() % zeiten.size()])));
        ASSERT_TRUE(t.commit());
    }
    std::set<qint64> erwartet;
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec("SELECT ID FROM SensorMW WHERE Sensor_ID IS NULL OR Datum IS NULL UNION "
                       "SELECT MIN(ID) FROM SensorMW WHERE Sensor_ID IS NOT NULL AND Datum IS NOT "
                       "NULL GROUP BY Sensor_ID, Datum"));
    while (q.next())
        erwartet.insert(q.value(0).toLongLong());
    ASSERT_LT(erwartet.size(), 300u);

    ASSERT_TRUE(Loesche_DoppelteSensorwerte());
    EXPECT_EQ(ids("SensorMW"), erwartet);
}

struct MesswertFall {
    const char *name;
    struct Wert {
        int mp;
        const char *datum;
        int messtyp;
        QVariant kommentar;
        bool bleibt;
    };
    std::vector<Wert> werte;  // inserted in this order
};

TEST_F(DuplikateTest, PointValuesKeepTheRemoteValueWithTheGreatestComment) {
    const QVariant null;
    const char *t0 = "2024-03-01 12:00:00";
    const char *t1 = "2024-03-01 12:00:01";
    const std::vector<MesswertFall> faelle = {
        {"comment beats none", {{1, t0, 2, null, false}, {1, t0, 2, "gestört", true}}},
        {"comment beats none, first stored",
         {{1, t0, 2, "gestört", true}, {1, t0, 2, null, false}}},
        {"empty comment beats none", {{1, t0, 2, null, false}, {1, t0, 2, "", true}}},
        {"greatest comment, case ignored",
         {{1, t0, 2, "b", false}, {1, t0, 2, "C", true}, {1, t0, 2, "a", false}}},
        {"German text order", {{1, t0, 2, "Zaun", true}, {1, t0, 2, "Äpfel", false}}},
        {"equal comments: first stored",
         {{1, t0, 2, "x", true}, {1, t0, 2, "X", false}, {1, t0, 2, "x", false}}},
        {"remote beside manual", {{1, t0, 2, null, true}, {1, t0, 1, null, true}}},
        {"remote beside taken-over", {{1, t0, 0, null, true}, {1, t0, 2, null, true}}},
        {"two manual", {{1, t0, 1, null, true}, {1, t0, 1, "a", true}}},
        {"two taken-over", {{1, t0, 0, null, true}, {1, t0, 0, null, true}}},
        {"two remote beside manual",
         {{1, t0, 1, "zz", true}, {1, t0, 2, null, false}, {1, t0, 2, "a", true}}},
        {"one second apart", {{1, t0, 2, null, true}, {1, t1, 2, null, true}}},
        {"other point", {{1, t0, 2, null, true}, {2, t0, 2, null, true}}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(dbtest::ausfuehren("DELETE FROM MP_MW"));
        std::set<qint64> erwartet;
        for (const auto &w : f.werte) {
            const qint32 id = messwert(w.mp, w.datum, w.messtyp, w.kommentar);
            if (w.bleibt)
                erwartet.insert(id);
        }
        ASSERT_TRUE(Loesche_DoppelteMesswerte());
        EXPECT_EQ(ids("MP_MW"), erwartet);
    }
}

// Rows of one sensor or point at one second are repeats only when every
// stored value is the same (for point values all but the comment): of
// repeats one stays, rows that differ all stay.
struct Wiederholungsfall {
    const char *name;
    const char *tabelle;
    // Per row the values that differ from the table's usual row, and
    // whether the row stays; inserted in this order.
    std::vector<std::pair<QVariantMap, bool>> zeilen;
};

QVariantMap gewoehnlich(const QString &tabelle) {
    const QString t0 = QStringLiteral("2024-03-01 06:15:00");
    if (tabelle == QLatin1String("SensorMW"))
        return {{"Sensor_ID", 5}, {"Datum", t0},  {"DC1E", 812.5}, {"DC2E", 900},
                {"DC1A", 700},    {"DC2A", 850},  {"AC1", 10},     {"AC2", 12},
                {"Modus", 197},   {"Netz", -1},   {"MWIndex", 7}};
    if (tabelle == QLatin1String("SensorStat"))
        return {{"Sensor_ID", 5},     {"Datum", QStringLiteral("2024-03-01 00:00:00")},
                {"Batterie", 6900},   {"Funk_OK", 5},
                {"PWR_Funk", 200},    {"TaktModus", 1},
                {"STIndex", 12}};
    return {{"MP_ID", 3}, {"Datum", t0}, {"Messtyp", 2}, {"Kan1E", -0.9}, {"Kan1A", -0.85}};
}

TEST_F(DuplikateTest, OnlyRowsEqualInEveryValueAreRepeats) {
    const QVariant null;
    const QVariantMap kanalB{{"Modus", 229}, {"DC1E", 640.25}};
    const QVariantMap zweiteStatistik{{"Funk_OK", 6}, {"PWR_Funk", 210}, {"STIndex", 13}};
    const QVariantMap manuell{{"Messtyp", 1}, {"Kan1E", -1.05}, {"Kommentar", "manuell"}};
    const std::vector<Wiederholungsfall> faelle = {
        {"three true repeats", "SensorMW", {{{}, true}, {{}, false}, {{}, false}}},
        {"Dualix channel A and B at one second", "SensorMW", {{{}, true}, {kanalB, true}}},
        {"channel A and B with equal values", "SensorMW", {{{}, true}, {{{"Modus", 229}}, true}}},
        {"A, B and a repeat of each",
         "SensorMW",
         {{{}, true}, {kanalB, true}, {{}, false}, {kanalB, false}}},
        {"another measurement index", "SensorMW", {{{}, true}, {{{"MWIndex", 8}}, true}}},
        {"a value without value and a zero",
         "SensorMW",
         {{{{"DC2E", null}}, true}, {{{"DC2E", 0}}, true}, {{{"DC2E", null}}, false}}},
        {"two statistics of a day", "SensorStat", {{{}, true}, {zweiteStatistik, true}}},
        {"two statistics of a day, each received twice",
         "SensorStat",
         {{{}, true}, {zweiteStatistik, true}, {zweiteStatistik, false}, {{}, false}}},
        {"remote values of channel A and B at one second",
         "MP_MW",
         {{{}, true}, {{{"Kan1E", -0.75}}, true}}},
        {"a repeat without and with comment beside a manual value",
         "MP_MW",
         {{manuell, true}, {{}, false}, {{{"Kommentar", "gestört"}}, true}}},
        {"repeats of two values, comments apart",
         "MP_MW",
         {{{{"Kommentar", "a"}}, false},
          {{{"Kan1E", -0.75}, {"Kommentar", "b"}}, true},
          {{{"Kommentar", "c"}}, true}}},
        {"a manual value equal to a remote one",
         "MP_MW",
         {{{}, true}, {{{"Messtyp", 1}}, true}, {{{"Messtyp", 1}}, true}}},
    };
    const std::map<QString, std::function<bool()>> entferne = {
        {"SensorMW", [] { return Loesche_DoppelteSensorwerte(); }},
        {"SensorStat", [] { return Loesche_DoppelteStatistiken(); }},
        {"MP_MW", [] { return Loesche_DoppelteMesswerte(); }},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        const QString tabelle = QString::fromLatin1(f.tabelle);
        ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("DELETE FROM %1").arg(tabelle)));
        std::set<qint64> erwartet;
        for (const auto &[abweichend, bleibt] : f.zeilen) {
            QVariantMap werte = gewoehnlich(tabelle);
            for (auto it = abweichend.begin(); it != abweichend.end(); ++it)
                werte[it.key()] = it.value();
            const qint32 id = db.insert(tabelle, werte);
            ASSERT_GT(id, 0);
            if (bleibt)
                erwartet.insert(id);
        }
        ASSERT_TRUE(entferne.at(tabelle)());
        EXPECT_EQ(ids(tabelle), erwartet);
    }
}

// Rows of every kind, many of them repeats of each other.
void fuelleZufaellig(std::mt19937 &zufall, int zeilen) {
    const char *zeiten[] = {"2024-03-01 06:15:00", "2024-03-01 06:16:00", "2024-03-02 06:15:00"};
    auto eins = [&zufall](int n) { return int(zufall() % unsigned(n)); };
    DbTransaktion t(dbMain());
    for (int i = 0; i < zeilen; ++i) {
        const QString datum = QString::fromLatin1(zeiten[eins(3)]);
        ASSERT_TRUE(dbtest::ausfuehren(
            QStringLiteral("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, Modus, MWIndex) VALUES "
                           "(%1, '%2', %3, %4, 7)")
                .arg(1 + eins(2))
                .arg(datum)
                .arg(eins(2))
                .arg(eins(2) ? 197 : 229)));
        ASSERT_TRUE(dbtest::ausfuehren(
            QStringLiteral("INSERT INTO SensorStat (Sensor_ID, Datum, Funk_OK, STIndex) VALUES "
                           "(%1, '%2', %3, %4)")
                .arg(1 + eins(2))
                .arg(datum.left(10) + QStringLiteral(" 00:00:00"))
                .arg(eins(2))
                .arg(eins(2))));
        const char *kommentare[] = {"NULL", "'a'", "'b'"};
        ASSERT_TRUE(dbtest::ausfuehren(
            QStringLiteral("INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kommentar) VALUES "
                           "(%1, '%2', %3, %4, %5)")
                .arg(1 + eins(2))
                .arg(datum)
                .arg(eins(3) ? 2 : 1)
                .arg(eins(2))
                .arg(QString::fromLatin1(kommentare[eins(3)]))));
    }
    ASSERT_TRUE(t.commit());
}

std::map<QString, std::set<qint64>> alleIds() {
    return {{"SensorMW", ids("SensorMW")}, {"SensorStat", ids("SensorStat")},
            {"MP_MW", ids("MP_MW")}};
}

bool alleDrei(DuplikatUmfang umfang) {
    return Loesche_DoppelteSensorwerte(umfang) && Loesche_DoppelteMesswerte(umfang) &&
           Loesche_DoppelteStatistiken(umfang);
}

// A run over the rows added and changed since the last run removes what a
// run over all rows would: old rows whose repeats came later, repeats among
// the new rows, and old rows changed into repeats after they were checked.
TEST_F(DuplikateTest, ARunOverTheNewRowsRemovesWhatARunOverAllRowsRemoves) {
    std::mt19937 zufall(5);
    fuelleZufaellig(zufall, 120);
    ASSERT_TRUE(alleDrei(DuplikatUmfang::Neu));
    const auto nachErstemLauf = dbtest::alleInhalte();
    // Nothing new: nothing read beyond the marks, nothing written.
    ASSERT_TRUE(alleDrei(DuplikatUmfang::Neu));
    EXPECT_EQ(dbtest::alleInhalte(), nachErstemLauf);

    fuelleZufaellig(zufall, 120);
    // Two checked rows of one sensor and second that differ: the later one
    // becomes a repeat of the earlier one (for a point value with another
    // comment).
    const QString paar = QStringLiteral(
        "SELECT a.ID, b.ID FROM %1 a JOIN %1 b ON a.%2 = b.%2 AND a.Datum = b.Datum AND "
        "a.ID < b.ID %3 WHERE b.ID <= (SELECT BisID FROM Duplikat_Stand WHERE Tabelle = '%1') "
        "LIMIT 1");
    const struct {
        const char *tabelle, *schluessel, *spalten, *bedingung;
    } aenderungen[] = {
        {"SensorMW", "Sensor_ID", "DC1E, Modus", ""},
        {"SensorStat", "Sensor_ID", "Funk_OK, STIndex", ""},
        {"MP_MW", "MP_ID", "Kan1E", "AND a.Messtyp = 2 AND b.Messtyp = 2"},
    };
    for (const auto &a : aenderungen) {
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec(paar.arg(a.tabelle, a.schluessel, a.bedingung)) && q.next())
            << a.tabelle;
        ASSERT_TRUE(dbtest::ausfuehren(
            QStringLiteral("UPDATE %1 SET (%2) = (SELECT %2 FROM %1 WHERE ID = %3) WHERE ID = %4")
                .arg(a.tabelle, a.spalten)
                .arg(q.value(0).toLongLong())
                .arg(q.value(1).toLongLong())));
    }
    const QString kopie = db.folder() + QStringLiteral("/alle.mdb");
    ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("VACUUM INTO '%1'").arg(kopie)));

    const auto vorher = alleIds();
    ASSERT_TRUE(alleDrei(DuplikatUmfang::Neu));
    const auto nurNeue = alleIds();
    EXPECT_EQ(dbtest::wert("SELECT count(*) FROM Duplikat_Geaendert", {}).toInt(), 0);

    Programm.sDBPath = kopie;
    ASSERT_TRUE(Oeffne_Datenbank());
    ASSERT_TRUE(alleDrei(DuplikatUmfang::Alle));
    const auto alle = alleIds();
    for (const auto &[tabelle, rest] : alle) {
        SCOPED_TRACE(tabelle.toStdString());
        EXPECT_LT(rest.size(), vorher.at(tabelle).size());
        EXPECT_EQ(nurNeue.at(tabelle), rest);
    }
}

// A site as it runs: Dualix sensors with channel A and B readings at one
// second, sensors with two statistics a day. The first run removes nothing.
TEST(Duplikate, FirstRunOnARunningSiteRemovesNothing) {
    testsupport::ScopedFakeMainServices dienste;
    testsupport::FakeProgress fortschritt;
    testsupport::BigSiteDb big(testsupport::BigSiteDb::Groesse::klein());
    ASSERT_TRUE(big.ok());
    const auto zahl = [](const char *sql) { return dbtest::wert(sql, {}).toInt(); };
    ASSERT_GT(zahl("SELECT count(*) FROM SensorMW a JOIN SensorMW b ON a.Sensor_ID = b.Sensor_ID "
                   "AND a.Datum = b.Datum AND a.ID < b.ID"),
              0);
    ASSERT_GT(zahl("SELECT count(*) FROM SensorStat a JOIN SensorStat b ON a.Sensor_ID = "
                   "b.Sensor_ID AND a.Datum = b.Datum AND a.ID < b.ID"),
              0);
    const auto vorher = alleIds();
    ASSERT_TRUE(alleDrei(DuplikatUmfang::Neu));
    EXPECT_EQ(alleIds(), vorher);
    ASSERT_TRUE(alleDrei(DuplikatUmfang::Alle));
    EXPECT_EQ(alleIds(), vorher);
}

// Repeats stored long after the rows they repeat, with other rows between:
// few and many, and the last row of the table a repeat. Exactly the repeats
// go.
TEST_F(DuplikateTest, RepeatsFarApartInTheTable) {
    const int abstaende[] = {0, 1, 15, 16, 17, 40, 1000, 3};
    std::set<qint64> erwartet;
    int fuellung = 0;
    const auto zeit = [](int n) {
        return QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(n).toString("yyyy-MM-dd HH:mm:ss");
    };
    {
        DbTransaktion t(dbMain());
        for (int i = 0; i < int(std::size(abstaende)); ++i) {
            erwartet.insert(sensorwert(i + 1, zeit(0)));
            for (int k = 0; k < abstaende[i]; ++k)
                erwartet.insert(sensorwert(100, zeit(++fuellung)));
            sensorwert(i + 1, zeit(0));
        }
        ASSERT_TRUE(t.commit());
    }
    ASSERT_TRUE(Loesche_DoppelteSensorwerte());
    EXPECT_EQ(ids("SensorMW"), erwartet);
}

TEST_F(DuplikateTest, ProgressWindowWithoutDuplicates) {
    sensorwert(1, "2024-03-01 12:00:00");
    sensorwert(1, "2024-03-01 12:00:01");
    ASSERT_TRUE(Loesche_DoppelteSensorwerte());
    // A full bar under the search text; the window is hidden again.
    EXPECT_EQ(bewegungen(fortschritt), std::vector<int>{100});
    EXPECT_EQ(fortschritt.text(), QStringLiteral("Suche doppelte Sensorwerte ..."));
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_EQ(db.count("SensorMW"), 2);
    EXPECT_EQ(dienste.count("setBusyCursor"), 0);
}

TEST_F(DuplikateTest, ProgressMovesWhenAGroupEndsAtAMultipleOfTen) {
    // 25 rows in five groups of five.
    for (int g = 0; g < 5; ++g)
        for (int k = 0; k < 5; ++k)
            statistik(1, QStringLiteral("2024-03-01 12:00:0%1").arg(g));
    ASSERT_TRUE(Loesche_DoppelteStatistiken());
    EXPECT_EQ(fortschritt.maximum(), 25);
    EXPECT_EQ(bewegungen(fortschritt), (std::vector<int>{10, 20}));
    EXPECT_EQ(fortschritt.text(), QStringLiteral("Lösche doppelte Statistiken ..."));
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_EQ(db.count("SensorStat"), 5);
    EXPECT_TRUE(dienste.called("setBusyCursor(1)"));
    EXPECT_EQ(dienste.calls.back(), QStringLiteral("setBusyCursor(0)"));
}

TEST_F(DuplikateTest, MoreThan32767RowsInTheResult) {
    // 20000 pairs: 40000 rows considered, 20000 removed.
    {
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        q.prepare("INSERT INTO SensorMW (Sensor_ID, Datum) VALUES (?, ?)");
        for (int i = 0; i < 20000; ++i)
            for (int k = 0; k < 2; ++k) {
                q.addBindValue(1 + i / 3600);
                q.addBindValue(QStringLiteral("2024-03-01 %1:%2:%3")
                                   .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                                   .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(i % 60, 2, 10, QLatin1Char('0')));
                ASSERT_TRUE(q.exec());
            }
        ASSERT_TRUE(t.commit());
    }
    ASSERT_TRUE(Loesche_DoppelteSensorwerte());
    EXPECT_EQ(db.count("SensorMW"), 20000);
    EXPECT_EQ(fortschritt.maximum(), 40000);
    ASSERT_FALSE(bewegungen(fortschritt).empty());
    EXPECT_EQ(bewegungen(fortschritt).back(), 39990);
}

// How many rows of groups a removal reads and compares at a time, while the
// object lives.
class ZeilenJeStapel {
public:
    explicit ZeilenJeStapel(size_t zeilen) { Duplikate_SetzeZeilenJeStapel(zeilen); }
    ~ZeilenJeStapel() { Duplikate_SetzeZeilenJeStapel(0); }
    ZeilenJeStapel(const ZeilenJeStapel &) = delete;
    ZeilenJeStapel &operator=(const ZeilenJeStapel &) = delete;
};

// Groups of one, two, three and nine rows, their rows stored between those
// of other groups: channel A and B readings of a Dualix sensor, values
// without a value beside zeros, sensors with six-digit numbers. Whatever
// the number of rows read and compared at a time (a batch may end after any
// group; a group larger than a batch is read alone), exactly the repeats go.
TEST_F(DuplikateTest, RepeatsGoWhereverABatchEnds) {
    const QVariant null;
    const QString t0 = QStringLiteral("2024-03-01 06:15:00");
    const QString t1 = QStringLiteral("2024-03-01 06:16:00");
    const QVariantMap a{{"Modus", 197}, {"DC1E", 812.5}};
    const QVariantMap b{{"Modus", 229}, {"DC1E", 640.25}};
    const QVariantMap bOhneDC2E{{"Modus", 229}, {"DC1E", 640.25}, {"DC2E", null}};
    const auto mit = [](QVariantMap m, qint32 sensor, const QString &datum) {
        m["Sensor_ID"] = sensor;
        m["Datum"] = datum;
        return m;
    };
    struct Zeile {
        QVariantMap werte;
        bool bleibt;
    };
    // In the order stored. In (sensor, time) order the groups of more than
    // one row are: (1, t0 + 1 s) 2 rows, (1, t1) 2, (100010, t0) 9,
    // (100010, t1) 3, (999999, t0) 2, the last of the table.
    const QString t0b = QStringLiteral("2024-03-01 06:15:01");
    // clang-format off
    const std::vector<Zeile> zeilen = {
        {mit(a, 999999, t0), true},
        {mit(a, 100010, t0), true},
        {mit(a, 1, t0), true},
        {mit(b, 100010, t0), true},
        {mit({{"DC1E", null}}, 100010, t1), true},
        {mit(a, 1, t1), true},
        {mit(a, 100010, t0), false},
        {mit(a, 1, t0b), true},
        {mit(a, 100010, t0), false},
        {mit({{"DC1E", 0}}, 100010, t1), true},
        {mit(bOhneDC2E, 100010, t0), true},
        {mit(a, 1, t1), false},
        {mit(b, 1, t0b), true},
        {mit(bOhneDC2E, 100010, t0), false},
        {mit(a, 999999, t0), false},
        {mit(a, 100010, t0), false},
        {mit({{"DC1E", null}}, 100010, t1), false},
        {mit(b, 100010, t0), false},
        {mit(a, 100010, t0), false},
    };
    // clang-format on
    for (size_t jeStapel :
         {size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(8), size_t(12), size_t(13),
          size_t(14), size_t(15), size_t(16), size_t(17), size_t(18), size_t(19), size_t(0)}) {
        SCOPED_TRACE(jeStapel);
        ASSERT_TRUE(dbtest::ausfuehren("DELETE FROM SensorMW"));
        std::set<qint64> erwartet;
        DbTransaktion tr(dbMain());
        for (const Zeile &z : zeilen) {
            QVariantMap werte = gewoehnlich(QStringLiteral("SensorMW"));
            for (auto it = z.werte.begin(); it != z.werte.end(); ++it)
                werte[it.key()] = it.value();
            const qint32 id = db.insert("SensorMW", werte);
            ASSERT_GT(id, 0);
            if (z.bleibt)
                erwartet.insert(id);
        }
        ASSERT_TRUE(tr.commit());
        const ZeilenJeStapel stapel(jeStapel);
        ASSERT_TRUE(Loesche_DoppelteSensorwerte());
        EXPECT_EQ(ids("SensorMW"), erwartet);
        // Every row of a run of repeats is counted: 2 of (1, t1), 5 + 2 + 2
        // of (100010, t0), 2 of (100010, t1), 2 of (999999, t0).
        EXPECT_EQ(fortschritt.maximum(), 15);
    }
}

// Tables filled at random from few values, so that many rows repeat others;
// which rows stay is asked of the database with the rule written out in SQL.
// Groups of one to twelve rows, their rows stored in random order; values
// without a value; for point values manual and taken-over values among the
// remote ones, and comments that decide which remote value stays.
struct Zufallstabelle {
    const char *tabelle;
    const char *schluessel;
    // Column and the values it takes (SQL literals).
    std::vector<std::pair<const char *, std::vector<const char *>>> spalten;
    std::function<bool(DuplikatUmfang)> entferne;
};

const std::vector<Zufallstabelle> &zufallstabellen() {
    static const std::vector<Zufallstabelle> t = {
        {"SensorMW",
         "Sensor_ID",
         {{"DC1E", {"NULL", "0", "812.5"}},
          {"DC2E", {"900", "900", "NULL"}},
          {"Modus", {"197", "229"}},
          {"MWIndex", {"7", "7", "7", "8"}}},
         [](DuplikatUmfang u) { return Loesche_DoppelteSensorwerte(u); }},
        {"SensorStat",
         "Sensor_ID",
         {{"Funk_OK", {"5", "6"}},
          {"Batterie", {"6900", "6900", "NULL"}},
          {"STIndex", {"12", "12", "13"}},
          {"PWR_Funk", {"200", "NULL"}}},
         [](DuplikatUmfang u) { return Loesche_DoppelteStatistiken(u); }},
        {"MP_MW",
         "MP_ID",
         {{"Messtyp", {"2", "2", "2", "2", "1", "0"}},
          {"Kan1E", {"-0.85", "-0.85", "NULL"}},
          {"Kan1A", {"-0.9", "-0.75"}},
          {"Kommentar", {"NULL", "NULL", "''", "'a'", "'B'", "'c'", "'Ä'"}}},
         [](DuplikatUmfang u) { return Loesche_DoppelteMesswerte(u); }},
    };
    return t;
}

// The insert statements of `t`'s rows, in the order they are stored.
QStringList zufallszeilen(const Zufallstabelle &t, std::mt19937 &zufall) {
    const unsigned groessen[] = {1, 1, 1, 2, 2, 2, 3, 5, 12};
    const char *schluessel[] = {"1", "2", "100010", "999999"};
    QStringList namen{QLatin1String(t.schluessel), QStringLiteral("Datum")};
    for (const auto &[spalte, werte] : t.spalten)
        namen << QLatin1String(spalte);
    QStringList zeilen;
    for (int gruppe = 0; gruppe < 40; ++gruppe) {
        const QString datum =
            QStringLiteral("'2024-03-01 06:%1:00'").arg(gruppe, 2, 10, QLatin1Char('0'));
        const QString besitzer = QLatin1String(schluessel[zufall() % std::size(schluessel)]);
        const unsigned n = groessen[zufall() % std::size(groessen)];
        for (unsigned k = 0; k < n; ++k) {
            QStringList werte{besitzer, datum};
            for (const auto &[spalte, moeglich] : t.spalten)
                werte << QLatin1String(moeglich[zufall() % moeglich.size()]);
            zeilen << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QLatin1String(t.tabelle), namen.join(", "), werte.join(", "));
        }
    }
    std::shuffle(zeilen.begin(), zeilen.end(), zufall);
    return zeilen;
}

// The IDs of `t`'s rows that stay by the rule, asked of the database: a row
// goes when an equal row of its key and second comes before it (for point
// values: both remote, equal but for the comment, and the other one's
// comment greater in German order, case ignored, a comment before none, or
// equal and stored first).
std::set<qint64> bleibenNachDerRegel(const Zufallstabelle &t) {
    const bool punkte = QLatin1String(t.tabelle) == QLatin1String("MP_MW");
    QStringList gleich;
    for (const QString &spalte : dbtest::spalten(QLatin1String(t.tabelle)))
        if (spalte != QLatin1String("ID") && !(punkte && spalte == QLatin1String("Kommentar")))
            gleich << QStringLiteral("b.%1 IS a.%1").arg(spalte);
    const QString vorher =
        punkte ? QStringLiteral(
                     "a.Messtyp = 2 AND (b.Kommentar > a.Kommentar COLLATE DE OR (b.Kommentar "
                     "IS NOT NULL AND a.Kommentar IS NULL) OR (b.ID < a.ID AND (b.Kommentar = "
                     "a.Kommentar COLLATE DE OR (b.Kommentar IS NULL AND a.Kommentar IS NULL))))")
               : QStringLiteral("b.ID < a.ID");
    std::set<qint64> r;
    QSqlQuery q(dbMain());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT a.ID FROM %1 a WHERE NOT EXISTS (SELECT 1 FROM %1 "
                                      "b WHERE b.ID <> a.ID AND b.%2 = a.%2 AND b.Datum = a.Datum "
                                      "AND %3 AND %4)")
                           .arg(QLatin1String(t.tabelle), QLatin1String(t.schluessel),
                                gleich.join(QStringLiteral(" AND ")), vorher)))
        << q.lastError().text().toStdString();
    while (q.next())
        r.insert(q.value(0).toLongLong());
    return r;
}

// The rule holds whatever the number of rows read and compared at a time,
// for a run over all rows and for a run over the rows added since the last
// one.
TEST(Duplikate, BatchesOfAnySizeRemoveWhatTheRuleSays) {
    testsupport::ScopedFakeMainServices dienste;
    testsupport::FakeProgress fortschritt;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    for (const DuplikatUmfang umfang : {DuplikatUmfang::Alle, DuplikatUmfang::Neu}) {
        for (size_t jeStapel : {size_t(1), size_t(2), size_t(5), size_t(0)}) {
            SCOPED_TRACE(testing::Message()
                         << (umfang == DuplikatUmfang::Alle ? "all rows, " : "new rows, ")
                         << jeStapel << " rows at a time");
            for (const char *tabelle :
                 {"SensorMW", "SensorStat", "MP_MW", "Duplikat_Stand", "Duplikat_Geaendert"})
                ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("DELETE FROM %1").arg(tabelle)));
            std::mt19937 zufall(23);
            const ZeilenJeStapel stapel(jeStapel);
            for (const Zufallstabelle &t : zufallstabellen()) {
                SCOPED_TRACE(t.tabelle);
                const QStringList zeilen = zufallszeilen(t, zufall);
                // A run over the new rows finds the first half checked.
                const int schonGeprueft = umfang == DuplikatUmfang::Neu ? zeilen.size() / 2 : 0;
                const auto fuelle = [&](int von, int bis) {
                    DbTransaktion tr(dbMain());
                    for (int i = von; i < bis; ++i)
                        ASSERT_TRUE(dbtest::ausfuehren(zeilen[i])) << zeilen[i].toStdString();
                    ASSERT_TRUE(tr.commit());
                };
                fuelle(0, schonGeprueft);
                if (schonGeprueft > 0) {
                    ASSERT_TRUE(t.entferne(DuplikatUmfang::Alle));
                }
                fuelle(schonGeprueft, zeilen.size());
                const std::set<qint64> erwartet = bleibenNachDerRegel(t);
                ASSERT_LT(erwartet.size(), size_t(db.count(t.tabelle)));
                ASSERT_TRUE(t.entferne(umfang));
                EXPECT_EQ(ids(t.tabelle), erwartet);
            }
        }
    }
}

// Makes the database refuse the `n`-th row removed from `tabelle`, on
// every connection (the removal has one of its own): the count lives in a
// table of its own, which a refused removal leaves at 0.
void stoereLoeschen(const QString &tabelle, int n) {
    ASSERT_TRUE(dbtest::ausfuehren("CREATE TABLE geloescht (n INTEGER)"));
    ASSERT_TRUE(dbtest::ausfuehren("INSERT INTO geloescht VALUES (0)"));
    ASSERT_TRUE(dbtest::ausfuehren(QStringLiteral("CREATE TRIGGER zaehle AFTER DELETE ON %1 "
                                                  "BEGIN UPDATE geloescht SET n = n + 1; END")
                                       .arg(tabelle)));
    ASSERT_TRUE(dbtest::ausfuehren(
        QStringLiteral(
            "CREATE TRIGGER stoerung BEFORE DELETE ON %1 WHEN (SELECT n FROM geloescht) = %2 "
            "BEGIN SELECT RAISE(ABORT, 'Störung'); END")
            .arg(tabelle)
            .arg(n - 1)));
}

void stoerungAus() {
    ASSERT_TRUE(dbtest::ausfuehren("DROP TRIGGER zaehle"));
    ASSERT_TRUE(dbtest::ausfuehren("DROP TRIGGER stoerung"));
    ASSERT_TRUE(dbtest::ausfuehren("DROP TABLE geloescht"));
}

struct Stoerung {
    const char *tabelle;
    std::function<bool()> entferne;
};

const std::vector<Stoerung> &alleTabellen() {
    static const std::vector<Stoerung> faelle = {
        {"SensorMW", [] { return Loesche_DoppelteSensorwerte(); }},
        {"MP_MW", [] { return Loesche_DoppelteMesswerte(); }},
        {"SensorStat", [] { return Loesche_DoppelteStatistiken(); }},
    };
    return faelle;
}

class DreifachTest : public DuplikateTest {
protected:
    void SetUp() override {
        DuplikateTest::SetUp();
        // 400 groups of three: 800 rows to remove in each table, more than
        // one statement removes.
        DbTransaktion t(dbMain());
        for (int g = 0; g < 400; ++g)
            for (int k = 0; k < 3; ++k) {
                const QString datum = QStringLiteral("2024-03-01 12:%1:%2")
                                          .arg(g / 60, 2, 10, QLatin1Char('0'))
                                          .arg(g % 60, 2, 10, QLatin1Char('0'));
                sensorwert(1, datum);
                statistik(1, datum);
                messwert(1, datum, 2, QString::number(k));
            }
        ASSERT_TRUE(t.commit());
    }
};

TEST_F(DreifachTest, RefusedRemovalLeavesEveryTableAsItWas) {
    for (const auto &f : alleTabellen()) {
        SCOPED_TRACE(f.tabelle);
        // Of the 800 rows to remove, the 700th is refused.
        stoereLoeschen(f.tabelle, 700);
        const auto vorher = dbtest::alleInhalte();
        {
            dbtest::LogMitschnitt log;
            EXPECT_FALSE(f.entferne());
            // Logged once, with the database's reason and the statement.
            ASSERT_EQ(log.zeilen.size(), 1) << log.zeilen.join('\n').toStdString();
            EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("Störung")));
            EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("DELETE FROM %1").arg(f.tabelle)));
        }
        EXPECT_EQ(dbtest::alleInhalte(), vorher);
        EXPECT_FALSE(fortschritt.isVisible());
        stoerungAus();
        EXPECT_TRUE(f.entferne());
        EXPECT_EQ(db.count(f.tabelle), 400);
    }
}

// The program killed during a removal, its rows deleted and the bookkeeping
// written but not committed: after the restart every table is as it was,
// and the next run removes the repeats.
TEST_F(DreifachTest, KilledRemovalLeavesEveryTableAsItWas) {
    ASSERT_TRUE(Duplikate_TabellenVorhanden(dbMain()));
    for (const auto &f : alleTabellen()) {
        SCOPED_TRACE(f.tabelle);
        const auto vorher = dbtest::alleInhalte();
        DB_Schliessen();
        EXPECT_TRUE(testsupport::stirbtBei(platform::kill::kRemovalWritten, 1, [&] {
            if (Oeffne_Datenbank())
                f.entferne();
        }));
        ASSERT_TRUE(Oeffne_Datenbank());
        EXPECT_EQ(dbtest::alleInhalte(), vorher);
        EXPECT_TRUE(f.entferne());
        EXPECT_EQ(db.count(f.tabelle), 400);
    }
}

// The three removals as the menu command runs them, on a disk that is full
// or failing from the k-th write of the removals on, for every k, and on a
// real full tmpfs. Told once, in one message that names the database file
// and each removal that failed with its table and the cause (SQLite's
// text after it); a table named there is as it was, the others have lost
// their repeats. Without a failure nothing is told.
TEST_F(DuplikateTest, FehlschlagWirdEinmalMitDateiUndVorgangGesagt) {
    const qint32 punkt = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
    for (int i = 0; i < 2; ++i) {
        sensorwert(3, "2024-03-01 12:00:00");
        statistik(3, "2024-03-01 00:00:00");
        messwert(punkt, "2024-03-01 12:00:00", 2);
    }
    const struct {
        const char *tabelle;
        const char *vorgang;
    } tabellen[] = {
        {"SensorMW", "Löschen doppelter Sensorwerte (Tabelle SensorMW):\r\n"},
        {"MP_MW", "Löschen doppelter Messwerte (Tabelle MP_MW):\r\n"},
        {"SensorStat", "Löschen doppelter Statistiken (Tabelle SensorStat):\r\n"},
    };
    const QString pfad = db.path();
    DB_Schliessen();
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    const QByteArray vorher = datei.readAll();
    datei.close();
    // The file as it was before the removals, open as dbMain.
    const auto legeAn = [&] {
        DB_Schliessen();
        for (const char *endung : {"-wal", "-shm"})
            QFile::remove(pfad + QLatin1String(endung));
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(vorher), vorher.size());
        f.close();
        testsupport::ScopedFakeUi stumm;
        ASSERT_TRUE(Oeffne_Datenbank());
    };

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
        {Art::EinAusgabe, "Die Datenbankdatei konnte nicht gelesen oder geschrieben werden "
                          "(Ein-/Ausgabefehler)."},
    };
    for (const auto &f : faelle) {
        std::optional<testsupport::KleinesDateisystem> fs;
        std::optional<testsupport::SqliteStoerung> schicht;
        QString ort = pfad;
        if (f.art == Art::Tmpfs) {
            fs.emplace(1024);
            if (!fs->bereit()) {
                std::cout << "[ skipped  ] no tmpfs can be mounted here" << std::endl;
                continue;
            }
        } else {
            schicht.emplace(pfad);
            ASSERT_TRUE(schicht->bereit());
        }
        int laeufe = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(testing::Message() << (fs ? testsupport::KleinesDateisystem::art()
                                                   : testsupport::SqliteStoerung::art())
                                            << ", " << f.ursache << ", k = " << k);
            ASSERT_LT(k, 200) << "the removals never succeed";
            ++laeufe;
            legeAn();
            if (fs) {
                // The database on the small disk, which is then full.
                ASSERT_TRUE(db.moveTo(fs->pfad()));
                ort = db.path();
                ASSERT_TRUE(fs->fuelle(0));
            } else {
                schicht->stoereAb(k, f.art == Art::Voll
                                         ? testsupport::SqliteStoerung::Art::Voll
                                         : testsupport::SqliteStoerung::Art::EinAusgabe);
            }
            testsupport::ScopedFakeUi ui;
            const bool entfernt = Loesche_Duplikate();
            const bool gestoert = fs || schicht->gescheitert() > 0;
            if (schicht)
                schicht->aufheben();
            if (fs)
                fs->leere();
            QStringList gescheitert;
            for (const auto &t : tabellen) {
                const int zeilen = db.count(t.tabelle);
                EXPECT_TRUE(zeilen == 1 || zeilen == 2) << t.tabelle;
                if (zeilen == 2)
                    gescheitert << QString::fromUtf8(t.vorgang) + QString::fromUtf8(f.ursache);
            }
            if (!gestoert) {
                EXPECT_TRUE(entfernt);
                EXPECT_TRUE(gescheitert.isEmpty()) << gescheitert.join('|').toStdString();
                EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
                break;
            }
            EXPECT_EQ(entfernt, gescheitert.isEmpty());
            if (fs)
                EXPECT_FALSE(gescheitert.isEmpty()) << "nothing failed on the full disk";
            if (gescheitert.isEmpty()) {
                // A failed write that the removals passed over.
                EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
            } else {
                ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
                EXPECT_EQ(ui.messages()[0].text,
                          QStringLiteral("In der Datenbank\r\n") + ort +
                              QStringLiteral("\r\nkonnten doppelte Werte nicht gelöscht "
                                             "werden.\r\n\r\n") +
                              gescheitert.join(QStringLiteral("\r\n\r\n")) +
                              QStringLiteral("\r\n\r\nAus diesen Tabellen wurde nichts "
                                             "gelöscht."));
            }
            if (fs) {
                // Back where the other faults work.
                DB_Schliessen();
                ASSERT_TRUE(QFile::remove(db.path()));
                QFile::remove(db.path() + QStringLiteral("-wal"));
                Programm.sDBPath = pfad;
                break;
            }
        }
        std::cout << "[ fault    ] "
                  << (fs ? testsupport::KleinesDateisystem::art()
                         : testsupport::SqliteStoerung::art())
                  << ": " << laeufe << " runs" << std::endl;
    }
}

}  // namespace
