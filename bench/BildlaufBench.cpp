// Tables of readings scrolled down as a user drags the thumb to the bottom
// again and again (bench/Bildlauf.h), over the two big site databases of
// the analysis list benchmark (testsupport's BigSiteDb): argument 0 the
// long one (some 3 M rows), argument 1 the wide one (100,000 points, 6,000
// sensors, 35 days or the days CORVANE_BENCH_TAGE names: 1400 give some
// 30 M rows). The readings and the status rows of all sensors (the sensor
// tree's root) are scrolled down to their end on the long site and to
// their 2,000,000th row on the wide one (the table keeps every row it has
// shown, some 1.3 KB a row: the whole of them would not fit in memory);
// one sensor's readings, a point's history and the measured values of the
// object with many points (the newest value of every point) to their end.
// Counters ("scroll_"): each block's time from the drag to its rows shown
// (median and spread), the longest gap of a 5 ms timer of the window
// thread over the whole way down, rows, time in all, resident memory
// afterwards. A table whose rows differ from those of its query run whole
// in one statement is refused.
//
// CORVANE_BENCH_VORRAT names a folder where the filled sites are kept and
// taken from the next time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>

#include <functional>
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
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

// The rows the all-sensor tables are scrolled to on the wide site.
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

void miss(benchmark::State &state, const Baue &baue, int bisZeile, const Laden &laden = {}) {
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
    bench::Bildlauf lauf;
    for (auto _ : state) {
        t.engine.apply(baue(big.db()));
        if (laden)
            laden(t.engine);
        lauf = bench::bildlauf(t, big.db(), bisZeile);
        state.PauseTiming();
        t.engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    if (lauf.zeilen <= views::RecordSource::kBlockSize)
        state.SkipWithError("the table showed no more than one block");
    else if (!lauf.fehler.empty())
        state.SkipWithError(lauf.fehler.c_str());
    lauf.setzeZaehler(state);
}

void BM_Bildlauf_Sensormesswerte(benchmark::State &s) {
    miss(
        s,
        [](QSqlDatabase) { return views::ViewBuilders::sensor().Grid_ShowSensorMesswerte(kAlle); },
        s.range(0) != 0 ? kBisZeileBreit : kBisZumEnde);
}
void BM_Bildlauf_Sensorstatus(benchmark::State &s) {
    miss(
        s, [](QSqlDatabase) { return views::ViewBuilders::sensor().Grid_ShowSensorStatus(kAlle); },
        s.range(0) != 0 ? kBisZeileBreit : kBisZumEnde);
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
}

}  // namespace

int main(int argc, char **argv) {
    alle(0);
    alle(1);
    return bench::laufe(argc, argv);
}
