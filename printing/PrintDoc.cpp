/*
 * Records drawing calls as ops on the last page and lays text out at that moment, so a reader of
 * ops() finds lines already broken and placed. metrics() measures on a fixed high-resolution
 * device and wrap() breaks the text; layoutBox() adds shrinking, cutting and alignment, and
 * layoutInBox() first looks for a size that also fits the height. The write methods hand the
 * result to add(), while the measure methods keep only its box or ink. Both kinds set m_last, so
 * lastObject() has to be read before the next call.
 */
#include "printing/PrintDoc.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace printing {

namespace {

// The layout reference: 2540 dots per inch, ten dots a unit.
constexpr double kRefPerUnit = kLayoutDotsPerUnit;
constexpr double kRefDpi = 254.0 * kRefPerUnit;

// The image is not painted on here; it only lends its resolution to the metrics and the line
// breaking, which keeps both independent of screen and printer.
QPaintDevice *reference() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = static_cast<int>(kRefDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return &img;
}

struct Metrics {
    QFont font;
    QFontMetricsF fm;
    double ascent, lineSpacing;
    double advance(const QString &s) const { return fm.horizontalAdvance(s) / kRefPerUnit; }
};

using MetricsKey = std::tuple<QString, double, bool, bool, bool>;
// Made on first use and emptied with the application object, while the
// font system is still there.
std::map<MetricsKey, std::unique_ptr<Metrics>> *g_metrics = nullptr;

// The entry returned stays at its address while others are added, so layoutBox() can hold a
// pointer to it across further lookups. Alignment, colour and angle are left out of the key
// because they change no width or height.
const Metrics &metrics(const TextState &t) {
    if (!g_metrics) {
        g_metrics = new std::map<MetricsKey, std::unique_ptr<Metrics>>;
        qAddPostRoutine([] {
            delete g_metrics;
            g_metrics = nullptr;
        });
    }
    const MetricsKey key{t.face, t.points, t.bold, t.italic, t.underline};
    auto it = g_metrics->find(key);
    if (it == g_metrics->end()) {
        // fontFor() scales the size for a painter in page units; the plain point size is put back
        // here, as the reference device brings its own resolution. 10 points become about 353
        // dots, or 35.3 units.
        QFont f = fontFor(t, 72.0);
        f.setPointSizeF(t.points);
        QFontMetricsF fm(f, reference());
        auto m = std::unique_ptr<Metrics>(
            new Metrics{f, fm, fm.ascent() / kRefPerUnit, fm.lineSpacing() / kRefPerUnit});
        it = g_metrics->emplace(key, std::move(m)).first;
    }
    return *it->second;
}

// One line of laid-out text and the width it takes: a line broken between
// words does not count the blank it ends with.
struct Zeile {
    QString text;
    double breite;
};

// The text broken into lines no wider than `width` (no limit when <= 0),
// only between words: a word wider than `width` stays whole on its line.
// `ueberall`: between any two characters, each line filled.
std::vector<Zeile> wrap(const Metrics &m, const QString &text, double width,
                        bool ueberall = false) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::vector<Zeile> out;
    // split() keeps empty parts, so an empty text or a blank line still yields one Zeile of width
    // 0 and takes up its line height.
    for (const QString &para : t.split(QLatin1Char('\n'))) {
        const double ganz = m.advance(para);
        if (width <= 0 || ganz <= width) {
            out.push_back({para, ganz});
            continue;
        }
        QTextLayout layout(para, m.font, reference());
        QTextOption opt;
        opt.setWrapMode(ueberall ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width * kRefPerUnit);
            const QString s = para.mid(line.textStart(), line.textLength());
            const bool letzte = line.textStart() + line.textLength() >= para.size();
            int n = s.size();
            // Blanks at a soft break stay in the text but not in its width; otherwise
            // right-aligned and centred lines would sit too far left. The last line of a paragraph
            // keeps its blanks counted.
            while (!letzte && n > 0 && s.at(n - 1).isSpace())
                --n;
            out.push_back({s, m.advance(s.left(n))});
        }
        layout.endLayout();
    }
    return out;
}

double breiteste(const std::vector<Zeile> &lines) {
    double w = 0;
    for (const Zeile &z : lines)
        w = qMax(w, z.breite);
    return w;
}

