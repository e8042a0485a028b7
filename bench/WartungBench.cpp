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
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <sqlite3.h>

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
    for (auto _ : state) {
        uhr.miss([&] {
            fenster.miss([&] {
                if (!entferne(DuplikatUmfang::Alle, nullptr))
                    state.SkipWithError("removal failed");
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
