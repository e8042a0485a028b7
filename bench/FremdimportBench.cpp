// A customer's measurement database of 10,000 points with 10 values each,
// read from tables in memory and taken over into an empty area of a fresh
// site database: MESS and POTMESS are read once each, every object, point
// and value is created. Each repetition runs once; median, minimum, 90th
// percentile and maximum over the repetitions.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "exchange/Fremdimport.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

namespace {

constexpr int kPunkte = 10000;
constexpr int kWerte = 10;

// The two tables, made once.
exchange::SpeicherLeser &kundendatenbank() {
    static exchange::SpeicherLeser leser = [] {
        exchange::Fremdzeilen mess, potmess;
        for (int i = 0; i < kPunkte; ++i) {
            const QString objekt = QStringLiteral("Leitung %1").arg(i / 100);
            const QString nummer = QString::number(i % 100 + 1);
            mess.push_back({objekt, nummer, QStringLiteral("P"), QStringLiteral("Ort %1").arg(i)});
            for (int k = 0; k < kWerte; ++k)
                potmess.push_back(
                    {objekt, nummer,
                     QStringLiteral("2003-%1-14 10:20:00").arg(k + 1, 2, 10, QLatin1Char('0')),
                     QString::number(850 + k), QStringLiteral("920,5")});
        }
        exchange::SpeicherLeser l;
        l.tabelle(exchange::kMessTabelle, exchange::kMessSpalten, std::move(mess));
        l.tabelle(exchange::kPotmessTabelle, exchange::kPotmessSpalten, std::move(potmess));
        return l;
    }();
    return leser;
}

void BM_Fremdimport(benchmark::State &state) {
    exchange::SpeicherLeser &leser = kundendatenbank();
    FixtureDb db;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices fenster;
    testsupport::FakeProgress fortschritt;
    const qint32 bereich = db.addBereich(QStringLiteral("Kunde"));
    mpSuchCache().leeren();
    const int vorher = leser.lesungen(exchange::kPotmessTabelle);
    for (auto _ : state)
        exchange::Import_FremdDatenbank(QStringLiteral("kunde.mdb"), leser, bereich);
    const int lesungen = leser.lesungen(exchange::kPotmessTabelle) - vorher;
    const int werte = db.count(QStringLiteral("MP_MW"));
    state.counters["POTMESS_reads_per_run"] = lesungen;
    state.counters["values_per_run"] = werte;
    if (lesungen != 1 || werte != kPunkte * kWerte)
        state.SkipWithError("POTMESS was not read once or not every value was stored");
}

BENCHMARK(BM_Fremdimport)->Apply(bench::streuung);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
