// Database maintenance on a large site database: the duplicate removal over
// one million raw readings (and remote point values, beside 20 000 manual
// ones) of which a given number repeat another row in every value (a message
// received twice): none (the menu command on a clean database), one in a
// hundred, one in ten (a whole message log read in again). Every column of
// the rows is filled as the decoder fills them. Also the rebuild of the
// limit work table for 10 000 points. The removal runs over all rows, as the
// menu command does. Each site is built once per run and copied for each
// benchmark; each iteration puts the removed duplicates back afterwards (not
// timed). Wall time (the work waits on the disk) and the thread's CPU time;
// the counters give the median, 90th percentile and spread of the
// iterations, also of the CPU time of all threads and of the longest time in
// which the window thread let no event run (bench::Lebendmessung).
//
// Beside them the three removals of the first start, in the program's order,
// on a site as it runs, at two sizes: 500 sensors over 1,600 days (~2.9 M
// rows in the three tables) and 5,000 sensors (~29 M rows). Every fifth
// sensor is a Dualix sensor (channel A and B readings at one second),
// every fifth another one sends two statistics a day at one time stamp, and
// now and then a manual value shares its second with a remote one: many
// rows to compare, none to remove. Stored day by day as they came in; the
// bigger site takes some minutes to build (run it alone with
// --benchmark_filter=Standort/sensors:5000).
//
// Each removal benchmark also gives how far the program's peak memory grows
// during a run over its memory before the first run (bench::Speicherspitze;
// "peak_first_MB": the first run, as after the program's start).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <sqlite3.h>

#include "bench/Speicherspitze.h"
#include "bench/Stoppuhr.h"
#include "bench/Taktluecke.h"
#include "platform/Hintergrund.h"
#include "platform/Waiter.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Globals.h"
#include "sitedb/Grenzwerte.h"
#include "sitedb/Schema.h"

namespace {

constexpr int kZeilen = 1000000;
constexpr int kSensoren = 200;

// The rows of each owner that are not repeats.
int proBesitzer(int doppelte) {
    return (kZeilen - doppelte) / kSensoren;
}

// A table filled by the benchmark: its columns, and the values of a row of
// owner `s` at step `k` (every ten minutes from 2020) as a select list.
struct Fuellung {
    const char *tabelle;
    const char *spalten;
    const char *werte;
};

const Fuellung kSensorwerte{
    "SensorMW",
    "Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, MikE, MikA, MikZ, Modus, Netz, MWIndex",
    "s, %1, -85012.5, -85098.25, -84011.0, -84577.5, 120.25, 80.5, 3.25, 2.75, 4096, 133, -1, 17"};

const Fuellung kMesswerte{
    "MP_MW",
    "MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan1AC, Kan2E, Kan2A, Kan2AC, StromE, StromA, MikE, "
    "MikA, RRohr, Kommentar",
    "s, %1, 2, -0.8501, -0.8498, 0.12, -1.2011, -1.1577, 0.08, 3.25, 2.75, 3.25, 2.75, 1000.5, "
    "NULL"};

const QString kZeit = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', '2020-01-01', '+' || (k * 600) "
                                     "|| ' seconds')");

bool ausfuehren(const QString &sql) {
    QSqlQuery q(dbMain());
    return q.exec(sql);
}

qint64 zahl(const QString &sql) {
    QSqlQuery q(dbMain());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

QString werte(const Fuellung &f) {
    return QString::fromLatin1(f.werte).arg(kZeit);
}

// Every owner's rows in order, then the repeats (the pairs of owner and step
// in the temporary table Wiederholt) in the order of that table.
bool fuelle(const Fuellung &f, int doppelte) {
    const int je = proBesitzer(doppelte);
    return ausfuehren(QStringLiteral("INSERT INTO %1 (%2) WITH RECURSIVE n(i) AS (SELECT 0 UNION "
                                     "ALL SELECT i + 1 FROM n WHERE i < %3) SELECT %4 FROM (SELECT "
                                     "i / %5 + 1 AS s, i % %5 AS k FROM n)")
                          .arg(QLatin1String(f.tabelle), QLatin1String(f.spalten))
                          .arg(kSensoren * je - 1)
                          .arg(werte(f))
                          .arg(je));
}

bool fuelleWiederholungen(const Fuellung &f) {
    return ausfuehren(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM temp.Wiederholt ORDER BY "
                                     "rowid")
                          .arg(QLatin1String(f.tabelle), QLatin1String(f.spalten), werte(f)));
}

