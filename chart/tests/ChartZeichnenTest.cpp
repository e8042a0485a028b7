// The whole chart drawn on a 900 x 600 pixel picture (15 twips a pixel):
// what texts appear where, which pixels get which colour, and the batched
// drawing against stroke-by-stroke drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QRandomGenerator>

#include "chart/ChartState.h"
#include "chart/ChartZeichnen.h"
#include "chart/tests/AufzeichnungsCanvas.h"
#include "chart/tests/ChartTestUtil.h"
#include "sitedb/Globals.h"
#include "testsupport/Artifacts.h"

using charttest::utc;
using grafik::kLeer;

namespace {

// Draws the chart through grafik::Graphic_Draw and checks the result in two ways: by the texts and
// lines the canvas recorded, and by the pixels left in the picture. A test changes the shared view
// state, store, flags and selection or the inputs in e, calls zeichne, and then reads c or bild.
// Positions are in twips unless a helper turns them into pixels. The second fixture adds a week of
// fixed values for the pixel checks, and the last test compares two ways of drawing the same dense
// data.
constexpr int kP = 15;  // twips per pixel

class Zeichnen : public ::testing::Test {
protected:
    charttest::ChartUmgebung u;  // clean selection, flags, store and view
    ChartAnsicht &a = chartAnsicht();
    ChartDaten &d = chartDaten();
    grafik::ZeichenEingaben e;
    grafik::ZeichenState z;
    QImage bild{900, 600, QImage::Format_RGB32};
    std::unique_ptr<charttest::AufzeichnungsCanvas> c;
    // Copied when the fixture is built, before SetUp clears the profile; the locale below is saved
    // the same way. Both are process-wide, so TearDown puts them back for later tests.
    const QString profil = Programm.KundenProfil;
    const QLocale locale;

    // Gives a plot from pixel 50 to 850 across and 50 to 550 down: 750 / 15, (750 + 12000) / 15
    // and 8250 / 15. Hoehe is negative because it is Oben less Unten, 750 - 8250. The locale is
    // fixed because number labels follow it.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Programm.KundenProfil.clear();
        Programm.sDateFormat = QStringLiteral("dd.MM.yy");
        // What the layout gives a 900 x 600 pixel picture at the top of the area.
        a.PlotRect = {750, 12000, 8250, 8250, -7500, 750, 3300, 75};
        a.sngPixelX = kP;
        a.lPixelY = kP;
        siebenTage();
        werte(-1500000, 2000000);
        e.bildBreite = 900 * kP;
        e.bildHoehe = 600 * kP;
        chartState().bGrafikInit = true;
        chartState().bGrafikSensor = false;
        d.bChartACZehntel = true;
        d.bChartStromZehntel = false;
    }
    void TearDown() override {
        QLocale::setDefault(locale);
        Programm.KundenProfil = profil;
    }

    void siebenTage() {
        a.dFensterVon = utc(2026, 12, 7);
        a.dFensterBis = utc(2026, 12, 14);
        a.lZeitSpanne = 604800;
        a.lZeitTeilung = 86400;
        a.lZeitRaster = 21600;
    }
    // Sets range, labelled steps and grid together so that they agree. The range of SetUp,
    // -1500000 with a span of 2000000, ends at 500000 with steps of 200000 and a grid of 100000.
    void werte(qint32 von, qint32 spanne) {
        a.lWertVon = von;
        a.lWertSpanne = spanne;
        a.lWertBis = von + spanne;
        a.lWertTeilung = spanne / 10;
        a.lWertRaster = spanne / 20;
    }

    // Twips per pixel of the canvas.
    int pixelGroesse = kP;

    // Each call makes a new canvas, so c holds the last drawing only, and pointers got from an
    // earlier c are dead. The picture and z are carried from call to call.
    void zeichne() {
        c = std::make_unique<charttest::AufzeichnungsCanvas>(bild, float(pixelGroesse),
                                                             pixelGroesse);
        grafik::Graphic_Draw(*c, a, d, e, z);
    }
    int R() const { return a.PlotRect.Links + a.PlotRect.Breite; }
    // The device pixel of a twip position.
    static int px(double t) { return int(std::nearbyint(t / kP)); }
    bool textBei(const QString &s, double x, double y) const {
        for (const charttest::Text &t : c->texte)
            if (t.s == s && std::abs(t.x - x) < 0.01 && std::abs(t.y - y) < 0.01)
                return true;
        return false;
    }
    // The lower limit on y leaves out the unit captions above the plot. With Oben at 750 it is
    // 675, while the captions stand at 150 and 375.
    bool textRechtsDerAchse() const {
        for (const charttest::Text &t : c->texte)
            if (t.x >= R() + 20 * kP && t.y > a.PlotRect.Oben - 5 * kP)
                return true;
        return false;
    }
};

