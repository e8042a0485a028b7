#pragma once
// A plot report test: the selection and profile cleared, a fixed clock, a
// program folder of its own, and `baue` rendering rows with the options
// `opt`, noting each page's first and last station.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "printing/PlotReport.h"
#include "printing/PlotZeichnung.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TempAppDir.h"

namespace printing_test {

class PlotReportTest : public ::testing::Test {
protected:
    testsupport::ScopedSelection auswahlScope;
    void SetUp() override {
        Programm.KundenProfil.clear();
        auswahl().leeren();
        auswahl().SObjektKommentar = QStringLiteral("Leitung Nord, 4711, Teil 2");
    }
    void TearDown() override {
        Programm.KundenProfil.clear();
        auswahl().leeren();
    }
    // Renders `rows` with `opt` (with every drawing step when `zeichnen`).
    int baue(const ReportRows &rows) {
        doc.open();
        printing::PlotReport report(doc, opt);
        if (zeichnen)
            report.zeichner = printing::plotZeichnung();
        seiten.clear();
        auto stationen = report.zeichner.drawStationen;
        report.zeichner.drawStationen = [this, stationen](printing::PlotReport &p, int set) {
            if (stationen)
                stationen(p, set);
            if (set == 0)
                seiten.emplace_back(p.st.lPageStart, p.st.lPageEnd);
        };
        const int n = report.Print_Plot(rows);
        st = report.st;
        skala = report.optionen().scale;
        return n;
    }
    testsupport::ScopedNow clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};
    testsupport::TempAppDir app;
    printing::PlotOptionen opt;
    printing::PrintDoc doc;
    printing::PlotReportState st;
    qint32 skala = 0;
    bool zeichnen = false;
    std::vector<std::pair<qint32, qint32>> seiten;
};

}  // namespace printing_test
