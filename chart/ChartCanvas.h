#pragma once
// What the chart draws on. Positions are twips of the chart picture; each
// coordinate goes to a device pixel by one rule (x / sngPixelX, y / lPixelY,
// rounded half to even), so every backend and every batch of strokes lands
// on the same pixels. BildCanvas paints with QPainter, antialiasing off, on
// the picture's QImage; texts are Arial (Liberation Sans) measured with
// QFontMetrics.
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <cmath>
#include <vector>

namespace grafik {

enum class Ausrichtung {
    LinksOben,
    MitteOben
};

struct Schrift {
    int punkt = 8;
    bool fett = false;
};

class ChartCanvas {
public:
    ChartCanvas(float sngPixelX, qint32 lPixelY) : m_pixelX(sngPixelX), m_pixelY(lPixelY) {}
    virtual ~ChartCanvas() = default;

    float sngPixelX() const { return m_pixelX; }
    qint32 lPixelY() const { return m_pixelY; }
    // The device pixel of a twip position.
    int px(double x) const { return int(std::nearbyint(x / double(m_pixelX))); }
    int py(double y) const { return int(std::nearbyint(y / double(m_pixelY))); }

    // A filled rectangle from (x1, y1) to (x2, y2).
    virtual void flaeche(double x1, double y1, double x2, double y2, QRgb farbe) = 0;
    // A 1-pixel line, solid or dotted.
    virtual void linie(double x1, double y1, double x2, double y2, QRgb farbe,
                       bool gepunktet = false) = 0;
    // Solid 1-pixel lines already in device pixels, in one call.
    virtual void pixelLinien(const QVector<QLine> &linien, QRgb farbe) = 0;
    // Filled rectangles in device pixels, in one call: a horizontal or
    // vertical 1-pixel line from a to b is the rectangle of the pixels a to
    // b (both ends painted).
    virtual void pixelRechtecke(const std::vector<QRect> &rechtecke, QRgb farbe) = 0;
    // A text whose box has its top-left corner (or its top centre) at (x, y).
    virtual void text(double x, double y, const QString &s, Ausrichtung a, Schrift f,
                      QRgb farbe) = 0;
    // Printed width and height of a text, twips.
    virtual qint32 textBreite(const QString &s, Schrift f) = 0;
    virtual qint32 textHoehe(const QString &s, Schrift f) = 0;
    // A comment label: letters 9 pixels high, reading upward, the top of the
    // letters facing left; (pxX, pxY) is the start of the text (its lower
    // end) at the letters' top edge, in device pixels.
    virtual void kommentar(int pxX, int pxY, const QString &s, QRgb farbe) = 0;

private:
    float m_pixelX;
    qint32 m_pixelY;
};

// QPainter on a picture. The image's resolution is set to the screen's
// (1440 / twips per pixel dots per inch), so that 8 points are as large as
// on the screen.
class BildCanvas : public ChartCanvas {
public:
    BildCanvas(QImage &bild, float sngPixelX, qint32 lPixelY);
    ~BildCanvas() override;

    void flaeche(double x1, double y1, double x2, double y2, QRgb farbe) override;
    void linie(double x1, double y1, double x2, double y2, QRgb farbe,
               bool gepunktet = false) override;
    void pixelLinien(const QVector<QLine> &linien, QRgb farbe) override;
    void pixelRechtecke(const std::vector<QRect> &rechtecke, QRgb farbe) override;
    void text(double x, double y, const QString &s, Ausrichtung a, Schrift f, QRgb farbe) override;
    qint32 textBreite(const QString &s, Schrift f) override;
    qint32 textHoehe(const QString &s, Schrift f) override;
    void kommentar(int pxX, int pxY, const QString &s, QRgb farbe) override;

    // The chart's face at `f`.
    static QFont schrift(Schrift f);

private:
    void stift(QRgb farbe, bool gepunktet);
    void schriftSetzen(Schrift f);

    QImage &m_bild;
    QPainter m_maler;
    QRgb m_stiftFarbe = 0;
    bool m_stiftGepunktet = false;
    bool m_stiftGesetzt = false;
    Schrift m_schrift{-1, false};
    QFont m_kommentarSchrift;
};

}  // namespace grafik
