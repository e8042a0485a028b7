// Loading one sensor's chart from a site database of 1 000 000 SensorMW rows
// of 10 sensors (100 000 readings each, 10 minutes apart): the loader
// reads the newest 25 000 readings of one sensor into the series store. The
// counters give the median and the spread of one load.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <vector>

#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
#include "chart/ChartDaten.h"
#include "chart/ChartHost.h"
#include "chart/ChartLaden.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "testsupport/ScopedSelection.h"

namespace {

constexpr int kZeilen = 1000000;
constexpr int kSensoren = 10;

void BM_SensorChartLaden(benchmark::State &state) {
    QTemporaryDir dir;
    Programm.sDBPath = dir.filePath(QStringLiteral("corvane.mdb"));
    if (!bench::fuelleSensorMW(Programm.sDBPath, kZeilen, kSensoren, 600) || !Oeffne_Datenbank()) {
        state.SkipWithError("no database");
        return;
    }
    testsupport::ScopedSelection auswahlScope;
    auswahl().SensorID = 3;
    auswahl().Serial = 1003;
    const ChartHost host;
    ChartDaten &daten = chartDaten();
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        uhr.miss([&] { grafik::ladeSensorwerte(daten, host); });
        benchmark::DoNotOptimize(daten.ChartAnzahl);
    }
    uhr.setzeStreuung(state);
    state.counters["points"] = daten.ChartAnzahl;
    QSqlDatabase::database(kDbMainName).close();
}
BENCHMARK(BM_SensorChartLaden)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
