#pragma once
// The table printed as it is shown: the display texts of the visible columns
// (only the selected rows when any are selected), landscape, the column
// headings again on every page, the print title as page header and the page
// number in the footer. Paints on any paged device (QPrinter for the preview
// and the printer, QPdfWriter for files).
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace views {

class GridView;

// What is printed.
struct TabellenDruck {
    QString titel;             // page header
    QStringList kopf;          // column headings (may hold line breaks)
    std::vector<int> breiten;  // column widths on screen, px
    std::vector<int> rechts;   // 1 where the column is right-aligned
    std::vector<QStringList> zeilen;

    // The visible columns and rows of `view` (all rows of its model, or the
    // selected ones when any are selected), with `titel` as page header.
    static TabellenDruck ausTabelle(GridView &view, const QString &titel);
};

class TablePrinter {
public:
    explicit TablePrinter(TabellenDruck inhalt) : m_inhalt(std::move(inhalt)) {}

    // Landscape, margins top 1000 and bottom 440 twips (left and right 720).
    static void seiteEinrichten(QPagedPaintDevice &device);

    // Pages the table needs on `device` (set up as above).
    int seiten(QPagedPaintDevice &device) const;
    // Paints pages `von` to `bis` (1-based; 0 for the last page) on `device`,
    // which is set up first. Returns the number of pages painted.
    int drucken(QPagedPaintDevice &device, int von = 1, int bis = 0) const;

private:
    struct Raster;
    Raster raster(QPagedPaintDevice &device) const;
    void seite(QPainter &p, const Raster &r, int nummer) const;

    TabellenDruck m_inhalt;
};

}  // namespace views