TEST_F(Zeichnen, LegendAndRightAxisBySource) {
    struct Fall {
        const char *name;
        bool sensor;
        int box;  // ticked series box, -1 none
        const char *gruppe3;
        bool rechteAchse;
    };
    const Fall faelle[] = {
        {"sensor, box 6", true, 6, "Mikro:", false},
        {"point, no current box", false, 0, "Strom:", false},
        {"point, box 6", false, 6, "Strom:", true},
        {"point, box 7", false, 7, "Strom:", true},
        {"point, box 8", false, 8, "Strom:", true},
    };
    // Boxes 6 to 8 bring up the right axis on a point's chart, while box 6 on a sensor's chart
    // does not. The boxes are cleared for each case, so no tick carries over from the one before.
    for (const Fall &f : faelle) {
        chartState().bGrafikSensor = f.sensor;
        e.kasten = {};
        if (f.box >= 0)
            e.kasten[size_t(f.box)] = true;
        zeichne();
        EXPECT_TRUE(textBei(QString::fromLatin1(f.gruppe3), 3300 + 160 * kP, 75)) << f.name;
        EXPECT_TRUE(textBei(QStringLiteral("Potential:"), 3300 - 140 * kP, 75)) << f.name;
        EXPECT_TRUE(textBei(QStringLiteral("Spannung:"), 3300 + 20 * kP, 75)) << f.name;
        EXPECT_EQ(c->anzahl(QStringLiteral("[A]")), f.rechteAchse ? 1 : 0) << f.name;
        EXPECT_EQ(textRechtsDerAchse(), f.rechteAchse) << f.name;
        EXPECT_EQ(z.bRechteAchse, f.rechteAchse) << f.name;
    }
}

TEST_F(Zeichnen, GroupLabelsByProfileAndCorrosionMeter) {
    Programm.KundenProfil = QStringLiteral("SELVARO_CV");
    zeichne();
    EXPECT_TRUE(c->finde(QStringLiteral("Sensor 1:")));
    EXPECT_TRUE(c->finde(QStringLiteral("Sensor 2:")));
    EXPECT_TRUE(c->finde(QStringLiteral("Batterie:")));
    Programm.KundenProfil.clear();
    auswahl().Korrosionsmeter = -1;
    zeichne();
    EXPECT_TRUE(c->finde(QStringLiteral("Korrosion:")));
}

// With the AC box ticked the DC caption moves from 30 to 40 px left of the axis, which makes room
// for the AC caption 10 px left of it. The tenths flag changes only the AC unit's text.
TEST_F(Zeichnen, UnitCaptionsMoveForTheAcBox) {
    const int L = 750, O = 750;
    e.kasten[2] = false;
    zeichne();
    EXPECT_TRUE(textBei(QStringLiteral("DC"), L - 30 * kP, O - 40 * kP));
    EXPECT_TRUE(textBei(QStringLiteral("[V]"), L - 30 * kP, O - 25 * kP));
    EXPECT_FALSE(c->finde(QStringLiteral("  AC")));
    e.kasten[2] = true;
    for (const bool zehntel : {true, false}) {
        d.bChartACZehntel = zehntel;
        zeichne();
        EXPECT_TRUE(textBei(QStringLiteral("DC"), L - 40 * kP, O - 40 * kP));
        EXPECT_TRUE(textBei(QStringLiteral("[V]"), L - 40 * kP, O - 25 * kP));
        EXPECT_TRUE(textBei(QStringLiteral("  AC"), L - 10 * kP, O - 40 * kP));
        EXPECT_TRUE(textBei(zehntel ? QStringLiteral("10x[V]") : QStringLiteral("  [V]"),
                            L - 10 * kP, O - 25 * kP));
    }
}

