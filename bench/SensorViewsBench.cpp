// The sensor tree's views over a big site database of about 3 M rows (420
// sensors with 2,000 days each: about 1 M readings, 1 M status rows and 1 M
// point values). Each iteration builds the view and paints its first screen
// in a 1000 x 700 px window, or, for the refresh cases, runs the shown view's
// rows again as the main timer does. Views 10 and 11 in root, range (serials
// 1100 to 1199; 1100 to 1104, a group of four sensors with 8,000 readings and
// 10,000 status rows; 1101 alone, a group of one sensor) and one-sensor form;
// views 12 and 13 of the root. Counters: median and spread in ms (wall and
// the thread's CPU time), rows fetched.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/Stoppuhr.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

testsupport::BigSiteDb &big() {
    static const std::unique_ptr<testsupport::BigSiteDb> db = [] {
        testsupport::BigSiteDb::Groesse g;
        g.sensoren = 420;
        g.tage = 2000;
        return std::make_unique<testsupport::BigSiteDb>(g);
    }();
    return *db;
}

using Baue = std::function<views::ViewDef(views::SensorBuilders &)>;

// `refresh`: the view is built once; each iteration re-runs its rows.
void messe(benchmark::State &state, const Baue &baue, bool refresh) {
    testsupport::ScopedFakeUi ui;
    if (!big().ok()) {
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
    engine.data().setConnection(big().db());
    engine.Grid_Init(&fenster);
    QApplication::processEvents();
    if (refresh)
        engine.apply(baue(sensor));
    bench::Stoppuhr uhr;
    int zeilen = 0;
    for (auto _ : state) {
        QPixmap bild;  // let go after the timed step
        uhr.miss([&] {
            if (refresh)
                engine.refresh();
            else
                engine.apply(baue(sensor));
            bild = fenster.grid()->viewport()->grab();
            benchmark::DoNotOptimize(bild);
            zeilen = engine.model().dataRows();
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
    state.counters["rows_fetched"] = zeilen;
}

const QString kWurzel = QStringLiteral("S0_999999");
// 90 sensors, 200,000 rows each table.
const QString kGruppe = QStringLiteral("S1100_1199");
// 4 sensors, 8,000 readings and 10,000 status rows spread over 2,000 days.
const QString kKleineGruppe = QStringLiteral("S1100_1104");
// 1 sensor, 2,000 readings and 2,000 status rows.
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

#define SENSOR_BENCH(f) BENCHMARK(f)->Iterations(30)->Unit(benchmark::kMillisecond)
SENSOR_BENCH(BM_Messwerte_Wurzel);
SENSOR_BENCH(BM_Messwerte_Gruppe);
SENSOR_BENCH(BM_Messwerte_KleineGruppe);
SENSOR_BENCH(BM_Messwerte_EinSensorGruppe);
SENSOR_BENCH(BM_Messwerte_Sensor);
SENSOR_BENCH(BM_Messwerte_Wurzel_Refresh);
SENSOR_BENCH(BM_Messwerte_Gruppe_Refresh);
SENSOR_BENCH(BM_Messwerte_Sensor_Refresh);
SENSOR_BENCH(BM_Status_Wurzel);
SENSOR_BENCH(BM_Status_Gruppe);
SENSOR_BENCH(BM_Status_KleineGruppe);
SENSOR_BENCH(BM_Status_EinSensorGruppe);
SENSOR_BENCH(BM_Status_Sensor);
SENSOR_BENCH(BM_Status_Wurzel_Refresh);
SENSOR_BENCH(BM_Status_Gruppe_Refresh);
SENSOR_BENCH(BM_Status_Sensor_Refresh);
SENSOR_BENCH(BM_Basis_Wurzel);
SENSOR_BENCH(BM_Programmierung_Wurzel);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
