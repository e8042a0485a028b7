// Tables of readings gone through as a user does (bench/Bildlauf.h), over
// the two big site databases of the analysis list benchmark (testsupport's
// BigSiteDb): argument 0 the long one (some 3 M rows), argument 1 the wide
// one (100,000 points, 6,000 sensors, 35 days or the days
// CORVANE_BENCH_TAGE names: 1400 give some 30 M rows). Each table is shown,
// Ctrl+End pressed (the list counted, its last rows shown), and then gone
// down screen by screen from the top: the readings and the status rows of
// all sensors (the sensor tree's root) to their end on the long site and to
// their 2,000,000th row on the wide one; one sensor's readings, a point's
// history and the measured values of the object with many points (the
// newest value of every point) to their end. Counters ("scroll_"): Ctrl+End
// to the last rows shown, each step's time from the scroll to its rows
// shown (median and spread), the longest gap of a 5 ms timer of the window
// thread over the whole way, rows, the rows the table held at most, the
// resident memory at the first screen and its peak above that; the time
// from Ctrl+End to the list counted and the query's last block read alone
// beside it ("scroll_last_block_alone_ms"). Then the list is left for the
// area list as a tree click does ("leave_": the time the click holds the
// window, the timer's longest gap until its events ran, the resident memory
// afterwards). The two all-sensor tables are then shown again and their
// thumb dragged to the bottom and held until the scroll bar spans the
// list ("thumb_": from the press and from the release to the last screen's
// values). A table whose rows differ from those of its query run whole in
// one statement is refused.
//
// BM_Bildlauf_Reiterwechsel: the readings of all sensors scrolled deep (to
// six tenths of the list, at most its 2,000,000th row) with a row there
// current, then the STATUS tab clicked and the MESS tab again: the time the
// click holds the window ("click_" counters: the user's next click or key
// waits that long) and the time until the table shows the rows at the old
// position ("position_"), the timer's longest gap meanwhile.
//
// CORVANE_BENCH_VORRAT names a folder where the filled sites are kept and
// taken from the next time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QSqlQuery>

#include <chrono>
#include <functional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <limits>
#include <memory>
#include <string>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/Bildlauf.h"
#include "sitedb/Globals.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedSelection.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

// The rows the all-sensor tables are gone through to on the wide site.
constexpr int kBisZeileBreit = 2000000;
constexpr int kBisZumEnde = std::numeric_limits<int>::max();
const QString kAlle = QStringLiteral("S0_999999");

using bench::site;

qint32 zahl(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : 0;
}

using Baue = std::function<views::ViewDef(QSqlDatabase)>;
// Loads the rows of a view that shows them only when asked (the measured
// values' source).
using Laden = std::function<void(views::TableEngine &)>;

// Runs `lauf` with a table in a window over the site of the benchmark's
// argument, at noon of its last day.
void aufDerSite(benchmark::State &state,
                const std::function<void(testsupport::BigSiteDb &, bench::Tabelle &)> &lauf) {
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedSelection auswahl;
    testsupport::BigSiteDb &big = site(state.range(0) != 0);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    const testsupport::ScopedNow jetzt(QDateTime(big.groesse().heute, QTime(12, 0)));
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    const views::InstalledBuilders installed(&area, &sensor);
    bench::Tabelle t(big.db());
    lauf(big, t);
}

// The list left for another tree node's view (the area list) as a click
// does: the time the click holds the window, the window timer's longest gap
// until the events it left ran, and the resident memory afterwards (the
// rows let go on a thread of their own given time to go).
struct Verlassen {
    double ms = -1;
    double luecke = 0;
    double lueckeEndeMs = 0;
    double danachMb = 0;

    void setzeZaehler(benchmark::State &state) const {
        state.counters["leave_ms"] = ms;
        state.counters["leave_gap_ms"] = luecke;
        state.counters["leave_gap_end_ms"] = lueckeEndeMs;
        state.counters["scroll_rss_left_MB"] = danachMb;
    }
};

Verlassen verlasse(bench::Tabelle &t) {
    Verlassen v;
    bench::Taktluecke takt;
    takt.start();
    const auto start = std::chrono::steady_clock::now();
    t.engine.apply(views::ViewBuilders::area().Grid_ShowEigentuemer());
    v.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count();
    // The events the change left behind (a layout, the table's timers).
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    bench::warte([&] { return std::chrono::steady_clock::now() > bis; });
    v.luecke = takt.stopp();
    v.lueckeEndeMs = takt.laengsteEnde();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    v.danachMb = bench::residentMb();
    return v;
}

void miss(benchmark::State &state, const Baue &baue, int bisZeile, const Laden &laden = {},
          bool daumen = false) {
    aufDerSite(state, [&](testsupport::BigSiteDb &big, bench::Tabelle &t) {
        bench::Bildlauf lauf;
        Verlassen weg;
        bench::Daumen unten;
        for (auto _ : state) {
            t.engine.apply(baue(big.db()));
            if (laden)
                laden(t.engine);
            lauf = bench::bildlauf(t, big.db(), bisZeile);
            state.PauseTiming();
            weg = verlasse(t);
            if (daumen) {
                t.engine.apply(baue(big.db()));
                unten = bench::daumenUnten(t, big.db());
                verlasse(t);
            }
            t.engine.apply(views::viewFrame(0));
            QApplication::processEvents();
            state.ResumeTiming();
        }
        if (!lauf.fehler.empty())
            state.SkipWithError(lauf.fehler.c_str());
        else if (lauf.zeilen <= views::RecordSource::kBlockSize)
            state.SkipWithError("the table showed no more than one block");
        else if (!unten.fehler.empty())
            state.SkipWithError(unten.fehler.c_str());
        lauf.setzeZaehler(state);
        weg.setzeZaehler(state);
        if (daumen)
            unten.setzeZaehler(state);
    });
}

