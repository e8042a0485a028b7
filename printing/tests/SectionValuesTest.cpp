/*
 * Checks the functions for current density J and for the voltage term U' behind the coating
 * resistance in both variants, one reading a PlotSet, the other ReportRows. A case is written once
 * as a list of points; alsPlot and alsTabelle turn it into the two inputs. The plot arrays count
 * from 1 and the table rows from 0, so the same end row is n for one and n - 1 for the other.
 * Where the variants disagree, the case table holds a different expected number for each.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/Vb.h"
#include "printing/SectionValues.h"

namespace {

using Opt = std::optional<double>;

// One point of a case, the same data for both variants.
struct Punkt {
    const char *typ;
    int meter;
    int mark;  // 0 none, 1 U, 2 S, 3 N
    Opt dn, strom, ein, aus;
};

// An expected J of -1 and an expected U' of 0 mean "no value". A J of 0 is a real result, from a
// section without length or with DN 0.
struct Fall {
    const char *name;
    std::vector<Punkt> punkte;  // the last one is the end row
    double plotJ, plotU, tabJ, tabU;
};

PlotSet alsPlot(const std::vector<Punkt> &pp) {
    PlotSet s;
    s.resize(static_cast<int>(pp.size()));
    s.anzahl = static_cast<int>(pp.size());
    for (size_t k = 0; k < pp.size(); ++k) {
        const Punkt &p = pp[k];
        const size_t i = k + 1;
        s.typStd[i] = QString::fromLatin1(p.typ);
        s.meter[i] = p.meter;
        s.section[i] = static_cast<qint16>(p.mark);
        // A missing DN becomes 0 here and can no longer be told from a real DN 0; feld keeps the
        // two apart as an empty text and "0".
        s.dn[i] = static_cast<qint16>(p.dn.value_or(0));
        s.wert[i][kPlotStrom] = p.strom.value_or(kPlotKeinWert);
        s.wert[i][kPlotEin] = p.ein.value_or(kPlotKeinWert);
        s.wert[i][kPlotAus] = p.aus.value_or(kPlotKeinWert);
    }
    return s;
}

QString feld(const Opt &v) {
    return v ? QString::number(*v) : QString();
}

ReportRows alsTabelle(const std::vector<Punkt> &pp) {
    ReportRows rs;
    int id = 10;
    for (const Punkt &p : pp) {
        ReportRow r;
        r.ID = QString::number(id++);
        r.Typ = QString::fromLatin1(p.typ);
        r.Meter = QString::number(p.meter);
        r.Section = p.mark ? QString::number(p.mark) : QString();
        r.DN = feld(p.dn);
        r.StromD = feld(p.strom);
        r.Kan1E = feld(p.ein);
        r.Kan1A = feld(p.aus);
        rs.rows.push_back(r);
    }
    return rs;
}

// 7 / (0.1 * 3.141592654 * 300) = 7 / 94.2478, in mA per m².
constexpr double J7 = 0.0742723;  // 7 mA over DN 100 and 300 m

// In the first case the on/off differences are -0.25, -0.5 and -0.25 V; both stretches average
// -0.375, and a thousandth of that is U'. With mark 2 instead of 1 at the start, the same points
// give U' 0 in the plot but not in the table. With a further mark 3 behind the first, the plot has
// no density while the table counts through to 400 m. A row repeating the Meter before it must be
// left out, as its difference of 0 would change the average.
const std::vector<Fall> &faelle() {
    static const std::vector<Fall> f = {
        {"DN100_Meter0to300_I7_and_EinAus",
         {{"ST", 0, 1, 100, {}, -1.25, -1.0},
          {"LA", 100, 0, {}, 7, -1.5, -1.0},
          {"ST", 300, 3, {}, {}, -1.0, -0.75}},
         J7,
         -0.000375,
         J7,
         -0.000375},
        {"Currents_5_3_10feeding_2",
         {{"ST", 0, 2, 100, 5, {}, {}},
          {"ST", 100, 0, {}, 3, {}, {}},
          {"LA", 200, 0, {}, 10, {}, {}},
          {"ST", 300, 3, {}, 2, {}, {}}},
         J7,
         0,
         J7,
         0},
        {"FeedingFirstCurrentPositive",
         {{"M", 0, 2, 100, 5, {}, {}}, {"ST", 300, 3, {}, 2, {}, {}}},
         J7,
         0,
         J7,
         0},
        {"CurrentOnlyOnEndRow",
         {{"ST", 0, 2, 100, {}, {}, {}},
          {"ST", 100, 0, {}, {}, {}, {}},
          {"ST", 300, 3, {}, 7, {}, {}}},
         -J7,
         0,
         -1,
         0},
        {"SameMeterStartAndEnd",
         {{"LA", 100, 2, 100, 7, {}, {}}, {"ST", 100, 3, {}, {}, {}, {}}},
         0,
         0,
         0,
         0},
        {"DN0UpToTheStart",
         {{"ST", 0, 0, {}, {}, {}, {}}, {"LA", 0, 2, 0, 7, {}, {}}, {"ST", 300, 3, {}, {}, {}, {}}},
         0,
         0,
         0,
         0},
        {"SectionSN_ResistanceZero",
         {{"ST", 0, 2, 100, {}, -1.25, -1.0},
          {"LA", 100, 0, {}, 7, -1.5, -1.0},
          {"ST", 300, 3, {}, {}, -1.0, -0.75}},
         J7,
         0,
         J7,
         -0.000375},
        {"U_N_N_EndOnSecondN",
         {{"ST", 0, 1, 100, {}, {}, {}},
          {"LA", 100, 0, {}, 7, {}, {}},
          {"ST", 200, 3, {}, {}, {}, {}},
          {"ST", 300, 0, {}, {}, {}, {}},
          {"ST", 400, 3, {}, {}, {}, {}}},
         -1,
         0,
         7 / (0.1 * 3.141592654 * 400),
         0},
        {"EndRowWithoutAus",
         {{"ST", 0, 1, 100, {}, -1.25, -1.0},
          {"ST", 100, 0, {}, {}, -1.5, -1.0},
          {"ST", 300, 3, {}, {}, -1.0, {}}},
         -1,
         0,
         -1,
         0},
        {"SameMeterRowSkipped",
         {{"ST", 0, 1, 100, {}, -1.25, -1.0},
          {"ST", 100, 0, {}, {}, -1.5, -1.0},
          {"ST", 100, 0, {}, {}, -9.0, -9.0},
          {"ST", 300, 3, {}, {}, -1.0, -0.75}},
         -1,
         -0.000375,
         -1,
         -0.000375},
        {"SameMeterAsEndRow",
         {{"ST", 0, 1, 100, {}, -1.25, -1.0},
          {"ST", 100, 0, {}, {}, -1.5, -1.0},
          {"ST", 100, 3, {}, {}, -1.0, -0.75}},
         -1,
         0,
         -1,
         0},
        {"NoMarkBeforeTheEnd",
         {{"ST", 0, 0, 100, 7, -1.25, -1.0}, {"ST", 300, 3, {}, {}, -1.0, -0.75}},
         -1,
         0,
         -1,
         -0.00025},
    };
    return f;
}

// The tolerance is relative, 1e-5 of the expected value, with a floor of 1e-9 so that an expected
// 0 still leaves room for rounding.
void erwarte(double ist, double soll, const char *was, const char *fall) {
    EXPECT_NEAR(ist, soll, std::max(1e-9, std::abs(soll) * 1e-5)) << fall << ": " << was;
}

}  // namespace

TEST(SectionValues, BothVariantsOverOneCaseTable) {
    for (const Fall &f : faelle()) {
        const PlotSet plot = alsPlot(f.punkte);
        const ReportRows rows = alsTabelle(f.punkte);
        const int n = static_cast<int>(f.punkte.size());
        erwarte(Schutzstromdichte(plot, n), f.plotJ, "plot J", f.name);
        erwarte(Umhuellungswiderstand(plot, n), f.plotU, "plot U'", f.name);
        erwarte(PrintTable_SchutzstromDichte(rows, n - 1), f.tabJ, "table J", f.name);
        erwarte(PrintTable_Umhuellungswiderstand(rows, n - 1), f.tabU, "table U'", f.name);
    }
}

// -0.000375 / 0.0742723 * -1000 = 5.049, printed as 5.05. The minus sign undoes the negative
// on/off difference, and the factor brings the quotient to kΩ x m².
TEST(SectionValues, WorkedExampleGivesTheCoatingResistance) {
    const Fall &f = faelle().front();
    const PlotSet plot = alsPlot(f.punkte);
    const double j = Schutzstromdichte(plot, 3);
    const double d = (100 / 1000.0) * 3.141592654 * 300;
    EXPECT_NEAR(d, 94.2477796, 1e-7);
    EXPECT_EQ(vb::Format(Umhuellungswiderstand(plot, 3) / j * -1000, QStringLiteral("0.00")),
              QStringLiteral("5.05"));
    const ReportRows rows = alsTabelle(f.punkte);
    EXPECT_EQ(vb::Format(PrintTable_Umhuellungswiderstand(rows, 2) /
                             PrintTable_SchutzstromDichte(rows, 2) * -1000,
                         QStringLiteral("0.00")),
              QStringLiteral("5.05"));
}

// Three points have the indexes 1 to 3 in the plot and 0 to 2 in the table. The first row gives no
// value either, since no section can end there without an earlier start.
TEST(SectionValues, EndRowsOutsideTheDataGiveNoValue) {
    const Fall &f = faelle().front();
    const PlotSet plot = alsPlot(f.punkte);
    const ReportRows rows = alsTabelle(f.punkte);
    for (int i : {-1, 0, 1, 4}) {
        EXPECT_EQ(Schutzstromdichte(plot, i), -1) << i;
        EXPECT_EQ(Umhuellungswiderstand(plot, i), 0) << i;
    }
    for (int i : {-1, 0, 3}) {
        EXPECT_EQ(PrintTable_SchutzstromDichte(rows, i), -1) << i;
        EXPECT_EQ(PrintTable_Umhuellungswiderstand(rows, i), 0) << i;
    }
    EXPECT_EQ(PrintTable_SchutzstromDichte(ReportRows(), 0), -1);
}
