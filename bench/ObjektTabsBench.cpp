// The five tabs of the object with 500 points (KKS: the mask data, view 3;
// MESS: the latest value of every point, view 7; GRENZ: the limits, view 5;
// DFÜ: the correction values, view 4; PGM: the programming, view 6) on the
// two big sites (bench/GrosseSite.h): argument 0 the long one (some 3 M
// rows), argument 1 the wide one (100,000 points, 6,000 sensors; with
// CORVANE_BENCH_TAGE=1400 some 30 M rows).
//
// BM_<Tab>_ErsterBildschirm: each iteration builds the view and applies it
// as a click does (TableEngine::baue) to a bare table, painting its first
// screen in a 1000 x 700 px window (the sensor column's list only as far as
// the screen needs it; MESS: the point list, then the latest values loaded,
// as the series box loads them).
// BM_<Tab>_Reiterklick: the main window (1024 x 768 px) with the object
// chosen in the tree; each iteration clicks the tab and paints its first
// screen, with all the window does on the way (MESS: the series box
// filled), and shows the tab before again, untimed.
//
// Counters: median and spread in ms of the wall time and of the window
// thread's CPU time ("cpu_"), of the longest gap of a 5 ms timer of the
// window thread ("gap_": the longest time the window did not answer) and of
// the process's CPU time ("proc_cpu_"); rows shown. The program's clock
// runs, as in the program. A view that shows no row is no measurement and
// is refused.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <functional>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/GrosseSite.h"
#include "bench/Hauptfenster.h"
#include "bench/Stoppuhr.h"
#include "bench/Taktluecke.h"
#include "platform/ScreenMetrics.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedSelection.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewTabs.h"
#include "views/objects/ViewFrame.h"

namespace {

constexpr qint32 kObjekt = testsupport::BigSiteDb::kGrossesObjekt;

using Zeigen = std::function<void(views::AreaBuilders &, views::TableEngine &)>;

struct Reiter {
    const char *name;
    // Its index in the object's tab strip and the view it shows.
    int index;
    int gridTyp;
    Zeigen zeigen;
};

const Reiter kReiter[] = {
    {"KKS", 1, 3,
     [](views::AreaBuilders &a, views::TableEngine &e) {
         e.baue([&] { e.apply(a.Grid_ShowMaskendaten(kObjekt)); });
     }},
    {"MESS", 2, 7,
     [](views::AreaBuilders &a, views::TableEngine &e) {
         e.baue([&] {
             e.apply(a.Grid_ShowMesswerte(kObjekt));
             e.state().fernDatum.reset();
             e.loadMessreihe(0);
         });
     }},
    {"GRENZ", 3, 5,
     [](views::AreaBuilders &a, views::TableEngine &e) {
         e.baue([&] { e.apply(a.Grid_ShowGrenzwerte(kObjekt)); });
     }},
    {"DFUE", 4, 4,
     [](views::AreaBuilders &a, views::TableEngine &e) {
         e.baue([&] { e.apply(a.Grid_ShowKorrekturwerte(kObjekt)); });
     }},
    {"PGM", 5, 6,
     [](views::AreaBuilders &a, views::TableEngine &e) {
         e.baue([&] { e.apply(a.Grid_ShowProgrammierung(kObjekt)); });
     }},
};

// Wall and thread time of `schritt` and the window's longest gap meanwhile.
struct Messung {
    bench::Stoppuhr uhr;
    bench::Lebendmessung fenster;

    void miss(const std::function<void()> &schritt) {
        fenster.miss([&] { uhr.miss(schritt); });
    }
    void setzeZaehler(benchmark::State &state) const {
        uhr.setzeStreuung(state);
        fenster.setzeZaehler(state);
    }
};

void ersterBildschirm(benchmark::State &state, const Reiter &r) {
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedSelection auswahl;
    testsupport::BigSiteDb &big = bench::site(state.range(0) != 0);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    views::AreaBuilders area;
    const views::InstalledBuilders installed(&area, nullptr);
    bench::Tabelle t(big.db());
    Messung m;
    int zeilen = 0;
    for (auto _ : state) {
        QPixmap bild;  // let go after the timed step
        m.miss([&] {
            r.zeigen(area, t.engine);
            bild = t.fenster.grid()->viewport()->grab();
            benchmark::DoNotOptimize(bild);
        });
        zeilen = t.engine.model().dataRows();
        state.PauseTiming();
        t.engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    if (zeilen == 0)
        state.SkipWithError("the view showed no row");
    m.setzeZaehler(state);
    state.counters["rows_shown"] = zeilen;
}

void reiterklick(benchmark::State &state, const Reiter &r) {
    testsupport::BigSiteDb &big = bench::site(state.range(0) != 0);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    bench::Hauptfenster f;
    if (!bench::grossesObjektGewaehlt(f, big)) {
        state.SkipWithError("object not in the tree");
        return;
    }
    // From the MESS tab to the others, from KKS to MESS.
    const int vorher = r.index == 2 ? 1 : 2;
    f.w.tabs()->select(vorher);
    QApplication::processEvents();
    Messung m;
    int zeilen = 0;
    for (auto _ : state) {
        QPixmap bild;  // let go after the timed step
        m.miss([&] {
            f.w.tabs()->select(r.index);
            bild = f.w.Grid1()->viewport()->grab();
            benchmark::DoNotOptimize(bild);
        });
        state.PauseTiming();
        zeilen = f.w.engine().model().dataRows();
        if (f.w.engine().state().GridTyp != r.gridTyp)
            state.SkipWithError("tab not shown");
        f.w.tabs()->select(vorher);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (zeilen == 0)
        state.SkipWithError("the view showed no row");
    m.setzeZaehler(state);
    state.counters["rows_shown"] = zeilen;
}

// Every tab on the long site, then every tab on the wide one.
void alle(int breit) {
    for (const Reiter &r : kReiter) {
        benchmark::RegisterBenchmark((std::string("BM_") + r.name + "_ErsterBildschirm").c_str(),
                                     [&r](benchmark::State &s) { ersterBildschirm(s, r); })
            ->Arg(breit)
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_") + r.name + "_Reiterklick").c_str(),
                                     [&r](benchmark::State &s) { reiterklick(s, r); })
            ->Arg(breit)
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char **argv) {
    platform::setTwipsPerPixelOverride(15);
    alle(0);
    alle(1);
    return bench::laufe(argc, argv);
}
