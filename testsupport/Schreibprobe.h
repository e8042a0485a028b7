#pragma once
// Runs a writer of the program under the one writer's seam
// (platform::schreibpruefung): once without a fault, to count the system
// calls the writer makes, then, for ENOSPC and for EIO, once for every k from
// 1 to that count with the k-th call failing as the system would fail it.
// Each run starts from what `vorher` lays out; `danach` checks what a failed
// run left (the old files, no partial file, the caller's answer, the one
// message) and gets the call that failed and its errno.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <functional>

#include "platform/Dateischreiber.h"

namespace testsupport {

// The fault mechanism a test names when it says which one it used.
inline const char *kNaht = "seam of the one writer (k-th system call fails)";

struct Schreibprobe {
    // Lays out the files as they are before the write (called before every run).
    std::function<void()> vorher;
    // The write; its answer (true: written).
    std::function<bool()> schreibe;
    // Checks a run whose k-th call failed with `fehlernummer`; `ok` is what
    // `schreibe` answered.
    std::function<void(bool ok, int k, int fehlernummer)> danach;
};

// Returns the number of calls a run without a fault makes (0 when that run
// failed, which the test reports).
inline int jedenAufrufStoeren(const Schreibprobe &p) {
    struct Aus {
        ~Aus() { platform::schreibpruefung::stoere(0, 0); }
    } aus;
    p.vorher();
    platform::schreibpruefung::stoere(0, 0);
    const bool gut = p.schreibe();
    EXPECT_TRUE(gut) << "the write fails without a fault";
    if (!gut)
        return 0;
    const int aufrufe = platform::schreibpruefung::aufrufe();
    EXPECT_GT(aufrufe, 0) << "the write does not go through the one writer";
    for (const int fehlernummer : {ENOSPC, EIO}) {
        for (int k = 1; k <= aufrufe; ++k) {
            SCOPED_TRACE(testing::Message() << kNaht << ": call " << k << " of " << aufrufe
                                            << ", errno " << fehlernummer);
            p.vorher();
            platform::schreibpruefung::stoere(k, fehlernummer);
            const bool ok = p.schreibe();
            platform::schreibpruefung::stoere(0, 0);
            p.danach(ok, k, fehlernummer);
        }
    }
    return aufrufe;
}

// The bytes of the file at `pfad`; "<fehlt>" when it cannot be read.
inline QByteArray dateiInhalt(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Puts `inhalt` as the file at `pfad` (the state before a write).
inline void legeDatei(const QString &pfad, const QByteArray &inhalt) {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << pfad.toStdString();
    ASSERT_EQ(f.write(inhalt), inhalt.size());
}

// The files in `ordner` (hidden ones too), sorted: a temporary file left
// beside a target shows here.
inline QStringList dateienIn(const QString &ordner) {
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace testsupport
