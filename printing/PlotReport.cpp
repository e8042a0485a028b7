/*
 * Turns report rows into a run of drawn pages, on request with a second run of measurements for
 * comparison. Print_Plot is the entry: Load_PlotDaten fills the point sets and may switch the
 * scale off, then each turn of the page loop draws one page through Print_PlotSeite. The steps
 * work together through the shared state `st`, above all the page geometry in st.seite, so their
 * order matters. A failed read is kept in m_lesefehler and ends the report before a page is drawn.
 * PlotReportBuilder::build connects this with the print window and its controls.
 */
#include "printing/PlotReport.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/Vb.h"
#include "printing/PlotZeichnung.h"
#include "printing/PreviewWidget.h"
#include "printing/QmInfo.h"
#include "printing/TableReport.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Typen.h"

namespace printing {

namespace {

constexpr QRgb kSchwarz = qRgb(0, 0, 0);
constexpr QRgb kBlau = qRgb(0, 0, 255);
constexpr QRgb kRot = qRgb(255, 0, 0);

// Scale, page length and page units per station step. Length times step is 2400 in every row (24 *
// 100, 1200 * 2, 6000 * 0.4), so the plot area is equally wide at every scale. Row 0 means "no
// scale": 24 numbered points to a page. The row's index is also the index in the window's scale
// box, so both must keep the same order.
const PlotMassstab kMassstaebe[] = {
    {0, 24, 100},        {5000, 1200, 2},      {10000, 2400, 1},
    {25000, 6000, 0.4f}, {50000, 12000, 0.2f}, {100000, 24000, 0.1f},
};

// A position handed to the page layer: whole units, halves to even.
int r(double v) {
    return vb::CLng(v);
}

QString bisStern(const QString &text) {
    // Only the first star counts: "12*a*b" gives "12", and "*a" gives an empty text, which as a
    // number makes Read_Messreihe drop the row when there is no scale.
    const int star = text.indexOf(QLatin1Char('*'));
    return star < 0 ? text : text.left(star);
}

// Whole metres of a Meter text (the fraction dropped), within 32 bits.
qint32 ganzeMeter(const QString &meter) {
    // Held within the limits before the cast, because converting a double outside the range of
    // qint32 is undefined.
    const double m = vb::Fix(vb::Val(meter));
    return static_cast<qint32>(std::clamp(m, -2147483648.0, 2147483647.0));
}

// A value kept in single precision and held as double.
double einfach(const QString &field) {
    return static_cast<double>(static_cast<float>(vb::Val(field)));
}

// `query` with ":MessreiheID" bound to `id`.
ShownQuery mitReihe(ShownQuery query, qint32 id) {
    // `query` is a copy, so the caller's own query keeps its value. The name is compared without
    // regard to case; if it is not bound yet, it is appended.
    for (auto &[name, value] : query.values) {
        if (name.compare(QLatin1String("MessreiheID"), Qt::CaseInsensitive) == 0) {
            value = id;
            return query;
        }
    }
    query.values.emplace_back(QStringLiteral("MessreiheID"), id);
    return query;
}

// Room for point `i` in `s`.
void platz(PlotSet &s, int i) {
    // Points count from 1 and slot 0 is a placeholder, so the code relies on resize(i) making
    // index i itself usable.
    if (i >= static_cast<int>(s.station.size()))
        s.resize(i);
}

// The type, text row and values of `row` into point `x` of `s`; `dn` is the
// diameter carried over from the last row that had one.
void werteLesen(PlotSet &s, size_t x, const ReportRow &row, int textRow, qint16 &dn) {
    s.typ[x] = row.Typ;
    s.typStd[x] = Typ_UserZuStandard(row.Typ);
    if (textRow == 1)
        s.text[x] = bisStern(row.Ort);
    else if (textRow == 2)
        s.text[x] = bisStern(row.Kommentar);
    // An empty field is not written as 0: the point keeps what it held, here and for the values
    // below.
    if (!row.Res.isEmpty())
        s.res[x] = vb::Val(row.Res);
    if (!row.Kan1E.isEmpty())
        s.wert[x][kPlotEin] = einfach(row.Kan1E);
    if (!row.Kan1A.isEmpty())
        s.wert[x][kPlotAus] = einfach(row.Kan1A);
    if (!row.Kan1AC.isEmpty())
        s.wert[x][kPlotAC] = einfach(row.Kan1AC);
    // The difference of the two fields: 5 and 2 give 3, and 5 without StromA stays 5. StromA alone
    // sets nothing.
    if (!row.StromE.isEmpty()) {
        const double a = row.StromA.isEmpty() ? 0.0 : vb::Val(row.StromA);
        s.wert[x][kPlotStrom] = static_cast<float>(vb::Val(row.StromE) - a);
    }
    if (!row.Section.isEmpty())
        s.section[x] = vb::CInt(vb::Val(row.Section));
    // Rows with 200, empty, 300 give 200, 200, 300; points before the first entry get the caller's
    // starting 0. Read_Messreihe calls this only for rows it accepts, so the diameter of a dropped
    // row is not carried on.
    if (!row.DN.isEmpty())
        dn = vb::CInt(vb::Val(row.DN));
    s.dn[x] = dn;
}

}  // namespace

const PlotMassstab &plotMassstab(qint32 scale) {
    // A scale that is not in the table, say 7500, is treated as "no scale" (row 0).
    const int i = plotMassstabIndex(scale);
    return kMassstaebe[i < 0 ? 0 : i];
}

int plotMassstabIndex(qint32 scale) {
    for (int i = 0; i < 6; ++i)
        if (kMassstaebe[i].scale == scale)
            return i;
    // Tells the callers that there is no entry to select in the scale box.
    return -1;
}

int PlotSeite::yVon(double volt) const {
    // The lower end of the axis lies on clip.bottom, and more negative voltages move towards
    // clip.top. With an axis from -200 to -2000 mV, -0.2 V gives clip.bottom and -2 V gives
    // clip.bottom - 1.8 * sngAxisScale, which is clip.top.
    return r(clip.bottom + (volt - iAxisBottomMV / 1000.0) * sngAxisScale);
}

PlotReport::PlotReport(PrintDoc &doc, const PlotOptionen &options, const QString &printFont)
    : m_doc(doc), m_opt(options), m_font(printFont) {}

// --- data ------------------------------------------------------------------

void PlotReport::Load_PlotDaten(const ReportRows &rows) {
    for (PlotSet &s : st.sets) {
        s = PlotSet();
        s.resize(rows.count());
        // Slot 0 gets a defined station because Print_Plot reads it when no point was accepted.
        s.station[0] = 0;
    }
    st.lCompareID = 0;
    st.sCompareDate.clear();
    if (rows.empty())
        return;
    // The scale needs a Meter on every row and one step of more than 20 m.
    qint32 p = 0;
    bool schritt = false;
    for (const ReportRow &row : rows.rows) {
        if (row.Meter.isEmpty()) {
            schritt = false;
            // One row without Meter settles it: leaving the loop keeps a later step from setting
            // `schritt` again.
            break;
        }
        const qint32 m = ganzeMeter(row.Meter);
        // Stations 0, 10, 30 have no step above 20 and lose the scale; 0, 10, 31 keep it. The
        // first row is measured from 0, so a single row at 500 is enough. The difference is taken
        // in 64 bits since two 32-bit values can lie further apart than 32 bits hold.
        schritt = schritt || std::abs(static_cast<qint64>(m) - p) > 20;
        p = m;
    }
    // Has to be settled before Read_Messreihe, which chooses by lPageScale whether points are
    // placed by station or by number.
    if (!schritt)
        st.lPageScale = 0;
    Read_Messreihe(rows, 0);
    if (!m_opt.compare || !hatMessreiheBedingung(m_opt.query))
        return;
    st.lCompareID = m_opt.compareId;
    const ReportRows vergleich = Lies_ReportRows(mitReihe(m_opt.query, st.lCompareID));
    // The first set is already filled here, but Print_Plot sees the error and draws nothing.
    if (vergleich.fehler.vorhanden()) {
        m_lesefehler = vergleich.fehler;
        return;
    }
    if (!vergleich.empty())
        Read_Messreihe(vergleich, 1);
    bool gelesen = true;
    st.sCompareDate = Get_MessreiheDatum(st.lCompareID, &gelesen);
    if (!gelesen)
        m_lesefehler = DB_LetzterFehler();
}

void PlotReport::Read_Messreihe(const ReportRows &rows, int set) {
    // Only the first run sets the limits; the comparison run can then widen them, so the one axis
    // covers both. The starting values also act as a minimum range: the axis reaches at least -2
    // V.
    if (set == 0) {
        st.lMinEinMV = -2000;
        st.lMaxACMV = 20000;
    }
    PlotSet &s = st.sets[set];
    const bool skala = st.lPageScale != 0;
    // With a scale the points are read in station order (rows without Meter,
    // which are dropped, last); rows at one station keep their order.
    std::vector<int> folge(static_cast<size_t>(rows.count()));
    std::iota(folge.begin(), folge.end(), 0);
    if (skala) {
        auto schluessel = [&rows](int k) {
            const QString &m = rows.at(k).Meter;
            // Larger than any station ganzeMeter can return, so rows without Meter go behind even
            // one at the 32-bit limit.
            return m.isEmpty() ? std::numeric_limits<qint64>::max() : qint64(ganzeMeter(m));
        };
        std::stable_sort(folge.begin(), folge.end(),
                         [&](int a, int b) { return schluessel(a) < schluessel(b); });
    }
    // The slot to fill next. It moves on only after a point is accepted, so the slot of a dropped
    // row is used again.
    int i = 1;
    qint16 dn = 0;
    for (int k : folge) {
        const ReportRow &row = rows.at(k);
        const QString nummer = bisStern(row.Nummer);
        // Without a scale the comparison run is matched by number: a row whose number is point 3
        // of the first run goes into slot 3, and a number the first run lacks is left out. This
        // puts equal points at the same place on the page.
        if (set == 1 && !skala) {
            const PlotSet &s0 = st.sets[0];
            int j = 1;
            while (j <= s0.anzahl && s0.nummer[static_cast<size_t>(j)] != nummer)
                ++j;
            if (j > s0.anzahl)
                continue;
            i = j;
        }
        // Both sets were sized for the rows of the first run, so a longer comparison run needs
        // more room here.
        platz(s, i);
        const bool hatMeter = !row.Meter.isEmpty();
        const qint32 station = skala ? (hatMeter ? ganzeMeter(row.Meter) : 0) : i;
        // The first point has no neighbour before it to repeat.
        const bool wiederholt = i > 1 && (skala ? station == s.station[static_cast<size_t>(i - 1)]
                                                : nummer == s.nummer[static_cast<size_t>(i - 1)]);
        // The hyphen is looked for in the whole Nummer, so one behind the star drops the row too.
        // Of neighbours with the same key the first stays: stations 100, 100, 250 become two
        // points, 100 and 250.
        if (row.Nummer.contains(QLatin1Char('-')) || (skala ? !hatMeter : nummer.isEmpty()) ||
            wiederholt)
            continue;
        const size_t x = static_cast<size_t>(i);
        s.nummer[x] = nummer;
        s.station[x] = station;
        // Gives the comparison run the same stations as the first, also for points it has no row
        // for.
        if (set == 0 && !skala) {
            platz(st.sets[1], i);
            st.sets[1].station[x] = i;
        }
        if (hatMeter)
            s.meter[x] = ganzeMeter(row.Meter);
        werteLesen(s, x, row, m_opt.textRow, dn);
        // In double and held within 32 bits: an absurd value never stops the report.
        if (!row.Kan1E.isEmpty() && s.wert[x][kPlotEin] * 1000 < st.lMinEinMV)
            st.lMinEinMV = vb::CLng(s.wert[x][kPlotEin] * 1000);
        if (!row.Kan1AC.isEmpty() && s.wert[x][kPlotAC] * 1000 > st.lMaxACMV)
            st.lMaxACMV = vb::CLng(s.wert[x][kPlotAC] * 1000);
        ++i;
    }
    s.anzahl = i - 1;
}

// --- document ----------------------------------------------------------------

int PlotReport::Print_Plot(const ReportRows &rows) {
    if (rows.empty())
        return 0;
    st.reset();
    st.iPlotPage = 1;
    st.lPageScale = m_opt.scale;
    Load_PlotDaten(rows);
    if (m_lesefehler.vorhanden())
        return 0;
    // Looked up only after loading, since Load_PlotDaten may have set the scale to 0.
    const PlotMassstab &mass = plotMassstab(st.lPageScale);
    st.lPageScale = mass.scale;
    st.lPageLength = mass.pageLength;
    const PlotSet &s0 = st.sets[0];
    if (st.lPageScale != 0) {
        // The first page starts at a full 1000 m: a first station of 3450 gives 3000. There is at
        // least one row, so slot 1 exists even if no point was accepted.
        st.lPageStart = static_cast<qint32>(vb::Int(s0.station[1] / 1000.0) * 1000);
        st.sScaleText = QStringLiteral("1 : ") + vb::FormatGeneral(st.lPageScale);
    } else {
        st.lPageStart = 1;
        st.sScaleText = QStringLiteral("(ohne)");
    }
    st.lPageEnd = st.lPageStart + st.lPageLength;
    // Handed back through the options, where build reads which scale was really used.
    m_opt.scale = st.lPageScale;
    st.sngStationScale = mass.stationScale;
    const auto [line, number] = Objekt_Kopftexte();
    st.sLineText = line;
    st.sNumberText = number;
    // With no accepted point this is slot 0; the loop then does not run and the result is 0 pages.
    const qint32 letzte = s0.station[static_cast<size_t>(s0.anzahl)];
    while (s0.anzahl > 0 && letzte >= st.lPageStart) {
        Print_PlotSeite(vb::FormatGeneral(st.iPlotPage), auswahl().MessreiheDatum, st.sNumberText,
                        st.sLineText, st.sScaleText);
        // Lets the window show the first page while the others are still to be drawn.
        if (st.iPlotPage == 1 && ersteSeiteFertig)
            ersteSeiteFertig();
        // The same test as the loop will make for the next start, so no blank page is left at the
        // end. Without a scale the first page runs from 1 to 25: 24 points need one page, while
        // point 25 begins a second. lPageEnd is read only now because the drawing callbacks
        // receive the whole report and may change it.
        if (letzte >= st.lPageEnd)
            m_doc.newPage();
        // A page that drew nothing of the run still moves it on.
        st.lPageStart = std::max(st.lPageEnd, st.lPageStart + 1);
        st.lPageEnd = st.lPageStart + st.lPageLength;
        ++st.iPlotPage;
    }
    // The counter already stands on the page after the last one drawn.
    return st.iPlotPage - 1;
}

void PlotReport::Print_PlotSeite(const QString &page, const QString &date, const QString &number,
                                 const QString &line, const QString &scale) {
    // Must come first, as it resets st.seite. Later steps add their positions to it, and
    // wertebereich has to run before werteAchse and seiteFuellen, which depend on the axis and the
    // plot area.
    seitenRahmen();
    titelFelder(page, date, number, scale);
    leitungsFeld(line);
    legende();
    minMaxTabelle();
    wertebereich();
    werteAchse();
    seiteFuellen();
    if (m_opt.qm)
        qmZeile();
}

void PlotReport::seitenRahmen() {
    PlotSeite &p = st.seite;
    p = PlotSeite();
    m_doc.setPen(2, PenStyle::Solid, kSchwarz);
    const int L = p.iPageLeft, T = p.iPageTop, R = p.iPageRight, B = p.iPageBottom;
    m_doc.line(L, T, R, T);
    m_doc.line(R, T, R, B);
    m_doc.line(R, B, L, B);
    m_doc.line(L, B, L, T);
    m_doc.line(L, p.iHeadTop, R, p.iHeadTop);
    for (int x : {p.iHeadCol1, p.iHeadCol2, p.iHeadCol3, p.iHeadCol4})
        m_doc.line(x, p.iHeadTop, x, B);
    m_doc.picture(berichtsLogo(QStringLiteral("plot.bmp")), p.iHeadCol2 + 25, r(p.iHeadTop + 12.5),
                  p.iHeadCol3 - 25, -1);
    m_doc.setPen(2, PenStyle::Solid, kSchwarz);
    m_doc.line(p.iHeadCol2, B - 80, p.iHeadCol3, B - 80);
}

QString PlotReport::datumText(const QString &allgemein) const {
    const QDateTime t = Datum_AusAllgemein(allgemein);
    // A date that cannot be read is printed as it stands.
    return t.isValid() ? t.toString(Programm.sDateFormat) : allgemein;
}

void PlotReport::titelFelder(const QString &page, const QString &date, const QString &number,
                             const QString &scale) {
    const PlotSeite &p = st.seite;
    // Four rows of equal height. The loop draws the first three with a rule below each; "Seite"
    // follows separately, because the frame closes the last row.
    const int rH = (p.iPageBottom - p.iHeadTop) / 4;
    const char *labels[3] = {"Nummer", "Meßdatum", "Maßstab"};
    m_doc.setFont(m_font, 10);
    for (int row = 0; row < 3; ++row) {
        const int top = p.iHeadTop + rH * row + 6;
        m_doc.setTextMode(Align::Left);
        m_doc.setTextColor(kSchwarz);
        m_doc.line(p.iHeadCol4, p.iHeadTop + rH * (row + 1), p.iPageRight,
                   p.iHeadTop + rH * (row + 1));
        m_doc.textAt(p.iHeadCol3 + 15, top, QString::fromUtf8(labels[row]));
        m_doc.setTextMode(Align::Centre);
        m_doc.setTextColor(kBlau);
        if (row == 1 && m_opt.compare) {
            m_doc.setFont(m_font, 9);
            // Both dates share one field. The boxes have the same right edge, so moving the left
            // edge by 140 shifts the centre by 70: blue to the left, red to the right.
            m_doc.textBox(p.iHeadCol4 - 140, p.iHeadTop + rH + 9, p.iPageRight, -1,
                          datumText(date));
            m_doc.setTextColor(kRot);
            m_doc.textBox(p.iHeadCol4 + 140, p.iHeadTop + rH + 9, p.iPageRight, -1,
                          datumText(st.sCompareDate));
            // Blue and size 10 are set again for the row that follows.
            m_doc.setTextColor(kBlau);
            m_doc.setFont(m_font, 10);
        } else {
            // Each value stays above its row's rule.
            m_doc.textInBox(p.iHeadCol4, top, p.iPageRight, p.iHeadTop + rH * (row + 1) - 1,
                            row == 0   ? number
                            : row == 1 ? date
                                       : scale);
        }
    }
    m_doc.setTextColor(kSchwarz);
    m_doc.textAt(p.iHeadCol3 + 15, p.iHeadTop + 3 * rH + 6, QStringLiteral("Seite"));
    m_doc.setTextMode(Align::Centre);
    m_doc.setTextColor(kBlau);
    m_doc.textInBox(p.iHeadCol4, p.iHeadTop + 3 * rH + 6, p.iPageRight, p.iPageBottom - 1, page);
}

void PlotReport::leitungsFeld(const QString &line) {
    const PlotSeite &p = st.seite;
    const int rH = (p.iPageBottom - p.iHeadTop) / 4;
    m_doc.setFont(m_font, 12);
    m_doc.setAlign(Align::Left, false, false, false);
    m_doc.setTextColor(kSchwarz);
    const int top = p.iHeadTop + 3 * rH - 12;
    m_doc.textAt(p.iHeadCol2 + 25, top, QStringLiteral("Leitung"));
    m_doc.setTextColor(kBlau);
    // A text of 25 characters still gets size 12, one of 26 starts at size 9.
    if (line.size() > 25)
        m_doc.setFont(m_font, 9);
    // The text stays in its field, left of the labels and above the frame:
    // a longer one (a comment of two lines) is drawn smaller or cut.
    m_doc.textInBox(p.iHeadCol2 + 215, top, p.iHeadCol3 - 10, p.iPageBottom - 1, line);
    m_doc.line(p.iHeadCol2 + 190, p.iPageBottom - 80, p.iHeadCol2 + 190, p.iPageBottom);
}

// Draws U with its index. Each part starts at the right edge of the object drawn just before, so
// nothing may be drawn in between. The box of the final "4" is returned for callers that place
// something next to it. The font is left at `pt3`, which is why callers set their own afterwards.
QRectF PlotReport::indexU(double x, double y, double pt2, double pt3, double tief3) {
    m_doc.setFont(m_font, 10);
    m_doc.textAt(x, y, QStringLiteral("U"));
    QRectF last = m_doc.lastObject();
    m_doc.setFont(m_font, pt2);
    m_doc.textAt(r(last.right()), r(last.bottom() - 25), QStringLiteral("Cu/CuSO"));
    last = m_doc.lastObject();
    m_doc.setFont(m_font, pt3);
    m_doc.textAt(r(last.right()), r(last.bottom() - tief3), QStringLiteral("4"));
    return m_doc.lastObject();
}

void PlotReport::legende() {
    PlotSeite &p = st.seite;
    m_doc.setTextColor(kSchwarz);
    m_doc.setFont(m_font, 10);
    const int y0 = m_opt.compare ? p.iHeadTop : p.iHeadTop + 10;
    m_doc.textAt(p.iPageLeft + 20, y0, QStringLiteral("Legende:"));
    indexU(p.iPageLeft + 220, y0, 8, 7, 25);
    m_doc.setFont(m_font, 10);
    p.iLegendX = p.iPageLeft + 180;
    // With AC there are three lines, 130, 90 and 50 above the lower edge; without it two, at 110
    // and 60.
    p.iLegendYEin = p.iPageBottom - (m_opt.ac ? 130 : 110);
    p.iLegendYAus = p.iPageBottom - (m_opt.ac ? 90 : 60);
    if (m_opt.ac)
        p.iLegendYAC = p.iPageBottom - 50;
    if (!m_opt.compare) {
        m_doc.textAt(p.iLegendX, p.iLegendYEin - 1, QStringLiteral(":  Ein"));
        m_doc.textAt(p.iLegendX, p.iLegendYAus - 1, QStringLiteral(":  Aus"));
        if (m_opt.ac)
            m_doc.textAt(p.iLegendX, p.iLegendYAC - 1, QStringLiteral(":  AC"));
        return;
    }
    m_doc.setFont(m_font, 8);
    const QString jetzt = datumText(auswahl().MessreiheDatum), vorher = datumText(st.sCompareDate);
    // Two lines for each curve, 30 units apart, first the current date and then the compared one.
    // AC has no line here because optionenZeigen switches it off for a comparison. The dates are
    // held by reference to the two locals above.
    const struct {
        const char *label;
        int y;
        const QString &datum;
    } zeilen[] = {
        {":  Ein ", p.iLegendYEin - 20, jetzt},
        {":  Ein ", p.iLegendYEin + 10, vorher},
        {":  Aus ", p.iLegendYAus - 5, jetzt},
        {":  Aus", p.iLegendYAus + 25, vorher},
    };
    for (const auto &z : zeilen) {
        m_doc.textAt(p.iLegendX, z.y, QString::fromLatin1(z.label));
        m_doc.textAt(p.iLegendX + 100, z.y, z.datum);
    }
    m_doc.setFont(m_font, 10);
}

void PlotReport::minMaxTabelle() {
    PlotSeite &p = st.seite;
    const QRectF vier = indexU(p.iHeadCol1 + 100, p.iHeadTop + 10, 8, 8, 20);
    m_doc.setFont(m_font, 12);
    // The table hangs on the end of the drawn index, so its columns move with the width of the
    // text.
    const int t = r(vier.right() + 30);
    for (int x : {t, t + 250, t + 500})
        m_doc.line(x, p.iHeadTop + 30, x, p.iPageBottom - 20);
    m_doc.setTextMode(Align::Centre);
    const int kopf = m_opt.compare ? p.iHeadTop + 5 : p.iHeadTop + 30;
    const QString jetzt = datumText(auswahl().MessreiheDatum), vorher = datumText(st.sCompareDate);
    for (const auto &[x, head] : {std::pair{t, "Ein"}, {t + 250, "Aus"}}) {
        m_doc.textBox(x, kopf, x + 250, -1, QString::fromLatin1(head));
        if (m_opt.compare) {
            m_doc.setFont(m_font, 7);
            // Shifting the left edge by 120 moves the centred dates 60 units to either side of the
            // column's middle.
            m_doc.textBox(x - 120, p.iHeadTop + 55, x + 250, -1, jetzt);
            m_doc.textBox(x + 120, p.iHeadTop + 55, x + 250, -1, vorher);
            m_doc.setFont(m_font, 12);
        }
    }
    p.iMinMaxXEin = t;
    p.iMinMaxXAus = t + 250;
    m_doc.setTextMode(Align::Left);
    m_doc.setFont(m_font, 11);
    m_doc.textAt(t - 100, p.iHeadTop + 90, QStringLiteral("Min"));
    m_doc.textAt(t - 100, p.iHeadTop + 140, QStringLiteral("Max"));
    p.iMinMaxYMin = p.iHeadTop + 90;
    p.iMinMaxYMax = p.iHeadTop + 140;
    for (int y : {p.iHeadTop + 85, p.iHeadTop + 135})
        m_doc.line(p.iHeadCol1 + 150, y, t + 500, y);
}

void PlotReport::wertebereich() {
    PlotSeite &p = st.seite;
    p.iStationAxisY = p.iHeadTop - 300;
    p.iValueAxisX = p.iPageLeft + 125;
    p.clip.left = p.iValueAxisX + 75;
    p.clip.top = p.iPageTop + 150;
    p.clip.bottom = p.iStationAxisY;
    // The last station of the page; the station axis may pull it back.
    p.clip.right =
        r(st.sngStationScale * static_cast<double>(st.lPageEnd - st.lPageStart) + p.clip.left);
    p.iAxisTopMV = -2000;
    // AC shares the axis at a tenth of its size. With a maximum of 35000 mV and a lower limit of
    // -2000, 20000 < 35000 holds and the limit becomes -3500, so the AC curve fits as well.
    if (m_opt.ac && std::abs(static_cast<double>(st.lMinEinMV)) * 10 <
                        std::abs(static_cast<double>(st.lMaxACMV)))
        st.lMinEinMV = vb::CLng(-st.lMaxACMV / 10.0);
    // The last step that applies wins: -3500 passes steps 2 and 3 and gives -4000. The extra
    // millivolt keeps -3000 on an axis ending at -3000, while -3002 moves it to -4000. The axis
    // ends at -9000 at most, however low the value.
    for (int stufe = 2; stufe <= 8; ++stufe)
        if (st.lMinEinMV < -(stufe * 1000 + 1))
            p.iAxisTopMV = -(stufe + 1) * 1000;
    p.iAxisBottomMV = -200;
    // Page units per volt. Both differences are negative, so the result is positive; with an axis
    // to -2000 mV the height is divided by 1.8.
    p.sngAxisScale = static_cast<float>(p.clip.top - p.clip.bottom) /
                     (static_cast<float>(p.iAxisTopMV - p.iAxisBottomMV) / 1000.0f);
}

void PlotReport::werteAchse() {
    const PlotSeite &p = st.seite;
    // The caption is a fraction: U above the bar, the unit V below it.
    const QRectF vier = indexU(p.iPageLeft + 30, p.iPageTop + 10, 8, 6, 25);
    const int balken = r(vier.bottom());
    m_doc.line(p.iPageLeft + 20, balken, r(vier.right() + 10), balken);
    m_doc.setTextMode(Align::Centre);
    m_doc.setFont(m_font, 8);
    m_doc.textBox(p.iPageLeft + 20, balken + 5, r(vier.right() + 10), -1, QStringLiteral("V"));
    m_doc.line(p.iValueAxisX, p.clip.top, p.iValueAxisX, p.iStationAxisY);
    m_doc.setTextMode(Align::Right);
    m_doc.setFont(m_font, 10);
    const int yLim = r(p.iStationAxisY + p.iAxisBottomMV / 1000.0f * p.sngAxisScale);
    const int oben = -p.iAxisTopMV / 100;
    // M counts tenths of a volt downwards from zero, so 20 is the mark for -2.0 V. Odd tenths get
    // no mark, nor does M = 2, which falls on the station axis itself and so below yLim.
    for (int M = -p.iAxisBottomMV / 100; M <= oben; ++M) {
        const int y = r(p.iStationAxisY +
                        p.sngAxisScale / 1000.0f * static_cast<float>(-100 * M - p.iAxisBottomMV));
        if (M % 2 != 0 || y > yLim)
            continue;
        const int x = p.iValueAxisX;
        m_doc.line(x - 10, y, x + 10, y);
        m_doc.textBox(x - 300, y - 20, x - 20, -1, vb::Format(-M / 10.0, QStringLiteral("0.0")));
        if (m_opt.ac) {
            m_doc.setFont(m_font, 8);
            if (M == oben)
                m_doc.textBox(x + 25, y - 50, x + 60, -1, QStringLiteral("AC"));
            // AC runs at ten times the scale, so M is already its value in volts: 20 stands beside
            // -2.0.
            m_doc.textBox(x + 10, y - 15, x + 60, -1, vb::Format(M, QStringLiteral("0")));
            m_doc.setFont(m_font, 10);
        }
    }
}

void PlotReport::seiteFuellen() {
    const PlotZeichner &z = zeichner;
    const bool vergleich = m_opt.compare;
    // Comes before the curves, since the station axis may still pull back the right edge set by
    // wertebereich. A callback that is not set is skipped.
    if (z.drawStationen) {
        if (vergleich)
            z.drawStationen(*this, 1);
        z.drawStationen(*this, 0);
    }
    if (z.drawKurve) {
        z.drawKurve(*this, 0, 1);
        z.drawKurve(*this, 0, 2);
        if (m_opt.ac)
            z.drawKurve(*this, 0, 3);
    }
    if (vergleich) {
        if (z.drawKurve) {
            z.drawKurve(*this, 1, 1);
            z.drawKurve(*this, 1, 2);
        }
        if (z.drawStromdichte)
            z.drawStromdichte(*this, 1);
    }
    if (z.drawStromdichte)
        z.drawStromdichte(*this, 0);
}

void PlotReport::qmZeile() {
    m_doc.setTextColor(kSchwarz);
    m_doc.setFont(m_font, 5);
    m_doc.setAlign(Align::Left, false, false, false);
    // Above the frame and no wider than it.
    QM_Drucken(m_doc, st.seite.iPageLeft, st.seite.iPageTop - 25, st.seite.iPageRight, 3);
}

// --- the window's builder ----------------------------------------------------

namespace {

// The options into the window's controls, without their events.
void optionenZeigen(PrintTable &w) {
    w.bIgnoreOptionClick = -1;
    w.cboPrintText->setCurrentIndex(printState().iPlotText);
    const int index = plotMassstabIndex(printState().lPlotScale);
    // An index of -1 would clear the selection in the box, so an unknown scale leaves it alone.
    if (index >= 0)
        w.cboPrintScale->setCurrentIndex(index);
    w.chkPrintCol[3]->setChecked(printState().bPrintQM != 0);
    w.chkPrintCol[0]->show();
    w.chkPrintCol[0]->setChecked(false);
    if (w.bPlotCompare) {
        // Changes the stored option itself, so AC stays off after the comparison until it is set
        // again. The check mark below is restored from this value and must follow it.
        printState().bPlotAC = 0;
        w.chkPrintCol[0]->hide();
    }
    if (printState().bPlotAC)
        w.chkPrintCol[0]->setChecked(true);
    w.bIgnoreOptionClick = 0;
}

}  // namespace

PlotReportBuilder::PlotReportBuilder() : zeichner(plotZeichnung()) {}

void PlotReportBuilder::build(PrintTable &w) {
    w.update();
    // May be null; then there is no busy cursor to switch and the options keep an empty query.
    // Once the cursor is set, every way out has to reset it.
    MainServices *main = mainServices();
    if (main)
        main->setBusyCursor(true);
    const ReportRows &rows = w.rows();
    if (!rows.empty()) {
        // Has to run before the options are copied: it may clear bPlotAC, and it sets the box that
        // opt.qm is read from.
        optionenZeigen(w);
        PlotOptionen opt;
        opt.scale = printState().lPlotScale;
        opt.textRow = printState().iPlotText;
        opt.ac = printState().bPlotAC != 0;
        opt.qm = w.chkPrintCol[3]->isChecked();
        opt.compare = w.bPlotCompare != 0;
        opt.compareId = w.cboPrintCompare->currentData().toInt();
        if (main)
            opt.query = main->shownQuery();
        PlotReport report(w.doc(), opt, w.sPrintFont);
        report.zeichner = zeichner;
        // Called from within Print_Plot, while `w` still exists, so capturing it by reference is
        // enough.
        report.ersteSeiteFertig = [&w] {
            w.preview()->setPage(1);
            w.preview()->refresh();
        };
        const int pages = report.Print_Plot(rows);
        // On a failed read the stored scale and the window's page count stay as they were.
        if (report.lesefehler().vorhanden()) {
            w.nichtGelesen(report.lesefehler());
            if (main)
                main->setBusyCursor(false);
            return;
        }
        // A scale the data refused is forgotten.
        printState().lPlotScale = report.optionen().scale;
        // Selecting the entry would otherwise count as a click on the option. If 10000 was refused
        // for lack of Meter values, the scale is now 0 and the box goes to entry 0.
        w.bIgnoreOptionClick = -1;
        const int index = plotMassstabIndex(printState().lPlotScale);
        if (index >= 0)
            w.cboPrintScale->setCurrentIndex(index);
        w.bIgnoreOptionClick = 0;
        w.iPrintPages = static_cast<qint16>(pages);
        w.zeigeSeite(1);
    }
    if (main)
        main->setBusyCursor(false);
}

}  // namespace printing
