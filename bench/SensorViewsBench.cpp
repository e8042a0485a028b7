// The sensor tree's views over the two big sites (bench/GrosseSite.h):
// argument 0 the long one (500 sensors with 1,600 days each, some 3 M rows),
// argument 1 the wide one (6,000 sensors; with CORVANE_BENCH_TAGE=1400 some
// 30 M rows). Each iteration builds the view and paints its first screen in
// a 1000 x 700 px window, or, for the refresh cases, runs the shown view's
// rows again as the main timer does. Views 10 and 11 in root, range
// (serials 1100 to 1199, 90 sensors; 1100 to 1104, a group of four sensors;
// 1101 alone, a group of one sensor) and one-sensor form; views 12 and 13
// of the root. Counters: median and spread in ms of the wall time and of
// the window thread's CPU time ("cpu_"), of the longest gap of a 5 ms timer
// of the window thread ("gap_": the longest time the window did not
// answer); rows fetched.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <functional>
#include <initializer_list>
#include <utility>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/GrosseSite.h"
#include "bench/Stoppuhr.h"
#include "bench/Taktluecke.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

using Baue = std::function<views::ViewDef(views::SensorBuilders &)>;

// `refresh`: the view is built once; each iteration re-runs its rows.
void messe(benchmark::State &state, const Baue &baue, bool refresh) {
    testsupport::ScopedFakeUi ui;
    testsupport::BigSiteDb &big = bench::site(state.range(0) != 0);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    // The table starts on the area root view, as in the program.
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    const views::InstalledBuilders installed(&area, &sensor);
    bench::Fenster fenster;
    fenster.show();
    views::TableEngine engine;
    engine.data().setConnection(big.db());
    engine.Grid_Init(&fenster);
    QApplication::processEvents();
    if (refresh)
        engine.apply(baue(sensor));
    bench::Stoppuhr uhr;
    bench::Lebendmessung leben;
    int zeilen = 0;
    for (auto _ : state) {
        QPixmap bild;  // let go after the timed step
        leben.miss([&] {
            uhr.miss([&] {
                if (refresh)
                    engine.refresh();
                else
                    engine.baue([&] { engine.apply(baue(sensor)); });
                bild = fenster.grid()->viewport()->grab();
                benchmark::DoNotOptimize(bild);
                zeilen = engine.model().dataRows();
            });
        });
        if (!refresh) {
            state.PauseTiming();
            engine.apply(views::viewFrame(0));
            state.ResumeTiming();
        }
    }
    if (zeilen == 0)
        state.SkipWithError("the view loaded no rows");
    uhr.setzeStreuung(state);
    leben.setzeZaehler(state);
    state.counters["rows_fetched"] = zeilen;
}

const QString kWurzel = QStringLiteral("S0_999999");
// 90 sensors.
const QString kGruppe = QStringLiteral("S1100_1199");
// 4 sensors.
const QString kKleineGruppe = QStringLiteral("S1100_1104");
// 1 sensor.
const QString kEinSensorGruppe = QStringLiteral("S1101_1101");
constexpr qint32 kSensor = 1;

Baue mess(const QString &k) {
    return [k](views::SensorBuilders &b) { return b.Grid_ShowSensorMesswerte(k); };
}
Baue status(const QString &k) {
    return [k](views::SensorBuilders &b) { return b.Grid_ShowSensorStatus(k); };
}

