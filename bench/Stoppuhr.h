#pragma once
// The timing of the benchmarks: each timed step is measured on its own, so
// the counters give the median and the spread beside Google Benchmark's own
// mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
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

// Median, minimum, 90th percentile and maximum of `dauer` (ms) as counters.
inline void setzeStreuung(benchmark::State &state, const std::vector<double> &dauer) {
    if (dauer.empty())
        return;
    state.counters["median_ms"] = perzentil(dauer, 0.5);
    state.counters["min_ms"] = perzentil(dauer, 0.0);
    state.counters["p90_ms"] = perzentil(dauer, 0.9);
    state.counters["max_ms"] = perzentil(dauer, 1.0);
}

// The time `schritt` takes, in ms.
template <class Schritt>
double stoppe(Schritt &&schritt) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Schritt>(schritt)();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The durations of the timed steps of a benchmark's loop, one per step.
class Stoppuhr {
public:
    // Runs `schritt`, records its time and returns what it returned.
    template <class Schritt>
    decltype(auto) miss(Schritt &&schritt) {
        using Ergebnis = decltype(schritt());
        if constexpr (std::is_void_v<Ergebnis>) {
            m_dauer.push_back(stoppe(std::forward<Schritt>(schritt)));
        } else {
            std::optional<Ergebnis> e;
            m_dauer.push_back(stoppe([&] { e.emplace(schritt()); }));
            return Ergebnis(std::move(*e));
        }
    }
    void reserve(size_t n) { m_dauer.reserve(n); }
    const std::vector<double> &dauer() const { return m_dauer; }
    bool leer() const { return m_dauer.empty(); }
    // Median and spread of the recorded steps as counters.
    void setzeStreuung(benchmark::State &state) const { bench::setzeStreuung(state, m_dauer); }

private:
    std::vector<double> m_dauer;
};

}  // namespace bench
