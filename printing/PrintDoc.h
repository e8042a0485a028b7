#pragma once
// The reports' page layer: one document of pages on A4 landscape, in units
// of 0.1 mm with the origin at the top left corner. Every drawing call is
// recorded on the current page with the pen and text state in force, text
// already broken into lines; one renderer (PrintRender.h) paints a page on
// the preview, into a PDF file or onto a printer, so all three agree.
//
// Text is laid out once, on a high-resolution reference without hinting.
// A box breaks its text only between words; a word wider than its box is
// drawn smaller until it fits (the op's `fit`), never split; free text
// (freeTextBox, freeTextLine) only down to a smallest size, and then cut
// with "…". The alignment of "text alignment and styles" and of "text mode"
// is one state; the last call wins. An angle of 2700 turns text to read
// upward: the tops of the glyphs face the box's left edge, left-aligned text
// starts at the box's bottom. The measure calls lay text out like the writes
// and draw nothing.
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtGui/qrgb.h>

#include <vector>

namespace printing {

// Page size in units (0.1 mm).
inline constexpr int kPageWidth = 2970;
inline constexpr int kPageHeight = 2100;
// Text is laid out on a reference of ten dots a unit (2540 dots per inch).
inline constexpr double kLayoutDotsPerUnit = 10.0;

enum class Align {
    Left = 0,
    Right = 1,
    Centre = 2
};
enum class PenStyle {
    Solid = 0,
    Dot = 2
};

struct PenState {
    int width = 0;  // units; 0 the thinnest line
    PenStyle style = PenStyle::Solid;
    QRgb color = qRgb(0, 0, 0);
};

struct TextState {
    QString face = QStringLiteral("Arial");
    double points = 10;
    Align align = Align::Left;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = qRgb(0, 0, 0);
    int angle = 0;  // tenths of a degree: 0 or 2700
};

struct TextLine {
    QString text;
    QPointF baseline;  // start of the line's baseline, in the text's own frame
};

struct PrintOp {
    enum Kind {
        Line,
        Rect,
        Polyline,
        Picture,
        Text
    };
    Kind kind = Line;
    QRectF box;  // what the op covers on the page
    QLineF line;
    QPolygonF points;
    PenState pen;
    TextState text;
    // Text: the lines in the text's own frame, whose origin is `origin` on
    // the page (turned by text.angle).
    std::vector<TextLine> lines;
    QPointF origin;
    // The text is drawn at text.points x fit: below 1 when a word had to be
    // made smaller to fit its box.
    double fit = 1.0;
    QImage image;
};

// The rectangle the glyphs of a text op cover on the page (what is inked,
// not the box it was written into); empty for other ops.
QRectF inkRect(const PrintOp &op);

class PrintDoc {
public:
    PrintDoc();

    // A new, empty document with page 1.
    void open();
    // False (and nothing changes) while a print job of the document runs.
    bool close();
    bool isOpen() const { return m_open; }
    // A print job of the document runs (set by the printing while it lasts).
    bool isPrinting() const { return m_printing; }
    void setPrinting(bool on) { m_printing = on; }

    // Following objects go to a new last page.
    void newPage();
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // Objects of page `page` (from 1); empty for a page that does not exist.
    const std::vector<PrintOp> &ops(int page) const;

    void setPen(int width, PenStyle style, QRgb color);
    void setFont(const QString &face, double points);
    void setAlign(Align align, bool bold, bool italic, bool underline);
    void setTextMode(Align align);
    void setTextColor(QRgb color);
    void setTextAngle(int tenths);
    const PenState &pen() const { return m_pen; }
    const TextState &textState() const { return m_text; }
    // Puts back a text state read with textState().
    void setTextState(const TextState &t) { m_text = t; }