void BM_Bildlauf_Sensormesswerte(benchmark::State &s) {
    miss(
        s,
        [](QSqlDatabase) { return views::ViewBuilders::sensor().Grid_ShowSensorMesswerte(kAlle); },
        s.range(0) != 0 ? kBisZeileBreit : kBisZumEnde, {}, true);
}
void BM_Bildlauf_Sensorstatus(benchmark::State &s) {
    miss(
        s, [](QSqlDatabase) { return views::ViewBuilders::sensor().Grid_ShowSensorStatus(kAlle); },
        s.range(0) != 0 ? kBisZeileBreit : kBisZumEnde, {}, true);
}
void BM_Bildlauf_EinSensor(benchmark::State &s) {
    miss(
        s,
        [](QSqlDatabase db) {
            return views::ViewBuilders::sensor().Grid_ShowSensorMesswerteID(
                zahl(db, QStringLiteral("SELECT Sensor_ID FROM SensorMW LIMIT 1")));
        },
        kBisZumEnde);
}
void BM_Bildlauf_Punkthistorie(benchmark::State &s) {
    miss(
        s,
        [](QSqlDatabase db) {
            return views::ViewBuilders::area().Grid_ShowMPHistorie(
                zahl(db, QStringLiteral("SELECT MP_ID FROM MP_MW WHERE Messtyp = 2 LIMIT 1")));
        },
        kBisZumEnde);
}

void BM_Bildlauf_Messwerte(benchmark::State &s) {
    miss(
        s,
        [](QSqlDatabase) {
            return views::ViewBuilders::area().Grid_ShowMesswerte(
                testsupport::BigSiteDb::kGrossesObjekt);
        },
        kBisZumEnde,
        [](views::TableEngine &e) {
            e.state().fernDatum.reset();
            e.loadMessreihe(0);
        });
}

void BM_Bildlauf_Reiterwechsel(benchmark::State &state) {
    aufDerSite(state, [&](testsupport::BigSiteDb &, bench::Tabelle &t) {
        views::GridView *g = t.fenster.grid();
        views::RecordSource &s = t.engine.data();
        std::vector<double> klick, position, luecke;
        std::string fehler;
        for (auto _ : state) {
            t.engine.apply(views::ViewBuilders::sensor().Grid_ShowSensorMesswerte(kAlle));
            // As the tree's root sets it: the tabs show the lists of all sensors.
            t.engine.state().GridModus = 1;
            bench::taste(*g, Qt::Key_End, Qt::ControlModifier);
            if (!bench::warte([&] { return !g->wartetAufsEnde() && bench::schirmDa(*g); }) ||
                !s.laenge()) {
                fehler = "Ctrl+End did not show the last rows";
                break;
            }
            const int tief = std::min(*s.laenge() * 6 / 10, kBisZeileBreit);
            g->verticalScrollBar()->setValue(tief);
            bench::warte([&] { return bench::schirmDa(*g); });
            g->setCurrentIndex(t.engine.model().index(tief + 5, 1));
            for (const char *reiter : {"STATUS", "MESS"}) {
                views::ViewTabs *tabs = t.fenster.tabs();
                for (int i = 1; i <= tabs->tabCount(); ++i)
                    if (tabs->caption(i) == QLatin1String(reiter))
                        tabs->select(i);
                bench::Taktluecke takt;
                takt.start();
                const auto start = std::chrono::steady_clock::now();
                t.engine.Grid_ShowTab();
                klick.push_back(std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
                if (!bench::warte([&] { return !g->wartetAufPosition() && bench::schirmDa(*g); }))
                    fehler = "the position did not show";
                position.push_back(std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
                luecke.push_back(takt.stopp());
                if (g->firstVisibleRow() != tief || g->currentIndex().row() != tief + 5)
                    fehler = "the table is not at its old position after the " +
                             std::string(reiter) + " tab (row " +
                             std::to_string(g->firstVisibleRow()) + " of " +
                             std::to_string(t.engine.model().dataRows()) + ", current " +
                             std::to_string(g->currentIndex().row()) + ", asked " +
                             std::to_string(tief) + ")";
            }
            state.PauseTiming();
            t.engine.apply(views::viewFrame(0));
            state.ResumeTiming();
        }
        if (!fehler.empty())
            state.SkipWithError(fehler.c_str());
        bench::setzeStreuung(state, klick, "click_");
        bench::setzeStreuung(state, position, "position_");
        bench::setzeStreuung(state, luecke, "gap_");
    });
}

void alle(int breit) {
    for (const auto &[name, f] :
         std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"BM_Bildlauf_Sensormesswerte", BM_Bildlauf_Sensormesswerte},
             {"BM_Bildlauf_Sensorstatus", BM_Bildlauf_Sensorstatus},
             {"BM_Bildlauf_EinSensor", BM_Bildlauf_EinSensor},
             {"BM_Bildlauf_Punkthistorie", BM_Bildlauf_Punkthistorie},
             {"BM_Bildlauf_Messwerte", BM_Bildlauf_Messwerte}})
        benchmark::RegisterBenchmark(name, f)->Arg(breit)->Iterations(1)->Unit(
            benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Bildlauf_Reiterwechsel", BM_Bildlauf_Reiterwechsel)
        ->Arg(breit)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char **argv) {
    alle(0);
    alle(1);
    return bench::laufe(argc, argv);
}
