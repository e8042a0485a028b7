#pragma once
// The pipeline potential profile: the values of the series the table shows,
// point after point along the pipeline on landscape pages of a fixed station
// length (or 24 points a page without scale), optionally with a second series
// of the object for comparison. Each page gets a frame, a title block along
// its foot (legend, minimum-maximum table, logo, line name, number, date,
// scale and page), the value axis and then, through three hooks, the station
// axis with the point labels, the curves and the section values.
#include <QString>

#include <QRectF>

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "chart/Clip.h"
#include "printing/PrintDoc.h"
#include "printing/PrintTable.h"
#include "printing/ReportRows.h"
#include "printing/SectionValues.h"
#include "sitedb/MainServices.h"

namespace printing {

// One entry of the scale list.
struct PlotMassstab {
    qint32 scale;        // denominator, 0 none
    qint32 pageLength;   // stations a page (metres, or points without scale)
    float stationScale;  // units (0.1 mm) a station
};
// The entry of `scale`; the one of "(ohne)" for a value not in the list.
const PlotMassstab &plotMassstab(qint32 scale);
// The list index of `scale`; -1 for a value not in the list.
int plotMassstabIndex(qint32 scale);

// What a rendering reads of the window and its options.
struct PlotOptionen {
    qint32 scale = 0;      // lPlotScale
    int textRow = 0;       // cboPrintText: 0 none, 1 Ort, 2 Kommentar
    bool ac = false;       // bPlotAC
    bool qm = false;       // chkPrintCol(3)
    bool compare = false;  // bPlotCompare
    qint32 compareId = 0;  // the series chosen in cboPrintCompare
    ShownQuery query;      // the table's query
};

// The geometry of the page being drawn, for the drawing steps of the page.
struct PlotSeite {
    int iPageLeft = 175;
    int iPageTop = 200;
    int iPageRight = 2810;
    int iPageBottom = 1975;
    int iHeadTop = 1775;
    int iHeadCol1 = 645;
    int iHeadCol2 = 1525;
    int iHeadCol3 = 2310;
    int iHeadCol4 = 2510;
    // Legend rows and the minimum-maximum table.
    int iLegendX = 355;
    int iLegendYEin = 1865;
    int iLegendYAus = 1915;
    int iLegendYAC = 1925;
    int iMinMaxXEin = 0;
    int iMinMaxXAus = 0;
    int iMinMaxYMin = 1865;
    int iMinMaxYMax = 1915;
    // Plot area and value axis.
    int iStationAxisY = 1475;
    int iValueAxisX = 300;
    grafik::ClipRect clip;
    int iAxisTopMV = -2000;
    int iAxisBottomMV = -200;
    float sngAxisScale = 625;

    // Labels placed on the page so far (the resistance texts, the text rows
    // and their leader lines): a later label is moved to a free place.
    std::vector<QRectF> belegt;
    // How far each resistance text of the page is moved down its tick, by
    // (set, point, end of the section); placed once for the page.
    std::map<std::tuple<int, int, bool>, int> widerstandVersatz;
    bool widerstaendeGeplant = false;
    // The current texts beside the point symbols placed so far.
    std::vector<QRectF> stroeme;
    // What the spacing of the point labels reads of each label, by (set,
    // point), measured once for the page: how far right of its x the label
    // ends with the room it keeps (none when only its number and type of one
    // line each, which end well within the spacing), and where its number
    // and type begin.
    std::map<std::pair<int, int>, std::optional<double>> labelRechts;
    std::map<std::pair<int, int>, double> labelLinks;

    // The y of potential `volt`.
    int yVon(double volt) const;
};

// What a rendering keeps: both point sets, the page run and the header texts.
struct PlotReportState {
    PlotSet sets[2];
    qint32 lPageScale = 0;
    qint32 lPageLength = 0;
    qint32 lPageStart = 0;
    qint32 lPageEnd = 0;
    float sngStationScale = 0;
    qint16 iPlotPage = 0;
    qint32 lMinEinMV = -2000;
    qint32 lMaxACMV = 20000;
    QString sLineText, sNumberText, sScaleText;
    qint32 lCompareID = 0;
    QString sCompareDate;
    PlotSeite seite;

    void reset() { *this = PlotReportState(); }
};

class PlotReport;

// The drawing steps of a page that the page frame hands over to, in this
// order: stations (comparison first), curves 1 Ein, 2 Aus, 3 AC, current
// density. An empty hook draws nothing.
struct PlotZeichner {
    std::function<void(PlotReport &, int set)> drawStationen;
    std::function<void(PlotReport &, int set, int curve)> drawKurve;
    std::function<void(PlotReport &, int set)> drawStromdichte;
};

class PlotReport {
public:
    PlotReport(PrintDoc &doc, const PlotOptionen &options,
               const QString &printFont = QStringLiteral("Arial"));

    // Called once when the first page is built (the preview shows it).
    std::function<void()> ersteSeiteFertig;
    PlotZeichner zeichner;

    // Loads the data from `rows` (the table's rows) and builds every page;
    // returns the page count. Changes options.scale to 0 when the data refuse
    // the scale. No page when the comparison series cannot be read
    // (lesefehler()).
    int Print_Plot(const ReportRows &rows);
    // Empties both sets and fills them from `rows` and the comparison series.
    void Load_PlotDaten(const ReportRows &rows);
    // Why the comparison series or its date could not be read; none when
    // they were (or none was asked for).
    const DbFehler &lesefehler() const { return m_lesefehler; }
    void Read_Messreihe(const ReportRows &rows, int set);
    void Print_PlotSeite(const QString &page, const QString &date, const QString &number,
                         const QString &line, const QString &scale);

    PrintDoc &doc() { return m_doc; }
    const PlotOptionen &optionen() const { return m_opt; }
    const QString &printFont() const { return m_font; }

    PlotReportState st;

private:
    void seitenRahmen();
    void titelFelder(const QString &page, const QString &date, const QString &number,
                     const QString &scale);
    void leitungsFeld(const QString &line);
    void legende();
    void minMaxTabelle();
    void wertebereich();
    void werteAchse();
    void seiteFuellen();
    void qmZeile();
    QRectF indexU(double x, double y, double pt2, double pt3, double tief3);
    QString datumText(const QString &allgemein) const;

    PrintDoc &m_doc;
    PlotOptionen m_opt;
    QString m_font;
    DbFehler m_lesefehler;
};

// The plot builder of the preview window: puts the options into its
// controls, renders, shows the hourglass while it builds.
class PlotReportBuilder : public ReportBuilder {
public:
    PlotReportBuilder();
    void build(PrintTable &w) override;
    // The drawing steps every rendering gets (those of PlotZeichnung.h).
    PlotZeichner zeichner;
};

}  // namespace printing
