#pragma once
// Build and first screen of an area-tree view on the big site database:
// each iteration applies the view the builder makes and paints the table's
// first screen in a 1000 x 700 px window; between iterations the area list
// is shown again. Counters: median and spread in ms, rows shown.
#include <benchmark/benchmark.h>


#include <functional>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/SensorMWDatenbank.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "views/engine/GridModel.h"
#include "views/objects/AreaBuilders.h"

namespace bench {

inline void ersterBildschirm(benchmark::State &state,
                             const std::function<views::ViewDef(views::AreaBuilders &)> &bauen) {
    testsupport::ScopedFakeUi ui;
    testsupport::BigSiteDb big;
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    views::AreaBuilders area;
    const views::InstalledBuilders installed(&area, nullptr);
    Tabelle t(big.db());
    std::vector<double> dauer;
    int zeilen = 0;
    for (auto _ : state) {
        dauer.push_back(t.ersterBildschirm([&] { t.engine.apply(bauen(area)); }));
        zeilen = t.engine.model().dataRows();
        state.PauseTiming();
        t.engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    setzeStreuung(state, dauer);
    state.counters["rows"] = zeilen;
}

}  // namespace bench
