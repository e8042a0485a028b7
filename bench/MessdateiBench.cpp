// A handheld measurement file of 100,000 point lines: writing an object's
// series of 100,000 values to it, and reading it into an empty object (every
// point created, one question answered Yes). Each repetition runs once;
// median, minimum, 90th percentile and maximum over the repetitions.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/Grossobjekt.h"

#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

namespace {

constexpr int kPunkte = bench::kGrossePunktzahl;

// Object 1 of 100,000 points numbered 1 to 100,000 and one series with a
// value of each, made once; the file is written next to the database.
struct Grossobjekt : bench::Grossobjekt {
    QString datei;

    Grossobjekt() : bench::Grossobjekt([](int i) { return QString::number(i + 1); }) {
        datei = db.folder() + QStringLiteral("/GROSS.OVD");
    }
};

Grossobjekt &grossobjekt() {
    static Grossobjekt g;
    return g;
}

template <typename F>
void einmal(benchmark::State &state, F &&lauf) {
    for (auto _ : state)
        lauf(state);
    state.SetItemsProcessed(state.iterations() * kPunkte);
    state.counters["rows"] = kPunkte;
}

void BM_Messdatei_Export(benchmark::State &state) {
    Grossobjekt &g = grossobjekt();
    testsupport::ScopedFakeUi ui;
    einmal(state, [&](benchmark::State &) {
        benchmark::DoNotOptimize(exchange::Export_Messdatei(
            g.objekt, g.datei, QStringLiteral("05.03.2024"), QStringLiteral("Reihe"), g.reihe, 0,
            exchange::Messdateiinhalt::Messreihe));
    });
}

void BM_Messdatei_Import(benchmark::State &state) {
    Grossobjekt &g = grossobjekt();
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    exchange::Export_Messdatei(g.objekt, g.datei, QStringLiteral("05.03.2024"),
                               QStringLiteral("Reihe"), g.reihe, 0,
                               exchange::Messdateiinhalt::Messreihe);
    einmal(state, [&](benchmark::State &s) {
        s.PauseTiming();
        const qint32 ziel = g.db.addSchutzobjekt(g.bereich, QStringLiteral("Ziel"));
        mpSuchCache().leeren();
        ui.clear();
        ui.answerText(QStringLiteral("06.03.2024")).answerText(QStringLiteral("Import"));
        ui.answer(platform::ID_YES);
        s.ResumeTiming();
        exchange::Import_Messdatei(g.datei, ziel);
    });
}

BENCHMARK(BM_Messdatei_Export)->Apply(bench::streuung);
BENCHMARK(BM_Messdatei_Import)->Apply(bench::streuung);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
