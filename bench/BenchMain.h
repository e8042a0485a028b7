#pragma once
// The main program of a benchmark: runs its benchmarks under an offscreen Qt
// application, with the memory settings of the program.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/Hintergrund.h"
#include "sitedb/Netzlaufwerk.h"

#include <algorithm>
#include <vector>

namespace bench {

// The value at fraction `p` (0 to 1) of the sorted values.
inline double anteil(const std::vector<double> &v, double p) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5))];
}

// One run per repetition, ten repetitions: median, minimum, 90th percentile
// and maximum of the wall time and of the CPU time in milliseconds.
inline void streuung(benchmark::internal::Benchmark *b) {
    b->Iterations(1)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return anteil(v, 0.0); })
        ->ComputeStatistics("p90", [](const std::vector<double> &v) { return anteil(v, 0.9); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return anteil(v, 1.0); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// CORVANE_BENCH_JOURNAL=rollback: the benchmark's site databases are
// taken as shared over the network (as Corvane.ini's DatenbankImNetz=1 says
// it): made, opened and written in the rollback journal, and marked so.
// Unset or "wal": in WAL mode, as on a local disk. A folder of kept sites
// (CORVANE_BENCH_VORRAT) keeps the journal its sites were made in: one
// folder per journal.
inline void waehleJournal() {
    const QByteArray j = qgetenv("CORVANE_BENCH_JOURNAL").toLower();
    netzlaufwerk::setzeImNetzLautIni(j == "rollback" || j == "delete");
}

inline int laufe(int argc, char **argv) {
    platform::behalteFreienSpeicher();
    waehleJournal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
