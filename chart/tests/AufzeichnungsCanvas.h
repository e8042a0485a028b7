/*
 * Each override first appends its arguments to a list and then calls the BildCanvas method of the
 * same name, so a test can check either the recorded calls or the painted image. Coordinates are
 * kept as the caller passed them. The lists grow with every call, and a test that draws more than
 * once clears them in between.
 */
#pragma once
// A canvas for the drawing tests: paints like the chart's own canvas and
// notes every text (with its position and alignment) and every line.
#include <QString>

#include <vector>

#include "chart/ChartCanvas.h"

namespace charttest {

struct Text {
    double x, y;
    QString s;
    grafik::Ausrichtung a;
    grafik::Schrift f;
    QRgb farbe;
};

struct Linie {
    double x1, y1, x2, y2;
    QRgb farbe;
    bool gepunktet;
};

class AufzeichnungsCanvas : public grafik::BildCanvas {
public:
    using BildCanvas::BildCanvas;

    std::vector<Text> texte;
    std::vector<Linie> linien;
    std::vector<QLine> pixelLinienListe;
    std::vector<QRect> pixelRechteckListe;
    std::vector<Text> kommentare;  // positions in device pixels

    // The end points are recorded in the order they were given, so a test can tell the direction
    // of a stroke.
    void linie(double x1, double y1, double x2, double y2, QRgb farbe,
               bool gepunktet = false) override {
        linien.push_back({x1, y1, x2, y2, farbe, gepunktet});
        BildCanvas::linie(x1, y1, x2, y2, farbe, gepunktet);
    }
    void pixelLinien(const QVector<QLine> &l, QRgb farbe) override {
        pixelLinienListe.insert(pixelLinienListe.end(), l.begin(), l.end());
        BildCanvas::pixelLinien(l, farbe);
    }
    void pixelRechtecke(const std::vector<QRect> &r, QRgb farbe) override {
        pixelRechteckListe.insert(pixelRechteckListe.end(), r.begin(), r.end());
        BildCanvas::pixelRechtecke(r, farbe);
    }
    void text(double x, double y, const QString &s, grafik::Ausrichtung a, grafik::Schrift f,
              QRgb farbe) override {
        texte.push_back({x, y, s, a, f, farbe});
        BildCanvas::text(x, y, s, a, f, farbe);
    }
    // A comment label has no alignment or font of its own, so the record gets LinksOben and a
    // default font as fillers.
    void kommentar(int x, int y, const QString &s, QRgb farbe) override {
        kommentare.push_back({double(x), double(y), s, grafik::Ausrichtung::LinksOben, {}, farbe});
        BildCanvas::kommentar(x, y, s, farbe);
    }

    // The first text `s`, or null.
    const Text *finde(const QString &s) const {
        for (const Text &t : texte)
            if (t.s == s)
                return &t;
        return nullptr;
    }
    int anzahl(const QString &s) const {
        int n = 0;
        for (const Text &t : texte)
            n += t.s == s;
        return n;
    }
};

}  // namespace charttest
