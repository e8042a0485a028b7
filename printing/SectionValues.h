#pragma once
// Protective current density and coating resistance of a pipeline section,
// over the plot points of a set and over the table's rows. A section is
// opened by a point marked 1 "U" (both values) or 2 "S" (density only) and
// ends at the next mark (3 "N" or another opening) or at the last point. The
// caller names the end row; the two variants find the start and treat
// missing data as their reports need (see the notes at each function).
#include <QString>

#include <array>
#include <vector>

#include "printing/ReportRows.h"

// A missing plot value / station.
inline constexpr double kPlotKeinWert = 99999999.0;
inline constexpr qint32 kPlotKeineStation = 999999;

// Value kinds of PlotSet::wert.
enum PlotWertArt {
    kPlotEin = 1,
    kPlotAus = 2,
    kPlotStrom = 3,
    kPlotAC = 4
};

// The points of one plot set, numbered from 1; entry 0 exists and stays blank.
struct PlotSet {
    std::vector<qint32> station, meter;
    std::vector<QString> nummer, typ, typStd, text;
    std::vector<double> res;
    std::vector<std::array<double, 6>> wert;
    std::vector<qint16> section, dn;
    int anzahl = 0;

    PlotSet() { resize(0); }
    // Room for points 1..n, every new entry blank.
    void resize(int n);
};

// Point `i` of `s` feeds current into its section: its standard type holds
// "RA", "LA" or "M".
bool istEinspeisung(const QString &typStd);

// J (mA/m²) of the section ending at point `iIndex`; -1 when no section opened
// by "U" or "S" ends there or it has no current. The search for the start
// stops at the nearest mark of any kind.
double Schutzstromdichte(const PlotSet &s, int iIndex);
// U' (mean on-minus-off potential / 1000) of the "U" section ending at
// `iIndex`; 0 when there is none or its data do not allow it.
double Umhuellungswiderstand(const PlotSet &s, int iIndex);

// The same over the table's rows, the section ending at row `cursor`. The
// start search passes over "N" marks; a density without a mark before the
// end, or with its only current on the end row, is -1.
float PrintTable_SchutzstromDichte(const ReportRows &rs, int cursor);
float PrintTable_Umhuellungswiderstand(const ReportRows &rs, int cursor);
