// The receive step's look at the outbox on the ticks of a program that can
// send and receives nothing (Weiterleitungen_Nachsehen, as Empfange_Naechste
// calls it before each message), while the outbox holds rows another office
// claimed lately, which are not this program's to move: none, 1 000 and
// 10 000. One iteration is one interval of kAusgangPause calls (about eleven
// seconds of ticks), which includes whatever the step does once per
// interval. Wall clock; the site database is a start database in WAL mode,
// opened as the program opens it.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "decoding/Weiterleitungsweg.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"
#include "testsupport/FakeUi.h"

namespace {

// `zeilen` rows claimed a minute ago by another office.
bool fuelleAusgang(int zeilen) {
    const QString zeit =
        platform::now().addSecs(-60).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DbTransaktion t(dbMain());
    GemerkteAnweisung q(dbMain(), QStringLiteral("INSERT INTO SMS_Ausgang (Satz, Programm, "
                                                 "Beansprucht) VALUES (?, ?, ?)"));
    for (int i = 0; i < zeilen; ++i)
        if (!q.ausfuehren({QStringLiteral("4917176543%1,Nr=%2 DC1=0.00").arg(i % 100).arg(i),
                           QStringLiteral("BUERO-SUED:C:\\Corvane"), zeit}))
            return false;
    return t.commit();
}

void BM_Nachsehen(benchmark::State &state) {
    QTemporaryDir dir;
    testsupport::ScopedFakeUi ui;
    ui.setDefaultAnswer(platform::ID_OK);
    Programm.sAppPath = dir.path() + QLatin1Char('/');
    Programm.sDBPath = dir.filePath(QStringLiteral("corvane.mdb"));
    GSM_LoadQueues();
    if (!schema::createStartDatabase(Programm.sDBPath) || !Oeffne_Datenbank() ||
        !fuelleAusgang(int(state.range(0)))) {
        state.SkipWithError("set-up failed");
        return;
    }
    Weiterleitungsweg_SetSendbereit({});
    Weiterleitungsweg_Zuruecksetzen();
    Weiterleitungen_Nachsehen();  // the first move of the run
    for (auto _ : state)
        for (int i = 0; i < kAusgangPause; ++i)
            Weiterleitungen_Nachsehen();
    if (GSM_SendQueueCount() != 0)
        state.SkipWithError("another office's rows were queued");
    DB_Schliessen();
    Programm.sAppPath.clear();
    GSM_LoadQueues();
}

BENCHMARK(BM_Nachsehen)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return bench::anteil(v, 0.0); })
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return bench::anteil(v, 1.0); })
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
