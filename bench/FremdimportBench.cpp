// A customer's measurement database of 10,000 points with 10 values each,
// read from tables in memory and taken over into an empty area: MESS and
// POTMESS are read once each, every object, point and value is created.
// Each iteration imports into a fresh area; median and spread of the
// iterations as counters.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/Stoppuhr.h"

#include "exchange/Fremdimport.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

namespace {

constexpr int kPunkte = 10000;
constexpr int kWerte = 10;

void BM_Fremdimport(benchmark::State &state) {
    FixtureDb db;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices fenster;
    testsupport::FakeProgress fortschritt;
    exchange::Fremdzeilen mess, potmess;
    for (int i = 0; i < kPunkte; ++i) {
        const QString objekt = QStringLiteral("Leitung %1").arg(i / 100);
        const QString nummer = QString::number(i % 100 + 1);
        mess.push_back({objekt, nummer, QStringLiteral("P"), QStringLiteral("Ort %1").arg(i)});
        for (int k = 0; k < kWerte; ++k)
            potmess.push_back({objekt, nummer, QStringLiteral("2003-%1-14 10:20:00").arg(k + 1, 2, 10, QLatin1Char('0')),
                               QString::number(850 + k), QStringLiteral("920,5")});
    }
    exchange::SpeicherLeser leser;
    leser.tabelle(exchange::kMessTabelle, exchange::kMessSpalten, mess);
    leser.tabelle(exchange::kPotmessTabelle, exchange::kPotmessSpalten, potmess);
    bench::Stoppuhr uhr;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fenster.sel.BereichID = db.addBereich(QStringLiteral("Bereich %1").arg(++n));
        mpSuchCache().leeren();
        state.ResumeTiming();
        uhr.miss([&] { exchange::Import_FremdDatenbank(QStringLiteral("kunde.mdb"), leser); });
    }
    uhr.setzeStreuung(state);
    state.counters["POTMESS_reads_per_run"] = double(leser.lesungen(exchange::kPotmessTabelle)) / n;
    state.counters["values_per_run"] = double(db.count(QStringLiteral("MP_MW"))) / n;
}

BENCHMARK(BM_Fremdimport)->Iterations(7)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
