// The series view's rows and the point history over the big site database:
// the latest values, a series and the remote values of one date of the
// 500-point object, and the history of a point with 1,600 values. Each
// iteration loads the rows and paints the first screen in a 1000 x 700 px
// window; the series and the point are looked up before. The window here
// has no series box: the MESS tab as a whole, series box included, is
// StartBench's. Counters: median and spread in ms, rows shown.
#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include "bench/BenchMain.h"
#include "bench/ErsterBildschirm.h"
#include "sitedb/Datenbank.h"

namespace {

constexpr qint32 kObjekt = testsupport::BigSiteDb::kGrossesObjekt;

qint32 zahl(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : 0;
}

// The series view of the big object shown once and `nachschlagen` run,
// then `laden` timed.
void miss(benchmark::State &state, const std::function<void(views::TableEngine &)> &laden,
          const std::function<void()> &nachschlagen = {}) {
    bench::ersterBildschirm(
        state,
        [&](views::AreaBuilders &a, views::TableEngine &e) {
            e.apply(a.Grid_ShowMesswerte(kObjekt));
            if (nachschlagen)
                nachschlagen();
        },
        [&](views::AreaBuilders &, views::TableEngine &e) { laden(e); }, {});
}

void BM_Messwerte_Letzte(benchmark::State &state) {
    miss(state, [](views::TableEngine &e) {
        e.state().fernDatum.reset();
        e.loadMessreihe(0);
    });
}
BENCHMARK(BM_Messwerte_Letzte)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Messwerte_Reihe(benchmark::State &state) {
    qint32 reihe = 0;
    miss(
        state,
        [&reihe](views::TableEngine &e) {
            e.state().fernDatum.reset();
            e.loadMessreihe(reihe);
        },
        [&reihe] {
            reihe = zahl(dbMain(), QStringLiteral("SELECT MAX(MessreiheID) FROM MP_MW "
                                                  "JOIN Messpunkte ON Messpunkte.ID = MP_ID "
                                                  "WHERE Messpunkte.SO_ID = 1"));
        });
}
BENCHMARK(BM_Messwerte_Reihe)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Messwerte_Ferndatum(benchmark::State &state) {
    miss(state, [](views::TableEngine &e) {
        const QDate tag(2026, 6, 30);
        const QList<QTime> zeiten = views::ViewBuilders::area().Messzeiten(kObjekt, tag);
        e.state().fernDatum = tag;
        e.state().fernZeit = zeiten.value(0);
        e.loadMessreihe(0);
    });
}
BENCHMARK(BM_Messwerte_Ferndatum)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Punkthistorie(benchmark::State &state) {
    qint32 punkt = 0;
    miss(
        state,
        [&punkt](views::TableEngine &e) {
            e.apply(views::ViewBuilders::area().Grid_ShowMPHistorie(punkt));
        },
        [&punkt] {
            punkt = zahl(dbMain(), QStringLiteral("SELECT MP_ID FROM MP_MW "
                                                  "WHERE Messtyp = 2 LIMIT 1"));
        });
}
BENCHMARK(BM_Punkthistorie)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
