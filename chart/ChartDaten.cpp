/*
 * Backs the chart's series store with one flat value array, row after row, plus a date and a
 * comment per point, all sized once in the constructor.
 */
#include "chart/ChartDaten.h"

#include <algorithm>

namespace {

// The date an untouched date slot holds (day 0 of the date arithmetic).
QDateTime tagNull() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

}  // namespace

ChartDaten::ChartDaten()
    : werte(size_t(grafik::kReihen) * grafik::kPunkte, grafik::kLeer),
      datum(grafik::kPunkte, tagNull()), kommentar(grafik::kPunkte) {}

void ChartDaten::leeren() {
    std::fill(werte.begin(), werte.end(), grafik::kLeer);
    for (QString &k : kommentar)
        if (!k.isEmpty())
            k.clear();
    lScrollWertVon = grafik::kScrollWertVon;
    lScrollWertBis = grafik::kScrollWertBis;
}

ChartDaten &chartDaten() {
    // Built on the first call, so it is ready for whichever caller comes first.
    static ChartDaten daten;
    return daten;
}
