#include "printing/PlotZeichnung.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "platform/Vb.h"
#include "sitedb/AktAuswahl.h"
#include "sitedb/Globals.h"

namespace printing {

namespace {

constexpr QRgb kSchwarz = qRgb(0, 0, 0);
constexpr QRgb kBlau = qRgb(0, 0, 255);
constexpr QRgb kRot = qRgb(255, 0, 0);
constexpr QRgb kGruen = qRgb(0, 255, 0);
constexpr double kFehlt = 99999998.0;

// A position handed to the page layer: whole units, halves to even.
int rund(double v) {
    return vb::CLng(v);
}

// The x of station `s` on the page.
int xVon(const PlotReport &rep, double s) {
    return rund(rep.st.sngStationScale * (s - rep.st.lPageStart) + rep.st.seite.clip.left);
}

size_t at(int i) {
    return static_cast<size_t>(i);
}

bool istQaf() {
    return KundenProfil == QLatin1String("QAF") || KundenProfil == QLatin1String("QAFGAS");
}

// Lines by their offsets (x1, y1, x2, y2) from (x, y).
void linien(PrintDoc &doc, int x, int y, std::initializer_list<std::array<int, 4>> l) {
    for (const auto &o : l)
        doc.line(x + o[0], y + o[1], x + o[2], y + o[3]);
}

}  // namespace

QString PlotStromText(double mA) {
    const double c = std::fabs(mA);
    if (c > 999.99)
        return vb::Format(c / 1000, QStringLiteral("0.00 A"));
    if (c >= 10)
        return vb::Format(c / 1000, QStringLiteral("0.000 A"));
    if (c >= 1)
        return vb::Format(c, QStringLiteral("0.00 mA"));
    if (c >= 0.001)
        return vb::Format(c, QStringLiteral("0.000 mA"));
    return QStringLiteral("0 A");
}

// --- station axis --------------------------------------------------------------

void Fit_PlotBereich(PlotReport &rep) {
    PlotReportState &st = rep.st;
    const PlotSet &s = st.sets[0];
    const int n = s.anzahl;
    int i = 1;
    while (i <= n && s.station[at(i)] < st.lPageStart)
        ++i;
    i = qMin(i, n);
    int j = qMax(i, 1);
    while (j <= n && s.station[at(j)] < st.lPageEnd)
        ++j;
    j = qMin(j, n);
    if (i == j)
        return;
    double prev = -10000;
    int k = i;
    bool passt = true;
    for (; k <= j; ++k) {
        double x = xVon(rep, s.station[at(k)]);
        if (x - 50 < prev)
            x = prev + 50;
        prev = x;
        if (x + 50 > st.seite.clip.right) {
            passt = false;
            break;
        }
    }
    if (passt || k + 1 >= j)
        return;
    qint32 ende = static_cast<qint32>(vb::Int(s.station[at(k)] / 100.0) * 100);
    if (s.station[at(k + 1)] == ende)
        ende -= 100;
    // A cut that would leave the page nothing keeps the page whole.
    if (ende <= st.lPageStart)
        return;
    st.lPageEnd = ende;
    st.seite.clip.right = xVon(rep, st.lPageEnd);
}

namespace {

void achsenTeilung(PlotReport &rep) {
    PrintDoc &doc = rep.doc();
    const PlotReportState &st = rep.st;
    const int Y = st.seite.iStationAxisY;
    doc.setFont(rep.printFont(), 7);
    doc.setTextMode(Align::Centre);
    for (qint64 s = st.lPageStart; s <= st.lPageEnd; s += 100) {
        const int x = xVon(rep, static_cast<double>(s));
        if (st.sngStationScale * 100 > 15 && s % 100 == 0)
            doc.line(x, Y + 6, x, Y - 7);
        if (st.sngStationScale * 200 > 15 && s % 200 == 0)
            doc.line(x, Y + 6, x, Y - 7);
        if (s % 1000 == 0) {
            doc.line(x, Y + 12, x, Y - 12);
            doc.textBox(x - 100, Y - 50, x + 100, -1,
                        vb::FormatGeneral(static_cast<double>(s / 1000)));
        }
    }
}

// The upright text row of point `i` of the current series. Returns the x of
// the last point that had a text.
int textZeile(PlotReport &rep, int i, int x, int prevTextX) {
    PrintDoc &doc = rep.doc();
    const PlotSeite &p = rep.st.seite;
    const QString &text = rep.st.sets[0].text[at(i)];
    if (text.isEmpty())
        return prevTextX;
    doc.setTextAngle(2700);
    doc.setTextMode(Align::Right);
    doc.setFont(rep.printFont(), 7);
    const double h = doc.measureAt(0, 0, text).bottom();
    doc.setTextColor(kSchwarz);
    if (x > prevTextX + 20) {
        doc.textBox(x - 15, p.clip.top, x + 50, p.clip.bottom, text);
        doc.line(x, rund(p.clip.top + h + 20), x, p.clip.bottom - 200);
    }
    return x;
}

// Number, type and Res of point `i` at labelX, written upright.
void beschriftung(PlotReport &rep, int i, int set, int labelX) {
    PrintDoc &doc = rep.doc();
    const PlotSet &s = rep.st.sets[set];
    const int Y = rep.st.seite.iStationAxisY;
    const QString &font = rep.printFont();
    const QRgb farbe = set == 0 ? kBlau : kRot;
    doc.setTextMode(Align::Left);
    doc.setTextColor(farbe);
    doc.setTextAngle(2700);
    if (!istQaf()) {
        doc.setFont(font, 8);
        doc.textBox(labelX - 30, Y + 105, labelX + 30, Y + 250, s.nummer[at(i)]);
        doc.setFont(font, 7);
        doc.textBox(labelX - 27, Y, labelX + 70, Y + 100, s.typ[at(i)]);
    } else {
        doc.setFont(font, 6);
        doc.textBox(labelX - 25, Y + 95, labelX + 45, Y + 265, s.nummer[at(i)]);
        doc.setFont(font, 6);
        doc.textBox(labelX - 25, Y, labelX + 45, Y + 90, s.typ[at(i)]);
    }
    const double res = s.res[at(i)];
    if (res >= kFehlt)
        return;
    const QString text = res >= 1000 ? vb::Format(res / 1000, QStringLiteral("##0.00 K "))
                                     : vb::Format(res, QStringLiteral("##0.00 "));
    doc.setFont(font, 6);
    doc.setTextMode(Align::Right);
    doc.setPen(1, PenStyle::Solid, kBlau);
    QRgb zeichen = kBlau;
    int oben = Y + 50;
    if (rep.optionen().compare && set == 1) {
        doc.setPen(1, PenStyle::Solid, kRot);
        zeichen = kRot;
    } else if (rep.optionen().compare) {
        oben = Y + 150;
    }
    doc.textBox(labelX + 2, oben, labelX + 100, oben + 175, text);
    doc.setPen(2, PenStyle::Solid, zeichen);
    Draw_Ohmzeichen(rep, labelX + 19, rund(doc.lastObject().top()));
}

// The dashed line of the protection criterion, when it is a positive number
// whose height lies in the plot area.
void schutzkriterium(PlotReport &rep) {
    const double mv = vb::Val(Akt_Skrit);
    if (Akt_Skrit.isEmpty() || !(mv > 0))
        return;
    const PlotSeite &p = rep.st.seite;
    const int y = p.yVon(-static_cast<double>(static_cast<float>(mv) / 1000.0f));
    if (y < p.clip.top || y > p.clip.bottom)
        return;
    PrintDoc &doc = rep.doc();
    doc.setPen(2, PenStyle::Solid, kSchwarz);
    for (int xd = p.iValueAxisX; xd <= p.clip.right; xd += 50)
        doc.line(xd, y, xd + 25, y);
}

}  // namespace

void Draw_Stationen(PlotReport &rep, int set) {
    PlotReportState &st = rep.st;
    PrintDoc &doc = rep.doc();
    const PlotSet &s = st.sets[set];
    int i0 = 1;
    while (i0 < s.anzahl && s.station[at(i0)] < st.lPageStart)
        ++i0;
    doc.setPen(2, PenStyle::Solid, kSchwarz);
    doc.setTextColor(kSchwarz);
    st.seite.clip.right = xVon(rep, st.lPageEnd);
    Fit_PlotBereich(rep);
    const int Y = st.seite.iStationAxisY;
    doc.line(st.seite.iValueAxisX, Y, st.seite.clip.right, Y);
    if (st.lPageScale != 0)
        achsenTeilung(rep);
    int prevLabelX = -100, prevTextX = -1000;
    for (int i = i0; i <= s.anzahl && s.station[at(i)] <= st.lPageEnd; ++i) {
        const int x = xVon(rep, s.station[at(i)]);
        int labelX = x;
        Draw_MesspunktSymbol(rep, i, set);
        doc.setPen(2, PenStyle::Solid, kSchwarz);
        if (set == 0)
            prevTextX = textZeile(rep, i, x, prevTextX);
        if (st.lPageScale != 0 && x < prevLabelX + 50) {
            labelX = prevLabelX + 50;
            doc.line(labelX, Y + 225, labelX, Y + 25);
            doc.line(labelX, Y + 25, x, Y + 10);
            doc.line(x, Y + 10, x, Y);
        } else {
            doc.line(x, Y + 225, x, Y);
        }
        beschriftung(rep, i, set, labelX);
        prevLabelX = labelX;
    }
    doc.setTextAngle(0);
    schutzkriterium(rep);
}

// --- symbols ---------------------------------------------------------------------

namespace {

void symbol(PrintDoc &doc, const QString &t, int x, int Y) {
    auto hat = [&t](const char *code) { return t.contains(QLatin1String(code)); };
    if (!hat("B") && !hat("M"))
        linien(doc, x, Y, {{0, 0, 0, -150}});
    if (hat("LAF"))
        linien(doc, x, Y,
               {{-20, -130, 20, -130},
                {0, -130, 20, -110},
                {20, -110, -20, -110},
                {-20, -110, 0, -130}});
    if (hat("LAS"))
        linien(doc, x, Y,
               {{-20, -120, 0, -140},
                {0, -140, 20, -120},
                {0, -130, 20, -110},
                {20, -110, -20, -110},
                {-20, -110, 0, -130}});
    if (hat("LAG"))
        doc.rect(x - 5, Y - 150, x + 5, Y - 140);
    if (hat("LAD"))
        linien(
            doc, x, Y,
            {{-20, -120, 0, -140}, {0, -140, 20, -120}, {-15, -115, 0, -130}, {0, -130, 15, -115}});
    if (hat("LAP"))
        linien(doc, x, Y, {{0, -150, 20, -130}, {20, -130, 0, -110}});
    if (hat("LAA"))
        linien(doc, x, Y, {{-20, -150, 20, -150}});
    if (hat("M") || hat("B")) {
        doc.rect(x - 10, Y - 150, x + 10, Y - 130);
        linien(doc, x, Y, {{-7, -147, 7, -133}, {7, -147, -7, -133}, {0, -130, 0, 0}});
    }
}

// A horizontal arrow ending at (x, h), from the side of `richtung` (-1 left).
void pfeil(PrintDoc &doc, int x, int h, int richtung) {
    const int d = -richtung;
    linien(
        doc, x, h,
        {{-50 * d, 0, 0, 0}, {0, 0, -15 * d, -7}, {-15 * d, -7, -15 * d, 7}, {-15 * d, 7, 0, 0}});
}

}  // namespace

void Draw_MesspunktSymbol(PlotReport &rep, int i, int set) {
    PrintDoc &doc = rep.doc();
    const PlotSet &s = rep.st.sets[set];
    const int x = xVon(rep, s.station[at(i)]);
    const int Y = rep.st.seite.iStationAxisY;
    const QString &t = s.typStd[at(i)];
    auto hat = [&t](const char *code) { return t.contains(QLatin1String(code)); };
    doc.setPen(2, PenStyle::Solid, kBlau);
    doc.setTextColor(kBlau);
    const bool mitSymbol = hat("LA") || hat("M") || (hat("B") && !hat("IB"));
    if (mitSymbol || hat("RA"))
        symbol(doc, t, x, Y);
    const double c = s.wert[at(i)][kPlotStrom];
    if (c >= kFehlt)
        return;
    doc.setTextMode(Align::Centre);
    doc.setTextAngle(0);
    const QString text = PlotStromText(c);
    const QString &font = rep.printFont();
    if (mitSymbol) {
        if ((hat("LAA") || hat("LAP") || hat("B") || hat("M")) && c != 0) {
            linien(doc, x, Y, {{-25, -145, -25, -110}});
            if (c < 0)
                linien(doc, x, Y,
                       {{-25, -110, -32, -125}, {-32, -125, -18, -125}, {-18, -125, -25, -110}});
            else
                linien(doc, x, Y,
                       {{-25, -145, -32, -130}, {-32, -130, -18, -130}, {-18, -130, -25, -145}});
        }
        doc.setFont(font, 6);
        if (set == 1) {
            doc.setTextColor(kRot);
            doc.setPen(2, PenStyle::Solid, kRot);
        }
        doc.textBox(x - 60, Y - (set == 0 ? 180 : 205), x + 60, -1, text);
        return;
    }
    const int h = Y - (set == 0 ? 65 : 105);
    if (c > 0) {
        const QRgb farbe = set == 0 ? kBlau : kRot;
        doc.setFont(font, 6);
        doc.setTextMode(Align::Right);
        doc.setTextColor(farbe);
        doc.setPen(2, PenStyle::Solid, farbe);
        pfeil(doc, x, h, -1);
        doc.textBox(x - 100, h - 32, x, -1, text);
    } else if (c < 0) {
        const QRgb farbe = set == 0 && rep.optionen().compare ? kBlau : kRot;
        doc.setPen(2, PenStyle::Solid, farbe);
        doc.setTextMode(Align::Left);
        doc.setTextColor(farbe);
        pfeil(doc, x, h, 1);
        doc.setFont(font, 6);
        doc.textBox(x, h - 32, x + 100, -1, text);
    }
}

void Draw_Ohmzeichen(PlotReport &rep, int x, int y) {
    PrintDoc &doc = rep.doc();
    const int h = doc.polygon(15);
    const int punkte[12][2] = {{0, 0},     {0, -5},    {-4, -5},  {-7, -2},  {-10, -2}, {-13, -5},
                               {-13, -11}, {-10, -14}, {-7, -14}, {-4, -11}, {0, -11},  {0, -16}};
    for (const auto &p : punkte)
        doc.addPoint(h, x + p[0], y + p[1]);
}

// --- curves ------------------------------------------------------------------------

void Draw_Marker(PrintDoc &doc, int x, int y, int kind) {
    switch (kind) {
    case 1:
        linien(doc, x, y, {{0, -11, 11, 0}, {11, 0, 0, 11}, {0, 11, -11, 0}, {-11, 0, 0, -11}});
        break;
    case 2: linien(doc, x, y, {{-10, -10, 10, 10}, {-10, 10, 10, -10}}); break;
    case 4:
        linien(doc, x, y, {{-8, -8, 8, -8}, {8, -8, 8, 8}, {8, 8, -8, 8}, {-8, 8, -8, -8}});
        break;
    default: break;
    }
}

namespace {

struct Kurve {
    QRgb farbe;
    int wert, marker, legendeY;
};

Kurve kurveVon(const PlotSeite &p, int curve) {
    switch (curve) {
    case 1: return {kBlau, kPlotEin, 1, p.iLegendYEin};
    case 2: return {kRot, kPlotAus, 2, p.iLegendYAus};
    default: return {kGruen, kPlotAC, 4, p.iLegendYAC};
    }
}

void kurvenStift(PrintDoc &doc, const Kurve &k, int set) {
    if (set == 0)
        doc.setPen(2, PenStyle::Solid, k.farbe);
    else
        doc.setPen(0, PenStyle::Dot, k.farbe);
}

void legendenMuster(PlotReport &rep, const Kurve &k, int curve, int set) {
    PrintDoc &doc = rep.doc();
    const int lx = rep.st.seite.iLegendX;
    int ys = k.legendeY + 20;
    if (rep.optionen().compare)
        ys += set == 0 ? (curve == 1 ? -23 : -8) : (curve == 1 ? 8 : 22);
    doc.line(lx - 130, ys, lx - 30, ys);
    doc.setPen(2, PenStyle::Solid, k.farbe);
    Draw_Marker(doc, lx - 80, ys, k.marker);
    kurvenStift(doc, k, set);
}

// The first point of set `set` to draw: the last one before the page.
int ersterPunkt(const PlotReportState &st, int set) {
    const PlotSet &s0 = st.sets[0];
    int i = 1;
    while (!(s0.station[at(i)] >= st.lPageStart || i >= s0.anzahl))
        ++i;
    if (i > 1)
        --i;
    const PlotSet &s = st.sets[set];
    if (set == 1 && st.lPageScale != 0) {
        while (i > 1 && s.station[at(i)] >= st.lPageStart)
            --i;
        while (i < s.anzahl && s.station[at(i + 1)] < st.lPageStart)
            ++i;
    }
    return i;
}

void minMax(PlotReport &rep, const Kurve &k, int curve, int set, float lo, float hi) {
    PrintDoc &doc = rep.doc();
    const PlotSeite &p = rep.st.seite;
    const int x0 = curve == 1 ? p.iMinMaxXEin : p.iMinMaxXAus;
    doc.setTextMode(Align::Centre);
    doc.setTextColor(k.farbe);
    int e = 0, dy = 0;
    if (rep.optionen().compare) {
        doc.setFont(rep.printFont(), 8);
        e = set == 0 ? -120 : 120;
        dy = 5;
    } else {
        doc.setFont(rep.printFont(), 10);
    }
    doc.textBox(x0 + e, p.iMinMaxYMin + dy, x0 + 250, -1, vb::Format(lo, QStringLiteral("0.00 V")));
    doc.textBox(x0 + e, p.iMinMaxYMax + dy, x0 + 250, -1, vb::Format(hi, QStringLiteral("0.00 V")));
}

}  // namespace

void Draw_Kurve(PlotReport &rep, int curve, int set) {
    PrintDoc &doc = rep.doc();
    const PlotReportState &st = rep.st;
    const PlotSeite &p = st.seite;
    const PlotSet &s = st.sets[set];
    const Kurve k = kurveVon(p, curve);
    kurvenStift(doc, k, set);
    legendenMuster(rep, k, curve, set);
    const bool trennen =
        KundenProfil == QLatin1String("BRAMMEL") || KundenProfil == QLatin1String("HALVERIN");
    bool bruch = true;
    float lo = 9999, hi = -9999;
    int anzahl = 0;
    qint32 px = 0, py = 0;
    for (int i = ersterPunkt(st, set); i < static_cast<int>(s.station.size()); ++i) {
        const qint32 x = xVon(rep, s.station[at(i)]);
        const double v = s.wert[at(i)][k.wert];
        if (v < kFehlt) {
            qint32 y;
            const double unten = p.iAxisBottomMV / 1000.0;
            if (curve == 3) {
                y = rund((-v / 10 - unten) * p.sngAxisScale + p.clip.bottom);
                bruch = bruch || y > p.clip.bottom;
            } else {
                y = rund((v - unten) * p.sngAxisScale + p.clip.bottom);
                if (x >= p.clip.left && x <= p.clip.right) {
                    lo = qMin(lo, static_cast<float>(v));
                    hi = qMax(hi, static_cast<float>(v));
                    ++anzahl;
                }
            }
            if (trennen && (s.nummer[at(i)].contains(QLatin1Char('_')) ||
                            (i > 1 && s.nummer[at(i - 1)].contains(QLatin1Char('_')))))
                bruch = true;
            if (bruch) {
                px = x;
                py = y;
            }
            qint32 x1 = px, y1 = py, x2 = x, y2 = y;
            grafik::ClipLineX(p.clip, x1, y1, x2, y2);
            grafik::ClipLineY(p.clip, x1, y1, x2, y2);
            // A break draws no segment (it has no length).
            if (x1 != x2 || y1 != y2)
                doc.line(x1, y1, x2, y2);
            if (p.clip.enthaelt(x2, y2)) {
                doc.setPen(2, PenStyle::Solid, k.farbe);
                Draw_Marker(doc, x2, y2, k.marker);
                kurvenStift(doc, k, set);
            }
            bruch = false;
            px = x;
            py = y;
        } else {
            bruch = true;
        }
        if (!(i + 1 <= s.anzahl && s.station[at(i)] <= st.lPageEnd))
            break;
    }
    if (anzahl > 0 && curve != 3)
        minMax(rep, k, curve, set, lo, hi);
}

// --- section values ----------------------------------------------------------------

namespace {

void abschnittsTick(PlotReport &rep, int set, int i, int richtung) {
    PrintDoc &doc = rep.doc();
    const PlotSeite &p = rep.st.seite;
    const PlotSet &s = rep.st.sets[set];
    const int G = set == 0 ? 0 : -40, T = p.clip.top, B = p.clip.bottom;
    const int X = xVon(rep, s.station[at(i)]);
    const int yf = s.text[at(i)].isEmpty() ? B - 200 : T - 10;
    doc.line(X, yf + G, X, T - 70 + G);
    doc.line(X + 5 * richtung, T - 50 + G, X + 20 * richtung, T - 55 + G);
    doc.line(X + 5 * richtung, T - 50 + G, X + 20 * richtung, T - 45 + G);
}

// The coating resistance upright beside a tick: value box, ohm sign, unit.
void widerstandsGruppe(PlotReport &rep, const QString &text, int links, int rechts, int ohmX,
                       int einheitRechts) {
    PrintDoc &doc = rep.doc();
    const int T = rep.st.seite.clip.top, B = rep.st.seite.clip.bottom;
    doc.setTextMode(Align::Right);
    doc.textBox(links, T + 45, rechts, B, text);
    Draw_Ohmzeichen(rep, ohmX, T + 40);
    doc.setTextMode(Align::Left);
    doc.textBox(links, T - 40, einheitRechts, T + 15, QString::fromUtf8("x m²"));
}

// The values of the section from point i to point e of set `set` whose
// dimension line runs from tL to tR.
void abschnittsWerte(PlotReport &rep, int set, int i, int e, int tL, int tR) {
    PrintDoc &doc = rep.doc();
    const PlotReportState &st = rep.st;
    const PlotSet &s = st.sets[set];
    const int G = set == 0 ? 0 : -40, a = set == 0 ? 0 : 25, T = st.seite.clip.top;
    const QRgb farbe = set == 0 ? kSchwarz : kRot;
    const double J = Schutzstromdichte(s, e);
    if (tR - tL > 160) {
        doc.setTextColor(farbe);
        doc.setAlign(Align::Centre, false, false, false);
        doc.setFont(rep.printFont(), 7);
        doc.textBox(tL, T - 80 + G, tR, -1,
                    J < 0 ? QString::fromUtf8("??? mA/m²")
                          : vb::Format(J * 1000, QString::fromUtf8("0.00 µA / m²")));
    }
    if (s.section[at(i)] != 1)
        return;
    QString text = QStringLiteral("??? K");
    if (J > 0) {
        const double R = Umhuellungswiderstand(s, e) / J * -1000;
        if (R > 0)
            text = vb::Format(R, QStringLiteral("0.00 K"));
    }
    doc.setAlign(Align::Centre, false, false, false);
    doc.setFont(rep.printFont(), 7);
    doc.setTextAngle(2700);
    doc.setTextColor(farbe);
    if (s.station[at(i)] >= st.lPageStart)
        widerstandsGruppe(rep, text, tL + a + 10, tL + a + 50, tL + a + 30, tL + a + 50);
    if (s.station[at(e)] <= st.lPageEnd)
        widerstandsGruppe(rep, text, tR - a - 40, tR - a - 10, tR - a - 20, tR - a + 50);
    doc.setTextAngle(0);
}

}  // namespace

void Draw_Stromdichte(PlotReport &rep, int set) {
    PrintDoc &doc = rep.doc();
    const PlotReportState &st = rep.st;
    const PlotSet &s = st.sets[set];
    const int n = s.anzahl;
    const int G = set == 0 ? 0 : -40, T = st.seite.clip.top;
    int o = 1;
    while (true) {
        int i = o;
        while (i <= n && s.section[at(i)] != 1 && s.section[at(i)] != 2)
            ++i;
        if (i > n || s.station[at(i)] > st.lPageEnd)
            return;
        int e = i + 1;
        while (e <= n && (s.section[at(e)] < 1 || s.section[at(e)] > 3))
            ++e;
        if (e > n)
            e = n;
        const qint32 xs = qMax(s.station[at(i)], st.lPageStart);
        qint32 xe = qMin(qMin(s.station[at(e)], st.lPageEnd), s.station[at(n)]);
        doc.setPen(2, PenStyle::Solid, set == 0 ? kSchwarz : kRot);
        if (s.station[at(i)] >= st.lPageStart && s.station[at(i)] <= st.lPageEnd)
            abschnittsTick(rep, set, i, 1);
        if (s.station[at(e)] >= st.lPageStart && s.station[at(e)] <= st.lPageEnd) {
            xe = s.station[at(e)];
            abschnittsTick(rep, set, e, -1);
        }
        if (xe >= st.lPageStart) {
            const int tL = xVon(rep, xs) + 5, tR = xVon(rep, xe) - 5;
            doc.line(tL, T - 50 + G, tR, T - 50 + G);
            abschnittsWerte(rep, set, i, e, tL, tR);
        }
        if (e < n && i < n)
            o = e;
        else
            return;
    }
}

PlotZeichner plotZeichnung() {
    PlotZeichner z;
    z.drawStationen = [](PlotReport &rep, int set) { Draw_Stationen(rep, set); };
    z.drawKurve = [](PlotReport &rep, int set, int curve) { Draw_Kurve(rep, curve, set); };
    z.drawStromdichte = [](PlotReport &rep, int set) { Draw_Stromdichte(rep, set); };
    return z;
}

}  // namespace printing
