#include "printing/PlotZeichnung.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "platform/Vb.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

namespace printing {

namespace {

constexpr QRgb kSchwarz = qRgb(0, 0, 0);
constexpr QRgb kBlau = qRgb(0, 0, 255);
constexpr QRgb kRot = qRgb(255, 0, 0);
constexpr QRgb kGruen = qRgb(0, 255, 0);
constexpr double kFehlt = 99999998.0;
// Room above a label moved down below another one, so that the two do not
// read as one text.
constexpr int kLuecke = 30;
// Room between the lines of two points' labels: more than between the lines
// of one label.
constexpr int kLabelLuecke = 8;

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
    return Programm.KundenProfil == QLatin1String("QAF") ||
           Programm.KundenProfil == QLatin1String("QAFGAS");
}

// The first of `belegt` that `r` would come nearer than `abstand`, or null.
const QRectF *belegtVon(const std::vector<QRectF> &belegt, const QRectF &r, double abstand = 1) {
    const QRectF mitAbstand = r.adjusted(-abstand, -abstand, abstand, abstand);
    for (const QRectF &b : belegt)
        if (b.intersects(mitAbstand))
            return &b;
    return nullptr;
}

// Lines by their offsets (x1, y1, x2, y2) from (x, y).
void linien(PrintDoc &doc, int x, int y, std::initializer_list<std::array<int, 4>> l) {
    for (const auto &o : l)
        doc.line(x + o[0], y + o[1], x + o[2], y + o[3]);
}

// The smallest size of a point's number and type (the profiles QAF and QAFGAS
// set them at 6 points, and they stay so): a longer one is kept in its box,
// the number broken between its characters, the type between words, and
// what does not fit even so is cut with "…". At this size a second line
// stays clear of the leader line that runs through the label's box.
constexpr double kKleinsteLabelSchrift = 7;

// One part of a point's upright label: its box, the size it is written in,
// its text and whether that is a number.
struct LabelTeil {
    QRectF box;
    double pt;
    const QString &text;
    bool zahl;

    // Upright and left-aligned, as the labels read.
    void schreiben(PrintDoc &doc, const QString &font) const {
        doc.setTextAngle(2700);
        doc.setTextMode(Align::Left);
        doc.setFont(font, pt);
        doc.textInBox(box.left(), box.top(), box.right(), box.bottom(), text,
                      kKleinsteLabelSchrift, zahl);
    }
    // On one line at its size (measured quickly: no ink).
    bool eineZeile(PrintDoc &doc, const QString &font) const {
        doc.setTextAngle(2700);
        doc.setFont(font, pt);
        const QRectF r = doc.measureAt(0, 0, text);
        return r.height() <= box.height() && r.width() <= box.width();
    }
    QRectF tinte(PrintDoc &doc, const QString &font) const {
        doc.setTextAngle(2700);
        doc.setTextMode(Align::Left);
        doc.setFont(font, pt);
        return doc.measureInkInBox(box.left(), box.top(), box.right(), box.bottom(), text,
                                   kKleinsteLabelSchrift, zahl);
    }
};

// The boxes of the upright label of a point at labelX: number and type
// (smaller for the profiles QAF and QAFGAS), and the top of the resistance
// text (lower for the current series beside a comparison).
struct LabelBoxen {
    QRectF nummer, typ;
    double nummerPt, typPt;
    int resOben;

