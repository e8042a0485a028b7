/*
 * Paints the whole measurement chart onto a ChartCanvas, from background and frame to axes, grids
 * and series. Graphic_Draw runs the steps in a fixed order, because they hand results on through
 * ZeichenState: the legend and unit captions settle whether there is a right axis, the value axis
 * records where the zero line lies, and the value grid then leaves that line out. The first series
 * pass works out the x positions of the points and the later passes reuse them. Within a pass,
 * points are thinned, clipped to the plot and collected in Striche, which joins strokes into pixel
 * rectangles before handing them to the canvas. Coordinates are twips until Striche or the canvas
 * turns them into device pixels.
 */
#include "chart/ChartZeichnen.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "chart/ChartState.h"
#include "platform/Vb.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

namespace grafik {

namespace {

constexpr QRgb kSchwarz = 0xff000000;
// Every tick loop stops after this many passes.
constexpr int kHoechstensDurchlaeufe = 10000;

qint32 rund32(double v) {
    if (std::isnan(v))
        return 0;
    return qint32(std::nearbyint(std::clamp<double>(v, std::numeric_limits<qint32>::min(),
                                                    std::numeric_limits<qint32>::max())));
}

// Saturates at the 32-bit limits instead of wrapping.
qint32 auf32(qint64 v) {
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

bool istSelvaro() {
    return Programm.KundenProfil == QLatin1String("SELVARO_CV");
}

// Strokes of one series: gathered in device pixels and drawn in one call,
// or each drawn at once.
class Striche {
public:
    // `punkte` only sizes the reservations and does not limit how many strokes may follow.
    Striche(ChartCanvas &c, QRgb farbe, bool einzeln, int punkte)
        : m_c(c), m_farbe(farbe), m_einzeln(einzeln) {
        // A device point stands for one twip position only when no position
        // falls on half a pixel, that is when both pixel sizes are odd whole
        // numbers; only then are repeated markers left out.
        const float p = c.sngPixelX();
        // With 15 twips per pixel in both directions this holds, since half a pixel is 7.5 twips
        // and no whole twip position falls there. With 12 it does not, so markers are then drawn
        // without the duplicate check.
        m_markenMerken = !einzeln && p == std::floor(p) && int(p) % 2 == 1 && c.lPixelY() % 2 == 1;
        if (m_markenMerken)
            m_marken.reserve(punkte);
        if (!einzeln)
            m_rechtecke.reserve(punkte * 4);
    }
    // Flushes what is still gathered. After an explicit abschliessen() the lists are empty, so
    // nothing is drawn twice.
    ~Striche() { abschliessen(); }

    void linie(double x1, double y1, double x2, double y2) {
        if (m_einzeln)
            m_c.linie(x1, y1, x2, y2, m_farbe);
        else
            pixel(m_c.px(x1), m_c.py(y1), m_c.px(x2), m_c.py(y2));
    }

    // A segment wholly inside the plot: within one device column it joins
    // the vertical run of the segments before it.
    void innen(qint32 x1, qint32 y1, qint32 x2, qint32 y2) {
        if (m_einzeln) {
            m_c.linie(x1, y1, x2, y2, m_farbe);
            return;
        }
        const int s1 = m_c.px(x1), s2 = m_c.px(x2);
        if (s1 != s2) {
            pixel(s1, m_c.py(y1), s2, m_c.py(y2));
            return;
        }
        // The run grows when the new rows overlap it or touch it. A run over rows 10 to 14 takes
        // in a segment over rows 15 to 20 and becomes 10 to 20; one over rows 16 to 20 would leave
        // row 15 uncovered and starts a new run.
        const int a = std::min(m_c.py(y1), m_c.py(y2)), b = std::max(m_c.py(y1), m_c.py(y2));
        if (m_lauf && m_laufSpalte == s1 && a <= m_laufBis + 1 && b >= m_laufVon - 1) {
            m_laufVon = std::min(m_laufVon, a);
            m_laufBis = std::max(m_laufBis, b);
            return;
        }
        // Another column or a gap: the old run has to be stored before its fields are overwritten.
        laufAbschliessen();
        m_lauf = true;
        m_laufSpalte = s1;
        m_laufVon = a;
        m_laufBis = b;
    }

    // False when a marker was drawn at this device point already.
    bool neueMarke(qint32 x, qint32 y) {
        if (!m_markenMerken)
            return true;
        // Column in the upper half, row in the lower half. The casts through quint32 keep a
        // negative row from spreading its sign bits into the column half.
        const quint64 k = (quint64(quint32(m_c.px(x))) << 32) | quint32(m_c.py(y));
        if (m_marken.contains(k))
            return false;
        m_marken.insert(k);
        return true;
    }

    // The open run must be closed first, because that adds its rectangle to the list drawn next.
    // Clearing both lists lets the object be flushed again without repeating strokes.
    void abschliessen() {
        laufAbschliessen();
        if (!m_rechtecke.empty())
            m_c.pixelRechtecke(m_rechtecke, m_farbe);
        if (!m_linien.isEmpty())
            m_c.pixelLinien(m_linien, m_farbe);
        m_rechtecke.clear();
        m_linien.clear();
    }

private:
    // A stroke in device pixels: one along a row or a column is the
    // rectangle of its pixels, a slanted one stays a line.
    void pixel(int a, int b, int c, int d) {
        // A stroke of a single pixel also lands here, as a row one pixel wide. Short 45-degree
        // strokes, such as the sides of a diamond marker, become single pixels; longer or
        // differently slanted ones are left to the canvas as lines.
        if (b == d)
            zeile(std::min(a, c), std::max(a, c), b);
        else if (a == c)
            m_rechtecke.push_back(QRect(a, std::min(b, d), 1, std::abs(d - b) + 1));
        else if (std::abs(c - a) == std::abs(d - b) && std::abs(c - a) <= 8)
            diagonale(a, b, c, d);
        else
            m_linien.append(QLine(a, b, c, d));
    }
    // A row of pixels; joins the rectangle before it when that spans the
    // same columns and ends on the row above or begins on the row below.
    void zeile(int von, int bis, int y) {
        // Only the last rectangle is compared, so the order of the rows matters. A filled square
        // around row 100 sends rows 99, 98, 101, 102 and 100, which end up as two rectangles: 98
        // to 99 and 100 to 102.
        if (!m_rechtecke.empty()) {
            QRect &r = m_rechtecke.back();
            if (r.left() == von && r.right() == bis) {
                if (r.bottom() + 1 == y) {
                    r.setBottom(y);
                    return;
                }
                if (r.top() - 1 == y) {
                    r.setTop(y);
                    return;
                }
            }
        }
        // Built from two corner points, both included, so right() gives back `bis` and the
        // comparison above works for the next row.
        m_rechtecke.push_back(QRect(QPoint(von, y), QPoint(bis, y)));
    }
    // A short line at 45 degrees: one pixel per row, both ends included.
    void diagonale(int a, int b, int c, int d) {
        const int sx = c > a ? 1 : -1, sy = d > b ? 1 : -1;
        for (int i = 0; i <= std::abs(c - a); ++i)
            m_rechtecke.push_back(QRect(a + i * sx, b + i * sy, 1, 1));
    }
    // The row span includes both ends, hence the + 1: rows 10 to 14 make a height of 5.
    void laufAbschliessen() {
        if (m_lauf)
            m_rechtecke.push_back(QRect(m_laufSpalte, m_laufVon, 1, m_laufBis - m_laufVon + 1));
        m_lauf = false;
    }

    // Held by reference, so the canvas must outlive this object, including its destructor.
    ChartCanvas &m_c;
    QRgb m_farbe;
    bool m_einzeln;
    bool m_markenMerken = false;
    QVector<QLine> m_linien;
    // Rows, vertical strokes, short diagonals and closed runs waiting for abschliessen().
    std::vector<QRect> m_rechtecke;
    // True while a vertical run is open; the three values below mean something only then. They are
    // device pixels, with both end rows included.
    bool m_lauf = false;
    int m_laufSpalte = 0, m_laufVon = 0, m_laufBis = 0;
    // Device points that already carry a marker, packed as in neueMarke().
    QSet<quint64> m_marken;
};

// Sends the strokes of one marker to `z`, in twips around (x, y), with p and q as the pixel width
// and height. Taking the target as a parameter lets the same shapes go straight to the canvas for
// the legend or into a series' batch.
template <class Ziel>
void marke(Ziel &z, int art, double x, double y, float p, double q) {
    switch (art) {
    // Five rows from two pixels above to two below, each reaching two pixels to both sides. The
    // middle row comes last, next to the row below it, so that the batch can join them.
    case 1:
        z(x - 2 * p, y - q, x + 2 * p, y - q);
        z(x - 2 * p, y - 2 * q, x + 2 * p, y - 2 * q);
        z(x - 2 * p, y + q, x + 2 * p, y + q);
        z(x - 2 * p, y + 2 * q, x + 2 * p, y + 2 * q);
        z(x - 2 * p, y, x + 2 * p, y);
        break;
    // The same five rows, but the top and bottom ones reach only one pixel to each side, which
    // cuts the corners.
    case 2:
        z(x - 2 * p, y - q, x + 2 * p, y - q);
        z(x - p, y - 2 * q, x + p, y - 2 * q);
        z(x - 2 * p, y + q, x + 2 * p, y + q);
        z(x - p, y + 2 * q, x + p, y + 2 * q);
        z(x - 2 * p, y, x + 2 * p, y);
        break;
    // Four slanted sides joining the points three pixels left, above, right and below the centre;
    // the inside stays open.
    case 3:
        z(x - 3 * p, y, x, y - 3 * q);
        z(x, y - 3 * q, x + 3 * p, y);
        z(x + 3 * p, y, x, y + 3 * q);
        z(x, y + 3 * q, x - 3 * p, y);
        break;
    default: break;
    }
}

}  // namespace

// One instance for the whole program, created on first use, so its values outlast a single
// drawing.
ZeichenState &zeichenZustand() {
    static ZeichenState z;
    return z;
}

// Numbers outside 1 to 9 give black instead of reading past the table.
QRgb reihenFarbe(int art) {
    static const QRgb farben[] = {qRgb(0, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 96),
                                  qRgb(96, 0, 0),    qRgb(0, 255, 0),   qRgb(0, 128, 255),
                                  qRgb(255, 0, 255), qRgb(127, 127, 0), qRgb(0, 128, 128)};
    return art >= 1 && art <= 9 ? farben[art - 1] : kSchwarz;
}

// Qt counts Monday as 1 and Sunday as 7, so % 7 turns Sunday into 0. If 1 January is a Wednesday
// the offset is 3: Saturday 4 January gives (3 + 3) / 7 + 1 = 1, and Sunday 5 January gives (4 +
// 3) / 7 + 1 = 2.
int kalenderWoche(const QDate &tag) {
    const int ersterWochentag = QDate(tag.year(), 1, 1).dayOfWeek() % 7;  // Sunday 0
    return (tag.dayOfYear() - 1 + ersterWochentag) / 7 + 1;
}

QString wochentagName(const QDate &tag) {
    static const char *const namen[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                        "Donnerstag", "Freitag", "Samstag"};
    return QString::fromLatin1(namen[tag.dayOfWeek() % 7]);
}

// Draws at once, without clipping to the plot, which the legend needs because its samples lie
// outside it.
void Graphic_DrawPointMarker(ChartCanvas &c, int art, qint32 x, qint32 y, QRgb farbe) {
    auto ziel = [&](double x1, double y1, double x2, double y2) { c.linie(x1, y1, x2, y2, farbe); };
    marke(ziel, art, x, y, c.sngPixelX(), c.lPixelY());
}

namespace {

// The first point the series of this pass visit: one before the window, so
// that the segment entering it is drawn.
qint32 ersterPunkt(const ChartAnsicht &a, const ChartDaten &d) {
    // Indexes start at 1. If point 5 is the first not before the window, 4 is returned; if point 1
    // already is, 1. When the whole series lies before the window the scan stops at the last point
    // and the one before it is returned.
    qint32 i = 1;
    while (d.ChartDatum(i) < a.dFensterVon && i < d.ChartAnzahl)
        ++i;
    return i > 1 ? i - 1 : i;
}

// A comment label at x and its guide line down to the plot's lower edge.
void kommentarZeichnen(ChartCanvas &c, Striche &s, const ClipRect &r, qint32 x,
                       const QString &text) {
    // The label position is in device pixels, the guide line in twips. Both move down with the
    // text length: for 10 characters the label is placed 52 pixels below the plot's top edge and
    // the line starts at 55.
    const qint32 len = qint32(text.size());
    const double pY = c.lPixelY();
    const int lx = int(std::nearbyint(double(x) / double(c.sngPixelX()) - 5));
    const int ly = int(std::nearbyint(len * 4.2 + 10 + double(r.top) / pY));
    c.kommentar(lx, ly, text, reihenFarbe(9));
    s.linie(x, r.top + 10 * pY + 4.5 * len * pY, x, r.bottom);
}

}  // namespace

// Walks the points once, from the one before the window to the first one past its end. When
// bChartXPosGueltig is set, the start index and x positions of an earlier pass are reused, so view
// and data must be unchanged since then; Graphic_Draw clears the flag before its first pass.
void Graphic_DrawSeries(ChartCanvas &c, int art, const ChartAnsicht &a, const ChartDaten &d,
                        const ZeichenEingaben &e, ZeichenState &z) {
    const ChartPlotRect &p = a.PlotRect;
    ClipRect &r = z.clip;
    // Set before the empty-data return, so the clip rectangle matches the current plot even when
    // there are no points.
    r = ClipRect{p.Links, p.Links + p.Breite, p.Oben, p.Y0};
    if (d.ChartAnzahl <= 0)
        return;
    const bool gueltig = z.bChartXPosGueltig;
    qint32 i = gueltig ? z.lChartErsterPunkt : ersterPunkt(a, d);
    z.lChartErsterPunkt = i;
    const QRgb farbe = reihenFarbe(art);
    Striche s(c, farbe, e.einzelStriche, d.ChartAnzahl - i + 1);
    bool stiftUnten = false;
    // lastX and lastY hold the clipped end of the last segment handled and serve the thinning;
    // vorX and vorY hold the unclipped previous point, where the next segment starts.
    qint32 lastX = 9999, lastY = 0, letzterKommentar = -9999;
    qint32 vorX = 0, vorY = 0;
    // Series 5 is scaled up tenfold unless bChartACZehntel is set. The product is formed in 64
    // bits and then saturated, so a large raw value cannot overflow.
    const bool zehnfach = art == 5 && !d.bChartACZehntel;
    auto markeZiel = [&s](double x1, double y1, double x2, double y2) { s.linie(x1, y1, x2, y2); };
    for (;;) {
        qint32 x;
        if (gueltig) {
            x = z.ChartXPos[size_t(i)];
        } else {
            x = Graphic_DateToX(a, d.ChartDatum(i));
            z.ChartXPos[size_t(i)] = x;
        }
        // Labels need more than 7 pixels between them; with 15 twips per pixel, one 105 twips
        // after the last label is still left out.
        if (art == 9 && e.kommentare && !d.ChartKommentar(i).isEmpty() &&
            double(x) - letzterKommentar > 7 * double(c.sngPixelX())) {
            kommentarZeichnen(c, s, r, x, d.ChartKommentar(i));
            letzterKommentar = x;
        }
        // Series 9 has no values of its own. Treating its points as empty keeps the pen up, so
        // that pass draws nothing but comment labels.
        const qint32 roh = art == 9 ? kLeer : d.ChartWerte(art, i);
        if (roh == kLeer) {
            // A missing value lifts the pen: the next value starts afresh instead of being joined
            // across the gap.
            stiftUnten = false;
        } else {
            const qint32 y = Graphic_ValueToY(a, zehnfach ? auf32(qint64(roh) * 10) : roh);
            // A point 0 to 9 twips right of and below the last end is not drawn, but becomes the
            // start of the next segment. After an end at (1000, 500), the point (1006, 503) is
            // skipped and the following segment starts there. The differences are 64-bit, as y may
            // sit at the 32-bit limits.
            const qint64 dx = qint64(x) - lastX, dy = qint64(y) - lastY;
            if (dx >= 0 && dx < 10 && dy >= 0 && dy < 10) {
                vorX = x;
                vorY = y;
            } else {
                // With the pen up the segment starts at its own end, so an isolated value still
                // leaves a dot and its marker.
                if (!stiftUnten) {
                    vorX = x;
                    vorY = y;
                }
                // Clipping works on copies. vorX and vorY keep the true point, or the next segment
                // would set out from the plot edge with a wrong slope.
                qint32 x1 = vorX, y1 = vorY, x2 = x, y2 = y;
                ClipLineX(r, x1, y1, x2, y2);
                ClipLineY(r, x1, y1, x2, y2);
                lastX = x2;
                lastY = y2;
                // Drops segments lying wholly below, above or left of the plot; y grows downwards,
                // so `bottom` is the larger value.
                if ((y1 <= r.bottom || y2 <= r.bottom) && (y1 >= r.top || y2 >= r.top) &&
                    (x1 >= r.left || x2 >= r.left)) {
                    // Only segments with both ends in the plot may join a vertical run.
                    if (r.enthaelt(x1, y1) && r.enthaelt(x2, y2))
                        s.innen(x1, y1, x2, y2);
                    else
                        s.linie(x1, y1, x2, y2);
                }
                // The marker belongs to the segment's end. The plot test comes first, so points
                // outside are not remembered as marked. Series 1, 2 and 5 get kind 1, series 3 and
                // 4 kind 2, the others kind 3, as in the legend's three groups.
                if (r.enthaelt(x2, y2) && s.neueMarke(x2, y2))
                    marke(markeZiel,
                          art <= 2 || art == 5 ? 1
                          : art <= 4           ? 2
                                               : 3,
                          x2, y2, c.sngPixelX(), c.lPixelY());
                stiftUnten = true;
                vorX = x;
                vorY = y;
            }
        }
        // The test looks at the current point, so the first point after the window is still
        // visited and the segment leaving the plot gets drawn.
        if (d.ChartDatum(i) <= a.dFensterBis && i + 1 <= d.ChartAnzahl)
            ++i;
        else
            break;
    }
    s.abschliessen();
    // Set only once the loop has stored an x for each visited point; with no data the early return
    // leaves the flag as it was.
    z.bChartXPosGueltig = true;
}

namespace {

// What the helpers share during one Graphic_Draw call. `unten` is the height of the time axis
// line, `y0` the lower edge of the plot, where the value axes end. It holds references, so it must
// not outlive that call.
struct Rahmen {
    ChartCanvas &c;
    const ChartAnsicht &a;
    double p;  // one pixel across, twips
    double q;  // one pixel down, twips
    qint32 links, rechts, unten, oben, y0;
};

// The title: the sensor's serial, then area, object, point number and
// location. Where it is wider than `platz` (twips) the free texts give way,
// cut at their ends with "…": the location first, then the object's and the
// area's name; serial and point number stay whole.
QString titelZeile(ChartCanvas &c, double platz, Schrift f) {
    // The names are copied into `frei`, so shortening them leaves the selection untouched.
    const Selection &sel = auswahl();
    std::array<QString, 3> frei = {sel.BereichName, sel.SObjektName, sel.MPOrt};
    const auto zusammen = [&] {
        QString t;
        if (sel.Serial != 0)
            t = QStringLiteral("Sensor: ") + QString::number(sel.Serial);
        // Tests the full area name, not the shortened copy. Without an area the title is just the
        // serial, or empty if that is 0 too.
        if (!sel.BereichName.isEmpty())
            t += QStringLiteral("       Bereich: ") + frei[0] + QStringLiteral("     Objekt: ") +
                 frei[1] + QStringLiteral("     Messpunkt: ") + sel.MPNummer +
                 QStringLiteral("   ") + frei[2];
        return t;
    };
    const QChar punkte(0x2026);
    for (int i = 2; i >= 0; --i)
        while (c.textBreite(zusammen(), f) > platz && frei[size_t(i)].size() > 1) {
            // The first cut swaps the last letter for "…", later ones remove a letter and the mark
            // and add the mark again: "Halle" becomes "Hall…", then "Hal…". A text ends as "…"
            // alone, whose length of 1 stops the loop.
            QString &s = frei[size_t(i)];
            s.chop(s.endsWith(punkte) ? 2 : 1);
            s += punkte;
        }
    return zusammen();
}

// Besides drawing, this gives z.bRechteAchse its first value, so it has to run before einheiten()
// and wertAchse().
void legende(Rahmen &f, ZeichenState &z) {
    ChartCanvas &c = f.c;
    const Schrift acht{8, false};
    const double lx = f.a.PlotRect.LegendeX, ly = f.a.PlotRect.LegendeY;
    const bool selvaro = istSelvaro();
    c.text(lx - 140 * f.p, ly, selvaro ? QStringLiteral("Sensor 1:") : QStringLiteral("Potential:"),
           Ausrichtung::LinksOben, acht, kSchwarz);
    // The title line at the top of the picture, above the legend: it ends
    // 15 px left of the right plot edge and starts inside the picture.
    const Schrift fett{8, true};
    // The 20 pixels are the two margins used below, 5 on the left and 15 on the right. If the
    // uncut parts alone are too wide, the max() keeps the start in the picture.
    const QString titel = titelZeile(c, f.rechts - 20 * f.p, fett);
    if (!titel.isEmpty()) {
        const double x = std::max(double(5 * f.p), f.rechts - 15 * f.p - c.textBreite(titel, fett));
        c.text(x, kTitelObenPx * f.q, titel, Ausrichtung::LinksOben, fett, kSchwarz);
    }
    c.linie(lx - 135 * f.p, ly + 20 * f.q, lx - 105 * f.p, ly + 20 * f.q, kSchwarz);
    Graphic_DrawPointMarker(c, 1, rund32(lx - 120 * f.p), rund32(ly + 20 * f.q), kSchwarz);
    const QString gruppe2 = selvaro                     ? QStringLiteral("Sensor 2:")
                            : auswahl().Korrosionsmeter ? QStringLiteral("Korrosion:")
                                                        : QStringLiteral("Spannung:");
    c.text(lx + 20 * f.p, ly, gruppe2, Ausrichtung::LinksOben, acht, kSchwarz);
    c.linie(lx + 25 * f.p, ly + 20 * f.q, lx + 55 * f.p, ly + 20 * f.q, kSchwarz);
    Graphic_DrawPointMarker(c, 2, rund32(lx + 40 * f.p), rund32(ly + 20 * f.q), kSchwarz);
    QString gruppe3;
    // The third group has a right-hand axis only when it is not showing the sensor's values.
    if (chartState().bGrafikSensor) {
        gruppe3 = QStringLiteral("Mikro:");
        z.bRechteAchse = false;
    } else {
        gruppe3 = selvaro ? QStringLiteral("Batterie:") : QStringLiteral("Strom:");
        z.bRechteAchse = true;
    }
    c.text(lx + 160 * f.p, ly, gruppe3, Ausrichtung::LinksOben, acht, kSchwarz);
    c.linie(lx + 160 * f.p, ly + 20 * f.q, lx + 190 * f.p, ly + 20 * f.q, kSchwarz);
    Graphic_DrawPointMarker(c, 3, rund32(lx + 175 * f.p), rund32(ly + 20 * f.q), kSchwarz);
}

// Must run after legende() and before wertAchse(): it withdraws the right axis again when none of
// boxes 6 to 8 is ticked.
void einheiten(Rahmen &f, const ChartDaten &d, const ZeichenEingaben &e, ZeichenState &z) {
    ChartCanvas &c = f.c;
    const Schrift acht{8, false};
    const auto txt = [&](double x, double y, const char *s) {
        c.text(x, y, QString::fromLatin1(s), Ausrichtung::LinksOben, acht, kSchwarz);
    };
    const double L = f.links, O = f.oben, R = f.rechts, p = f.p, q = f.q;
    // Without the AC box "DC" stands alone; with it, "DC" moves 10 pixels left to make room for
    // the second caption.
    if (!e.kasten[2]) {
        txt(L - 30 * p, O - 40 * q, "DC");
        txt(L - 30 * p, O - 25 * q, "[V]");
        c.linie(L - 35 * p, O - 25 * q, L - 12 * p, O - 25 * q, kSchwarz);
    } else {
        txt(L - 40 * p, O - 40 * q, "DC");
        txt(L - 40 * p, O - 25 * q, "[V]");
        c.linie(L - 45 * p, O - 25 * q, L - 22 * p, O - 25 * q, kSchwarz);
        txt(L - 10 * p, O - 40 * q, "  AC");
        txt(L - 10 * p, O - 25 * q, d.bChartACZehntel ? "10x[V]" : "  [V]");
        c.linie(L - 12 * p, O - 25 * q, L + 23 * p, O - 25 * q, kSchwarz);
    }
    if (z.bRechteAchse && (e.kasten[6] || e.kasten[7] || e.kasten[8])) {
        txt(R + 22 * p, O - 40 * q, " I");
        txt(R + 20 * p, O - 25 * q, "[A]");
        c.linie(R + 15 * p, O - 25 * q, R + 38 * p, O - 25 * q, kSchwarz);
    } else {
        z.bRechteAchse = false;
    }
}

void zeitAchse(Rahmen &f) {
    ChartCanvas &c = f.c;
    const ChartAnsicht &a = f.a;
    const Schrift acht{8, false};
    QDateTime t = Graphic_AlignTick(Graphic_XToDate(a, f.links, a.lZeitTeilung), a.lZeitTeilung);
    qint32 x = Graphic_DateToX(a, t);
    // Right ends of the last time and date label drawn; the start values lie far enough left for
    // the first label.
    qint64 zeitEnde = -9999, datumEnde = -9999;
    QString letztesDatum;
    for (int n = 0; x <= f.rechts + 20 && n < kHoechstensDurchlaeufe; ++n) {
        if (x >= f.links) {
            c.linie(x, f.unten + 4 * f.q, x, f.unten - 5 * f.q, kSchwarz);
            const QString zeit = t.toString(QStringLiteral("HH:mm"));
            qint64 w = qint64(std::nearbyint(c.textBreite(zeit, acht) / 2.0));
            // w is half the label's width, as labels are centred on x. If the last one ended at
            // 1200 and w is 200, the next needs x above 1420. From 2592000 seconds (30 days)
            // between ticks, times are left out.
            if (a.lZeitTeilung < 2592000 && zeitEnde + 1.1 * w < x) {
                c.text(x, f.unten + 6 * f.q, zeit, Ausrichtung::MitteOben, acht, kSchwarz);
                zeitEnde = x + w;
            }
            const QString datum = t.toString(Programm.sDateFormat);
            w = qint64(std::nearbyint(c.textBreite(datum, acht) / 2.0));
            // letztesDatum changes only when a date is really drawn, so one skipped for lack of
            // room is tried again at the next tick of that day.
            if (datum != letztesDatum && datumEnde + 1.1 * w < x) {
                c.text(x, f.unten + 18 * f.q, datum, Ausrichtung::MitteOben, acht, kSchwarz);
                letztesDatum = datum;
                // From 604800 seconds (a week) between ticks, the week number replaces the
                // weekday.
                const QString zeile3 =
                    a.lZeitTeilung < 604800
                        ? wochentagName(t.date())
                        : QStringLiteral("KW ") + QString::number(kalenderWoche(t.date()));
                c.text(x, f.unten + 32 * f.q, zeile3, Ausrichtung::MitteOben, acht, kSchwarz);
                datumEnde = x + w;
            }
        }
        // Aligned again after each step. If that does not move time forward the loop ends, rather
        // than drawing the same tick until the pass limit.
        const QDateTime weiter = Graphic_AlignTick(t.addSecs(a.lZeitTeilung), a.lZeitTeilung);
        if (weiter <= t)
            break;
        t = weiter;
        x = Graphic_DateToX(a, t);
    }
}

void zeitRaster(Rahmen &f, QRgb grau) {
    ChartCanvas &c = f.c;
    const ChartAnsicht &a = f.a;
    // lZeitTeilung is a divisor below, and a step of 0 or less would not advance.
    if (a.lZeitTeilung <= 0 || a.lZeitRaster <= 0)
        return;
    const QDateTime basis = rasterBasis();
    // floor() puts the start at or before the window, also for dates before the base. 7500 seconds
    // after the base with a spacing of 3600 gives n = 2, a start at 7200.
    const qint64 n = qint64(std::floor(double(sekunden(basis, a.dFensterVon)) / a.lZeitTeilung));
    QDateTime t = Graphic_AlignTick(basis.addSecs(n * a.lZeitTeilung), a.lZeitTeilung);
    qint32 x = Graphic_DateToX(a, t);
    for (int k = 0; x <= f.rechts && k < kHoechstensDurchlaeufe; ++k) {
        if (x >= f.links) {
            c.linie(x, f.unten + 2 * f.q, x, f.unten - 3 * f.q, kSchwarz);
            // No grid line on the left edge, where the value axis already runs.
            if (x > f.links)
                c.linie(x, f.unten - 10 * f.q, x, f.oben, grau, true);
        }
        const QDateTime weiter = Graphic_AlignTick(t.addSecs(a.lZeitRaster), a.lZeitRaster);
        if (weiter <= t)
            break;
        t = weiter;
        x = Graphic_DateToX(a, t);
    }
}

// Values are kept in millionths, so 1250000 stands for 1.25. A visible span under 0.05 gets three
// decimals, as neighbouring labels could otherwise read the same.
QString wertText(qint64 v, qint32 spanne) {
    return vb::Format(double(v) / 1000000.0,
                      spanne < 50000 ? QStringLiteral("0.000") : QStringLiteral("0.00"));
}

// Calls f(v, y) for the multiples v of `schritt` from below lWertVon up to
// the plot's upper edge whose y lies on the plot.
template <class F>
void wertSchritte(const Rahmen &f, qint32 schritt, F amSchritt) {
    const ChartAnsicht &a = f.a;
    if (schritt <= 0)
        return;
    // floor() also rounds negative values down: from -250000 with a step of 100000 it starts at
    // -300000. v is 64-bit, so adding steps cannot overflow near the 32-bit limits.
    qint64 v = qint64(std::floor(double(a.lWertVon) / schritt)) * schritt;
    qint32 y = Graphic_ValueToY(a, auf32(v));
    for (int n = 0; y >= f.oben && n < kHoechstensDurchlaeufe; ++n) {
        if (y <= f.y0)
            amSchritt(v, y);
        v += schritt;
        y = Graphic_ValueToY(a, auf32(v));
    }
}

void wertAchse(Rahmen &f, const ChartDaten &d, ZeichenState &z) {
    ChartCanvas &c = f.c;
    const Schrift acht{8, false};
    // Reset first, so a zero line from an earlier drawing does not suppress a grid line in this
    // one.
    z.lNullLinieY = 0;
    wertSchritte(f, f.a.lWertTeilung, [&](qint64 v, qint32 y) {
        c.linie(f.links - 4 * f.p, y, f.links + 5 * f.p, y, kSchwarz);
        if (z.bRechteAchse)
            c.linie(f.rechts - 4 * f.p, y, f.rechts + 5 * f.p, y, kSchwarz);
        if (v == 0) {
            c.linie(f.links, y, f.rechts, y, kSchwarz);
            z.lNullLinieY = y;
        }
        const QString s = wertText(v, f.a.lWertSpanne);
        const qint32 h = rund32(c.textHoehe(s, acht) / 2.0);
        c.text(f.links - 35 * f.p, y - h, s, Ausrichtung::LinksOben, acht, kSchwarz);
        // The right axis reuses the left one's ticks. With bChartStromZehntel its numbers are ten
        // times larger: v = 500000 reads 5 instead of 0.5.
        if (z.bRechteAchse) {
            const QString r =
                d.bChartStromZehntel ? vb::FormatGeneral(10.0 * double(v) / 1000000.0) : s;
            c.text(f.rechts + 20 * f.p, y - h - f.q, r, Ausrichtung::LinksOben, acht, kSchwarz);
        }
    });
}

void wertRaster(Rahmen &f, const ZeichenState &z, QRgb grau) {
    wertSchritte(f, f.a.lWertRaster, [&](qint64, qint32 y) {
        f.c.linie(f.links - 2 * f.p, y, f.links + 3 * f.p, y, kSchwarz);
        // Leaves out the plot's lower edge and the zero line, which wertAchse() has already drawn
        // solid; wertAchse() must therefore run first.
        if (y < f.y0 && y != z.lNullLinieY)
            f.c.linie(f.links + 10 * f.p, y, f.rechts, y, grau, true);
    });
}

void kriterium(Rahmen &f) {
    if (chartState().bGrafikSensor || auswahl().Skrit.isEmpty())
        return;
    bool ok = false;
    // The criterion is read in the user's locale as a positive number of millivolts and plotted as
    // negative: 850 becomes -850000 millionths, or -0.85 V. Text that is no number, zero and
    // negative input draw nothing.
    const double mv = QLocale().toDouble(auswahl().Skrit.trimmed(), &ok);
    if (!ok || !(mv > 0))
        return;
    const qint32 yc = Graphic_ValueToY(f.a, rund32(mv * -1000.0));
    double x = f.links;
    // A dashed line: 3 pixels drawn out of every 10.
    for (int n = 0; x <= f.rechts && n < kHoechstensDurchlaeufe; ++n) {
        f.c.linie(x, yc, x + 3 * f.p, yc, kSchwarz);
        x += 10 * f.p;
    }
}

}  // namespace

bool Graphic_Draw(ChartCanvas &c, const ChartAnsicht &a, const ChartDaten &d,
                  const ZeichenEingaben &e, ZeichenState &z) {
    const ChartPlotRect &p = a.PlotRect;
    Rahmen f{c,       a,      c.sngPixelX(), double(c.lPixelY()), p.Links, p.Links + p.Breite,
             p.Unten, p.Oben, p.Y0};
    const QRgb grau = e.lMaxColors < 1024 ? qRgb(128, 128, 128) : qRgb(160, 160, 160);
    c.flaeche(0, 0, e.bildBreite, e.bildHoehe, e.hintergrund);
    c.linie(f.links, f.unten, f.rechts, f.unten, kSchwarz);
    c.linie(f.links, f.oben, f.links, f.y0, kSchwarz);
    legende(f, z);
    einheiten(f, d, e, z);
    if (!chartState().bGrafikInit)
        return false;
    // A picture too small for a plot keeps the frame, legend and captions.
    if (p.Breite <= 0 || p.Hoehe >= 0)
        return true;
    zeitAchse(f);
    zeitRaster(f, grau);
    wertAchse(f, d, z);
    wertRaster(f, z, grau);
    // The stored x positions belong to the previous drawing's window. Clearing the flag makes the
    // first series drawn below compute them anew.
    z.bChartXPosGueltig = false;
    // Pairs of series number and box index. They are not simply shifted by one: series 5 hangs on
    // box 2, the one that also brings up the AC caption. Later entries paint over earlier ones.
    static const int reihenfolge[][2] = {{1, 0}, {2, 1}, {3, 3}, {4, 4},
                                         {5, 2}, {6, 6}, {7, 7}, {8, 8}};
    for (const auto &[art, box] : reihenfolge)
        if (e.kasten[size_t(box)])
            Graphic_DrawSeries(c, art, a, d, e, z);
    if (e.kommentare)
        Graphic_DrawSeries(c, 9, a, d, e, z);
    if (z.bRechteAchse)
        c.linie(f.rechts, f.oben, f.rechts, f.y0, kSchwarz);
    kriterium(f);
    return true;
}

}  // namespace grafik
