// The table engine showing the raw readings of all sensors, newest first
// (view 10 as the sensor tree's root builds it), over a site database of
// 1 000 000 SensorMW rows of 500 sensors (with the index on Datum that the
// view's order walks). Each iteration builds the view through its builder
// (base set-up, columns, query, first block) and paints its first screen in
// a 1000 x 700 px window; the counters give the median, the spread and the
// blocks fetched.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

constexpr int kZeilen = 1000000;
constexpr int kSensoren = 500;

void BM_Rohwerte_ErsterBildschirm(benchmark::State &state) {
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    if (!bench::fuelleSensorMW(pfad, kZeilen, kSensoren, 86400)) {
        state.SkipWithError("no database");
        return;
    }
    bench::Fenster fenster;
    fenster.show();
    views::TableEngine engine;
    if (!engine.data().setDatabase(pfad)) {
        state.SkipWithError("no table connection");
        return;
    }
    // The table starts on the area root view, as in the program.
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    const views::InstalledBuilders installed(&area, &sensor);
    engine.Grid_Init(&fenster);
    QApplication::processEvents();
    bench::Stoppuhr uhr;
    int bloecke = 0;
    int zeilen = 0;
    for (auto _ : state) {
        QPixmap bild;  // let go after the timed step
        uhr.miss([&] {
            engine.apply(sensor.Grid_ShowSensorMesswerte(QStringLiteral("S0_19999")));
            bild = fenster.grid()->viewport()->grab();
            benchmark::DoNotOptimize(bild);
        });
        bloecke = std::max(bloecke, engine.data().blocksFetched());
        zeilen = engine.model().dataRows();
        // Another view in between, so each build starts from scratch.
        state.PauseTiming();
        engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    if (!uhr.leer()) {
        uhr.setzeStreuung(state);
        state.counters["blocks"] = bloecke;
        state.counters["rows_fetched"] = zeilen;
    }
}
BENCHMARK(BM_Rohwerte_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
