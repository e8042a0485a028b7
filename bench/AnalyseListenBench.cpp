// The analysis lists over the big site database (testsupport's BigSiteDb:
// 10,000 points, each with limits; 500 sensors with their readings,
// statistics and remote point values of 1,600 days as a running
// installation has them, where every list finds rows): each iteration
// builds a list (view 16 with its work-table rebuild) and paints its first
// screen in a 1000 x 700 px window; a refresh runs the shown limit list's
// query again; the limit list of every date (profile OSK) paints its first
// screen. Counters: median and spread in ms, rows in the first screen's
// block and rows the list finds in all, statistics queries the table ran
// for the Takt column on top of the list's own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <functional>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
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

void miss(benchmark::State &state, Builder builder, Lauf lauf, const QString &profil = QString()) {
    testsupport::ScopedFakeUi ui;
    testsupport::BigSiteDb big;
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
    std::vector<double> dauer;
    int zeilen = 0;
    int taktAbfragen = 0;
    views::SqlDef liste;
    for (auto _ : state) {
        dauer.push_back(t.ersterBildschirm([&] {
            if (lauf == Lauf::Bauen)
                t.engine.apply(bauen());
            else
                t.engine.refresh();
        }));
        zeilen = t.engine.model().dataRows();
        taktAbfragen = t.engine.taktAbfragen();
        liste = t.engine.data().sql();
        if (lauf == Lauf::Bauen) {
            state.PauseTiming();
            t.engine.apply(views::viewFrame(0));
            state.ResumeTiming();
        }
    }
    bench::setzeStreuung(state, dauer);
    state.counters["rows_shown"] = zeilen;
    state.counters["rows_found"] = double(bench::gefundeneZeilen(big.db(), liste));
    state.counters["takt_queries"] = taktAbfragen;
    Programm.KundenProfil = altesProfil;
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
BENCHMARK(BM_Grenzwertanalyse_Bauen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grenzwertanalyse_Auffrischen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grenzwertanalyse_OSK_Bauen)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grenzwerte1Stufe_Bauen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grenzwerte1Stufe_Auffrischen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sensorausfaelle_Bauen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Netzausfaelle_Bauen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DCFProbleme_Bauen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatterieProbleme_Bauen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dauertakt_Bauen)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
