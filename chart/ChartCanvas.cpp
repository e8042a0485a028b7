/*
 * Draws the chart's areas, lines and texts into an image through one painter that stays open from
 * constructor to destructor. Most calls take twips and convert them with px and py, while
 * pixelLinien, pixelRechtecke and kommentar take pixels directly. Pen and font are remembered
 * between calls and set only on a change, so code that alters the painter itself must reset that
 * memory, as kommentar does.
 */
#include "chart/ChartCanvas.h"

#include <QFontMetrics>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace grafik {

BildCanvas::BildCanvas(QImage &bild, float sngPixelX, qint32 lPixelY)
    : ChartCanvas(sngPixelX, lPixelY), m_bild(bild) {
    // 1440 twips make an inch and 0.0254 metres too: 15 twips per pixel give 96 dots per inch, or
    // 3780 per metre. It is set before the painter begins because point-sized fonts scale with the
    // image's resolution.
    const int dpm = int(std::lround(1440.0 / double(sngPixelX) / 0.0254));
    m_bild.setDotsPerMeterX(dpm);
    m_bild.setDotsPerMeterY(dpm);
    m_maler.begin(&m_bild);
    m_maler.setRenderHint(QPainter::Antialiasing, false);
    m_maler.setRenderHint(QPainter::TextAntialiasing, false);
    m_kommentarSchrift = QFont(QStringLiteral("Arial"));
    // A pixel size keeps this font independent of the resolution set above.
    m_kommentarSchrift.setPixelSize(9);
}

BildCanvas::~BildCanvas() {
    m_maler.end();
}

QFont BildCanvas::schrift(Schrift f) {
    QFont s(QStringLiteral("Arial"));
    s.setPointSize(f.punkt);
    s.setBold(f.fett);
    return s;
}

void BildCanvas::stift(QRgb farbe, bool gepunktet) {
    if (m_stiftGesetzt && farbe == m_stiftFarbe && gepunktet == m_stiftGepunktet)
        return;
    QPen p{QColor(farbe)};
    p.setWidth(1);
    // A cosmetic pen stays one pixel wide under any painter transformation.
    p.setCosmetic(true);
    p.setStyle(gepunktet ? Qt::DotLine : Qt::SolidLine);
    m_maler.setPen(p);
    m_stiftFarbe = farbe;
    m_stiftGepunktet = gepunktet;
    m_stiftGesetzt = true;
}

void BildCanvas::schriftSetzen(Schrift f) {
    if (f.punkt == m_schrift.punkt && f.fett == m_schrift.fett)
        return;
    m_maler.setFont(schrift(f));
    m_schrift = f;
}

void BildCanvas::flaeche(double x1, double y1, double x2, double y2, QRgb farbe) {
    // A QRect built from two points includes both corners, so equal coordinates still fill one
    // pixel.
    m_maler.fillRect(QRect(QPoint(px(x1), py(y1)), QPoint(px(x2), py(y2))), QColor(farbe));
}

void BildCanvas::linie(double x1, double y1, double x2, double y2, QRgb farbe, bool gepunktet) {
    stift(farbe, gepunktet);
    m_maler.drawLine(px(x1), py(y1), px(x2), py(y2));
}

void BildCanvas::pixelLinien(const QVector<QLine> &linien, QRgb farbe) {
    if (linien.isEmpty())
        return;
    stift(farbe, false);
    m_maler.drawLines(linien);
}

void BildCanvas::pixelRechtecke(const std::vector<QRect> &rechtecke, QRgb farbe) {
    if (rechtecke.empty())
        return;
    const QImage::Format format = m_bild.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        // QColor drops the alpha of a QRgb, so this path fills opaquely like the direct one.
        const QColor f(farbe);
        for (const QRect &r : rechtecke)
            m_maler.fillRect(r, f);
        return;
    }
    // Opaque fills need no blending: the pixels go straight into the picture
    // (the painter paints into the same memory and clips at its edges only).
    const quint32 wert = 0xff000000u | farbe;
    const int breite = m_bild.width(), hoehe = m_bild.height();
    uchar *bits = m_bild.bits();
    const qsizetype zeile = m_bild.bytesPerLine();
    for (const QRect &r : rechtecke) {
        // right() and bottom() are inclusive, hence the -1 and the <= in the loops. A rectangle
        // from -3 with width 5 fills columns 0 and 1; one wholly outside fills nothing.
        const int links = std::max(r.left(), 0), rechts = std::min(r.right(), breite - 1);
        const int oben = std::max(r.top(), 0), unten = std::min(r.bottom(), hoehe - 1);
        for (int y = oben; y <= unten; ++y) {
            auto *z = reinterpret_cast<quint32 *>(bits + y * zeile);
            for (int x = links; x <= rechts; ++x)
                z[x] = wert;
        }
    }
}

void BildCanvas::text(double x, double y, const QString &s, Ausrichtung a, Schrift f, QRgb farbe) {
    schriftSetzen(f);
    stift(farbe, false);
    const QFontMetrics fm = m_maler.fontMetrics();
    int links = px(x);
    if (a == Ausrichtung::MitteOben)
        links -= fm.horizontalAdvance(s) / 2;
    // drawText expects the baseline; adding the ascent makes y the top of the text.
    m_maler.drawText(QPoint(links, py(y) + fm.ascent()), s);
}

qint32 BildCanvas::textBreite(const QString &s, Schrift f) {
    schriftSetzen(f);
    // Measured in pixels, returned in twips: 40 pixels at 15 twips give 600.
    return qint32(std::lround(m_maler.fontMetrics().horizontalAdvance(s) * double(sngPixelX())));
}

qint32 BildCanvas::textHoehe(const QString &, Schrift f) {
    schriftSetzen(f);
    return m_maler.fontMetrics().height() * lPixelY();
}

void BildCanvas::kommentar(int pxX, int pxY, const QString &s, QRgb farbe) {
    stift(farbe, false);
    m_maler.save();
    m_maler.setFont(m_kommentarSchrift);
    m_maler.translate(pxX, pxY);
    // The text runs upwards from the given point, and the ascent now shifts it to the right, so
    // the tops of the letters stand at pxX.
    m_maler.rotate(-90);
    m_maler.drawText(QPoint(0, QFontMetrics(m_kommentarSchrift, &m_bild).ascent()), s);
    m_maler.restore();
    // Size -1 matches no usable font, so the next text call sets its font again, and the next line
    // its pen.
    m_schrift = Schrift{-1, false};
    m_stiftGesetzt = false;
}

}  // namespace grafik
