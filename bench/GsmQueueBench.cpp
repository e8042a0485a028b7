// The receive queue is mirrored to its file on every put and take, each on the
// disk before the call returns. Re-importing a long SMS log fills the queue
// to the top and the main loop empties it again: this measures both halves.
// One put and one take at a given length of the queue are timed on their
// own too (median, 90th percentile and maximum as counters): they should
// cost the same whatever the length. Wall time throughout: the work waits on
// the disk.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <vector>

#include "bench/Stoppuhr.h"
#include "gsm/SmsQueue.h"
#include "sitedb/Globals.h"

namespace {

const QString kRecord = QStringLiteral(
    "491711234567,02010203040506070809101112131415161718192021222324252627282930313233,"
    "240315143005,text");

// A program folder of its own with empty queues for one benchmark.
struct Programmordner {
    QTemporaryDir dir;
    Programmordner() {
        Programm.sAppPath = dir.path() + QLatin1Char('/');
        GSM_LoadQueues();
    }
    ~Programmordner() {
        Programm.sAppPath.clear();
        GSM_LoadQueues();
    }
};

void BM_RcvQueueFillAndEmpty(benchmark::State &state) {
    const Programmordner ordner;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            GSM_PutRcvQueue(kRecord);
        while (GSM_RcvQueueCount() > 0)
            benchmark::DoNotOptimize(GSM_GetRcvMsg());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
    state.counters["records"] = n;
}
BENCHMARK(BM_RcvQueueFillAndEmpty)
    ->Arg(10)
    ->Arg(100)
    ->Arg(998)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One put and one take with the queue holding range(0) records around them.
void BM_RcvQueuePutTake(benchmark::State &state) {
    const Programmordner ordner;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n - 1; ++i)
        GSM_PutRcvQueue(kRecord);
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        uhr.miss([&] {
            GSM_PutRcvQueue(kRecord);
            benchmark::DoNotOptimize(GSM_GetRcvMsg());
        });
    }
    uhr.setzeStreuung(state);
    state.counters["records"] = n;
    if (GSM_RcvQueueCount() != n - 1)
        state.SkipWithError("queue length changed");
}
BENCHMARK(BM_RcvQueuePutTake)
    ->Arg(10)
    ->Arg(998)
    ->Iterations(3000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SendQueueAdd(benchmark::State &state) {
    const Programmordner ordner;
    for (auto _ : state) {
        GSM_SendSMS(QStringLiteral("491711234567,Nr=12345 DC1=-1,23 V"));
        state.PauseTiming();
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);
        state.ResumeTiming();
    }
    state.counters["records"] = 1;
}
BENCHMARK(BM_SendQueueAdd)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
