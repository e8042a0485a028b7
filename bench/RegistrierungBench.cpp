// Decoding of a 100 KB recording end to end: 48 blocks of 2048 bytes (98304
// bytes, all the sensor's two memory segments hold: 32 blocks in the first,
// 16 in the second), all five channels recorded, read from its file and
// written as value table and evaluation files. The calibration constants are
// looked up once per block (kept while their file stands), events are let
// through once per block. Wall time per decoding, with its spread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "bench/Stoppuhr.h"
#include "decoding/Registrierung.h"
#include "decoding/tests/RegistrierungGenerator.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeUi.h"

namespace {

QByteArray aufzeichnung100k() {
    reggen::Aufzeichnung a;
    a.serialZeile = QStringLiteral("SERIAL: 001234");
    for (int n = 0; n < 48; ++n) {
        reggen::Block b;
        b.flags = 0x1F;
        b.bereich = (n % 3) | ((n % 3) << 2);
        b.intervall = 2;
        b.tag = 7, b.monat = 5, b.jahr = 13;
        b.stunde = 8 + n / 20, b.minute = (n * 3) % 60, b.sekunde = 0;
        b.mikroNull = 0x000100;
        // 178 samples of 11 bytes and 17 zeros of 3: 2009 bytes, so the last
        // block of the first segment ends at FFF9.
        for (int i = 0; i < 178; ++i) {
            reggen::Probe p;
            p.dc1 = static_cast<quint16>(0x0100 + i);
            p.ac1 = static_cast<quint16>(0x0200 + i);
            p.dc2 = static_cast<quint16>(0x7000 - i);
            p.ac2 = static_cast<quint16>(0x0040 + i);
            p.mikro = i % 50 == 49 ? 0x3FFFFF : static_cast<quint32>(0x000400 + i);
            p.nullpunkt = 0x000120;
            b.proben.push_back(p);
        }
        a.bloecke.push_back(b);
    }
    return reggen::erzeuge(a).bytes();
}

void BM_Dekodiere_Registrierung(benchmark::State &state) {
    QTemporaryDir dir;
    Programm.sAppPath = dir.path() + QLatin1Char('/');
    Programm.sKonsfakPfad = dir.filePath(QStringLiteral("Konsfak"));
    QDir().mkpath(Programm.sKonsfakPfad);
    reggen::schreibeKonsFak(1234, Programm.sKonsfakPfad, reggen::einfacheKonstanten());
    // Every box is answered with OK; a message means the benchmark did not
    // decode what it should.
    testsupport::ScopedFakeUi ui;
    ui.setDefaultAnswer(platform::ID_OK);

    const QByteArray inhalt = aufzeichnung100k();
    const QString pfad = dir.filePath(QStringLiteral("1234-1.txt"));
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    f.write(inhalt);
    f.close();

    int bloecke = 0;
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        const RegistrierungErgebnis e = uhr.miss([&] { return Dekodiere_Registrierung(pfad); });
        bloecke = e.bloecke;
        if (e.status != RegistrierungStatus::Dekodiert || !ui.calls.empty()) {
            state.SkipWithError("recording not decoded");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * inhalt.size());
    state.counters["blocks"] = bloecke;
    uhr.setzeStreuung(state);

    Programm.sAppPath.clear();
    Programm.sKonsfakPfad.clear();
}
// Wall time: the decoder reads and writes its files.
BENCHMARK(BM_Dekodiere_Registrierung)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