TEST_F(Zeichnen, CurrentInTenthsLabelsTheRightAxisTenTimes) {
    // Steps of 500000 put a label at half a volt: 0.50 on the left and, with the current in
    // tenths, 5 on the right. Without the tenths both axes read 0.50, hence the count of 2 at the
    // end.
    werte(-2500000, 5000000);
    e.kasten[6] = true;
    d.bChartStromZehntel = true;
    for (const auto &[sprache, links] :
         {std::pair{QLocale::English, "0.50"}, std::pair{QLocale::German, "0,50"}}) {
        QLocale::setDefault(QLocale(sprache));
        zeichne();
        const qint32 y = Graphic_ValueToY(a, 500000);
        const charttest::Text *l = c->finde(QString::fromLatin1(links));
        ASSERT_TRUE(l) << links;
        EXPECT_EQ(l->x, 750 - 35 * kP);
        const charttest::Text *r = c->finde(QStringLiteral("5"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->x, R() + 20 * kP);
        EXPECT_NEAR(r->y, l->y - kP, 0.01);
        EXPECT_LT(std::abs(l->y - y), 10 * kP);
    }
    d.bChartStromZehntel = false;
    QLocale::setDefault(QLocale(QLocale::English));
    zeichne();
    EXPECT_EQ(c->anzahl(QStringLiteral("0.50")), 2);
}

// Ticks every 14400 s give six a day, yet date and weekday may appear once for each day; the ticks
// between carry the time.
TEST_F(Zeichnen, DateAndWeekdayOnceADayWithHourSteps) {
    a.lZeitSpanne = 172800;
    a.lZeitTeilung = 14400;
    a.lZeitRaster = 3600;
    a.dFensterBis = a.dFensterVon.addSecs(172800);
    zeichne();
    EXPECT_EQ(c->anzahl(QStringLiteral("07.12.26")), 1);
    EXPECT_EQ(c->anzahl(QStringLiteral("08.12.26")), 1);
    EXPECT_EQ(c->anzahl(QStringLiteral("Montag")), 1);
    EXPECT_EQ(c->anzahl(QStringLiteral("Dienstag")), 1);
    EXPECT_TRUE(c->finde(QStringLiteral("04:00")));
    EXPECT_FALSE(c->finde(QStringLiteral("KW 50")));
}

TEST_F(Zeichnen, OverlappingDatesAreSkipped) {
    // Sixty days on 150 pixels: weekly ticks only 17 pixels apart.
    a.PlotRect.Breite = 150 * kP;
    a.lZeitSpanne = 5184000;
    a.lZeitTeilung = 604800;
    a.lZeitRaster = 86400;
    a.dFensterBis = a.dFensterVon.addSecs(5184000);
    zeichne();
    // Dates are told from other texts by their row, 18 px below the plot, and ticks by being
    // vertical lines that start 4 px below it.
    std::vector<const charttest::Text *> daten;
    for (const charttest::Text &t : c->texte)
        if (t.y == a.PlotRect.Unten + 18 * kP)
            daten.push_back(&t);
    int ticks = 0;
    for (const charttest::Linie &l : c->linien)
        ticks += l.x1 == l.x2 && l.y1 == a.PlotRect.Unten + 4 * kP;
    ASSERT_GE(daten.size(), 2u);
    EXPECT_LT(int(daten.size()), ticks);
    // Neighbours must be further apart than half the earlier text plus 1.1 halves of the later
    // one, so a little air remains between them.
    for (size_t i = 1; i < daten.size(); ++i) {
        const double wVor = std::nearbyint(c->textBreite(daten[i - 1]->s, {}) / 2.0);
        const double w = std::nearbyint(c->textBreite(daten[i]->s, {}) / 2.0);
        EXPECT_GT(daten[i]->x - 1.1 * w, daten[i - 1]->x + wVor);
    }
    EXPECT_TRUE(c->finde(QStringLiteral("KW 50")));
}

// Week 1 is the week holding 1 January, however short, which is not the ISO count. In 2000 it is a
// single Saturday, so 2 January opens week 2 and Sunday 31 December, 52 weeks later, opens week
// 54; ISO gives that day week 52.
TEST(Kalender, WeekNumbersStartOnSunday) {
    EXPECT_EQ(grafik::kalenderWoche(QDate(2000, 12, 31)), 54);
    EXPECT_EQ(grafik::kalenderWoche(QDate(2000, 1, 1)), 1);
    EXPECT_EQ(grafik::kalenderWoche(QDate(2000, 1, 2)), 2);  // a Sunday
    EXPECT_EQ(grafik::kalenderWoche(QDate(2026, 12, 7)), 50);
    EXPECT_EQ(grafik::wochentagName(QDate(2026, 12, 13)), QStringLiteral("Sonntag"));
}

// The title is the one text expected in bold, so bold type is how it is found among the recorded
// texts.
TEST_F(Zeichnen, TitleNamesSensorAreaObjectAndPoint) {
    zeichne();
    for (const charttest::Text &t : c->texte)
        EXPECT_FALSE(t.f.fett) << t.s.toStdString();  // serial 0, no area: no title
    auswahl().Serial = 4711;
    auswahl().BereichName = QStringLiteral("Nord");
    auswahl().SObjektName = QStringLiteral("L1");
    auswahl().MPNummer = QStringLiteral("12");
    auswahl().MPOrt = QStringLiteral("Brücke");
    zeichne();
    const QString titel = QStringLiteral(
        "Sensor: 4711       Bereich: Nord     Objekt: L1     Messpunkt: 12   Brücke");
    const charttest::Text *t = c->finde(titel);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->f.fett);
    // At the top of the picture, ending 15 px left of the right plot edge.
    EXPECT_DOUBLE_EQ(t->x, R() - 15 * kP - c->textBreite(titel, t->f));
    EXPECT_EQ(t->y, kTitelObenPx * kP);
}

