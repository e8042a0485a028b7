// The measurement protocol of a pipeline of 10,000 points with 500 sections
// (a "U" every 20 points): the pages built into the page layer, then written
// to a PDF file. The counters give the median and the spread of one build
// plus write, and the page count.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BerichtMessen.h"
#include "printing/TableReport.h"
#include "testsupport/ScopedSelection.h"

namespace {

ReportRows leitung(int n) {
    ReportRows rs;
    rs.rows.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        ReportRow r;
        r.Nummer = QString::number(i);
        r.Typ = i % 20 == 10 ? QStringLiteral("LA") : QStringLiteral("ST");
        r.Meter = QString::number(i * 50);
        r.Ort = QStringLiteral("Flur %1").arg(i % 97);
        r.Section = i % 20 == 1 ? QStringLiteral("1") : QString();
        r.DN = QStringLiteral("150");
        r.Kan1E = QString::number(-1.2 - (i % 7) * 0.01);
        r.Kan1A = QString::number(-0.8 - (i % 5) * 0.01);
        r.Kan1AC = QStringLiteral("0.4");
        r.Kan2E = QStringLiteral("-1.1");
        r.Kan2A = QStringLiteral("-0.9");
        if (i % 20 == 10) {
            r.StromE = QStringLiteral("1250");
            r.StromA = QStringLiteral("20");
            r.StromD = QStringLiteral("1230");
        }
        r.Res = QString::number(800 + i % 900);
        r.Kommentar = i % 3 == 0 ? QStringLiteral("Kontrolle") : QString();
        rs.rows.push_back(r);
    }
    return rs;
}

void BM_Messprotokoll(benchmark::State &state) {
    const ReportRows rows = leitung(10000);
    testsupport::ScopedSelection auswahlScope;
    auswahl().SObjektKommentar = QStringLiteral("Leitung Nord, 4711");
    auswahl().Skrit = QStringLiteral("850");
    bench::berichtMessen(state, [&rows](printing::PrintDoc &doc) {
        printing::TableReport report(doc, rows, printing::TableOptions());
        return report.Print_Messprotokoll();
    });
    state.counters["rows"] = double(rows.rows.size());
}

BENCHMARK(BM_Messprotokoll)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
