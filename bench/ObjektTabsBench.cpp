// The mask data view (3) and the limits view (5) of the object with 500
// points on the big site database (100 areas, 1,000 objects, 10,000 points,
// 500 sensors; the mask data also on a site ten times wider): each
// iteration builds the view (object header, point-sensor table, rows; the
// sensor column's list only as far as the screen needs it) and paints its
// first screen in a 1000 x 700 px window. Counters: median and spread in ms.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/ErsterBildschirm.h"

namespace {

constexpr qint32 kObjekt = testsupport::BigSiteDb::kGrossesObjekt;

void BM_Maskendaten_ErsterBildschirm(benchmark::State &state) {
    bench::ersterBildschirm(state,
                            [](views::AreaBuilders &a) { return a.Grid_ShowMaskendaten(kObjekt); });
}
BENCHMARK(BM_Maskendaten_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

// The same on the site ten times wider (6,000 sensors): the sensor column's
// list is not read for the first screen.
void BM_Maskendaten_ErsterBildschirm_Breit(benchmark::State &state) {
    bench::ersterBildschirm(
        state, [](views::AreaBuilders &a) { return a.Grid_ShowMaskendaten(kObjekt); },
        testsupport::BigSiteDb::Groesse::breit(3));
}
BENCHMARK(BM_Maskendaten_ErsterBildschirm_Breit)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_Grenzwerte_ErsterBildschirm(benchmark::State &state) {
    bench::ersterBildschirm(state,
                            [](views::AreaBuilders &a) { return a.Grid_ShowGrenzwerte(kObjekt); });
}
BENCHMARK(BM_Grenzwerte_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_Korrekturwerte_ErsterBildschirm(benchmark::State &state) {
    bench::ersterBildschirm(
        state, [](views::AreaBuilders &a) { return a.Grid_ShowKorrekturwerte(kObjekt); });
}
BENCHMARK(BM_Korrekturwerte_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_Programmierung_ErsterBildschirm(benchmark::State &state) {
    bench::ersterBildschirm(
        state, [](views::AreaBuilders &a) { return a.Grid_ShowProgrammierung(kObjekt); });
}
BENCHMARK(BM_Programmierung_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
