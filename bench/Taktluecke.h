#pragma once
// How long the window would not answer while a piece of work runs: a 5 ms
// timer of the window thread notes each of its ticks, and the longest time
// between two of them (from the start of the work to its end, both ends
// counted) is the longest stretch in which no window event ran.
//
//   bench::Taktluecke takt;
//   takt.start();
//   arbeit();
//   luecken.push_back(takt.stopp());   // ms
//
// Lebendmessung does that for each run of a benchmark's work and gives the
// counters.
#include <benchmark/benchmark.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "bench/Stoppuhr.h"

namespace bench {

class Taktluecke {
public:
    static constexpr int kTaktMs = 5;

    Taktluecke() {
        m_takt.setTimerType(Qt::PreciseTimer);
        m_takt.setInterval(kTaktMs);
        QObject::connect(&m_takt, &QTimer::timeout, [this] { tick(); });
    }

    void start() {
        m_ticks = 0;
        m_laengste = 0;
        m_laengsteEnde = 0;
        m_start = m_letzter = std::chrono::steady_clock::now();
        m_takt.start();
    }

    // The longest gap in ms since start(), the end of the work included.
    double stopp() {
        tick();
        m_takt.stop();
        return m_laengste;
    }

    // Ticks of the timer since start() (the closing one of stopp() included).
    int ticks() const { return m_ticks; }
    // Where the longest gap ended, in ms from start(): tells which part of
    // the work held the window.
    double laengsteEnde() const { return m_laengsteEnde; }

private:
    void tick() {
        const auto jetzt = std::chrono::steady_clock::now();
        const double luecke = std::chrono::duration<double, std::milli>(jetzt - m_letzter).count();
        if (luecke > m_laengste) {
            m_laengste = luecke;
            m_laengsteEnde = std::chrono::duration<double, std::milli>(jetzt - m_start).count();
        }
        m_letzter = jetzt;
        ++m_ticks;
    }

    QTimer m_takt;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_letzter;
    double m_laengste = 0;
    double m_laengsteEnde = 0;
    int m_ticks = 0;
};

// The runs of a benchmark's work as the window sees them: per run the
// longest gap of the window thread's timer and the CPU time of all threads
// (the work may run on a thread of its own). Counters: the longest gap of
// all runs ("gap_ms") and where in its run it ended ("gap_end_ms"), median
// and spread of the runs' gaps ("gap_") and CPU times ("proc_cpu_").
class Lebendmessung {
public:
    template <class Arbeit>
    void miss(Arbeit &&arbeit) {
        const double cpu = prozesszeit();
        m_takt.start();
        std::forward<Arbeit>(arbeit)();
        const double luecke = m_takt.stopp();
        m_prozess.push_back(prozesszeit() - cpu);
        m_luecken.push_back(luecke);
        if (luecke >= m_laengste) {
            m_laengste = luecke;
            m_ende = m_takt.laengsteEnde();
        }
    }

    void setzeZaehler(benchmark::State &state) const {
        state.counters["gap_ms"] = m_laengste;
        state.counters["gap_end_ms"] = m_ende;
        setzeStreuung(state, m_luecken, "gap_");
        setzeStreuung(state, m_prozess, "proc_cpu_");
    }

private:
    Taktluecke m_takt;
    std::vector<double> m_luecken;
    std::vector<double> m_prozess;
    double m_laengste = 0;
    double m_ende = 0;
};

}  // namespace bench
