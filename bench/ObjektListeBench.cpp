// The object list of an area over the big site database (100 areas, 1,000
// objects, 10,000 points, 500 sensors, about 3 M readings): each iteration
// builds the view (both count queries, the type table, the area header, the
// rows) and paints its first screen in a 1000 x 700 px window. The area is
// the one with the 500-point object. Counters: median and spread in ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <chrono>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/SensorMWDatenbank.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/objects/AreaBuilders.h"

namespace {

void BM_Objektliste_ErsterBildschirm(benchmark::State &state) {
    testsupport::ScopedFakeUi ui;
    testsupport::BigSiteDb big;
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    views::AreaBuilders area;
    const views::InstalledBuilders installed(&area, nullptr);
    bench::Tabelle t(big.db());
    const qint32 bereich = testsupport::BigSiteDb::kBereichDesGrossenObjekts;
    std::vector<double> dauer;
    int zeilen = 0;
    for (auto _ : state) {
        dauer.push_back(
            t.ersterBildschirm([&] { t.engine.apply(area.Grid_ShowSchutzobjekte(bereich)); }));
        zeilen = t.engine.model().dataRows();
        state.PauseTiming();
        t.engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    bench::setzeStreuung(state, dauer);
    state.counters["rows"] = zeilen;
}
BENCHMARK(BM_Objektliste_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
