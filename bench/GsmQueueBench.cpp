// The receive queue is written to its mirror file on every put and take
// (whole file, atomically). Re-importing a long SMS log fills the queue to
// the top and the main loop empties it again: this measures both halves.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "gsm/SmsQueue.h"
#include "sitedb/Globals.h"

namespace {

const QString kRecord = QStringLiteral(
    "491711234567,02010203040506070809101112131415161718192021222324252627282930313233,"
    "240315143005,text");

void BM_RcvQueueFillAndEmpty(benchmark::State &state) {
    QTemporaryDir dir;
    sAppPath = dir.path() + QLatin1Char('/');
    GSM_LoadQueues();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            GSM_PutRcvQueue(kRecord);
        while (GSM_RcvQueueCount() > 0)
            benchmark::DoNotOptimize(GSM_GetRcvMsg());
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
    sAppPath.clear();
    GSM_LoadQueues();
}
BENCHMARK(BM_RcvQueueFillAndEmpty)->Arg(10)->Arg(100)->Arg(998)->Unit(benchmark::kMillisecond);

void BM_SendQueueAdd(benchmark::State &state) {
    QTemporaryDir dir;
    sAppPath = dir.path() + QLatin1Char('/');
    GSM_LoadQueues();
    for (auto _ : state) {
        GSM_SendSMS(QStringLiteral("491711234567,Nr=12345 DC1=-1,23 V"));
        state.PauseTiming();
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);
        state.ResumeTiming();
    }
    sAppPath.clear();
    GSM_LoadQueues();
}
BENCHMARK(BM_SendQueueAdd)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
