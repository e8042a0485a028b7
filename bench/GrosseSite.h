#pragma once
// The two big sites of the view benchmarks (testsupport's BigSiteDb):
// argument 0 the long one (10,000 points, 500 sensors with 1,600 days of
// readings, statistics and remote point values, some 3 M rows), argument 1
// the wide one (1,000 areas, 10,000 objects, 100,000 points, 6,000
// sensors, 35 days, or the days CORVANE_BENCH_TAGE names: 1400 give some
// 30 M rows). CORVANE_BENCH_VORRAT names a folder where the filled sites
// are kept and taken from the next time.
#include <QCoreApplication>

#include <memory>

#include "testsupport/BigSiteDb.h"

namespace bench {

// The big site of argument `breit`, made once for all benchmarks of that
// size (the benchmarks run size by size; only one site is open at a time)
// and let go with the application. CORVANE_BENCH_TAGE=1400 gives the wide
// site a history as long as a running installation's (some 30 M rows; it
// takes a while to make).
inline testsupport::BigSiteDb &site(bool breit) {
    static std::unique_ptr<testsupport::BigSiteDb> offen;
    static bool offenBreit = false;
    if (!offen || offenBreit != breit) {
        if (!offen)
            qAddPostRoutine([] { offen.reset(); });
        offen.reset();
        const int tage = qEnvironmentVariableIntValue("CORVANE_BENCH_TAGE");
        offen = std::make_unique<testsupport::BigSiteDb>(
            breit ? testsupport::BigSiteDb::Groesse::breit(tage > 0 ? tage : 35)
                  : testsupport::BigSiteDb::Groesse(),
            testsupport::BigSiteDb::vorratAusUmgebung());
        offenBreit = breit;
    }
    return *offen;
}

}  // namespace bench