// `t` at `points`.
TextState inGroesse(const TextState &t, double points) {
    TextState g = t;
    g.points = points;
    return g;
}

// Start of a line `used` wide within `room`: for 60 in 100 it is 40 when right-aligned and 20 when
// centred. A line wider than the room gets a negative start, so it sticks out to the left, or on
// both sides when centred.
double offset(Align a, double room, double used) {
    switch (a) {
    case Align::Right: return room - used;
    case Align::Centre: return (room - used) / 2;
    case Align::Left: break;
    }
    return 0;
}

bool turned(const TextState &t) {
    return t.angle == 2700;
}

}  // namespace

// Measures the lines at the size they are drawn in, points times fit, in the text's own frame, and
// then moves their union onto the page. Lines without ink, such as blank ones, add nothing.
QRectF inkRect(const PrintOp &op) {
    if (op.kind != PrintOp::Text)
        return QRectF();
    const Metrics &m = metrics(inGroesse(op.text, op.text.points * op.fit));
    QRectF ink;
    for (const TextLine &l : op.lines) {
        const QRectF b = m.fm.tightBoundingRect(l.text);
        if (b.isEmpty())
            continue;
        const QRectF r(l.baseline + b.topLeft() / kRefPerUnit, b.size() / kRefPerUnit);
        ink = ink.isNull() ? r : ink.united(r);
    }
    if (ink.isNull())
        return QRectF();
    // For turned text with its origin at (100, 500), ink from 5 to 45 along the line and 2 to 10
    // across it covers x 102 to 110 and y 455 to 495.
    if (!turned(op.text))
        return ink.translated(op.origin);
    // Turned to read upward: along the line is up the page, across is to the right.
    return QRectF(QPointF(op.origin.x() + ink.top(), op.origin.y() - ink.right()),
                  QPointF(op.origin.x() + ink.bottom(), op.origin.y() - ink.left()));
}

