// Drawing the chart into a 1920 x 1080 picture (15 twips a pixel) with
// 25,000 points in each of the 8 ticked series and 1,000 comments, every
// point inside the window: on the 10-year rung and on the 7-day rung. The
// counters give the median and the spread of one Graphic_Draw.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <vector>

#include "bench/Stoppuhr.h"
#include "chart/ChartCanvas.h"
#include "chart/ChartDaten.h"
#include "chart/ChartState.h"
#include "chart/ChartZeichnen.h"
#include "testsupport/ScopedSelection.h"

namespace {

constexpr int kP = 15;

// 25,000 points evenly over `spanne` seconds up to `bis`, random walks for
// the eight rows, a comment on every 25th point.
void fuelle(ChartDaten &d, const QDateTime &bis, qint64 spanne) {
    QRandomGenerator zufall(38);
    const int n = grafik::kPunkte;
    const QDateTime von = bis.addSecs(-spanne);
    std::vector<qint32> wert(8, -1000000);
    for (int i = 1; i <= n; ++i) {
        d.ChartDatum(i) = von.addSecs(qint64(double(spanne) * (i - 1) / n) + 1);
        for (int r = 0; r < 8; ++r) {
            wert[size_t(r)] += qint32(zufall.bounded(40001)) - 20000;
            wert[size_t(r)] = std::clamp(wert[size_t(r)], -4000000, 4000000);
            d.ChartWerte(r + 1, i) = wert[size_t(r)];
        }
        d.ChartKommentar(i) = i % 25 == 0 ? QStringLiteral("Kommentar %1").arg(i) : QString();
    }
    d.ChartAnzahl = n;
}

// Counts the lines and rectangles one drawing hands to the painter.
class ZaehlCanvas : public grafik::BildCanvas {
public:
    using BildCanvas::BildCanvas;
    long linien = 0;
    long rechtecke = 0;
    void pixelRechtecke(const std::vector<QRect> &r, QRgb f) override {
        rechtecke += r.size();
        BildCanvas::pixelRechtecke(r, f);
    }
    void pixelLinien(const QVector<QLine> &l, QRgb f) override {
        linien += l.size();
        BildCanvas::pixelLinien(l, f);
    }
};

void zeichne(benchmark::State &state, qint64 spanne, qint64 teilung, qint64 raster) {
    ChartDaten &d = chartDaten();
    const QDateTime bis(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
    fuelle(d, bis, spanne);
    ChartAnsicht &a = chartAnsicht();
    a.PlotRect = {50 * kP,
                  (1920 - 100) * kP,
                  (1080 - 50) * kP,
                  (1080 - 50) * kP,
                  50 * kP - (1080 - 50) * kP,
                  50 * kP,
                  220 * kP,
                  5 * kP};
    a.dFensterBis = bis;
    a.dFensterVon = bis.addSecs(-spanne);
    a.lZeitSpanne = spanne;
    a.lZeitTeilung = teilung;
    a.lZeitRaster = raster;
    a.lWertVon = -5000000;
    a.lWertBis = 5000000;
    a.lWertSpanne = 10000000;
    a.lWertTeilung = 1000000;
    a.lWertRaster = 500000;
    chartState().bGrafikInit = true;
    chartState().bGrafikSensor = false;
    testsupport::ScopedSelection auswahlScope;
    auswahl().Skrit = QStringLiteral("850");
    grafik::ZeichenEingaben e;
    e.kasten = {true, true, true, true, true, false, true, true, true};
    e.kommentare = true;
    e.bildBreite = 1920 * kP;
    e.bildHoehe = 1080 * kP;
    QImage bild(1920, 1080, QImage::Format_RGB32);
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        uhr.miss([&] {
            grafik::BildCanvas c(bild, float(kP), kP);
            grafik::Graphic_Draw(c, a, d, e, grafik::zeichenZustand());
        });
        benchmark::DoNotOptimize(bild.constBits());
    }
    uhr.setzeStreuung(state);
    ZaehlCanvas z(bild, float(kP), kP);
    grafik::Graphic_Draw(z, a, d, e, grafik::zeichenZustand());
    state.counters["lines"] = double(z.linien);
    state.counters["rects"] = double(z.rechtecke);
}

void BM_ChartZehnJahre(benchmark::State &state) {
    zeichne(state, 315360000, 31536000, 15552000);
}
void BM_ChartSiebenTage(benchmark::State &state) {
    zeichne(state, 604800, 86400, 21600);
}

BENCHMARK(BM_ChartZehnJahre)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSiebenTage)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}