    void line(double x1, double y1, double x2, double y2);
    void rect(double left, double top, double right, double bottom);
    // An open polyline drawn with the current pen; points added one by one.
    int polygon(int capacity);
    void addPoint(int handle, double x, double y);
    // The picture file into the box; bottom -1 keeps the picture's
    // proportions. A missing or unreadable file is skipped.
    void picture(const QString &path, double left, double top, double right, double bottom);
    // Text broken into lines within left..right; bottom -1 lets the box grow
    // to fit. Returns the box's bottom.
    double textBox(double left, double top, double right, double bottom, const QString &text);
    // Free text broken into lines as textBox does, never drawn below
    // `kleinste` points: a word wider than the box is drawn smaller down to
    // that size (the text in force when it is smaller already), and a line
    // still wider then is cut with "…" inside the box. Returns the box's
    // bottom.
    double freeTextBox(double left, double top, double right, double bottom, const QString &text,
                       double kleinste);
    // Text on one line in the box from left to right (bottom fitted to it),
    // drawn smaller when it is wider than the box. Returns the box's bottom.
    double textLine(double left, double top, double right, const QString &text);
    // Free text on one line as textLine, never drawn below `kleinste` points
    // (the text in force when it is smaller already): what is still wider
    // than the box then is cut with "…" inside it. Returns the box's bottom.
    double freeTextLine(double left, double top, double right, const QString &text,
                        double kleinste);
    // Text kept inside the box left..right, top..bottom: broken into lines
    // between words and drawn smaller, down to `kleinste` points (never
    // smaller, also for a word wider than the box), until it fits; what does
    // not fit even then is cut with "…". A `zahl` (a number, a date) is not
    // cut while it can be shown whole: when it does not fit at `kleinste`
    // between words, it is broken between any two characters, each line
    // filled, and only what does not fit the box's lines even so is cut.
    // Returns the size in points it was drawn in.
    double textInBox(double left, double top, double right, double bottom, const QString &text,
                     double kleinste = 6, bool zahl = false);
    // Text whose box's top left corner is (x, y).
    void textAt(double x, double y, const QString &text);
    // As textBox / freeTextBox / textLine / textAt, drawing nothing.
    double measureBox(double left, double top, double right, double bottom, const QString &text);
    double measureFreeTextBox(double left, double top, double right, double bottom,
                              const QString &text, double kleinste);
    double measureLine(double left, double top, double right, const QString &text);
    QRectF measureAt(double x, double y, const QString &text);
    // As textInBox, drawing nothing: the part of the box the text's lines
    // take, from its top (from its left edge when turned); also the last
    // object.
    QRectF measureInBox(double left, double top, double right, double bottom, const QString &text,
                        double kleinste = 6, bool zahl = false);
    // The ink rectangle (inkRect) textInBox would give, drawing nothing; the
    // last object is the box.
    QRectF measureInkInBox(double left, double top, double right, double bottom,
                           const QString &text, double kleinste = 6, bool zahl = false);
    // The ink rectangle (inkRect) textBox would give, drawing nothing; the
    // last object is the box, as with measureBox.
    QRectF measureInk(double left, double top, double right, double bottom, const QString &text);

    // The box of the object written or measured last.
    QRectF lastObject() const { return m_last; }

private:
    // How layoutBox sets a text.
    struct Satz {
        // False: one line.
        bool umbrechen = true;
        // Broken between any two characters, each line filled.
        bool zeichenweise = false;
        // A line wider than the box drawn smaller until it fits, not below
        // `kleinste` points.
        bool verkleinern = true;
        double kleinste = 1.0;
        // A line wider than the box even so cut with "…".
        bool kuerzen = false;
    };
    static Satz frei(double kleinste, bool umbrechen);
    static Satz eineZeile();
    PrintOp layoutBox(const TextState &t, double left, double top, double right, double bottom,
                      const QString &text, Satz satz) const;
    // Writes (or measures) the text as `satz` sets it; returns the box's bottom.
    double schreibe(double left, double top, double right, double bottom, const QString &text,
                    Satz satz);
    double miss(double left, double top, double right, double bottom, const QString &text,
                Satz satz);
    // textInBox's layout: the op, and the part of the box its lines take.
    struct ImKasten {
        PrintOp op;
        QRectF zeilen;
    };
    ImKasten layoutInBox(double left, double top, double right, double bottom, const QString &text,
                         double kleinste, bool zahl) const;
    PrintOp layoutAt(double x, double y, const QString &text) const;
    void add(PrintOp op);
    std::vector<PrintOp> &page() { return m_pages.back(); }

    bool m_open = false;
    bool m_printing = false;
    std::vector<std::vector<PrintOp>> m_pages;
    PenState m_pen;
    TextState m_text;
    QRectF m_last;
};

// The font of a text state, for a device of `dpi` dots per inch whose
// painter draws in page units (see PrintRender.h); for a painter that draws
// in the layout's dots, `dpi` / kLayoutDotsPerUnit.
QFont fontFor(const TextState &t, double dpi);

}  // namespace printing
