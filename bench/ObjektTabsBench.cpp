// The mask data view (3) and the limits view (5) of the object with 500
// points on the big site database: each iteration builds the view (object
// header, sensor list, point-sensor table, rows) and paints its first screen
// in a 1000 x 700 px window. Counters: median and spread in ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <chrono>
#include <functional>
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

using Bauer = std::function<views::ViewDef(views::AreaBuilders &, qint32)>;

void ersterBildschirm(benchmark::State &state, const Bauer &bauen) {
    testsupport::ScopedFakeUi ui;
    testsupport::BigSiteDb big;
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    views::AreaBuilders area;
    const views::InstalledBuilders installed(&area, nullptr);
    bench::Fenster fenster;
    fenster.show();
    views::TableEngine engine;
    engine.data().setConnection(big.db());
    engine.Grid_Init(&fenster);
    QApplication::processEvents();
    std::vector<double> dauer;
    int zeilen = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.apply(bauen(area, testsupport::BigSiteDb::kGrossesObjekt));
        const QPixmap bild = fenster.grid()->viewport()->grab();
        benchmark::DoNotOptimize(bild);
        zeilen = engine.model().dataRows();
        dauer.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    bench::setzeStreuung(state, dauer);
    state.counters["rows"] = zeilen;
}

void BM_Maskendaten_ErsterBildschirm(benchmark::State &state) {
    ersterBildschirm(state,
                     [](views::AreaBuilders &a, qint32 so) { return a.Grid_ShowMaskendaten(so); });
}
BENCHMARK(BM_Maskendaten_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_Grenzwerte_ErsterBildschirm(benchmark::State &state) {
    ersterBildschirm(state,
                     [](views::AreaBuilders &a, qint32 so) { return a.Grid_ShowGrenzwerte(so); });
}
BENCHMARK(BM_Grenzwerte_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
