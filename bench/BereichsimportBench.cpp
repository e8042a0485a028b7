// The area import of a file with one object of 500 points, each with its
// sensor, channel data, programming, limits and 200 remote values (100,000
// values): into a fresh database, where every object, point, sensor and link
// is made (each repetition into a database of its own), and into the big
// site database. Median, minimum, 90th percentile and maximum over the
// repetitions, also of the CPU time of all threads and of the longest time
// in which the window thread let no event run (bench::Lebendmessung).
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/Taktluecke.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include "exchange/Bereichsimport.h"
#include "exchange/Codepage.h"
#include "sitedb/Datenbank.h"
#include "testsupport/BigSiteDb.h"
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
    bench::Lebendmessung fenster;
    for (auto _ : state)
        fenster.miss([&] { exchange::Import_Bereichsdatei(bereich, pfad); });
    const int werte = db.count(QStringLiteral("MP_MW"));
    if (werte != kPunkte * kWerteJePunkt || ui.messages().size() != 1)
        state.SkipWithError("not every value imported, or a message besides the new object's");
    state.counters["werte"] = werte;
    fenster.setzeZaehler(state);
    state.SetItemsProcessed(state.iterations() * werte);
}

BENCHMARK(BM_Bereichsimport)->Apply(bench::streuung);

// The same file into the big site database (about 3 M rows), into area 1:
// the object and its points are made once before the runs; each run then
// asks whether the file's area may go into it and adds the values again.
void BM_Bereichsimport_GrosseDatenbank(benchmark::State &state) {
    static const QByteArray datei = bereichsdatei();
    static testsupport::BigSiteDb big;
    testsupport::ScopedFakeUi ui;
    ui.setDefaultAnswer(platform::ID_YES);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    const qint32 bereich = testsupport::BigSiteDb::kBereichDesGrossenObjekts;
    const QString pfad = big.fixture().folder() + QStringLiteral("/Bench.cvd");
    static bool angelegt = false;
    if (!angelegt) {
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly) || f.write(datei) != datei.size()) {
            state.SkipWithError("file not written");
            return;
        }
        f.close();
        exchange::Import_Bereichsdatei(bereich, pfad);
        angelegt = true;
    }
    const int vorher = big.fixture().count(QStringLiteral("MP_MW"));
    bench::Lebendmessung fenster;
    for (auto _ : state)
        fenster.miss([&] { exchange::Import_Bereichsdatei(bereich, pfad); });
    const int werte = big.fixture().count(QStringLiteral("MP_MW")) - vorher;
    if (werte != kPunkte * kWerteJePunkt * int(state.iterations()))
        state.SkipWithError("not every value imported");
    state.counters["werte"] = double(werte) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["rows"] = vorher;
    fenster.setzeZaehler(state);
    state.SetItemsProcessed(int64_t(werte));
}

BENCHMARK(BM_Bereichsimport_GrosseDatenbank)->Apply(bench::streuung);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
