// The analysis lists over two big site databases (testsupport's BigSiteDb):
// argument 0 the long one (10,000 points, each with limits; 500 sensors with
// their readings, statistics and remote point values of 1,600 days as a
// running installation has them, some 3 M rows), argument 1 the wide one
// (1,000 areas, 10,000 objects, 100,000 points with limits, 6,000 sensors,
// 35 days, or the days CORVANE_BENCH_TAGE names: 1400 give some 30 M rows).
// On both every list finds rows. Each iteration builds a list and paints
// its first screen in a 1000 x 700 px window; a refresh runs the shown limit
// list's query again; the limit list of every date (profile OSK) paints its
// first screen, and so does the limit list where only a few points keep
// their limits (its first screen reads the whole date window). A 5 ms timer
// of the window thread runs meanwhile: its longest gap is the longest time
// the window did not answer. Counters: median and spread of the first
// screen in ms, of the window thread's CPU time ("cpu_"), of the longest gap
// ("gap_") and of the process's CPU time ("proc_cpu_"); rows in the first screen's block and rows the list finds
// in all, statistics queries the table ran for the Takt column on top of
// the list's own.
//
// After the timed runs each list is shown once more and gone through as a
// user does (bench/Bildlauf.h): Ctrl+End to its last rows, then down from
// the top screen by screen to its end. "scroll_" counters give Ctrl+End's
// time, each step's time from the scroll to its rows shown (median and
// spread), the longest gap of the window's timer over the whole way, the
// rows, the rows the table held at most, the resident memory at the first
// screen and its peak above that, and the timer's longest gap while the
// window leaves the list at its end ("scroll_leave_gap_ms") with the
// resident memory after it left ("scroll_rss_left_MB"). A list whose rows
// differ from those of its query run whole in one statement is refused.
//
// CORVANE_BENCH_VORRAT names a folder where the filled sites are kept and
// taken from the next time (the 30 M site takes some ten minutes to fill
// and 4.5 GB on disk).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/Bildlauf.h"
#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
#include "bench/Taktluecke.h"
#include "sitedb/Globals.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedNow.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

enum class Lauf {
    Bauen,
    Auffrischen
};

using Builder = views::ViewDef (views::SensorBuilders::*)();

using bench::site;

void miss(benchmark::State &state, Builder builder, Lauf lauf, const QString &profil = QString()) {
    testsupport::ScopedFakeUi ui;
    testsupport::BigSiteDb &big = site(state.range(0) != 0);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    const testsupport::ScopedNow jetzt(QDateTime(big.groesse().heute, QTime(12, 0)));
    const QString altesProfil = Programm.KundenProfil;
    Programm.KundenProfil = profil;
    // The table starts on the area root view, as in the program.
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    const views::InstalledBuilders installed(&area, &sensor);
    bench::Tabelle t(big.db());
    const auto bauen = [&] { return (sensor.*builder)(); };
    if (lauf == Lauf::Auffrischen)
        t.engine.apply(bauen());
    std::vector<double> dauer, rechnen;
    bench::Lebendmessung fenster;
    int zeilen = 0;
    int taktAbfragen = 0;
    views::SqlDef liste;
    for (auto _ : state) {
        fenster.miss([&] {
            const double cpu = bench::rechenzeit();
            dauer.push_back(t.ersterBildschirm([&] {
                if (lauf == Lauf::Bauen)
                    t.engine.apply(bauen());
                else
                    t.engine.refresh();
            }));
            rechnen.push_back(bench::rechenzeit() - cpu);
        });
        zeilen = t.engine.model().dataRows();
        taktAbfragen = t.engine.taktAbfragen();
        liste = t.engine.data().sql();
        if (lauf == Lauf::Bauen) {
            state.PauseTiming();
            t.engine.apply(views::viewFrame(0));
            state.ResumeTiming();
        }
    }
    // Untimed: the list shown once more and scrolled to its end as a user
    // would; its rows must be those of its query run whole.
    if (lauf == Lauf::Bauen)
        t.engine.apply(bauen());
    const bench::Bildlauf unten = bench::bildlauf(t, big.db());
    // Leaving the list scrolled to its end: the window lets go of its rows.
    bench::Taktluecke weg;
    weg.start();
    t.engine.apply(views::viewFrame(0));
    const double wegLuecke = weg.stopp();
    QApplication::processEvents();
    const double wegMb = bench::residentMb();
    Programm.KundenProfil = altesProfil;

    std::string text;
    if (zeilen == 0)
        text = "the list showed no row";
    else
        text = unten.fehler;
    if (!text.empty())
        state.SkipWithError(text.c_str());
    bench::setzeStreuung(state, dauer);
    bench::setzeStreuung(state, rechnen, "cpu_");
    fenster.setzeZaehler(state);
    unten.setzeZaehler(state);
    state.counters["scroll_leave_gap_ms"] = wegLuecke;
    state.counters["scroll_rss_left_MB"] = wegMb;
    state.counters["rows_shown"] = zeilen;
    state.counters["rows_found"] = double(bench::gefundeneZeilen(big.db(), liste));
    state.counters["takt_queries"] = taktAbfragen;
}

