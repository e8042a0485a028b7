#pragma once
// Timing a report: each iteration builds the document with `baue` (which
// returns its page count) and writes it to a PDF file; the counters give the
// median and the spread of one build plus write, and the page count.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <vector>

#include "bench/SensorMWDatenbank.h"
#include "printing/PrintDoc.h"
#include "printing/PrintRender.h"

namespace bench {

template <class Baue>
void berichtMessen(benchmark::State &state, Baue baue) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    std::vector<double> dauer;
    int seiten = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        printing::PrintDoc doc;
        doc.open();
        seiten = baue(doc);
        const bool ok = printing::writePdf(doc, pdf);
        dauer.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!ok)
            state.SkipWithError("PDF not written");
    }
    setzeStreuung(state, dauer);
    state.counters["pages"] = seiten;
}

}  // namespace bench
