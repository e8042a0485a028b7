#pragma once
// Build and first screen of an area-tree view on the big site database:
// each iteration applies the view the builder makes and paints the table's
// first screen in a 1000 x 700 px window; between iterations the area list
// is shown again. The builders read and write the selection of the window's
// services as in the program (a selection of the run's own). Counters:
// median and spread in ms, rows shown; a view that shows no row is no
// measurement and is refused.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/Stoppuhr.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedSelection.h"
#include "views/engine/GridModel.h"
#include "views/objects/AreaBuilders.h"

namespace bench {

using Schritt = std::function<void(views::AreaBuilders &, views::TableEngine &)>;
using Groesse = testsupport::BigSiteDb::Groesse;

// `vorbereiten` once, then per iteration `schritt` timed with the first
// screen and `danach` untimed, on a big site of size `g`.
inline void ersterBildschirm(benchmark::State &state, const Schritt &vorbereiten,
                             const Schritt &schritt, const Schritt &danach,
                             const Groesse &g = Groesse()) {
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedSelection auswahl;
    testsupport::BigSiteDb big(g);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    views::AreaBuilders area;
    const views::InstalledBuilders installed(&area, nullptr);
    Tabelle t(big.db());
    if (vorbereiten)
        vorbereiten(area, t.engine);
    std::vector<double> dauer;
    int zeilen = 0;
    for (auto _ : state) {
        dauer.push_back(t.ersterBildschirm([&] { schritt(area, t.engine); }));
        zeilen = t.engine.model().dataRows();
        if (danach) {
            state.PauseTiming();
            danach(area, t.engine);
            state.ResumeTiming();
        }
    }
    if (zeilen == 0)
        state.SkipWithError("the view showed no row");
    setzeStreuung(state, dauer);
    state.counters["rows"] = zeilen;
}

inline void ersterBildschirm(benchmark::State &state,
                             const std::function<views::ViewDef(views::AreaBuilders &)> &bauen,
                             const Groesse &g = Groesse()) {
    ersterBildschirm(
        state, {}, [&](views::AreaBuilders &a, views::TableEngine &e) { e.apply(bauen(a)); },
        [](views::AreaBuilders &, views::TableEngine &e) { e.apply(views::viewFrame(0)); }, g);
}

}  // namespace bench
