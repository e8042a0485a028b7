// The area export of an area with 500 points, each with a linked sensor and
// 200 days of remote values (about 100,000 values), written with every value
// marked as exported. Each repetition runs once; median, minimum, 90th
// percentile and maximum over the repetitions.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <QSqlQuery>

#include "exchange/Bereichsexport.h"
#include "sitedb/Datenbank.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

namespace {

struct Grossbereich {
    testsupport::BigSiteDb big;
    qint64 werte = 0;

    static testsupport::BigSiteDb::Groesse groesse() {
        testsupport::BigSiteDb::Groesse g;
        g.bereiche = 1;
        g.objekte = 1;
        g.punkte = 500;
        g.grossesObjekt = 500;
        g.sensoren = 500;
        g.tage = 200;
        g.reihenJeObjekt = 0;
        return g;
    }

    Grossbereich() : big(groesse()) {
        DBAdd_IsExported();
        QSqlQuery q(dbMain());
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM MP_MW WHERE Messtyp = 2")) && q.next())
            werte = q.value(0).toLongLong();
    }
};

void BM_Bereichsexport(benchmark::State &state) {
    static Grossbereich g;
    testsupport::ScopedFakeUi ui;
    exchange::Bereichsexportoptionen o;
    o.bis = g.big.groesse().heute;
    o.von = o.bis.addDays(-g.big.groesse().tage);
    const QString pfad = g.big.fixture().folder() + QStringLiteral("/Bereich.cvd");
    for (auto _ : state)
        benchmark::DoNotOptimize(exchange::Schreibe_BereichExport(
            testsupport::BigSiteDb::kBereichDesGrossenObjekts, pfad, o));
    state.counters["werte"] = double(g.werte);
    state.SetItemsProcessed(state.iterations() * g.werte);
}

BENCHMARK(BM_Bereichsexport)->Apply(bench::streuung);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
