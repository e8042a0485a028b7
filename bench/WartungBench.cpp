// Database maintenance on a large site database: the duplicate removal over
// one million raw readings (and remote point values) of which a tenth repeat
// another row in every value (a message received twice), every column of
// the rows filled as the decoder fills them, and the rebuild of the limit
// work table for 10 000 points. The removal runs over all rows, as the menu
// command does. Each iteration puts the removed duplicates back afterwards (not
// timed). Wall time (the work waits on the disk); the counters give the
// median, 90th percentile and spread of the iterations.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <random>
#include <vector>

#include "bench/Stoppuhr.h"
#include "platform/Waiter.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Globals.h"
#include "sitedb/Grenzwerte.h"
#include "sitedb/Schema.h"

namespace {

constexpr int kZeilen = 1000000;
constexpr int kDoppelte = kZeilen / 10;
constexpr int kSensoren = 200;

QString zeit(int sekunde) {
    return QDateTime(QDate(2020, 1, 1), QTime(0, 0))
        .addSecs(qint64(sekunde) * 600)
        .toString("yyyy-MM-dd HH:mm:ss");
}

struct Datenbank {
    QTemporaryDir dir;
    bool ok = false;
    // Key (owner, second) of each repeated row.
    std::vector<std::pair<int, int>> doppelte;

    Datenbank() {
        Programm.sDBPath = dir.filePath("corvane.mdb");
        ok = schema::createStartDatabase(Programm.sDBPath) && Oeffne_Datenbank();
    }
    ~Datenbank() { DB_Schliessen(); }

    bool fuellen(const QString &sql, int zeilen, int doppelt) {
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        q.prepare(sql);
        const int proBesitzer = (zeilen - doppelt) / kSensoren;
        for (int s = 1; s <= kSensoren; ++s)
            for (int k = 0; k < proBesitzer; ++k) {
                q.addBindValue(s);
                q.addBindValue(zeit(k));
                if (!q.exec())
                    return false;
            }
        std::mt19937 zufall(7);
        doppelte.clear();
        for (int i = 0; i < doppelt; ++i)
            doppelte.emplace_back(1 + int(zufall() % kSensoren), int(zufall() % proBesitzer));
        return t.commit() && nachfuellen(sql);
    }
    bool nachfuellen(const QString &sql) {
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        q.prepare(sql);
        for (const auto &[s, k] : doppelte) {
            q.addBindValue(s);
            q.addBindValue(zeit(k));
            if (!q.exec())
                return false;
        }
        return t.commit();
    }
};

void BM_Loesche_DoppelteSensorwerte(benchmark::State &state) {
    Datenbank db;
    const QString sql =
        "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, MikE, MikA, "
        "MikZ, Modus, Netz, MWIndex) VALUES (?, ?, -85012.5, -85098.25, -84011.0, -84577.5, "
        "120.25, "
        "80.5, 3.25, 2.75, 4096, 133, -1, 17)";
    if (!db.ok || !db.fuellen(sql, kZeilen, kDoppelte)) {
        state.SkipWithError("database not built");
        return;
    }
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        uhr.miss([&] {
            if (!Loesche_DoppelteSensorwerte())
                state.SkipWithError("removal failed");
        });
        state.PauseTiming();
        db.nachfuellen(sql);
        state.ResumeTiming();
    }
    state.counters["rows"] = kZeilen;
    uhr.setzeStreuung(state);
}
BENCHMARK(BM_Loesche_DoppelteSensorwerte)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseRealTime();

void BM_Loesche_DoppelteMesswerte(benchmark::State &state) {
    Datenbank db;
    // Remote values, a manual value beside every fiftieth.
    const QString sql =
        "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan1AC, Kan2E, Kan2A, Kan2AC, "
        "StromE, StromA, MikE, MikA, RRohr, Kommentar) VALUES (?, ?, 2, -0.8501, -0.8498, 0.12, "
        "-1.2011, -1.1577, 0.08, 3.25, 2.75, 3.25, 2.75, 1000.5, NULL)";
    if (!db.ok || !db.fuellen(sql, kZeilen, kDoppelte) ||
        !dbMain()
             .exec("INSERT INTO MP_MW (MP_ID, Datum, Messtyp) SELECT MP_ID, Datum, 1 FROM MP_MW "
                   "WHERE ID % 50 = 0")
             .isActive()) {
        state.SkipWithError("database not built");
        return;
    }
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        uhr.miss([&] {
            if (!Loesche_DoppelteMesswerte())
                state.SkipWithError("removal failed");
        });
        state.PauseTiming();
        db.nachfuellen(sql);
        state.ResumeTiming();
    }
    uhr.setzeStreuung(state);
}
BENCHMARK(BM_Loesche_DoppelteMesswerte)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseRealTime();

void BM_Erzeuge_GrenzwertTabelle(benchmark::State &state) {
    Datenbank db;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::setPausesEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
