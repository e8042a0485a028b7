#pragma once
// The timing of the benchmarks: each timed step is measured on its own, so
// the counters give the median and the spread beside Google Benchmark's own
// mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

// The value at fraction `p` (0 to 1) of `v` in rising order.
inline double perzentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Median, minimum, 90th percentile and maximum of `dauer` (ms) as counters,
// their names starting with `vorne`.
inline void setzeStreuung(benchmark::State &state, const std::vector<double> &dauer,
                          const std::string &vorne = std::string()) {
    if (dauer.empty())
        return;
    state.counters[vorne + "median_ms"] = perzentil(dauer, 0.5);
    state.counters[vorne + "min_ms"] = perzentil(dauer, 0.0);
    state.counters[vorne + "p90_ms"] = perzentil(dauer, 0.9);
    state.counters[vorne + "max_ms"] = perzentil(dauer, 1.0);
}

// The calling thread's CPU time in ms: on a shared machine steadier than the
// wall time, though without the waits for the disk.
inline double rechenzeit() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time of the whole process in ms, every thread's: for work that the
// window thread hands to a worker.
inline double prozesszeit() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time `schritt` takes, in ms.
template <class Schritt>
double stoppe(Schritt &&schritt) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Schritt>(schritt)();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The durations of the timed steps of a benchmark's loop, one per step: the
// wall time and the thread's CPU time.
class Stoppuhr {
public:
    // Runs `schritt`, records its time and returns what it returned.
    template <class Schritt>
    decltype(auto) miss(Schritt &&schritt) {
        using Ergebnis = decltype(schritt());
        const double rechenStart = rechenzeit();
        if constexpr (std::is_void_v<Ergebnis>) {
            m_dauer.push_back(stoppe(std::forward<Schritt>(schritt)));
            m_rechnen.push_back(rechenzeit() - rechenStart);
        } else {
            std::optional<Ergebnis> e;
            m_dauer.push_back(stoppe([&] { e.emplace(schritt()); }));
            m_rechnen.push_back(rechenzeit() - rechenStart);
            return Ergebnis(std::move(*e));
        }
    }
    void reserve(size_t n) {
        m_dauer.reserve(n);
        m_rechnen.reserve(n);
    }
    const std::vector<double> &dauer() const { return m_dauer; }
    bool leer() const { return m_dauer.empty(); }
    // Median and spread of the recorded steps as counters, of the CPU time
    // with "cpu_" in front.
    void setzeStreuung(benchmark::State &state) const {
        bench::setzeStreuung(state, m_dauer);
        bench::setzeStreuung(state, m_rechnen, "cpu_");
    }

private:
    std::vector<double> m_dauer;
    std::vector<double> m_rechnen;
};

}  // namespace bench
