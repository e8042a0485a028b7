// A tank file of 100,000 data lines read back into the tank object it was
// written from: every line finds its point, is compared with the point's type
// and location, and stores its value in a new series. Each repetition runs
// once; median, minimum, 90th percentile and maximum over the repetitions.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/Grossobjekt.h"

#include <QSqlQuery>

#include "exchange/Tankaustausch.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

namespace {

// Tank point numbers: four characters, a blank and seven digits, as the tank
// file splits and joins them.
QString tanknummer(int i) {
    return QStringLiteral("TANK %1").arg(i + 1, 7, 10, QLatin1Char('0'));
}

qint64 zahl(const QString &sql) {
    QSqlQuery q(dbMain());
    return SqlAusfuehren(q, sql) && q.next() ? q.value(0).toLongLong() : -1;
}

void BM_Tankdatei_Import(benchmark::State &state) {
    static bench::Grossobjekt g(tanknummer);
    static const QString datei = g.db.folder() + QStringLiteral("/GROSS.SLD");
    static const bool geschrieben =
        exchange::Export_Tankdatei(g.objekt, datei, QStringLiteral("05.03.2024"), g.reihe,
                                   exchange::Messdateiinhalt::Messreihe);
    if (!geschrieben) {
        state.SkipWithError("the tank file could not be written");
        return;
    }
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    mpSuchCache().leeren();
    ui.answerText(QStringLiteral("06.03.2024")).answerText(QStringLiteral("Import"));
    for (auto _ : state)
        exchange::Import_Tankdatei(datei, g.objekt);
    // The series read in goes again, so that every repetition starts alike.
    const qint64 reihe = zahl(QStringLiteral("SELECT max(ID) FROM Messreihen"));
    const qint64 werte =
        zahl(QStringLiteral("SELECT count(*) FROM MP_MW WHERE MessreiheID = %1").arg(reihe));
    QSqlQuery q(dbMain());
    SqlAusfuehren(q, QStringLiteral("DELETE FROM MP_MW WHERE MessreiheID = ?"), {reihe});
    SqlAusfuehren(q, QStringLiteral("DELETE FROM Messreihen WHERE ID = ?"), {reihe});
    if (reihe == g.reihe || werte != bench::kGrossePunktzahl ||
        ui.count(testsupport::UiCall::MsgBox) != 0)
        state.SkipWithError("the file was not read back whole without a question");
    state.SetItemsProcessed(state.iterations() * bench::kGrossePunktzahl);
    state.counters["rows"] = double(werte);
}

BENCHMARK(BM_Tankdatei_Import)->Apply(bench::streuung);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