// Qt turns points into pixels with the device's dpi; the factor 254 / dpi cancels that, so 10
// points come out as 35.3 page units whatever the device. Layout and painting have to share the
// hinting and kerning settings made here, or the measured widths would not match the glyphs.
QFont fontFor(const TextState &t, double dpi) {
    QFont f(t.face);
    f.setPointSizeF(t.points * 254.0 / dpi);
    f.setBold(t.bold);
    f.setItalic(t.italic);
    f.setUnderline(t.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

PrintDoc::PrintDoc() = default;

void PrintDoc::open() {
    m_pages.assign(1, {});
    m_open = true;
    m_pen = PenState();
    m_text = TextState();
    m_last = QRectF();
}

bool PrintDoc::close() {
    if (m_printing)
        return false;
    m_pages.clear();
    m_open = false;
    return true;
}

// Pen and text state carry over to the new page, but polygon handles do not: they are positions on
// the last page, so a polyline has to be finished before this call.
void PrintDoc::newPage() {
    m_pages.emplace_back();
}

// The reference points into m_pages: newPage(), open() and close() can invalidate it, and add()
// can move the ops inside it.
const std::vector<PrintOp> &PrintDoc::ops(int page) const {
    static const std::vector<PrintOp> none;
    if (page < 1 || page > pageCount())
        return none;
    return m_pages[static_cast<size_t>(page - 1)];
}

void PrintDoc::setPen(int width, PenStyle style, QRgb color) {
    m_pen = {qMax(0, width), style, color};
}
void PrintDoc::setFont(const QString &face, double points) {
    m_text.face = face;
    m_text.points = points;
}
void PrintDoc::setAlign(Align align, bool bold, bool italic, bool underline) {
    m_text.align = align;
    m_text.bold = bold;
    m_text.italic = italic;
    m_text.underline = underline;
}
void PrintDoc::setTextMode(Align align) {
    m_text.align = align;
}
void PrintDoc::setTextColor(QRgb color) {
    m_text.color = color;
}
void PrintDoc::setTextAngle(int tenths) {
    m_text.angle = tenths;
}

void PrintDoc::add(PrintOp op) {
    m_last = op.box;
    if (m_pages.empty())
        m_pages.emplace_back();
    page().push_back(std::move(op));
}

void PrintDoc::line(double x1, double y1, double x2, double y2) {
    PrintOp op;
    op.kind = PrintOp::Line;
    op.line = QLineF(x1, y1, x2, y2);
    op.box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    op.pen = m_pen;
    add(std::move(op));
}

void PrintDoc::rect(double left, double top, double right, double bottom) {
    PrintOp op;
    op.kind = PrintOp::Rect;
    op.box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    op.pen = m_pen;
    add(std::move(op));
}

// The handle is the op's position on the current page; it stays valid while more is drawn there
// because ops are only appended. The box is empty until addPoint() fills it.
int PrintDoc::polygon(int capacity) {
    PrintOp op;
    op.kind = PrintOp::Polyline;
    op.points.reserve(qMax(0, capacity));
    op.pen = m_pen;
    add(std::move(op));
    return static_cast<int>(page().size()) - 1;
}

// A handle that is out of range or names another kind of op is ignored. Each point makes this
// polyline the last object again, even when something else was drawn in between.
void PrintDoc::addPoint(int handle, double x, double y) {
    if (m_pages.empty() || handle < 0 || handle >= static_cast<int>(page().size()))
        return;
    PrintOp &op = page()[static_cast<size_t>(handle)];
    if (op.kind != PrintOp::Polyline)
        return;
    op.points << QPointF(x, y);
    op.box = op.points.boundingRect();
    m_last = op.box;
}

void PrintDoc::picture(const QString &path, double left, double top, double right, double bottom) {
    QImage img(path);
    if (img.isNull() || img.width() <= 0)
        return;
    if (bottom == -1)
        bottom = top + (right - left) * img.height() / img.width();
    PrintOp op;
    op.kind = PrintOp::Picture;
    op.box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    op.image = img;
    add(std::move(op));
}

// Breaks the text, shrinks it if a line is too long, cuts the rest if asked, and then places the
// lines. Only the length of the lines is held to the box; their number is not, so they can run
// past its far side. The size set stays in op.text.points and the reduction goes into fit.
PrintOp PrintDoc::layoutBox(const TextState &t, double left, double top, double right,
                            double bottom, const QString &text, Satz satz) const {
    PrintOp op;
    op.kind = PrintOp::Text;
    op.text = t;
    // Turned text with an open bottom has no length to keep to: room 0 switches off breaking,
    // shrinking and cutting, and the box grows with the longest line. textLine() on turned text
    // takes this path.
    const bool up = turned(t);
    // Along the reading direction the room is the width, or the height when turned.
    const double room = up ? (bottom == -1 ? 0 : bottom - top) : right - left;
    const double breite = satz.umbrechen ? room : 0;
    const Metrics *m = &metrics(t);
    std::vector<Zeile> lines = wrap(*m, text, breite, satz.zeichenweise);
    // A word wider than the room: the font is made smaller (in steps of a
    // twentieth of a point) until every line fits, down to the smallest size
    // (or the size in force, when that is smaller).
    const double unten = qMin(qMax(1.0, satz.kleinste), t.points);
    for (int versuch = 0; satz.verkleinern && versuch < 8 && room > 0 && breiteste(lines) > room &&
                          op.text.points * op.fit > unten;
         ++versuch) {
        // The size is scaled by the overshoot and rounded down: 10 points with a line of 470 in a
        // room of 300 give 6.38, so 6.35. From the second round on a further twentieth comes off,
        // as widths need not shrink quite in proportion. The text is broken anew each time because
        // a smaller font may fit more words on a line.
        const double soll = op.text.points * op.fit * room / breiteste(lines);
        const double pt = qMax(unten, std::floor(soll * 20 - (versuch > 0 ? 1 : 0)) / 20);
        op.fit = pt / op.text.points;
        m = &metrics(inGroesse(t, pt));
        lines = wrap(*m, text, breite, satz.zeichenweise);
    }
    // What is still wider than the room: the longest beginning of the line
    // that fits with "…" after it.
    if (satz.kuerzen && room > 0) {
        const QString auslassung(QChar(0x2026));
        for (Zeile &z : lines) {
            if (z.breite <= room + 0.5)
                continue;
            // Binary search for the most characters that fit; rounding the middle up lets it end
            // when hi is lo + 1. With 6 of 10 fitting it tries 5, 8, 6 and 7 and keeps 6. If
            // nothing fits, lo stays 0 and the ellipsis stands alone.
            int lo = 0, hi = static_cast<int>(z.text.size());
            auto mit = [&](int n) {
                QString t = z.text.left(n);
                while (!t.isEmpty() && t.back().isSpace())
                    t.chop(1);
                return t + auslassung;
            };
            while (lo < hi) {
                const int mitte = (lo + hi + 1) / 2;
                if (m->advance(mit(mitte)) <= room)
                    lo = mitte;
                else
                    hi = mitte - 1;
            }
            z.text = mit(lo);
            z.breite = m->advance(z.text);
        }
    }
    const double longest = breiteste(lines);
    const double along = room > 0 ? room : longest;
    if (bottom == -1)
        bottom = up ? top + longest : top + lines.size() * m->lineSpacing;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double x = offset(t.align, along, lines[i].breite);
        op.lines.push_back({lines[i].text, QPointF(x, i * m->lineSpacing + m->ascent)});
    }
    op.box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    op.origin = up ? QPointF(left, bottom) : QPointF(left, top);
    return op;
}

// Breaks only at the line ends in the text and starts each line at 0, so the alignment in force
// moves nothing here. For turned text the box's width comes from the number of lines and its
// height from the longest one.
PrintOp PrintDoc::layoutAt(double x, double y, const QString &text) const {
    const Metrics &m = metrics(m_text);
    PrintOp op;
    op.kind = PrintOp::Text;
    op.text = m_text;
    const std::vector<Zeile> lines = wrap(m, text, 0);
    const double longest = breiteste(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        op.lines.push_back({lines[i].text, QPointF(0, i * m.lineSpacing + m.ascent)});
    const double across = lines.size() * m.lineSpacing;
    if (turned(m_text)) {
        op.box = QRectF(x, y, across, longest);
        op.origin = QPointF(x, y + longest);
    } else {
        op.box = QRectF(x, y, longest, across);
        op.origin = QPointF(x, y);
    }
    return op;
}

PrintDoc::Satz PrintDoc::frei(double kleinste, bool umbrechen) {
    Satz satz;
    satz.umbrechen = umbrechen;
    satz.kleinste = kleinste;
    satz.kuerzen = true;
    return satz;
}

PrintDoc::Satz PrintDoc::eineZeile() {
    Satz satz;
    satz.umbrechen = false;
    return satz;
}

double PrintDoc::schreibe(double left, double top, double right, double bottom,
                          const QString &text, Satz satz) {
    PrintOp op = layoutBox(m_text, left, top, right, bottom, text, satz);
    const double b = op.box.bottom();
    add(std::move(op));
    return b;
}

double PrintDoc::miss(double left, double top, double right, double bottom, const QString &text,
                      Satz satz) {
    m_last = layoutBox(m_text, left, top, right, bottom, text, satz).box;
    return m_last.bottom();
}

double PrintDoc::textBox(double left, double top, double right, double bottom,
                         const QString &text) {
    return schreibe(left, top, right, bottom, text, Satz());
}

double PrintDoc::freeTextBox(double left, double top, double right, double bottom,
                             const QString &text, double kleinste) {
    return schreibe(left, top, right, bottom, text, frei(kleinste, true));
}

double PrintDoc::textLine(double left, double top, double right, const QString &text) {
    return schreibe(left, top, right, -1, text, eineZeile());
}

double PrintDoc::freeTextLine(double left, double top, double right, const QString &text,
                              double kleinste) {
    return schreibe(left, top, right, -1, text, frei(kleinste, false));
}

// Unlike layoutBox(), this fits the text to the stacked height as well as the length, by trying
// sizes. The size found goes into t itself, so fit stays 1 and textInBox() can return
// op.text.points as the size drawn.
PrintDoc::ImKasten PrintDoc::layoutInBox(double left, double top, double right, double bottom,
                                         const QString &text, double kleinste, bool zahl) const {
    const bool up = turned(m_text);
    // Along the lines the box's width (its height when turned), across them the other.
    const double laenge = up ? bottom - top : right - left;
    const double hoehe = up ? right - left : bottom - top;
    TextState t = m_text;
    // `s` in the size `t`, at no smaller size: inside the box?
    auto passt = [&](const QString &s, bool zeichenweise) {
        // t is captured by reference, so each call tests the size in force at that moment. The
        // half unit of tolerance keeps tiny rounding differences from forcing a smaller size.
        const Metrics &m = metrics(t);
        const std::vector<Zeile> z = wrap(m, s, laenge, zeichenweise);
        return z.size() * m.lineSpacing <= hoehe + 0.5 && breiteste(z) <= laenge + 0.5;
    };
    // From the size set down to the smallest, in half points, broken between words.
    const double unten = qMin(kleinste, m_text.points);
    bool ganz = passt(text, false);
    // From 10 points with kleinste 6 this tries 9.5, 9 and so on down to 6; from 8.3 the last step
    // goes from 6.3 to 6, not to 5.8.
    while (!ganz && t.points > unten) {
        t = inGroesse(m_text, qMax(unten, t.points - 0.5));
        ganz = passt(text, false);
    }
    // A number is not cut while it can be shown whole: at the smallest size
    // it is broken between any two characters, each line filled.
    bool zeichenweise = false;
    if (!ganz && zahl) {
        zeichenweise = true;
        ganz = passt(text, true);
    }
    QString gezeigt = text;
    if (!ganz) {
        // The longest beginning that fits with the ellipsis after it.
        const QString auslassung(QChar(0x2026));
        // The search takes it that a shorter beginning fits whenever a longer one does. If it ends
        // at lo = 0, the ellipsis is used alone without having been tested.
        int lo = 0, hi = static_cast<int>(text.size());
        while (lo < hi) {
            const int mitte = (lo + hi + 1) / 2;
            if (passt(text.left(mitte).trimmed() + auslassung, zeichenweise))
                lo = mitte;
            else
                hi = mitte - 1;
        }
        gezeigt = text.left(lo).trimmed() + auslassung;
    }
    Satz satz;
    satz.zeichenweise = zeichenweise;
    // The size is already settled. passt() accepts a line up to half a unit too long, which
    // layoutBox() would otherwise answer by shrinking the text again.
    satz.verkleinern = false;
    ImKasten k{layoutBox(t, left, top, right, bottom, gezeigt, satz), QRectF()};
    k.op.box = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    // The part of the box its lines take, from its top (its left edge when turned).
    const double quer = k.op.lines.size() * metrics(t).lineSpacing;
    k.zeilen = up ? QRectF(k.op.box.left(), k.op.box.top(), quer, k.op.box.height())
                  : QRectF(k.op.box.left(), k.op.box.top(), k.op.box.width(), quer);
    return k;
}

double PrintDoc::textInBox(double left, double top, double right, double bottom,
                           const QString &text, double kleinste, bool zahl) {
    ImKasten k = layoutInBox(left, top, right, bottom, text, kleinste, zahl);
    const double groesse = k.op.text.points;
    add(std::move(k.op));
    return groesse;
}

QRectF PrintDoc::measureInBox(double left, double top, double right, double bottom,
                              const QString &text, double kleinste, bool zahl) {
    m_last = layoutInBox(left, top, right, bottom, text, kleinste, zahl).zeilen;
    return m_last;
}

QRectF PrintDoc::measureInkInBox(double left, double top, double right, double bottom,
                                 const QString &text, double kleinste, bool zahl) {
    const ImKasten k = layoutInBox(left, top, right, bottom, text, kleinste, zahl);
    m_last = k.op.box;
    return inkRect(k.op);
}

void PrintDoc::textAt(double x, double y, const QString &text) {
    add(layoutAt(x, y, text));
}

double PrintDoc::measureBox(double left, double top, double right, double bottom,
                            const QString &text) {
    return miss(left, top, right, bottom, text, Satz());
}

double PrintDoc::measureFreeTextBox(double left, double top, double right, double bottom,
                                    const QString &text, double kleinste) {
    return miss(left, top, right, bottom, text, frei(kleinste, true));
}

double PrintDoc::measureLine(double left, double top, double right, const QString &text) {
    return miss(left, top, right, -1, text, eineZeile());
}

// Ink can be smaller than the box or reach beyond it, so the two results differ: the return value
// covers the glyphs, lastObject() the box.
QRectF PrintDoc::measureInk(double left, double top, double right, double bottom,
                            const QString &text) {
    const PrintOp op = layoutBox(m_text, left, top, right, bottom, text, Satz());
    m_last = op.box;
    return inkRect(op);
}

QRectF PrintDoc::measureAt(double x, double y, const QString &text) {
    m_last = layoutAt(x, y, text).box;
    return m_last;
}

}  // namespace printing
