#include "printing/TableReport.h"

#include <QCheckBox>
#include <QDir>

#include <cmath>

#include "platform/Vb.h"
#include "printing/PreviewWidget.h"
#include "printing/QmInfo.h"
#include "printing/SectionValues.h"
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

namespace printing {

namespace {

constexpr QRgb kSchwarz = qRgb(0, 0, 0);
constexpr int kSlots = 17;
// How far a text of more than one line keeps from its column's lines (the
// blanks in front of a text move only its first line off the line).
constexpr int kTextRand = 15;
// How far a word drawn smaller (or cut) to fit its cell on one line keeps
// from the cell's lines.
constexpr int kZahlRand = 5;
// The smallest size the report prints in (its QM line): no header text that
// has to fit its field is drawn smaller.
constexpr double kKleinsteSchrift = 5;
// The smallest size of the table's rows (a point number of more than one
// line): no text of a row's number, type, location or comment is drawn
// smaller; a word of the type, location or comment wider than its cell even
// so is cut with "…", a point number broken between its characters.
constexpr double kKleinsteZellschrift = 7;

// The columns of free text: type, location and comment.
bool freierText(int i) {
    return i == 1 || i == 3 || i == 17;
}

// The columns of values: station, potentials, voltages, current, micro
// difference and resistance.
bool zahlenSpalte(int i) {
    return i == 2 || (i >= 4 && i <= 16);
}

// A position handed to the page layer: whole units, halves to even.
int r(double v) {
    return vb::CLng(v);
}

// `text` up to its first "*".
QString bisStern(const QString &text) {
    const int star = text.indexOf(QLatin1Char('*'));
    return star < 0 ? text : text.left(star);
}

// A field's text in `pattern`; an empty field stays empty.
QString muster(const QString &field, const char *pattern) {
    if (field.isEmpty())
        return QString();
    return vb::Format(vb::Val(field), QString::fromUtf8(pattern));
}

bool istQaf() {
    return Programm.KundenProfil == QLatin1String("QAF") ||
           Programm.KundenProfil == QLatin1String("QAFGAS");
}

}  // namespace

bool Meter_Entscheidung(const ReportRows &rows) {
    qint32 p = 0;
    bool groß = false;
    for (const ReportRow &row : rows.rows) {
        if (row.Meter.isEmpty())
            return false;
        const qint32 m = vb::CLng(vb::Val(row.Meter));
        if (std::abs(static_cast<qint64>(m) - p) > 20)
            groß = true;
        p = m;
    }
    return groß;
}

std::pair<QString, QString> Kommentar_Teilen(const QString &kommentar) {
    const int komma = kommentar.indexOf(QLatin1Char(','));
    if (komma < 0)
        return {kommentar, QString()};
    QString rest = kommentar.mid(komma + 1);
    if (rest.startsWith(QLatin1Char(' ')))
        rest.remove(0, 1);
    const int next = rest.indexOf(QLatin1Char(','));
    return {kommentar.left(komma), next < 0 ? rest : rest.left(next)};
}

QString Format_Strom(double value) {
    // The column is headed "Strom [mA]": every current in mA, with fewer
    // decimals the larger it is.
    const double a = std::fabs(value);
    if (a < 1)
        return vb::Format(value, QStringLiteral("#0.000 "));
    if (a < 1000)
        return vb::Format(value, QStringLiteral("##0.00 "));
    if (a < 10000)
        return vb::Format(value, QStringLiteral("###0.0 "));
    return vb::Format(value, QStringLiteral("#####0 "));
}

std::pair<QString, QString> Objekt_Kopftexte() {
    auto [objekt, nummer] = Kommentar_Teilen(auswahl().SObjektKommentar);
    if (objekt.trimmed().isEmpty())
        objekt = auswahl().SObjektName;
    if (nummer.trimmed().isEmpty())
        nummer = auswahl().KartexFile;
    return {objekt, nummer};
}

QString berichtsLogo(const QString &name) {
    QString app = Programm.sAppPath;
    while (app.endsWith(QLatin1Char('/')) || app.endsWith(QLatin1Char('\\')))
        app.chop(1);
    return app + QStringLiteral("/bitmaps/") + name;
}

qint16 SectionMarke(const QString &section) {
    return static_cast<qint16>(vb::CLng(vb::Val(section)));
}

TableReport::TableReport(PrintDoc &doc, const ReportRows &rows, const TableOptions &options,
                         const QString &printFont)
    : m_doc(doc), m_rows(rows), m_opt(options), m_font(printFont) {}

int TableReport::Print_Messprotokoll() {
    if (m_rows.empty())
        return 0;
    st.reset();
    st.iPageNo = 1;
    int cursor = 0;
    while (!amEnde(cursor)) {
        const auto [object, number] = Objekt_Kopftexte();
        st.sHeadObject = object;
        st.sHeadNumber = number;
        Print_Kopf(QString::number(st.iPageNo), auswahl().MessreiheDatum, st.sHeadNumber,
                   st.sHeadObject, auswahl().MessreiheTitel);
        Print_TabellenKopf();
        Print_Tabelle(cursor);
        if (IsTankAnlage(auswahl())) {
            for (int dx : {120, 275})
                m_doc.line(st.iPageLeft + dx, 670, st.iPageLeft + dx, st.iPageBottom);
        }
        if (st.iPageNo == 1 && ersteSeiteFertig)
            ersteSeiteFertig();
        if (!amEnde(cursor))
            m_doc.newPage();
        ++st.iPageNo;
    }
    return st.iPageNo - 1;
}

void TableReport::Print_Kopf(const QString &page, const QString &date, const QString &number,
                             const QString &object, const QString &title) {
    st.iPageLeft = 150;
    st.iPageTop = 200;
    st.iPageRight = 2800;
    st.iPageBottom = 1975;
    st.iHeadBottom = st.iPageTop + 250;
    const int L = st.iPageLeft, T = st.iPageTop, R = st.iPageRight, B = st.iPageBottom;
    const int Hb = st.iHeadBottom;
    const double W = R - L;
    m_doc.setPen(2, PenStyle::Solid, kSchwarz);
    for (int o : {0, 8}) {
        m_doc.line(L - o, T - o, R + o, T - o);
        m_doc.line(R + o, T - o, R + o, B + o);
        m_doc.line(R + o, B + o, L - o, B + o);
        m_doc.line(L - o, B + o, L - o, T - o);
    }
    const double a = W / 3 - 100;
    m_doc.line(r(L + a), T, r(L + a), Hb);
    m_doc.line(r(R - a), T, r(R - a), Hb);
    m_doc.line(L, Hb, R, Hb);
    m_doc.picture(berichtsLogo(QStringLiteral("tabelle.bmp")), r(R - a + 50), T + 25, R - 50, -1);
    m_doc.setPen(2, PenStyle::Solid, kSchwarz);
    const double m = W / 2;
    m_doc.line(r(L + m), Hb, r(L + m), Hb + 90);
    m_doc.line(L, Hb + 90, R, Hb + 90);
    m_doc.line(L, Hb + 98, R, Hb + 98);
    m_doc.setFont(m_font, 12);
    m_doc.setPen(2, PenStyle::Solid, kSchwarz);
    m_doc.setTextColor(kSchwarz);
    m_doc.setTextMode(Align::Left);
    const double h = r(m_doc.measureAt(L + 50, Hb, QStringLiteral(" ")).bottom() - Hb);
    const double d = T + (Hb - T) / 2.0 - h / 2;
    kopfWerte(d, h, page, date, number);
    const bool objekt = Programm.KundenProfil == QLatin1String("TESSALINE") ||
                        Programm.KundenProfil == QLatin1String("DRM");
    // Object and series each stay in their half of the strip, above its
    // double rule: a long or two-line text is drawn smaller, down to the
    // report's smallest size, and what does not fit then is cut with "…".
    const double top = Hb + 45 - h / 2, bottom = Hb + 90 - 4;
    m_doc.textInBox(L + 50, r(top), r(L + m - 10), bottom,
                    (objekt ? QStringLiteral("Objekt : ") : QStringLiteral("Leitung : ")) + object,
                    kKleinsteSchrift);
    m_doc.textInBox(r(L + m + 50), r(top), R - 10, bottom, QStringLiteral("Messreihe : ") + title,
                    kKleinsteSchrift);
    kopfTitel(d, h);
    if (m_opt.qm)
        qmZeile();
}

void TableReport::kopfWerte(double d, double h, const QString &page, const QString &date,
                            const QString &number) {
    const int x0 = st.iPageLeft + 50;
    m_doc.textAt(x0, r(d), QStringLiteral("Datum"));
    m_doc.textAt(x0, r(d - 1.2 * h), QStringLiteral("Seite"));
    m_doc.textAt(x0, r(d + 1.2 * h), QStringLiteral("Nummer"));
    m_doc.setAlign(Align::Left, false, false, false);
    const double x = m_doc.lastObject().right() + 10;
    // The values end before the rule of the title box. They are numbers and
    // dates, not cut while they can be shown whole: a long one is drawn
    // smaller, down to the report's smallest size, and then broken between
    // its characters; the number (the comment's second part, the last row)
    // may take the lines down to the header box's rule for it (some 200
    // digits). Only what does not fit even so is cut with "…".
    const double W = st.iPageRight - st.iPageLeft;
    const int rechts = r(qMin(x + 1000, st.iPageLeft + W / 3 - 100 - 10));
    const QString doppelpunkt = QStringLiteral(": ");
    m_doc.textInBox(r(x), r(d - 1.2 * h), rechts, r(d + 1.2 * h), doppelpunkt + page,
                    kKleinsteSchrift, true);
    m_doc.textInBox(r(x), r(d + 1.2 * h), rechts, st.iHeadBottom - 4, doppelpunkt + number,
                    kKleinsteSchrift, true);
    m_doc.textInBox(r(x), r(d), rechts, r(d + 1.2 * h), doppelpunkt + date, kKleinsteSchrift, true);
}

void TableReport::kopfTitel(double d, double h) {
    QString first = QString::fromUtf8("Messprotokoll für den");
    QString second = QStringLiteral("kathodischen Korrosionsschutz");
    if (Programm.KundenProfil == QLatin1String("DRM")) {
        first = QStringLiteral("Kathodischer Korrosionsschutz");
        second = QStringLiteral("Messprotokoll");
    } else if (Programm.KundenProfil == QLatin1String("TREVALONISCHEN")) {
        first = QStringLiteral("Kathodischer Korrosionsschutz");
        second = QStringLiteral("Messprotokoll nach DVGW GW 10");
    }
    const double W = st.iPageRight - st.iPageLeft;
    m_doc.setAlign(Align::Centre, true, false, false);
    const int left = r(st.iPageLeft + W / 3), right = r(st.iPageLeft + 2 * W / 3);
    m_doc.textBox(left, r(d - 0.8 * h), right, -1, first);
    m_doc.textBox(left, r(d + 0.8 * h), right, -1, second);
}

void TableReport::qmZeile() {
    m_doc.setFont(m_font, kKleinsteSchrift);
    m_doc.setAlign(Align::Left, false, false, false);
    // Above the frame and no wider than it.
    QM_Drucken(m_doc, st.iPageLeft, st.iPageTop - 40, st.iPageRight, 2);
}

// --- column table ----------------------------------------------------------

void TableReport::spaltenBreiten() {
    Spaltentabelle &s = st.spalten;
    s = Spaltentabelle();
    struct Def {
        const char *caption;
        bool shown;
        int width;
    };
    const Def defs[18] = {
        {"Nr.", true, Get_KundenWert(180, 340, auswahl())},
        {"Typ", true, 150},
        {"Meter", m_opt.meter, 170},
        {"Örtlichkeit", true, 470},
        {"Ein", true, 129},
        {"Aus", true, 125},
        {"AC", m_opt.ac, 108},
        {"Ein", true, 129},
        {"Aus", true, 129},
        {"AC", false, 108},
        {"Ein", false, 0},
        {"Aus", false, 0},
        {"Diff.", true, 155},
        {"Ein", false, 140},
        {"Aus", false, 140},
        {"Diff.", m_opt.mikro, 140},
        {" [Ohm]", !istQaf(), 140},
        {"Kommentar", true, 460},
    };
    for (int i = 0; i < 18; ++i) {
        s.sColCaption[i] = QString::fromUtf8(defs[i].caption);
        s.bColShown[i] = defs[i].shown;
        s.iColWidth[i] = defs[i].width;
    }
    const char *groups[8] = {
        "Meßstelle", "", "Potential  [V]", "Spannung [V]", "Strom [mA]", "Mikro", "R", ""};
    for (int g = 0; g < 8; ++g)
        s.sGroupCaption[g] = QString::fromUtf8(groups[g]);
    if (Programm.KundenProfil == QLatin1String("TORVEN"))
        s.sGroupCaption[0] = QStringLiteral("Messstelle");

    const int W = st.iPageRight - st.iPageLeft;
    auto summe = [&s] {
        int sum = 0;
        for (int i = 0; i < 18; ++i)
            sum += s.bColShown[i] ? s.iColWidth[i] : 0;
        return sum;
    };
    int S = summe();
    if (S < W && s.iColWidth[3] < 820)
        s.iColWidth[3] = qMin(820, s.iColWidth[3] + (W - S));
    S = summe();
    if (S > W)
        s.iColWidth[17] = qMax(0, W - (S - s.iColWidth[17]));
    else if (S < W && s.iColWidth[17] < 650)
        s.iColWidth[17] = qMin(650, s.iColWidth[17] + (W - S));
}

void TableReport::Calc_SpaltenPos(int first, int last, int *column, int *group, int *total) {
    Spaltentabelle &s = st.spalten;
    for (int i = first; i <= last; ++i) {
        if (s.bColShown[i])
            *total += s.iColWidth[i];
        s.iColPos[*column] = *total;
        ++*column;
    }
    s.iGroupPos[*group] = *total;
    ++*group;
}

void TableReport::Print_TabellenKopf() {
    spaltenBreiten();
    int column = 1, group = 1, total = 0;
    const int groups[8][2] = {{0, 2},   {3, 3},   {4, 6},   {7, 9},
                              {10, 12}, {13, 15}, {16, 16}, {17, 17}};
    for (const auto &g : groups)
        Calc_SpaltenPos(g[0], g[1], &column, &group, &total);
    st.spalten.iColPos[0] = 0;
    st.spalten.iGroupPos[0] = 0;

    const int L = st.iPageLeft, Hb = st.iHeadBottom;
    m_doc.setFont(m_font, 10);
    m_doc.setAlign(Align::Centre, false, false, false);
    gruppenZeile(L, Hb);
    spaltenZeile(L, Hb);
    st.iTableTop = Hb + 290;
    m_doc.line(L, st.iTableTop, st.iPageRight, st.iTableTop);
}

void TableReport::gruppenZeile(int L, int Hb) {
    const Spaltentabelle &s = st.spalten;
    for (int g = 1; g <= 7; ++g) {
        m_doc.line(L + s.iGroupPos[g], Hb + 150, L + s.iGroupPos[g], Hb + 220);
        if (s.iGroupPos[g - 1] == s.iGroupPos[g])
            continue;
        // One line above the column captions, smaller when wider than its group.
        m_doc.textLine(L + s.iGroupPos[g - 1] + 5, Hb + 155, L + s.iGroupPos[g] - 5,
                       s.sGroupCaption[g - 1]);
    }
}

void TableReport::spaltenZeile(int L, int Hb) {
    const Spaltentabelle &s = st.spalten;
    for (int k = 1; k <= 18; ++k) {
        if (k < 18)
            m_doc.line(L + s.iColPos[k], Hb + 220, L + s.iColPos[k], Hb + 290);
        if (k == 18) {
            if (s.iColPos[17] != s.iColPos[18])
                m_doc.textBox(L + s.iColPos[17], Hb + 235, st.iPageRight, -1, s.sColCaption[17]);
            continue;
        }
        if (s.iColPos[k - 1] == s.iColPos[k])
            continue;
        if (IsTankAnlage(auswahl()) && s.iColPos[k - 1] == 0) {
            m_doc.setAlign(Align::Left, false, false, false);
            m_doc.textBox(L + 30, Hb + 235, L + s.iColPos[k], -1, QStringLiteral("Nr."));
            m_doc.textBox(L + 180, Hb + 235, L + s.iColPos[k], -1, QStringLiteral("KL"));
            m_doc.textBox(L + 295, Hb + 235, L + s.iColPos[k], -1, QStringLiteral("E"));
            m_doc.setAlign(Align::Centre, false, false, false);
        } else {
            m_doc.textBox(L + s.iColPos[k - 1], Hb + 235, L + s.iColPos[k], -1,
                          s.sColCaption[k - 1]);
        }
    }
}

// --- rows ------------------------------------------------------------------

void TableReport::Print_Tabelle(int &cursor) {
    const int L = st.iPageLeft;
    m_doc.setAlign(Align::Left, false, false, false);
    const double lineHeight = m_doc.measureAt(L + 50, 0, QStringLiteral(" ")).bottom();
    st.sngRowHeight = static_cast<float>(st.iPageBottom - st.iTableTop) / kSlots;
    int offset = r((st.sngRowHeight - lineHeight) / 2);
    int slot = 1;
    while (slot <= kSlots) {
        if (!st.bSectionTotalsDue) {
            const int n = amEnde(cursor) ? 1 : zeilenSlots(cursor, offset);
            if (slot + n - 1 > kSlots) {
                // A row taller than the slots left starts the next page.
                for (; slot <= kSlots; ++slot) {
                    Print_Spaltenlinien(slot);
                    zeilenLinie(slot);
                }
                return;
            }
            if (amEnde(cursor))
                Print_Spaltenlinien(slot);
            else
                Print_Zeile(cursor, slot, offset, n);
            slot += n;
            zeilenLinie(slot - 1);
        }
        if (!amEnde(cursor)) {
            const qint16 mark = SectionMarke(m_rows.at(cursor).Section);
            if (mark != 0) {
                if (st.bSectionOpen)
                    st.bSectionTotalsDue = -1;
                else
                    st.iSectionKind = mark;
                if (mark != 3)
                    st.bSectionOpen = -1;
            }
        }
        if (st.bSectionTotalsDue && slot <= kSlots) {
            summenZeile(cursor, slot, offset);
            zeilenLinie(slot);
            st.bSectionTotalsDue = 0;
            st.iSectionKind = SectionMarke(m_rows.at(cursor).Section);
            if (st.iSectionKind == 3)
                st.bSectionOpen = 0;
            ++slot;
        }
        if (!amEnde(cursor) && !st.bSectionTotalsDue)
            ++cursor;
    }
}

void TableReport::zeilenLinie(int slot) {
    const int y = r(st.iTableTop + slot * st.sngRowHeight);
    m_doc.line(st.iPageLeft, y, st.iPageRight, y);
}

void TableReport::summenZeile(int cursor, int slot, int offset) {
    // A section without current (-1) has no density; the resistance needs a
    // positive density and comes out positive, or it is not shown.
    const float J = PrintTable_SchutzstromDichte(m_rows, cursor);
    const QString keinWert = QStringLiteral("???");
    QString text = QStringLiteral("Schutzstromdichte = ") +
                   (J == -1.0f ? keinWert : vb::Format(J * 1000.0, QStringLiteral("0.00"))) +
                   QString::fromUtf8(" µA / m²");
    if (st.iSectionKind == 1) {
        QString rc = keinWert + QString::fromUtf8(" kΩ x m²");
        if (J > 0) {
            const float u = PrintTable_Umhuellungswiderstand(m_rows, cursor);
            const float res = u / J * -1000.0f;
            if (res > 0)
                rc = vb::Format(res, QString::fromUtf8("0.00 kΩ x m²"));
        }
        text += QStringLiteral("       ") + QString::fromUtf8("Umhüllungswiderstand = ") + rc;
    }
    m_doc.setAlign(Align::Centre, false, false, false);
    m_doc.textBox(st.iPageLeft, r(st.iTableTop + (slot - 1) * st.sngRowHeight + offset),
                  st.iPageRight, -1, text);
}

void TableReport::spaltenLinie(int k, int slot, int slotCount) {
    const int x = st.iPageLeft + st.spalten.iColPos[k];
    m_doc.line(x, r(st.iTableTop + (slot - 1) * st.sngRowHeight), x,
               r(st.iTableTop + (slot + slotCount - 1) * st.sngRowHeight));
}

void TableReport::Print_Spaltenlinien(int slot) {
    for (int k = 1; k <= 17; ++k)
        spaltenLinie(k, slot);
}

void TableReport::Print_Zeile(int cursor, int slot, int &offset, int slotCount) {
    const Spaltentabelle &s = st.spalten;
    // A row's texts keep two units above its bottom line.
    const int unten = r(st.iTableTop + (slot + slotCount - 1) * st.sngRowHeight) - 2;
    for (int k = 1; k <= 18; ++k) {
        const int i = k - 1;
        const int yt = r(st.iTableTop + (slot - 1) * st.sngRowHeight + offset);
        if (k < 18)
            spaltenLinie(k, slot, slotCount);
        if (k == 18 && Programm.KundenProfil == QLatin1String("KLU"))
            m_doc.setFont(QStringLiteral("Courier New"), 10);
        if (i == 0 || i == 1 || i == 3) {
            textZelle(i, cursor, yt, unten, offset);
        } else if (s.bColShown[i]) {
            const QString text = Print_Zellen(i, cursor);
            const auto [links, rechts] = zellRaender(i, text);
            zelle(links, yt, rechts, unten, i, text);
        }
        m_doc.setFont(m_font, 10);
    }
}

void TableReport::textZelle(int i, int cursor, int yt, int unten, int &offset) {
    const int L = st.iPageLeft;
    const Spaltentabelle &s = st.spalten;
    const QString text = Print_Zellen(i, cursor);
    const int tiefer = kleinerUndTiefer(i, text);
    offset += tiefer;
    yt += tiefer;
    if (i == 0 && IsTankAnlage(auswahl())) {
        const QString nummer = m_rows.at(cursor).Nummer;
        const struct { int from, count, d; } pieces[] = {{0, 5, 15}, {5, 7, 135}, {12, 2, 290}};
        for (const auto &p : pieces)
            m_doc.textBox(L + s.iColPos[0] + p.d, yt, L + s.iColPos[1], -1,
                          nummer.mid(p.from, p.count));
    } else if (s.bColShown[i]) {
        const auto [links, rechts] = zellRaender(i, text);
        zelle(links, yt, rechts, unten, i, text);
    }
    offset -= tiefer;
}

int TableReport::kleinerUndTiefer(int i, const QString &text) {
    if (!zuBreit(i, text))
        return 0;
    m_doc.setFont(m_font, i == 3 ? 8 : kKleinsteZellschrift);
    return 7;
}

// A cell's text in the box from `links` to `rechts`, as high as it needs
// (measured as it is drawn): a value on one line, drawn smaller when it is
// wider than its cell (the line breaker would break "1.234.567" after a
// point); the type, the location and the comment broken between words, no
// smaller than the rows' smallest size, a word wider than the cell cut with
// "…"; the point number at no smaller size either, broken between words and
// else between its characters, down to `unten` at most (the row's last slot).
double TableReport::zelle(double links, double oben, double rechts, double unten, int i,
                          const QString &text, bool messen) {
    if (zahlenSpalte(i))
        return messen ? m_doc.measureLine(links, oben, rechts, text)
                      : m_doc.textLine(links, oben, rechts, text);
    if (freierText(i))
        return messen
                   ? m_doc.measureFreeTextBox(links, oben, rechts, -1, text, kKleinsteZellschrift)
                   : m_doc.freeTextBox(links, oben, rechts, -1, text, kKleinsteZellschrift);
    if (messen)
        return m_doc.measureInBox(links, oben, rechts, unten, text, kKleinsteZellschrift, true)
            .bottom();
    m_doc.textInBox(links, oben, rechts, unten, text, kKleinsteZellschrift, true);
    return unten;
}

std::pair<double, double> TableReport::zellRaender(int i, const QString &text) {
    const double links = st.iPageLeft + st.spalten.iColPos[i];
    const double rechts = st.iPageLeft + st.spalten.iColPos[i + 1];
    // A word drawn smaller (or cut) to fit its cell on one line keeps off
    // the cell's lines.
    const QRectF eineZeile = m_doc.measureAt(0, 0, text);
    const bool verkleinert = eineZeile.width() > rechts - links;
    if (zahlenSpalte(i))
        return verkleinert ? std::pair{links + kZahlRand, rechts - kZahlRand}
                           : std::pair{links, rechts};
    const double zeile = m_doc.measureAt(0, 0, QStringLiteral(" ")).height();
    // Other columns, and a text that fits the cell on one line, fill the cell.
    if ((i != 0 && !freierText(i)) || (!verkleinert && eineZeile.height() <= 1.5 * zeile))
        return {links, rechts};
    if (zelle(links, 0, rechts, ganzeSeite(), i, text, true) <= 1.5 * zeile)
        return verkleinert ? std::pair{links + kZahlRand, rechts - kZahlRand}
                           : std::pair{links, rechts};
    return {links + kTextRand, rechts - kTextRand};
}

bool TableReport::zuBreit(int i, const QString &text) {
    const QRectF eineZeile = m_doc.measureAt(0, 0, text);
    return eineZeile.width() > st.spalten.iColPos[i + 1] - st.spalten.iColPos[i] ||
           eineZeile.height() > 50;
}

double TableReport::ganzeSeite() const {
    return kSlots * st.sngRowHeight - 2;
}

int TableReport::zeilenSlots(int cursor, int offset) {
    const Spaltentabelle &s = st.spalten;
    double unten = 0;
    // The columns whose texts may take more than one line (a value stays on one).
    for (int i : {0, 1, 3, 17}) {
        if (!s.bColShown[i] || (i == 0 && IsTankAnlage(auswahl())))
            continue;
        const QString text = Print_Zellen(i, cursor);
        int tiefer = 0;
        if (i == 17 && Programm.KundenProfil == QLatin1String("KLU"))
            m_doc.setFont(QStringLiteral("Courier New"), 10);
        else if (i != 17)
            tiefer = kleinerUndTiefer(i, text);
        const auto [links, rechts] = zellRaender(i, text);
        unten = qMax(unten, zelle(links, offset + tiefer, rechts, ganzeSeite(), i, text, true));
        m_doc.setFont(m_font, 10);
    }
    // Two units of room above the row's bottom line.
    const int n = static_cast<int>(std::ceil((unten + 2) / st.sngRowHeight));
    return qBound(1, n, kSlots);
}

QString TableReport::Print_Zellen(int column, int cursor) {
    const ReportRow &row = m_rows.at(cursor);
    m_doc.setAlign(Align::Right, false, false, false);
    auto links = [this](const QString &text) {
        m_doc.setAlign(Align::Left, false, false, false);
        return text;
    };
    switch (column) {
    case 0: return links(bisStern(QStringLiteral("   ") + row.Nummer));
    case 1: return links(QStringLiteral("  ") + row.Typ);
    case 2: return muster(row.Meter, "###,##0  ");
    case 3: return links(bisStern(QStringLiteral("  ") + row.Ort));
    case 4: return muster(row.Kan1E, "##0.00  ");
    case 5:
        if (!auswahl().Skrit.isEmpty() && !row.Kan1A.isEmpty() &&
            vb::Val(row.Kan1A) > -vb::Val(auswahl().Skrit) / 1000)
            m_doc.setAlign(Align::Right, true, false, true);
        return muster(row.Kan1A, "##0.00  ");
    case 6: return muster(row.Kan1AC, "##0.0  ");
    case 7: return muster(row.Kan2E, "##0.00  ");
    case 8: return muster(row.Kan2A, "##0.00  ");
    case 12: {
        if (row.StromE.isEmpty())
            return QString();
        const double e = vb::Val(row.StromE);
        const float strom = row.StromA.isEmpty() ? e : e - vb::Val(row.StromA);
        return Format_Strom(strom);
    }
    case 15: {
        if (row.MikE.isEmpty())
            return QString();
        const double e = vb::Val(row.MikE);
        return vb::Format(row.MikA.isEmpty() ? e : e - vb::Val(row.MikA),
                          QStringLiteral("###### "));
    }
    case 16: {
        if (row.Res.isEmpty())
            return QString();
        const float res = static_cast<float>(vb::Val(row.Res));
        return res >= 1000 ? vb::Format(res / 1000, QStringLiteral("###.00 k "))
                           : vb::Format(res, QStringLiteral("##0.00 "));
    }
    case 17: return links(bisStern(QStringLiteral(" ") + row.Kommentar));
    default: return QString();
    }
}

// --- the window's builder ----------------------------------------------------

void TableReportBuilder::build(PrintTable &w) {
    w.update();
    MainServices *main = mainServices();
    if (main)
        main->setBusyCursor(true);
    const ReportRows &rows = w.rows();
    if (!rows.empty() && w.bFirstPrint) {
        const bool meter = Meter_Entscheidung(rows);
        w.bIgnoreOptionClick = -1;
        w.chkPrintCol[2]->setChecked(meter);
        w.bIgnoreOptionClick = 0;
        w.bFirstPrint = 0;
    }
    TableOptions opt;
    opt.ac = w.chkPrintCol[0]->isChecked();
    opt.mikro = w.chkPrintCol[1]->isChecked();
    opt.meter = w.chkPrintCol[2]->isChecked();
    opt.qm = w.chkPrintCol[3]->isChecked();
    TableReport report(w.doc(), rows, opt, w.sPrintFont);
    report.ersteSeiteFertig = [&w] {
        w.preview()->setPage(1);
        w.preview()->refresh();
    };
    const int pages = report.Print_Messprotokoll();
    if (pages > 0) {
        w.iPrintPages = static_cast<qint16>(pages);
        w.zeigeSeite(1);
    }
    if (main)
        main->setBusyCursor(false);
}

}  // namespace printing
