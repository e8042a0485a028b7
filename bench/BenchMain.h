#pragma once
// The main program of a benchmark: runs its benchmarks under an offscreen Qt
// application.
#include <benchmark/benchmark.h>

#include <QApplication>

namespace bench {

inline int laufe(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