    // Number and type of point `i` of `s`.
    std::array<LabelTeil, 2> teile(const PlotSet &s, int i) const {
        return {LabelTeil{nummer, nummerPt, s.nummer[at(i)], true},
                LabelTeil{typ, typPt, s.typ[at(i)], false}};
    }
};

LabelBoxen labelBoxen(const PlotReport &rep, int set, int labelX) {
    const int Y = rep.st.seite.iStationAxisY;
    LabelBoxen b;
    if (!istQaf()) {
        b.nummer = QRectF(QPointF(labelX - 30, Y + 105), QPointF(labelX + 30, Y + 250));
        b.typ = QRectF(QPointF(labelX - 27, Y), QPointF(labelX + 70, Y + 100));
        b.nummerPt = 8;
        b.typPt = 7;
    } else {
        b.nummer = QRectF(QPointF(labelX - 25, Y + 95), QPointF(labelX + 45, Y + 265));
        b.typ = QRectF(QPointF(labelX - 25, Y), QPointF(labelX + 45, Y + 90));
        b.nummerPt = b.typPt = 6;
    }
    b.resOben = rep.optionen().compare && set == 0 ? Y + 150 : Y + 50;
    return b;
}

QString resText(double res) {
    return res >= 1000 ? vb::Format(res / 1000, QStringLiteral("##0.00 k "))
                       : vb::Format(res, QStringLiteral("##0.00 "));
}

// How far right of its x the label of point `i` of set `set` ends, with the
// room it keeps: its resistance text 2 units, its number and type
// kLabelLuecke. None when it has neither a resistance text nor a part of more
// than one line: a part of one line ends well within the labels' spacing.
std::optional<double> labelRechts(PlotReport &rep, int set, int i) {
    auto &rechts = rep.st.seite.labelRechts;
    const auto it = rechts.find({set, i});
    if (it != rechts.end())
        return it->second;
    const PlotSet &s = rep.st.sets[set];
    PrintDoc &doc = rep.doc();
    const TextState vorher = doc.textState();
    doc.setTextAngle(2700);
    doc.setFont(rep.printFont(), 6);
    const LabelBoxen b = labelBoxen(rep, set, 0);
    std::optional<double> r;
    if (s.res[at(i)] < kFehlt) {
        doc.setTextMode(Align::Right);
        r = doc.measureInk(2, b.resOben, 100, b.resOben + 175, resText(s.res[at(i)])).right() + 2;
    }
    for (const LabelTeil &t : b.teile(s, i)) {
        if (t.eineZeile(doc, rep.printFont()))
            continue;
        const QRectF ink = t.tinte(doc, rep.printFont());
        if (!ink.isEmpty())
            r = qMax(r.value_or(ink.right()), ink.right() + kLabelLuecke);
    }
    doc.setTextState(vorher);
    rechts[{set, i}] = r;
    return r;
}

// Where the number and the type of point `i` of set `set` begin, left of its
// x (0 or less).
double labelLinks(PlotReport &rep, int set, int i) {
    auto &links = rep.st.seite.labelLinks;
    const auto it = links.find({set, i});
    if (it != links.end())
        return it->second;
    PrintDoc &doc = rep.doc();
    const TextState vorher = doc.textState();
    double l = 0;
    for (const LabelTeil &t : labelBoxen(rep, set, 0).teile(rep.st.sets[set], i)) {
        const QRectF ink = t.tinte(doc, rep.printFont());
        if (!ink.isEmpty())
            l = qMin(l, ink.left());
    }
    doc.setTextState(vorher);
    links[{set, i}] = l;
    return l;
}

// How far the label of point `next` keeps from the label of point `i` of
// set `set`: 50 units, or as far as the label of point i needs to end, with
// the room it keeps, before the number and the type of point `next` begin.
int labelAbstand(PlotReport &rep, int set, int i, int next) {
    if (i < 1)
        return 50;
    const std::optional<double> rechts = labelRechts(rep, set, i);
    if (!rechts)
        return 50;
    return qMax(50, static_cast<int>(std::ceil(*rechts - labelLinks(rep, set, next))));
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
        const int abstand = k > i ? labelAbstand(rep, 0, k - 1, k) : 50;
        if (x - abstand < prev)
            x = prev + abstand;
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

// Where the upright text `text` of the point at `x` goes: hanging from the
// top of the plot area, or moved down its leader line below the labels it
// would touch. Returns how far it moved, or -1 when no place is left above
// the leader's end (`h` is the text's length).
int textPlatz(PlotReport &rep, int x, const QString &text, double h) {
    PrintDoc &doc = rep.doc();
    const PlotSeite &p = rep.st.seite;
    const int T = p.clip.top, leaderEnde = p.clip.bottom - 200;
    double dy = 0;
    while (T + dy + h + 40 <= leaderEnde) {
        const QRectF ink = doc.measureInk(x - 15, T + dy, x + 50, p.clip.bottom, text);
        const QRectF leader(QPointF(x - 1, T + dy + h + 20), QPointF(x + 1, leaderEnde));
        const QRectF *hier = belegtVon(p.belegt, ink);
        if (!hier)
            hier = belegtVon(p.belegt, leader);
        if (!hier)
            return rund(dy);
        dy = qMax(dy + 1, hier->bottom() + kLuecke - T);
    }
    return -1;
}

// The upright text row of point `i` of the current series. Returns the x of
// the last point that had a text.
int textZeile(PlotReport &rep, int i, int x, int prevTextX) {
    PrintDoc &doc = rep.doc();
    PlotSeite &p = rep.st.seite;
    const QString &text = rep.st.sets[0].text[at(i)];
    if (text.isEmpty())
        return prevTextX;
    doc.setTextAngle(2700);
    doc.setTextMode(Align::Right);
    doc.setFont(rep.printFont(), 7);
    const double h = doc.measureAt(0, 0, text).bottom();
    doc.setTextColor(kSchwarz);
    const int dy = x > prevTextX + 20 ? textPlatz(rep, x, text, h) : -1;
    if (dy >= 0) {
        const int T = p.clip.top + dy;
        p.belegt.push_back(doc.measureInk(x - 15, T, x + 50, p.clip.bottom, text));
        doc.textBox(x - 15, T, x + 50, p.clip.bottom, text);
        const int oben = rund(T + h + 20);
        doc.line(x, oben, x, p.clip.bottom - 200);
        p.belegt.push_back(QRectF(QPointF(x - 1, oben), QPointF(x + 1, p.clip.bottom - 200)));
    }
    return x;
}

// Where the leader line of the label of point `i` at labelX ends below the
// station axis: 225 below it, beside the number; above the number's box when
// the number reaches it (a number of two lines, whose second stands right of
// the line).
int leaderEnde(PlotReport &rep, int set, int i, int labelX) {
    PrintDoc &doc = rep.doc();
    const TextState vorher = doc.textState();
    const LabelBoxen b = labelBoxen(rep, set, labelX);
    const LabelTeil nummer = b.teile(rep.st.sets[set], i)[0];
    const bool erreicht = !nummer.eineZeile(doc, rep.printFont()) &&
                          nummer.tinte(doc, rep.printFont()).right() >= labelX - 1;
    doc.setTextState(vorher);
    const int Y = rep.st.seite.iStationAxisY;
    return erreicht ? rund(b.nummer.top()) : Y + 225;
}

// Number, type and Res of point `i` at labelX, written upright.
void beschriftung(PlotReport &rep, int i, int set, int labelX) {
    PrintDoc &doc = rep.doc();
    const PlotSet &s = rep.st.sets[set];
    const QString &font = rep.printFont();
    const QRgb farbe = set == 0 ? kBlau : kRot;
    const LabelBoxen b = labelBoxen(rep, set, labelX);
    doc.setTextMode(Align::Left);
    doc.setTextColor(farbe);
    doc.setTextAngle(2700);
    for (const LabelTeil &t : b.teile(s, i))
        t.schreiben(doc, font);
    const double res = s.res[at(i)];
    if (res >= kFehlt)
        return;
    doc.setFont(font, 6);
    doc.setTextMode(Align::Right);
    doc.setPen(1, PenStyle::Solid, kBlau);
    QRgb zeichen = kBlau;
    if (rep.optionen().compare && set == 1) {
        doc.setPen(1, PenStyle::Solid, kRot);
        zeichen = kRot;
    }
    doc.textBox(labelX + 2, b.resOben, labelX + 100, b.resOben + 175, resText(res));
    doc.setPen(2, PenStyle::Solid, zeichen);
    Draw_Ohmzeichen(rep, labelX + 19, rund(doc.lastObject().top()));
}

// The dashed line of the protection criterion, when it is a positive number
// whose height lies in the plot area.
void schutzkriterium(PlotReport &rep) {
    const double mv = vb::Val(auswahl().Skrit);
    if (auswahl().Skrit.isEmpty() || !(mv > 0))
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
    // The page's end is settled: the resistance texts take their places
    // before the text rows look for theirs.
    if (set == 0)
        planeWiderstaende(rep);
    int prevLabelX = -100, prevTextX = -1000;
    for (int i = i0; i <= s.anzahl && s.station[at(i)] <= st.lPageEnd; ++i) {
        const int x = xVon(rep, s.station[at(i)]);
        const int abstand = i > i0 ? labelAbstand(rep, set, i - 1, i) : 50;
        int labelX = x;
        Draw_MesspunktSymbol(rep, i, set);
        doc.setPen(2, PenStyle::Solid, kSchwarz);
        if (set == 0)
            prevTextX = textZeile(rep, i, x, prevTextX);
        const bool verschoben = st.lPageScale != 0 && x < prevLabelX + abstand;
        if (verschoben)
            labelX = prevLabelX + abstand;
        const int ende = leaderEnde(rep, set, i, labelX);
        if (verschoben) {
            doc.line(labelX, ende, labelX, Y + 25);
            doc.line(labelX, Y + 25, x, Y + 10);
            doc.line(x, Y + 10, x, Y);
        } else {
            doc.line(x, ende, x, Y);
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

// The current text into the box from (left, top) to (right, fitted), a
// line higher each time it would come nearer than a blank to a current text
// written before.
void stromText(PlotReport &rep, double left, double top, double right, const QString &text) {
    PrintDoc &doc = rep.doc();
    std::vector<QRectF> &belegt = rep.st.seite.stroeme;
    QRectF ink = doc.measureInk(left, top, right, -1, text);
    const double zeile = doc.lastObject().height();
    for (int n = 0; n < 4 && belegtVon(belegt, ink, 8); ++n) {
        top -= zeile;
        ink = doc.measureInk(left, top, right, -1, text);
    }
    belegt.push_back(ink);
    doc.textBox(left, top, right, -1, text);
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
        stromText(rep, x - 60, Y - (set == 0 ? 180 : 205), x + 60, text);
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
        stromText(rep, x - 100, h - 32, x, text);
    } else if (c < 0) {
        const QRgb farbe = set == 0 && rep.optionen().compare ? kBlau : kRot;
        doc.setPen(2, PenStyle::Solid, farbe);
        doc.setTextMode(Align::Left);
        doc.setTextColor(farbe);
        pfeil(doc, x, h, 1);
        doc.setFont(font, 6);
        stromText(rep, x, h - 32, x + 100, text);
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
    const bool trennen = Programm.KundenProfil == QLatin1String("BRAMMEL") ||
                         Programm.KundenProfil == QLatin1String("HALVERIN");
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

// A section of a set as the page shows it: from point i to point e, with
// its ticks and its dimension line from tL to tR.
struct Abschnitt {
    int i = 0, e = 0;
    bool startTick = false, endTick = false, linie = false;
    int tL = 0, tR = 0;
};

std::vector<Abschnitt> abschnitte(const PlotReport &rep, int set) {
    const PlotReportState &st = rep.st;
    const PlotSet &s = st.sets[set];
    const int n = s.anzahl;
    std::vector<Abschnitt> out;
    int o = 1;
    while (true) {
        Abschnitt a;
        a.i = o;
        while (a.i <= n && s.section[at(a.i)] != 1 && s.section[at(a.i)] != 2)
            ++a.i;
        if (a.i > n || s.station[at(a.i)] > st.lPageEnd)
            return out;
        a.e = a.i + 1;
        while (a.e <= n && (s.section[at(a.e)] < 1 || s.section[at(a.e)] > 3))
            ++a.e;
        if (a.e > n)
            a.e = n;
        const qint32 si = s.station[at(a.i)], se = s.station[at(a.e)];
        const qint32 xs = qMax(si, st.lPageStart);
        qint32 xe = qMin(qMin(se, st.lPageEnd), s.station[at(n)]);
        a.startTick = si >= st.lPageStart && si <= st.lPageEnd;
        a.endTick = se >= st.lPageStart && se <= st.lPageEnd;
        if (a.endTick)
            xe = se;
        a.linie = xe >= st.lPageStart;
        if (a.linie) {
            a.tL = xVon(rep, xs) + 5;
            a.tR = xVon(rep, xe) - 5;
        }
        out.push_back(a);
        if (a.e < n && a.i < n)
            o = a.e;
        else
            return out;
    }
}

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

// The coating resistance text of the "U" section ending at point e.
QString widerstandsText(const PlotSet &s, int e) {
    const double J = Schutzstromdichte(s, e);
    if (J > 0) {
        const double R = Umhuellungswiderstand(s, e) / J * -1000;
        if (R > 0)
            return vb::Format(R, QStringLiteral("0.00 k"));
    }
    return QStringLiteral("??? k");
}

// One resistance text beside a tick: the value box from `links` to
// `rechts`, the ohm sign at `ohmX` and the unit box up to `einheitRechts`,
// all `dy` further down than their places under the dimension line.
struct Gruppe {
    int links, rechts, ohmX, einheitRechts;
};

Gruppe gruppeVon(const Abschnitt &a, bool ende, int set) {
    const int in = set == 0 ? 0 : 25;
    if (!ende)
        return {a.tL + in + 10, a.tL + in + 50, a.tL + in + 30, a.tL + in + 50};
    return {a.tR - in - 40, a.tR - in - 10, a.tR - in - 20, a.tR - in + 50};
}

void gruppenSchrift(PlotReport &rep) {
    PrintDoc &doc = rep.doc();
    doc.setAlign(Align::Centre, false, false, false);
    doc.setFont(rep.printFont(), 7);
    doc.setTextAngle(2700);
}

// The rectangle the glyphs of a group cover (the text state set).
QRectF gruppenTinte(PlotReport &rep, const Gruppe &g, const QString &text, int dy) {
    PrintDoc &doc = rep.doc();
    const int T = rep.st.seite.clip.top + dy, B = rep.st.seite.clip.bottom;
    doc.setTextMode(Align::Right);
    QRectF r = doc.measureInk(g.links, T + 45, g.rechts, B, text);
    r = r.united(QRectF(QPointF(g.ohmX - 13, T + 24), QPointF(g.ohmX, T + 40)));
    doc.setTextMode(Align::Left);
    return r.united(doc.measureInk(g.links, T - 40, g.einheitRechts, T + 15,
                                   QString::fromUtf8("x m²")));
}

void widerstandsGruppe(PlotReport &rep, const Gruppe &g, const QString &text, int dy) {
    PrintDoc &doc = rep.doc();
    const int T = rep.st.seite.clip.top + dy, B = rep.st.seite.clip.bottom;
    doc.setTextMode(Align::Right);
    doc.textBox(g.links, T + 45, g.rechts, B, text);
    Draw_Ohmzeichen(rep, g.ohmX, T + 40);
    doc.setTextMode(Align::Left);
    doc.textBox(g.links, T - 40, g.einheitRechts, T + 15, QString::fromUtf8("x m²"));
}

// The values of section `a` of set `set`.
void abschnittsWerte(PlotReport &rep, int set, const Abschnitt &a) {
    PrintDoc &doc = rep.doc();
    const PlotReportState &st = rep.st;
    const PlotSet &s = st.sets[set];
    const int G = set == 0 ? 0 : -40, T = st.seite.clip.top;
    const QRgb farbe = set == 0 ? kSchwarz : kRot;
    const double J = Schutzstromdichte(s, a.e);
    if (a.tR - a.tL > 160) {
        doc.setTextColor(farbe);
        doc.setAlign(Align::Centre, false, false, false);
        doc.setFont(rep.printFont(), 7);
        const QString dichte = J < 0 ? QString::fromUtf8("??? mA/m²")
                                     : vb::Format(J * 1000, QString::fromUtf8("0.00 µA / m²"));
        // One line above the dimension line, smaller where the line is shorter.
        doc.textLine(a.tL, T - 80 + G, a.tR, dichte);
    }
    if (s.section[at(a.i)] != 1)
        return;
    const QString text = widerstandsText(s, a.e);
    gruppenSchrift(rep);
    doc.setTextColor(farbe);
    const auto &versatz = st.seite.widerstandVersatz;
    for (const bool ende : {false, true}) {
        const int punkt = ende ? a.e : a.i;
        if (ende ? s.station[at(a.e)] > st.lPageEnd : s.station[at(a.i)] < st.lPageStart)
            continue;
        const auto it = versatz.find({set, punkt, ende});
        widerstandsGruppe(rep, gruppeVon(a, ende, set), text, it == versatz.end() ? 0 : it->second);
    }
    doc.setTextAngle(0);
}

}  // namespace

void planeWiderstaende(PlotReport &rep) {
    PlotSeite &p = rep.st.seite;
    p.widerstaendeGeplant = true;
    gruppenSchrift(rep);
    const int unten = p.clip.bottom - 200;
    for (const int set : {1, 0}) {
        if (set == 1 && !rep.optionen().compare)
            continue;
        const PlotSet &s = rep.st.sets[set];
        for (const Abschnitt &a : abschnitte(rep, set)) {
            if (!a.linie || s.section[at(a.i)] != 1)
                continue;
            const QString text = widerstandsText(s, a.e);
            for (const bool ende : {false, true}) {
                const int punkt = ende ? a.e : a.i;
                if (ende ? s.station[at(a.e)] > rep.st.lPageEnd
                         : s.station[at(a.i)] < rep.st.lPageStart)
                    continue;
                // Down its tick to the first place where it touches no other.
                const Gruppe g = gruppeVon(a, ende, set);
                int dy = 0;
                QRectF r = gruppenTinte(rep, g, text, dy);
                for (const QRectF *hier = belegtVon(p.belegt, r); hier && r.bottom() < unten;
                     hier = belegtVon(p.belegt, r)) {
                    dy += qMax(1, rund(hier->bottom() + kLuecke - r.top()));
                    r = gruppenTinte(rep, g, text, dy);
                }
                p.widerstandVersatz[{set, punkt, ende}] = dy;
                p.belegt.push_back(r);
            }
        }
    }
    rep.doc().setTextAngle(0);
}

void Draw_Stromdichte(PlotReport &rep, int set) {
    PrintDoc &doc = rep.doc();
    if (!rep.st.seite.widerstaendeGeplant)
        planeWiderstaende(rep);
    const int G = set == 0 ? 0 : -40, T = rep.st.seite.clip.top;
    for (const Abschnitt &a : abschnitte(rep, set)) {
        doc.setPen(2, PenStyle::Solid, set == 0 ? kSchwarz : kRot);
        if (a.startTick)
            abschnittsTick(rep, set, a.i, 1);
        if (a.endTick)
            abschnittsTick(rep, set, a.e, -1);
        if (a.linie) {
            doc.line(a.tL, T - 50 + G, a.tR, T - 50 + G);
            abschnittsWerte(rep, set, a);
        }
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