TEST_F(Zeichnen, ALongTitleCutsItsFreeTextsAndKeepsTheNumbers) {
    auswahl().Serial = 125000;
    auswahl().BereichName = QStringLiteral("Stadtwerke Nordhausen-Süd Fernwärme");
    auswahl().SObjektName = QStringLiteral("Gashochdruckleitung Nordhausen–Bleicherode");
    auswahl().MPNummer = QStringLiteral("MP 123-4567");
    auswahl().MPOrt = QStringLiteral("Schieberschacht an der Bundesstraße 243");
    const QString ende(QChar(0x2026));
    bool ganz = false, gekuerzt = false;
    // Narrows the plot from 1400 to 200 px, which takes the title from uncut to heavily cut. Only
    // recorded texts are checked, so a plot wider than the 900 px picture does no harm.
    for (int plot = 1400; plot >= 200; plot -= 50) {
        SCOPED_TRACE(plot);
        a.PlotRect.Breite = plot * kP;
        zeichne();
        const charttest::Text *t = nullptr;
        for (const charttest::Text &x : c->texte)
            if (x.f.fett)
                t = &x;
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->s.startsWith(QStringLiteral("Sensor: 125000       Bereich: ")));
        EXPECT_TRUE(t->s.contains(QStringLiteral("     Messpunkt: MP 123-4567   ")));
        // The location gives way first, then the object, then the area.
        const bool bereich = t->s.contains(auswahl().BereichName);
        const bool objekt = t->s.contains(auswahl().SObjektName);
        const bool ort = t->s.endsWith(auswahl().MPOrt);
        // The order of cutting: an object may be shortened only once the location is down to the
        // bare ellipsis, and an area only once the object is.
        if (!objekt)
            EXPECT_TRUE(t->s.endsWith(QStringLiteral("   ") + ende));
        if (!bereich)
            EXPECT_TRUE(t->s.contains(QStringLiteral("Objekt: ") + ende + QStringLiteral(" ")));
        ganz |= bereich && objekt && ort;
        gekuerzt |= !bereich;
        // Cut as far as needed: it fits unless nothing free is left to cut.
        if (bereich)
            EXPECT_LE(c->textBreite(t->s, t->f), R() - 20 * kP);
        // The title ends 15 px left of the plot's right edge and starts at 5 px or more, which is
        // where the 20 px in the width check come from.
        EXPECT_GE(t->x, 5 * kP);
    }
    // Both extremes must have come up in the run, or the conditional checks inside the loop would
    // have had nothing to test.
    EXPECT_TRUE(ganz);
    EXPECT_TRUE(gekuerzt);
}

