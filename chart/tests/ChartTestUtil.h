#pragma once
// Shared set-up of the chart tests: a fresh selection, chart flags, store and
// view state, a bare host window and a chart on it that counts its draws.
#include <QDateTime>
#include <QSqlQuery>

#include <functional>
#include <memory>

#include "chart/Chart.h"
#include "chart/ChartAnsicht.h"
#include "chart/ChartDaten.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Selection.h"
#include "testsupport/BareChartHost.h"
#include "testsupport/ScopedSelection.h"

namespace charttest {

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

inline QString text(const QDateTime &t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A chart that counts its draws and notes whether one ran under the scroll
// guard; `beimZeichnen` runs inside each draw.
class ZaehlChart : public Chart {
public:
    using Chart::Chart;
    int zeichnungen = 0;
    int unterSperre = 0;
    std::function<void()> beimZeichnen;
    void Graphic_Draw() override {
        ++zeichnungen;
        if (chartState().bScrollSperre)
            ++unterSperre;
        if (beimZeichnen)
            beimZeichnen();
    }
};

// Clean program-wide state for one test, and the chart installed.
class ChartUmgebung {
    testsupport::ScopedSelection m_auswahl;

public:
    ChartUmgebung() {
        auswahl().leeren();
        chartState().reset();
        chartAnsicht().reset();
        chartDaten().leeren();
        chartDaten().ChartAnzahl = 0;
        fenster = std::make_unique<testsupport::BareChartHost>();
        chart = std::make_unique<ZaehlChart>(fenster->host);
        fenster->chart = chart.get();
    }
    ~ChartUmgebung() {
        auswahl().leeren();
        chartState().reset();
    }
    std::unique_ptr<testsupport::BareChartHost> fenster;
    std::unique_ptr<ZaehlChart> chart;
};

}  // namespace charttest
