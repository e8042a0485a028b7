#pragma once
// Timing a report: each iteration builds the document with `baue` (which
// returns its page count) and writes it to a PDF file; the counters give the
// median and the spread of one build plus write, and the page count.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <optional>

#include "bench/Stoppuhr.h"
#include "printing/PrintDoc.h"
#include "printing/PrintRender.h"

namespace bench {

template <class Baue>
void berichtMessen(benchmark::State &state, Baue baue) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    Stoppuhr uhr;
    int seiten = 0;
    for (auto _ : state) {
        std::optional<printing::PrintDoc> doc;  // let go after the timed step
        const bool ok = uhr.miss([&] {
            doc.emplace();
            doc->open();
            seiten = baue(*doc);
            return printing::writePdf(*doc, pdf);
        });
        if (!ok)
            state.SkipWithError("PDF not written");
    }
    uhr.setzeStreuung(state);
    state.counters["pages"] = seiten;
}

}  // namespace bench