TEST_F(Zeichnen, UninitialisedDrawsFrameLegendTitleAndCaptionsOnly) {
    chartState().bGrafikInit = false;
    // Everything that could draw is switched on and a value with a comment is stored, so only the
    // missing start holds it back. The expected list also fixes the order in which the texts are
    // drawn.
    e.kasten = {true, true, true, true, true, true, true, true, true};
    e.kommentare = true;
    d.ChartAnzahl = 1;
    d.ChartDatum(1) = utc(2026, 12, 8);
    d.ChartWerte(1, 1) = 0;
    d.ChartKommentar(1) = QStringLiteral("x");
    auswahl().Serial = 12;
    zeichne();
    QStringList texte;
    for (const charttest::Text &t : c->texte)
        texte << t.s;
    EXPECT_EQ(texte, (QStringList{"Potential:", "Sensor: 12", "Spannung:", "Strom:", "DC", "[V]",
                                  "  AC", "10x[V]", " I", "[A]"}));
    for (const charttest::Linie &l : c->linien)
        EXPECT_FALSE(l.gepunktet);
    EXPECT_TRUE(c->kommentare.empty());
    EXPECT_TRUE(c->pixelLinienListe.empty());
    EXPECT_TRUE(c->pixelRechteckListe.empty());
}

TEST_F(Zeichnen, TooSmallAPictureStopsAfterTheCaptions) {
    // Mend: a window resized small gives Breite <= 0 or Hoehe >= 0.
    for (const auto &[breite, hoehe] :
         {std::pair{0, -7500}, std::pair{-300, -7500}, std::pair{12000, 0}, std::pair{12000, 45}}) {
        a.PlotRect.Breite = breite;
        a.PlotRect.Hoehe = hoehe;
        // Keeps the rule that Hoehe is Oben less Unten. A drawable plot has a negative Hoehe, so 0
        // and 45 both mean no height.
        a.PlotRect.Oben = a.PlotRect.Unten + hoehe;
        zeichne();
        EXPECT_FALSE(c->finde(QStringLiteral("Montag"))) << breite << "," << hoehe;
        EXPECT_TRUE(c->finde(QStringLiteral("DC")));
    }
    // A plot of no width maps every x to the window's start.
    a.PlotRect.Breite = 0;
    EXPECT_EQ(Graphic_XToDate(a, 5000, 86400), a.dFensterVon);
}

TEST_F(Zeichnen, TickLoopsEndOnAHugeValueRange) {
    // Every tick loop stops: steps of 1 µV and 1 s over a wide window.
    werte(0, 10000000);
    a.lWertTeilung = 1;
    a.lWertRaster = 1;
    a.lZeitTeilung = 1;
    a.lZeitRaster = 1;
    zeichne();
    // The steps ask for 10000000 value ticks and 604800 time ticks; the loops have to give up long
    // before that, within 20100 texts.
    EXPECT_LE(c->texte.size(), 2u * 10000u + 100u);
}

TEST_F(Zeichnen, CriterionOnlyForANumberAboveZero) {
    struct Fall {
        const char *skrit;
        QLocale::Language sprache;
        bool linie;
    };
    // The text is read as a number in the current locale, hence the decimal comma in the German
    // case. Empty, non-numeric, zero and negative entries give no line.
    const Fall faelle[] = {{"850", QLocale::English, true},  {"850", QLocale::German, true},
                           {"850,5", QLocale::German, true}, {"", QLocale::English, false},
                           {"abc", QLocale::English, false}, {"0", QLocale::English, false},
                           {"-850", QLocale::English, false}};
    for (const Fall &f : faelle) {
        QLocale::setDefault(QLocale(f.sprache));
        auswahl().Skrit = QString::fromLatin1(f.skrit);
        zeichne();
        // A criterion dash is known by its shape, a horizontal line exactly 3 px long.
        int striche = 0;
        for (const charttest::Linie &l : c->linien)
            striche += l.y1 == l.y2 && l.x2 - l.x1 == 3 * kP;
        EXPECT_EQ(striche > 0, f.linie) << f.skrit;
    }
    chartState().bGrafikSensor = true;
    auswahl().Skrit = QStringLiteral("850");
    zeichne();
    for (const charttest::Linie &l : c->linien)
        EXPECT_FALSE(l.y1 == l.y2 && l.x2 - l.x1 == 3 * kP);
}

