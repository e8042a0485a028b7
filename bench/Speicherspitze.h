#pragma once
// How much memory a piece of work takes beyond what the program held before
// it: per run the peak of the resident memory during the work (the
// kernel's high water mark, set back to the present at the run's start)
// less the resident memory when the measurement was made, before the first
// run. Free memory the C library kept from what was done before (the
// program keeps it for long work, platform::behalteFreienSpeicher) is
// handed back then; what the runs keep for each other stays counted.
//
//   bench::Speicherspitze speicher;   // after the benchmark's set-up
//   for (auto _ : state)
//       speicher.miss([&] { arbeit(); });
//   speicher.setzeZaehler(state);
//
// Counters in MB: the program's memory before the first run ("rss_MB"),
// the growth of the peak of the first run ("peak_first_MB"), median and
// largest of all runs ("peak_MB", "peak_max_MB"). Linux only; elsewhere,
// or where the peak cannot be set back, the growths are -1.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>

#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/Stoppuhr.h"

namespace bench {

class Speicherspitze {
public:
    Speicherspitze() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        m_vorher = kb("VmRSS");
    }

    template <class Arbeit>
    void miss(Arbeit &&arbeit) {
        QFile zuruecksetzen(QStringLiteral("/proc/self/clear_refs"));
        const bool zurueckgesetzt =
            zuruecksetzen.open(QIODevice::WriteOnly) && zuruecksetzen.write("5") == 1;
        zuruecksetzen.close();
        std::forward<Arbeit>(arbeit)();
        const qint64 spitze = kb("VmHWM");
        m_zuwachs.push_back(zurueckgesetzt && spitze >= 0 && m_vorher >= 0
                                ? double(spitze - m_vorher) / 1024.0
                                : -1.0);
    }

    void setzeZaehler(benchmark::State &state) const {
        if (m_zuwachs.empty())
            return;
        state.counters["rss_MB"] = double(m_vorher) / 1024.0;
        state.counters["peak_first_MB"] = m_zuwachs.front();
        state.counters["peak_MB"] = perzentil(m_zuwachs, 0.5);
        state.counters["peak_max_MB"] = perzentil(m_zuwachs, 1.0);
    }

    // A field of /proc/self/status in KB ("VmRSS", "VmHWM"); -1 when
    // missing.
    static qint64 kb(const char *feld) {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray name = QByteArray(feld) + ':';
        for (const QByteArray &zeile : f.readAll().split('\n'))
            if (zeile.startsWith(name))
                return zeile.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

private:
    qint64 m_vorher = -1;
    std::vector<double> m_zuwachs;
};

}  // namespace bench
