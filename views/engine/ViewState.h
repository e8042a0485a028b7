#pragma once
// The table's view state: which view is shown in which tree context, the
// edit and delete flags, the remembered widths, the colour palette, the
// remembered table position, the special columns of the shown view and the
// view flags the menus read. One object, owned by the table engine, with one
// reset.
#include <QColor>
#include <QHash>
#include <QString>

#include <QDate>
#include <QTime>

#include <array>
#include <optional>

#include "views/engine/Role.h"

namespace views {

// Flags of the current selection and view that the menus and the print
// routing read; the tree selection, the tab dispatch and the builders set
// them. The main window owns the program's one set (mainwindow/ViewFlags.h)
// and hands it to the engine.
struct ViewFlags {
    bool bObjektGewaehlt = false;    // a protected object is the selection
    bool bBereichGewaehlt = false;   // an area is the selection
    bool bKKSTabAktiv = false;       // an object is shown with its KKS tab
    bool bKartexEmpfang = true;      // the handheld tool receives (else sends)
    bool bSensorPgmErlaubt = false;  // sensor programming is possible
    bool bGrafikMoeglich = false;    // a chart exists for the shown view
    bool bDruckGrafik = false;       // series view shown: table and plot report
    bool bDruckTabelle = false;      // the shown view prints as a table
    bool bModemAktiv = false;        // the modem is switched on
    // The series view shows the remote values of one date, not a series.
    bool bNurFernwerte = false;
    // Caption of the table report.
    QString sDruckTitel;

    void reset() { *this = ViewFlags(); }
};

// Table options of the settings file that change the table's look.
struct TabellenOptionen {
    bool bOptZeilenfarbe = false;  // alternating row colours
    bool bOptWertfarbe = false;    // coloured on, off and difference values
    bool bOptRunden = false;       // measured values with fewer decimals
};

struct ViewState {
    int GridTyp = 0;
    int GridModus = 0;
    bool GridEditAktiv = false;
    bool GridDelErlaubt = false;
    bool GridTabSperre = false;
    bool bCboGridGeaendert = false;
    bool bGridNeueZeile = false;
    // The hour filter box beside the limit lists is ticked: they show only
    // readings taken from 00:00 to 04:59:59. The window keeps it in step.
    bool bStundenFilter = false;
    // Views applied so far; a build that sees it change was overtaken.
    quint64 angewendet = 0;
    // The remote values the series view loads: the date and the time of day
    // chosen beside the table, as the values are stored (seconds and all).
    // No date: a series or the latest values; no time: the date's midnight.
    std::optional<QDate> fernDatum;
    QTime fernZeit;

    // Widths in px: a date column, a date-and-time column, the location
    // column of the mask data view (0) and of the series and limits views (1).
    int GridBreite_Datum = 0;
    int GridBreite_DatumZeit = 0;
    std::array<int, 2> GridBreite_Ort{};
    // Widths the user dragged in the other columns, px, by view and column
    // (spaltenSchluessel); kept for the run as GridBreite_Ort is.
    QHash<QString, int> GridBreite_Spalte;
    static QString spaltenSchluessel(int gridTyp, const QString &feld, const QString &titel) {
        return QString::number(gridTyp) + QLatin1Char('/') + feld + QLatin1Char('/') + titel;
    }

    // 9999 above 8 bits per pixel, else 0; under 1024 means few colours.
    int GridMaxColors = 0;
    bool fewColours() const { return GridMaxColors < 1024; }

    // Text colours of on, off and AC or difference values.
    QColor Farbe_Ein;
    QColor Farbe_Aus;
    QColor Farbe_Diff;
    // Cell palette.
    QColor Farbe_Alarm;
    QColor Farbe_Gelb;
    QColor Farbe_Warn1;
    QColor Farbe_Warn2;
    QColor Farbe_Hinweis;
    QColor Farbe_Gruen;
    std::array<QColor, 2> Farbe_Grenzstufe;

    // The cell palette for a display of `maxColors` (GridMaxColors): light
    // red alarms, pure red on few colours.
    void setzePalette(int maxColors) {
        GridMaxColors = maxColors;
        Farbe_Alarm = fewColours() ? QColor(255, 0, 0) : QColor(255, 128, 128);
        Farbe_Gelb = Farbe_Hinweis = Farbe_Warn2 = Farbe_Warn1 = QColor(255, 255, 96);
        Farbe_Grenzstufe = {Farbe_Alarm, QColor(255, 192, 0)};
        Farbe_Gruen = QColor(0, 255, 0);
    }

    // Table position remembered around a rebuild.
    int GridPosErsteZeile = 0;
    int GridPosZeile = 0;
    bool GridPosGemerkt = false;

    // Column index of each special column of the shown view (kNoColumn where
    // it has none).
    std::array<int, kRoleCount> roles = emptyRoles();

    static std::array<int, kRoleCount> emptyRoles() {
        std::array<int, kRoleCount> r{};
        r.fill(kNoColumn);
        return r;
    }
    int role(Role r) const { return roles[static_cast<int>(r)]; }
    // Column `col` is the shown view's column for role `r`.
    bool is(int col, Role r) const { return col >= 0 && role(r) == col; }

    void reset() { *this = ViewState(); }
};

}  // namespace views
