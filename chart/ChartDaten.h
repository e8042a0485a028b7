#pragma once
// The chart's series store: eight value rows of 25,000 points, their dates
// and comments, and what a load leaves for the drawing (how to scale the AC
// and current rows, which source is shown). Allocated once for the run and
// written only by the loaders.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace grafik {

// Points per row and value rows (series 1 to 8; series 9, the comments, has
// no row).
inline constexpr int kPunkte = 25000;
inline constexpr int kReihen = 8;
// An empty slot.
inline constexpr qint32 kLeer = 99999999;
// The whole value range of the value scroll bar, microvolts.
inline constexpr qint32 kScrollWertVon = -100000000;
inline constexpr qint32 kScrollWertBis = 100000000;

}  // namespace grafik

struct ChartDaten {
    ChartDaten();

    // Row 1..8, point 1..25,000.
    qint32 &ChartWerte(int reihe, int punkt) {
        return werte[size_t(reihe - 1) * grafik::kPunkte + size_t(punkt - 1)];
    }
    qint32 ChartWerte(int reihe, int punkt) const {
        return werte[size_t(reihe - 1) * grafik::kPunkte + size_t(punkt - 1)];
    }
    // Point 1..25,000; points beyond ChartAnzahl keep an earlier load's dates.
    QDateTime &ChartDatum(int punkt) { return datum[size_t(punkt - 1)]; }
    const QDateTime &ChartDatum(int punkt) const { return datum[size_t(punkt - 1)]; }
    QString &ChartKommentar(int punkt) { return kommentar[size_t(punkt - 1)]; }
    const QString &ChartKommentar(int punkt) const { return kommentar[size_t(punkt - 1)]; }

    // Empties every value slot and every comment and sets the value scroll
    // range; the dates stay. Nothing is reallocated.
    void leeren();

    qint32 ChartAnzahl = 0;
    // The AC row holds tenths of the chart scale (largest AC value of the
    // load at least 1,000,000); else the drawing multiplies it by 10.
    bool bChartACZehntel = true;
    qint32 lChartACMax = 0;
    // The current rows 6 to 8 were divided by 10 (point loads only).
    bool bChartStromZehntel = false;
    qint32 lScrollWertVon = grafik::kScrollWertVon;
    qint32 lScrollWertBis = grafik::kScrollWertBis;

private:
    std::vector<qint32> werte;
    std::vector<QDateTime> datum;
    std::vector<QString> kommentar;
};

// The program-wide store.
ChartDaten &chartDaten();