// The repeated pairs of owner and step, drawn at random.
bool legeWiederholungenAn(int doppelte) {
    if (!ausfuehren(QStringLiteral("CREATE TEMP TABLE Wiederholt (s INTEGER, k INTEGER)")))
        return false;
    DbTransaktion t(dbMain());
    NativeAnweisung q(dbMain(), QStringLiteral("INSERT INTO temp.Wiederholt VALUES (?, ?)"));
    std::mt19937 zufall(7);
    bool ok = t.ok() && q.ok();
    const unsigned je = unsigned(proBesitzer(doppelte));
    for (int i = 0; ok && i < doppelte; ++i) {
        sqlite3_bind_int(q.stmt(), 1, 1 + int(zufall() % kSensoren));
        sqlite3_bind_int(q.stmt(), 2, int(zufall() % je));
        ok = q.ausfuehren();
    }
    return ok && t.commit();
}

// A site with the table of `f` filled: kZeilen rows, `doppelte` of them
// repeats; for remote point values a manual value beside every fiftieth.
struct Vorlage {
    QTemporaryDir dir;
    bool ok = false;
    QString db() const { return dir.filePath(QStringLiteral("vorlage.mdb")); }
};

std::unique_ptr<Vorlage> baue(const Fuellung &f, int doppelte) {
    auto neu = std::make_unique<Vorlage>();
    Programm.sDBPath = neu->db();
    if (!schema::createStartDatabase(Programm.sDBPath) || !Oeffne_Datenbank())
        return neu;
    {
        DbTransaktion t(dbMain());
        neu->ok = legeWiederholungenAn(doppelte) && fuelle(f, doppelte) &&
                  fuelleWiederholungen(f) &&
                  (&f != &kMesswerte ||
                   ausfuehren(QStringLiteral(
                       "INSERT INTO MP_MW (MP_ID, Datum, Messtyp) SELECT MP_ID, Datum, 1 FROM "
                       "MP_MW WHERE ID % 50 = 0"))) &&
                  t.commit() && ausfuehren(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    DB_Schliessen();
    return neu;
}

// Each site built once per run.
const Vorlage &vorlage(const Fuellung &f, int doppelte) {
    static std::map<std::pair<const Fuellung *, int>, std::unique_ptr<Vorlage>> gebaut;
    std::unique_ptr<Vorlage> &v = gebaut[{&f, doppelte}];
    if (!v)
        v = baue(f, doppelte);
    return *v;
}

// A copy of the site, open as dbMain, with the pairs of its repeats.
struct Datenbank {
    QTemporaryDir dir;
    bool ok = false;

    Datenbank(const Fuellung &f, int doppelte) {
        const Vorlage &v = vorlage(f, doppelte);
        Programm.sDBPath = dir.filePath("corvane.mdb");
        ok = v.ok && QFile::copy(v.db(), Programm.sDBPath) && Oeffne_Datenbank() &&
             legeWiederholungenAn(doppelte);
    }
    ~Datenbank() { DB_Schliessen(); }
};

// The removal over the table of `f` with state.range(0) repeats.
void miss(benchmark::State &state, const Fuellung &f,
          bool (*entferne)(DuplikatUmfang, DbFehler *)) {
    Datenbank db(f, int(state.range(0)));
    if (!db.ok) {
        state.SkipWithError("database not built");
        return;
    }
    const QString zaehlen = QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(f.tabelle));
    const qint64 vorher = zahl(zaehlen);
    qint64 entfernt = 0;
    bench::Stoppuhr uhr;
    bench::Lebendmessung fenster;
    bench::Speicherspitze speicher;
    for (auto _ : state) {
        uhr.miss([&] {
            fenster.miss([&] {
                speicher.miss([&] {
                    if (!entferne(DuplikatUmfang::Alle, nullptr))
                        state.SkipWithError("removal failed");
                });
            });
        });
        state.PauseTiming();
        entfernt += vorher - zahl(zaehlen);
        if (!fuelleWiederholungen(f))
            state.SkipWithError("repeats not put back");
        state.ResumeTiming();
    }
    state.counters["rows"] = double(vorher);
    state.counters["removed"] = double(entfernt) / double(std::max<size_t>(1, uhr.dauer().size()));
    uhr.setzeStreuung(state);
    fenster.setzeZaehler(state);
    speicher.setzeZaehler(state);
}

void BM_Loesche_DoppelteSensorwerte(benchmark::State &state) {
    miss(state, kSensorwerte, Loesche_DoppelteSensorwerte);
}
BENCHMARK(BM_Loesche_DoppelteSensorwerte)
    ->ArgName("repeats")
    ->Arg(0)
    ->Arg(kZeilen / 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseRealTime();

void BM_Loesche_DoppelteMesswerte(benchmark::State &state) {
    miss(state, kMesswerte, Loesche_DoppelteMesswerte);
}
BENCHMARK(BM_Loesche_DoppelteMesswerte)
    ->ArgName("repeats")
    ->Arg(0)
    ->Arg(kZeilen / 100)
    ->Arg(kZeilen / 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseRealTime();

// A site as it runs with `sensoren` sensors over kTage days, its file built
// once per run: only the three tables the removals work on are filled.
constexpr int kTage = 1600;

// The day numbers d with their date `tag` and the sensors i, day by day.
const char *const kTageUndSensoren =
    "WITH RECURSIVE t(d, tag) AS (SELECT 0, '2021-01-01' UNION ALL SELECT d + 1, "
    "date(tag, '+1 days') FROM t WHERE d < %1), s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
    "FROM s WHERE i < %2), k(b) AS (VALUES (0), (1), (2)) ";

bool fuelleStandort(QSqlQuery &q, int sensoren) {
    const QString vorne = QString::fromLatin1(kTageUndSensoren).arg(kTage - 1).arg(sensoren);
    const auto einfuegen = [&](const char *rest) {
        if (q.exec(vorne + QLatin1String(rest)))
            return true;
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    };
    // Channel A of every sensor, channel B of a Dualix sensor (i % 5 = 0).
    return einfuegen(
               "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, Modus, "
               "Netz, MWIndex) SELECT i, tag || printf(' 06:%02d:00', i % 60), CASE b WHEN 0 "
               "THEN 800 + ((i * 7 + d) % 400) ELSE 600 + ((i * 3 + d) % 300) END, 900, 700 + "
               "((i + d) % 300) - 100 * b, 850, 10, 12, CASE WHEN b = 1 THEN 229 WHEN i % 5 = 0 "
               "THEN 197 ELSE 133 END, -1, (2 * d) % 32768 FROM t CROSS JOIN s CROSS JOIN k "
               "WHERE b = 0 OR (b = 1 AND i % 5 = 0)") &&
           // Two statistics a day of a sensor with two radio times (i % 5 = 2).
           einfuegen(
               "INSERT INTO SensorStat (Sensor_ID, Datum, DCF_OK, DCF_KO, DCF_DiffMax, "
               "DCF_DiffMin, PWR_Mess, PWR_Funk, PWR_Base, Funk_OK, Funk_KO, Batterie, "
               "Temperatur, TaktModus, Netz, STIndex) SELECT i, tag || ' 00:00:00', 20, (i + d) "
               "% 3, 60 + ((i + d) % 50), 50, 100, 200 + 10 * b, 300, 5 + b, 0, 7000 - ((i * 13 "
               "+ d) % 600), 15, 1, -1, (2 * d + b) % 256 FROM t CROSS JOIN s CROSS JOIN k "
               "WHERE b = 0 OR (b = 1 AND i % 5 = 2)") &&
           // Remote values of channel A and B (each to its own point), and
           // every 30th day a manual value at the second of a remote one.
           einfuegen(
               "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, StromE, "
               "StromA, Kommentar) SELECT 2 * i - 1 + (b = 1), tag || printf(' 06:%02d:00', i % "
               "60), CASE b WHEN 2 THEN 1 ELSE 2 END, -0.5 - ((i * 7 + d) % 40) / 100.0 + 0.1 * "
               "b, -0.95 + ((i * 3 + d) % 12) / 100.0, -1.1, -0.95, 0.5, 0.4, CASE b WHEN 2 THEN "
               "'manuell' END FROM t CROSS JOIN s CROSS JOIN k WHERE b = 0 OR (b = 1 AND i % 5 = "
               "0) OR (b = 2 AND i % 20 = 3 AND d % 30 = 0)");
}

struct Standort {
    QTemporaryDir dir;
    bool ok = false;
    qint64 zeilen = 0;
    QString db() const { return dir.filePath(QStringLiteral("standort.mdb")); }
};

std::unique_ptr<Standort> baueStandort(int sensoren) {
    auto neu = std::make_unique<Standort>();
    if (!schema::createStartDatabase(neu->db()))
        return neu;
    {
        // Written without a journal and with a page cache the indexes fit
        // in: the file is thrown away when its building fails.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "standort");
        db.setDatabaseName(neu->db());
        QSqlQuery q(db);
        neu->ok = db.open() && q.exec(QStringLiteral("PRAGMA journal_mode = OFF")) &&
                  q.exec(QStringLiteral("PRAGMA synchronous = OFF")) &&
                  q.exec(QStringLiteral("PRAGMA cache_size = -2000000")) &&
                  q.exec(QStringLiteral("BEGIN")) && fuelleStandort(q, sensoren) &&
                  q.exec(QStringLiteral("COMMIT")) && q.exec(QStringLiteral("ANALYZE")) &&
                  q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) &&
                  q.exec(QStringLiteral("SELECT (SELECT count(*) FROM SensorMW) + (SELECT "
                                        "count(*) FROM SensorStat) + (SELECT count(*) FROM "
                                        "MP_MW)")) &&
                  q.next();
        if (neu->ok)
            neu->zeilen = q.value(0).toLongLong();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("standort");
    return neu;
}

const Standort &standort(int sensoren) {
    static std::map<int, std::unique_ptr<Standort>> gebaut;
    std::unique_ptr<Standort> &s = gebaut[sensoren];
    if (!s)
        s = baueStandort(sensoren);
    return *s;
}

// The three removals in the order of the first start, over all rows, on the
// site of state.range(0) sensors.
void BM_Loesche_Duplikate_Standort(benchmark::State &state) {
    const Standort &s = standort(int(state.range(0)));
    Programm.sDBPath = s.db();
    if (!s.ok || !Oeffne_Datenbank()) {
        state.SkipWithError("database not built");
        return;
    }
    bench::Stoppuhr uhr;
    bench::Lebendmessung fenster;
    bench::Speicherspitze speicher;
    for (auto _ : state) {
        uhr.miss([&] {
            fenster.miss([&] {
                speicher.miss([&] {
                    if (!Loesche_DoppelteSensorwerte(DuplikatUmfang::Alle) ||
                        !Loesche_DoppelteMesswerte(DuplikatUmfang::Alle) ||
                        !Loesche_DoppelteStatistiken(DuplikatUmfang::Alle))
                        state.SkipWithError("removal failed");
                });
            });
        });
    }
    DB_Schliessen();
    state.counters["rows"] = double(s.zeilen);
    uhr.setzeStreuung(state);
    fenster.setzeZaehler(state);
    speicher.setzeZaehler(state);
}
BENCHMARK(BM_Loesche_Duplikate_Standort)
    ->ArgName("sensors")
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// An empty site, open as dbMain.
struct LeereDatenbank {
    QTemporaryDir dir;
    bool ok = false;

    LeereDatenbank() {
        Programm.sDBPath = dir.filePath("corvane.mdb");
        ok = schema::createStartDatabase(Programm.sDBPath) && Oeffne_Datenbank();
    }
    ~LeereDatenbank() { DB_Schliessen(); }
};

void BM_Erzeuge_GrenzwertTabelle(benchmark::State &state) {
    LeereDatenbank db;
    if (!db.ok) {
        state.SkipWithError("database not built");
        return;
    }
    {
        DbTransaktion t(dbMain());
        QSqlQuery p(dbMain()), g(dbMain());
        p.prepare("INSERT INTO Messpunkte (SO_ID, Nummer, Meter) VALUES (1, ?, ?)");
        g.prepare("INSERT INTO MP_GRENZ (MP_ID, Kan1E_G, Kan1E_GUD, Kan1A_G, Kan1A_GUD, StromE_G, "
                  "StromE_GUD) "
                  "VALUES (?, -0.85, 2, -1.2, 1, 0.5, 2)");
        for (int i = 0; i < 10000; ++i) {
            p.addBindValue(QString::number(i));
            p.addBindValue(i * 10.0);
            p.exec();
            g.addBindValue(p.lastInsertId());
            g.exec();
        }
        t.commit();
    }
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        uhr.miss([&] {
            if (!Erzeuge_GrenzwertTabelle())
                state.SkipWithError("rebuild failed");
        });
    }
    uhr.setzeStreuung(state);
}
BENCHMARK(BM_Erzeuge_GrenzwertTabelle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    platform::behalteFreienSpeicher();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::setPausesEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
