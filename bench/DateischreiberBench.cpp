// What one whole-file write through the checked writer costs on the disk the
// temporary folder lies on: a file of the size of a queue or settings file,
// and one of a few buffers. Each write is timed on its own (median, minimum,
// 90th percentile and maximum as counters); wall time, since the write
// waits on the disk. The folder's own sync is timed alone beside it: the
// part of the write that makes the new name itself durable.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include "bench/Stoppuhr.h"
#include "platform/Dateischreiber.h"

namespace {

QByteArray inhalt(int n) {
    QByteArray b(n, 'x');
    for (int i = 0; i < n; i += 80)
        b[i] = '\n';
    return b;
}

void BM_GanzeDatei(benchmark::State &state) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath(QStringLiteral("SMS Send.tmp"));
    const QByteArray bytes = inhalt(int(state.range(0)));
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        const bool ok = uhr.miss([&] { return platform::schreibeDatei(ziel, bytes); });
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    uhr.setzeStreuung(state);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_GanzeDatei)
    ->Arg(300)
    ->Arg(200 * 1024)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A rename in the folder, then the folder synced: only the sync is timed.
void BM_OrdnerSyncNachUmbenennen(benchmark::State &state) {
    QTemporaryDir dir;
    const QByteArray a = QFile::encodeName(dir.filePath(QStringLiteral("a")));
    const QByteArray b = QFile::encodeName(dir.filePath(QStringLiteral("b")));
    const QByteArray ordner = QFile::encodeName(dir.path());
    QFile f(dir.filePath(QStringLiteral("a")));
    if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1) {
        state.SkipWithError("no file");
        return;
    }
    f.close();
    bench::Stoppuhr uhr;
    bool hin = true;
    for (auto _ : state) {
        ::rename(hin ? a.constData() : b.constData(), hin ? b.constData() : a.constData());
        hin = !hin;
        uhr.miss([&] {
            const int fd = ::open(ordner.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(fd);
            ::close(fd);
        });
    }
    uhr.setzeStreuung(state);
}
BENCHMARK(BM_OrdnerSyncNachUmbenennen)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