// A point's values on the 7-day rung, with a comment and a criterion.
class Bild : public Zeichnen {
protected:
    const QDateTime bekannt = utc(2026, 12, 9, 12);
    const qint32 bekannterWert = -1100000;

    // The base SetUp runs first, as it resets the inputs and the window that the settings here
    // build on.
    void SetUp() override {
        Zeichnen::SetUp();
        auswahl().Skrit = QStringLiteral("850");
        auswahl().Serial = 4711;
        auswahl().BereichName = QStringLiteral("Nord");
        auswahl().SObjektName = QStringLiteral("Leitung Nord");
        auswahl().MPNummer = QStringLiteral("12");
        auswahl().MPOrt = QStringLiteral("Brücke");
        e.kasten = {true, true, false, false, false, false, true, false, false};
        e.kommentare = true;
        int n = 0;
        // Stores 31 points from index 1, six hours apart. They begin 6 hours before the window and
        // run 6 hours past its end, so the curves cross both edges. The point at `bekannt` gets a
        // fixed value instead of the sine, so the marker's place is known.
        for (QDateTime t = utc(2026, 12, 6, 18); t <= utc(2026, 12, 14, 6); t = t.addSecs(21600)) {
            ++n;
            d.ChartDatum(n) = t;
            const double s = double(utc(2026, 12, 6).secsTo(t)) / 86400;
            d.ChartWerte(1, n) =
                t == bekannt ? bekannterWert : qint32(-1000000 - 200000 * std::sin(s));
            d.ChartWerte(2, n) = qint32(-800000 - 100000 * std::cos(s));
            d.ChartWerte(6, n) = qint32(300000 + 50000 * std::sin(2 * s));
        }
        d.ChartAnzahl = n;
        // Index 14 is 13 steps of 6 hours after 6 December 18:00, which is 10 December 00:00.
        d.ChartKommentar(14) = QStringLiteral("Anode getauscht");
    }
};

TEST_F(Bild, PixelsOfMarkersAxesGridCommentsAndCriterion) {
    zeichne();
    testsupport::saveImagePng(bild, QStringLiteral("chart-point-7days"));
    // The blue marker of the known value, all 5 x 5 pixels.
    const int x = px(Graphic_DateToX(a, bekannt)), y = px(Graphic_ValueToY(a, bekannterWert));
    // pixel() returns the alpha byte too, so it is masked off before comparing colours.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            EXPECT_EQ(bild.pixel(x + dx, y + dy) & 0xffffff, 0x0000ffu) << dx << "," << dy;
    // The zero line, black across the plot but where the comment's guide
    // line crosses it.
    const int kx = px(Graphic_DateToX(a, d.ChartDatum(14)));
    const int y0 = px(Graphic_ValueToY(a, 0));
    for (int x0 = 51; x0 < 850; ++x0)
        EXPECT_EQ(bild.pixel(x0, y0) & 0xffffff, x0 == kx ? 0x008080u : 0u) << x0;
    // A time-grid column: dotted grey between the top and 10 px above the axis.
    const int gx = px(Graphic_DateToX(a, utc(2026, 12, 8, 6)));
    int grau = 0;
    // The line is dotted and other things may cross it, so enough grey pixels are asked for, not
    // an exact number.
    for (int py = 60; py < 540; ++py)
        grau += (bild.pixel(gx, py) & 0xffffff) == 0xa0a0a0u;
    EXPECT_GT(grau, 50);
    // The comment's label above its point in teal.
    int teal = 0;
    for (int x0 = kx - 5; x0 <= kx + 4; ++x0)
        for (int py = 60; py < 200; ++py)
            teal += (bild.pixel(x0, py) & 0xffffff) == 0x008080u;
    EXPECT_GT(teal, 30);
    // The criterion: 3-pixel black dashes every 10 pixels on the row of -850 mV.
    const int yc = px(Graphic_ValueToY(a, -850000));
    for (int x0 = 50; x0 < 850; x0 += 10) {
        // A dash 3 px long covers four pixels, both ends included; the pixel at 6 lies in the gap.
        for (int i = 0; i <= 3; ++i)
            EXPECT_EQ(bild.pixel(x0 + i, yc) & 0xffffff, 0u) << x0 + i;
        EXPECT_NE(bild.pixel(x0 + 6, yc) & 0xffffff, 0u) << x0 + 6;
    }
}

