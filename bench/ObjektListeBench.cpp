// The object list of an area over the big site database (100 areas, 1,000
// objects, 10,000 points, 500 sensors, about 3 M readings): each iteration
// builds the view (both count queries, the type table, the area header, the
// rows) and paints its first screen in a 1000 x 700 px window. The area is
// the one with the 500-point object. Counters: median and spread in ms.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/ErsterBildschirm.h"

namespace {

void BM_Objektliste_ErsterBildschirm(benchmark::State &state) {
    bench::ersterBildschirm(state, [](views::AreaBuilders &a) {
        return a.Grid_ShowSchutzobjekte(testsupport::BigSiteDb::kBereichDesGrossenObjekts);
    });
}
BENCHMARK(BM_Objektliste_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
