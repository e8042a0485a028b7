#pragma once
// The table printed as it is shown: the display texts and pictures of the
// visible columns (only the selected rows when any are selected), landscape,
// the column headings again on every page, the print title as page header
// and the page number in the footer. Paints on any paged device (QPrinter
// for the preview and the printer, QPdfWriter for files).
//
// The value columns keep their screen widths and the text columns (names,
// locations, comments) get the width their longest text needs. When the
// page is narrower, the value columns shrink first, down to their widest
// number, date, serial or phone number (and the longest word of their
// heading), so those print whole; then the text columns, whose texts wrap
// inside their cells, the row as high as its longest text. A table whose
// columns do not fit one page even so goes on on further pages with the
// columns that are left, each with its headings, before the next rows
// follow. The cells keep the background and text colours of the screen.
#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <vector>

class QFontMetricsF;
class QPagedPaintDevice;
class QPainter;

namespace views {

class GridView;

// What is printed.
struct TabellenDruck {
    QString titel;                          // page header
    QStringList kopf;                       // column headings (may hold line breaks)
    std::vector<int> breiten;               // column widths on screen, px
    std::vector<Qt::Alignment> ausrichtung; // horizontal alignment of each column
    std::vector<QStringList> zeilen;
    // The pictures of the cells, row by row like `zeilen` (a null icon for
    // a cell without one); empty when no cell has one.
    std::vector<std::vector<QIcon>> bilder;
    // The colours of the cells, row by row like `zeilen` (an invalid colour
    // where the cell has none of its own); empty when no cell has one.
    std::vector<std::vector<QColor>> hintergrund;
    std::vector<std::vector<QColor>> vordergrund;
    // Not every row could be read (the status bar says why): `zeilen` holds
    // those before the first that could not.
    bool unvollstaendig = false;

    // The visible columns and rows of `view` (all rows of its model, or the
    // selected ones when any are selected), with `titel` as page header.
    static TabellenDruck ausTabelle(GridView &view, const QString &titel);
};

// A cell text that must print whole: it holds a digit and no word of four
// or more letters (a number with its unit, a date, a serial, a phone number).
bool ganzDrucken(const QString &text);

class TablePrinter {
public:
    explicit TablePrinter(TabellenDruck inhalt) : m_inhalt(std::move(inhalt)) {}

    // Landscape, margins top 1000 and bottom 440 twips (left and right 720).
    static void seiteEinrichten(QPagedPaintDevice &device);

    // Pages the table needs on `device` (set up as above).
    int seiten(QPagedPaintDevice &device) const;
    // Paints pages `von` to `bis` (1-based; 0 for the last page) on `device`,
    // which is set up first. Returns the number of pages painted, 0 when the
    // device could not start.
    int drucken(QPagedPaintDevice &device, int von = 1, int bis = 0) const;

    // The column edges on `device`: one list of x positions (from 0, in
    // device units) for each band of columns that shares its pages, the
    // first entry the band's first column.
    struct Band {
        int erste = 0;          // first column of the band
        std::vector<double> x;  // left edge of each of its columns, and the right end
    };
    std::vector<Band> baender(QPagedPaintDevice &device) const;

private:
    struct Raster;
    struct Bedarf;
    // Where everything goes on a page of `device`: the steps below.
    Raster raster(QPagedPaintDevice &device) const;
    // The page inside its margins, the font, a row's height and the room
    // around a cell's text and picture.
    static Raster seitenmasse(QPagedPaintDevice &device);
    // What each column needs (r: the page and its text columns).
    Bedarf spaltenbedarf(const Raster &r, const QFontMetricsF &fm, const QFontMetricsF &fmKopf,
                         int dpi) const;
    // The columns in bands that fit `breite` side by side, each band's
    // widths shared out among its columns.
    static std::vector<Band> baenderBilden(const Bedarf &bedarf, const std::vector<bool> &text,
                                           double breite);
    // The height of the heading row, and of each row, in r's bands.
    double kopfhoehe(const Raster &r, const QFontMetricsF &fm, const QFontMetricsF &fmKopf) const;
    std::vector<double> zeilenhoehen(const Raster &r, const QFontMetricsF &fm) const;
    // The first row of each page (and the end) for rows of `hoehe` on
    // pages with room `frei` for rows.
    static std::vector<size_t> seitenanfaenge(const std::vector<double> &hoehe, double frei);
    void seite(QPainter &p, const Raster &r, int nummer) const;
    // Text columns: a cell of one holds a text that is not printed whole.
    std::vector<bool> textSpalten() const;
    void zelle(QPainter &p, const Raster &r, const QRectF &rect, size_t zeile, size_t spalte) const;

    TabellenDruck m_inhalt;
};

}  // namespace views