TEST_F(Bild, GridGreyForFewColours) {
    e.lMaxColors = 0;
    zeichne();
    const int gx = px(Graphic_DateToX(a, utc(2026, 12, 8, 6)));
    int grau = 0;
    for (int py = 60; py < 540; ++py)
        grau += (bild.pixel(gx, py) & 0xffffff) == 0x808080u;
    EXPECT_GT(grau, 50);
}

TEST_F(Bild, SensorChart) {
    chartState().bGrafikSensor = true;
    // The title looked for is the serial alone, though object and point are still set by SetUp.
    auswahl().BereichName.clear();
    e.kasten = {true, true, true, true, true, false, true, true, true};
    d.ChartKommentar(14).clear();
    zeichne();
    testsupport::saveImagePng(bild, QStringLiteral("chart-sensor-7days"));
    EXPECT_TRUE(c->finde(QStringLiteral("Mikro:")));
    EXPECT_TRUE(c->finde(QStringLiteral("Sensor: 4711")));
}

// Dense random series: the batched drawing paints exactly the pixels of
// the stroke-by-stroke drawing.
TEST_F(Zeichnen, BatchedDrawingEqualsStrokeByStroke) {
    // A fixed seed gives the same series in each run, so a difference can be reproduced.
    QRandomGenerator zufall(38);
    const QDateTime start = utc(2017, 1, 1);
    const int n = grafik::kPunkte;
    for (int i = 1; i <= n; ++i) {
        d.ChartDatum(i) = start.addSecs(qint64(i) * 12614);
        // About one value in 50 is left empty, which breaks the curves. The offset spreads the
        // rows from -2700000 to about 2600000, beyond the window's -1500000 to 500000, so strokes
        // leave the plot at top and bottom.
        for (int r = 1; r <= 8; ++r)
            d.ChartWerte(r, i) = zufall.bounded(50) == 0
                                     ? kLeer
                                     : -1500000 + zufall.bounded(2500000) + 400000 * (r - 4);
        if (i % 25 == 0)
            d.ChartKommentar(i) = QStringLiteral("K%1").arg(i);
    }
    d.ChartAnzahl = n;
    d.bChartACZehntel = false;
    e.kasten = {true, true, true, true, true, true, true, true, true};
    e.kommentare = true;
    struct Stufe {
        const char *name;
        QDateTime bis;
        qint64 spanne, teilung, raster;
    };
    // The two windows load the drawing differently. On 800 px the ten years put about 31 points on
    // each pixel column, while in the week two points lie about 17 px apart.
    const Stufe stufen[] = {
        {"10 years", utc(2027, 1, 1), 315360000, 31536000, 15552000},
        {"7 days", utc(2020, 3, 10), 604800, 86400, 21600},
    };
    // 12 twips a pixel puts positions on half pixels; markers are then never
    // taken as repeated.
    for (const Stufe &s : stufen)
        for (const int groesse : {15, 12}) {
            // Changes the canvas scale only; the plot keeps its twips. At 12 its left edge, 750,
            // falls on pixel 62.5, and the right end lies outside the picture.
            pixelGroesse = groesse;
            a.dFensterBis = s.bis;
            a.dFensterVon = s.bis.addSecs(-s.spanne);
            a.lZeitSpanne = s.spanne;
            a.lZeitTeilung = s.teilung;
            a.lZeitRaster = s.raster;
            e.einzelStriche = false;
            zeichne();
            // The second drawing paints into the same picture, so the first is kept as a deep
            // copy.
            const QImage schnell = bild.copy();
            e.einzelStriche = true;
            zeichne();
            EXPECT_TRUE(schnell == bild) << s.name << ", " << groesse;
            if (groesse == kP)
                testsupport::saveImagePng(schnell, QStringLiteral("chart-dense-%1").arg(s.spanne));
        }
}

}  // namespace
