// The area import of a file with one object of 500 points, each with its
// sensor, channel data, programming, limits and 200 remote values (100,000
// values), into a fresh database: every object, point, sensor and link is
// made. Each repetition imports once into a database of its own; median,
// minimum, 90th percentile and maximum over the repetitions, also of the CPU
// time of all threads ("proc_cpu_ms") and of the longest time in which the
// window thread let no event run ("gap_ms", a 5 ms timer's longest gap).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/Stoppuhr.h"
#include "bench/Taktluecke.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include "exchange/Bereichsimport.h"
#include "exchange/Codepage.h"
#include "sitedb/Datenbank.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

namespace {

constexpr int kPunkte = 500;
constexpr int kWerteJePunkt = 200;

// The programming and sensor fields 2 to 41 of "[MPPGM]".
const char *const kProgramm =
    "05.03.2024 10:15:00;1;1;2;;06:00;18:00;00:00;00:00;1;12:00;00:00;00:00;00:00;;0;1;;;;;0;;;;"
    "0;0;0;0;;;;;091120:100101;05.03.2024;0;0;Schacht;1;0";

QByteArray bereichsdatei() {
    QStringList z{"[Type]",   "Corvane Section Export", "[Version]", "V1.2", "[Section]", "Bench",
                  "[Object]", "Leitung;;LTG;850;0"};
    const QDate start(2024, 1, 1);
    for (int p = 0; p < kPunkte; ++p) {
        const QString serial = QString::number(1000 + p);
        z << "[MP]"
          << QStringLiteral("P%1;P;%2;Weg;;;;;%1;1;%3;0171%1").arg(p).arg(p * 10).arg(serial);
        z << "[MPDFU]" << serial + ";;100000.000;0.00;;100000.000;0.00;;100000.00000;;0";
        z << "[MPPGM]" << serial + ';' + QLatin1String(kProgramm);
        z << "[MPGRENZ]" << serial + ";-0.85;1;;;;;;;10;2;;;;;;";
        for (int t = 0; t < kWerteJePunkt; ++t)
            z << "[Values]"
              << start.addDays(t).toString(QStringLiteral("dd.MM.yyyy")) +
                     QStringLiteral(" 06:00:00;-0.%1;-0.85;0.2;;;;0.012;0.0;;;;;;2;0")
                         .arg(900 + (p + t) % 100);
    }
    return exchange::toCp1252(z.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void BM_Bereichsimport(benchmark::State &state) {
    static const QByteArray datei = bereichsdatei();
    testsupport::ScopedFakeUi ui;
    ui.setDefaultAnswer(platform::ID_YES);
    FixtureDb db;
    const qint32 bereich = db.addBereich(QStringLiteral("Bench"));
    const QString pfad = db.folder() + QStringLiteral("/Bench.cvd");
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(datei) != datei.size()) {
        state.SkipWithError("file not written");
        return;
    }
    f.close();
    bench::Taktluecke takt;
    double luecke = 0;
    double lueckenEnde = 0;
    double prozess = 0;
    for (auto _ : state) {
        const double cpu = bench::prozesszeit();
        takt.start();
        exchange::Import_Bereichsdatei(bereich, pfad);
        const double l = takt.stopp();
        if (l > luecke) {
            luecke = l;
            lueckenEnde = takt.laengsteEnde();
        }
        prozess += bench::prozesszeit() - cpu;
    }
    const int werte = db.count(QStringLiteral("MP_MW"));
    if (werte != kPunkte * kWerteJePunkt || ui.messages().size() != 1)
        state.SkipWithError("not every value imported, or a message besides the new object's");
    state.counters["werte"] = werte;
    state.counters["gap_ms"] = luecke;
    state.counters["gap_end_ms"] = lueckenEnde;
    state.counters["proc_cpu_ms"] = prozess / double(std::max<int64_t>(1, state.iterations()));
    state.SetItemsProcessed(state.iterations() * werte);
}

BENCHMARK(BM_Bereichsimport)->Apply(bench::streuung);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