using B = views::SensorBuilders;

void BM_Grenzwertanalyse_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowGrenzwertanalyse, Lauf::Bauen);
}
void BM_Grenzwertanalyse_Auffrischen(benchmark::State &s) {
    miss(s, &B::Grid_ShowGrenzwertanalyse, Lauf::Auffrischen);
}
void BM_Grenzwertanalyse_OSK_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowGrenzwertanalyse, Lauf::Bauen, QStringLiteral("OSK"));
}
// A site whose readings keep their limits but for a few points (one in a
// thousand keeps its limits): the first screen reads the whole date window.
void BM_Grenzwertanalyse_Wenige_Bauen(benchmark::State &s) {
    QSqlQuery q(site(s.range(0) != 0).db());
    q.exec("UPDATE MP_GRENZ SET Kan1A_GUD = 0, Kan1E_GUD = 0 WHERE MP_ID % 1000 <> 1");
    miss(s, &B::Grid_ShowGrenzwertanalyse, Lauf::Bauen);
    q.exec("UPDATE MP_GRENZ SET Kan1A_GUD = 2, Kan1E_GUD = 1");
}
void BM_Grenzwerte1Stufe_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowGrenzwerte1Stufe, Lauf::Bauen);
}
void BM_Grenzwerte1Stufe_Auffrischen(benchmark::State &s) {
    miss(s, &B::Grid_ShowGrenzwerte1Stufe, Lauf::Auffrischen);
}
void BM_Sensorausfaelle_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowSensorausfaelle, Lauf::Bauen);
}
void BM_Netzausfaelle_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowNetzausfaelle, Lauf::Bauen);
}
void BM_DCFProbleme_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowDCFProbleme, Lauf::Bauen);
}
void BM_BatterieProbleme_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowBatterieProbleme, Lauf::Bauen);
}
void BM_Dauertakt_Bauen(benchmark::State &s) {
    miss(s, &B::Grid_ShowDauertakt, Lauf::Bauen);
}

// Every list on the long site, then every list on the wide one.
void alle(int breit) {
    const auto reg = [breit](const char *name, void (*f)(benchmark::State &), int n) {
        benchmark::RegisterBenchmark(name, f)->Arg(breit)->Iterations(n)->Unit(
            benchmark::kMillisecond);
    };
    reg("BM_Grenzwertanalyse_Bauen", BM_Grenzwertanalyse_Bauen, 20);
    reg("BM_Grenzwertanalyse_Auffrischen", BM_Grenzwertanalyse_Auffrischen, 20);
    reg("BM_Grenzwertanalyse_OSK_Bauen", BM_Grenzwertanalyse_OSK_Bauen, 10);
    reg("BM_Grenzwertanalyse_Wenige_Bauen", BM_Grenzwertanalyse_Wenige_Bauen, 10);
    reg("BM_Grenzwerte1Stufe_Bauen", BM_Grenzwerte1Stufe_Bauen, 20);
    reg("BM_Grenzwerte1Stufe_Auffrischen", BM_Grenzwerte1Stufe_Auffrischen, 20);
    reg("BM_Sensorausfaelle_Bauen", BM_Sensorausfaelle_Bauen, 20);
    reg("BM_Netzausfaelle_Bauen", BM_Netzausfaelle_Bauen, 20);
    reg("BM_DCFProbleme_Bauen", BM_DCFProbleme_Bauen, 20);
    reg("BM_BatterieProbleme_Bauen", BM_BatterieProbleme_Bauen, 20);
    reg("BM_Dauertakt_Bauen", BM_Dauertakt_Bauen, 20);
}

}  // namespace

int main(int argc, char **argv) {
    alle(0);
    alle(1);
    return bench::laufe(argc, argv);
}
