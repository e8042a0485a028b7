// A handheld measurement file of 100,000 point lines: writing an object's
// series of 100,000 values to it, and reading it into an empty object (every
// point created, one question answered Yes). Each repetition runs once;
// median, minimum, 90th percentile and maximum over the repetitions.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <QSqlQuery>
#include <QTemporaryDir>


#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

namespace {

constexpr int kPunkte = 100000;

// The site database with object 1 of 100,000 points and one series with a
// value of each, made once.
struct Grossobjekt {
    FixtureDb db;
    qint32 bereich = 0, objekt = 0, reihe = 0;
    QString datei;

    Grossobjekt() {
        bereich = db.addBereich(QStringLiteral("Nord"));
        objekt = db.addSchutzobjekt(bereich, QStringLiteral("Gross"), 4);
        reihe = db.insert(QStringLiteral("Messreihen"),
                          {{"Titel", "Reihe"}, {"Datum", "2024-03-05 10:00:00"}, {"QMInfo", "QM"}});
        DbTransaktion t(dbMain());
        QSqlQuery punkt(dbMain()), wert(dbMain());
        SqlVorbereiten(punkt, QStringLiteral("INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Meter, "
                                             "Ort, RRohr, SortIndex) VALUES (?, ?, 'P', ?, ?, ?, ?)"));
        SqlVorbereiten(wert, QStringLiteral("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, "
                                            "Messtyp, Kan1E, Kan1A, StromE, StromA, Res, Kommentar) "
                                            "VALUES (?, ?, '2024-03-05 10:00:00', 1, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kPunkte; ++i) {
            SqlAusfuehren(punkt, {objekt, QString::number(i + 1), i * 12.5,
                                  QStringLiteral("Strasse %1").arg(i % 100), 2.5, i});
            SqlAusfuehren(wert, {punkt.lastInsertId(), reihe, -0.85 - i % 7 * 0.01, -0.8, 1.25,
                                 0.5, 1.5, QStringLiteral("ok")});
        }
        t.commit();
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