void BM_Messwerte_Wurzel(benchmark::State &s) {
    messe(s, mess(kWurzel), false);
}
void BM_Messwerte_Gruppe(benchmark::State &s) {
    messe(s, mess(kGruppe), false);
}
void BM_Messwerte_KleineGruppe(benchmark::State &s) {
    messe(s, mess(kKleineGruppe), false);
}
void BM_Messwerte_EinSensorGruppe(benchmark::State &s) {
    messe(s, mess(kEinSensorGruppe), false);
}
void BM_Messwerte_Sensor(benchmark::State &s) {
    messe(
        s, [](views::SensorBuilders &b) { return b.Grid_ShowSensorMesswerteID(kSensor); }, false);
}
void BM_Messwerte_Wurzel_Refresh(benchmark::State &s) {
    messe(s, mess(kWurzel), true);
}
void BM_Messwerte_Gruppe_Refresh(benchmark::State &s) {
    messe(s, mess(kGruppe), true);
}
void BM_Messwerte_Sensor_Refresh(benchmark::State &s) {
    messe(
        s, [](views::SensorBuilders &b) { return b.Grid_ShowSensorMesswerteID(kSensor); }, true);
}
void BM_Status_Wurzel(benchmark::State &s) {
    messe(s, status(kWurzel), false);
}
void BM_Status_Gruppe(benchmark::State &s) {
    messe(s, status(kGruppe), false);
}
void BM_Status_KleineGruppe(benchmark::State &s) {
    messe(s, status(kKleineGruppe), false);
}
void BM_Status_EinSensorGruppe(benchmark::State &s) {
    messe(s, status(kEinSensorGruppe), false);
}
void BM_Status_Sensor(benchmark::State &s) {
    messe(
        s, [](views::SensorBuilders &b) { return b.Grid_ShowSensorStatusID(kSensor); }, false);
}
void BM_Status_Wurzel_Refresh(benchmark::State &s) {
    messe(s, status(kWurzel), true);
}
void BM_Status_Gruppe_Refresh(benchmark::State &s) {
    messe(s, status(kGruppe), true);
}
void BM_Status_Sensor_Refresh(benchmark::State &s) {
    messe(
        s, [](views::SensorBuilders &b) { return b.Grid_ShowSensorStatusID(kSensor); }, true);
}
void BM_Basis_Wurzel(benchmark::State &s) {
    messe(
        s, [](views::SensorBuilders &b) { return b.Grid_ShowSensorBasis(kWurzel); }, false);
}
void BM_Programmierung_Wurzel(benchmark::State &s) {
    messe(
        s, [](views::SensorBuilders &b) { return b.Grid_ShowSensorProgrammierung(kWurzel); },
        false);
}

// Every view on the long site, then every view on the wide one.
void alle(int breit) {
    for (const auto &[name, f] :
         std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"BM_Messwerte_Wurzel", BM_Messwerte_Wurzel},
             {"BM_Messwerte_Gruppe", BM_Messwerte_Gruppe},
             {"BM_Messwerte_KleineGruppe", BM_Messwerte_KleineGruppe},
             {"BM_Messwerte_EinSensorGruppe", BM_Messwerte_EinSensorGruppe},
             {"BM_Messwerte_Sensor", BM_Messwerte_Sensor},
             {"BM_Messwerte_Wurzel_Refresh", BM_Messwerte_Wurzel_Refresh},
             {"BM_Messwerte_Gruppe_Refresh", BM_Messwerte_Gruppe_Refresh},
             {"BM_Messwerte_Sensor_Refresh", BM_Messwerte_Sensor_Refresh},
             {"BM_Status_Wurzel", BM_Status_Wurzel},
             {"BM_Status_Gruppe", BM_Status_Gruppe},
             {"BM_Status_KleineGruppe", BM_Status_KleineGruppe},
             {"BM_Status_EinSensorGruppe", BM_Status_EinSensorGruppe},
             {"BM_Status_Sensor", BM_Status_Sensor},
             {"BM_Status_Wurzel_Refresh", BM_Status_Wurzel_Refresh},
             {"BM_Status_Gruppe_Refresh", BM_Status_Gruppe_Refresh},
             {"BM_Status_Sensor_Refresh", BM_Status_Sensor_Refresh},
             {"BM_Basis_Wurzel", BM_Basis_Wurzel},
             {"BM_Programmierung_Wurzel", BM_Programmierung_Wurzel}})
        benchmark::RegisterBenchmark(name, f)->Arg(breit)->Iterations(30)->Unit(
            benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char **argv) {
    alle(0);
    alle(1);
    return bench::laufe(argc, argv);
}
