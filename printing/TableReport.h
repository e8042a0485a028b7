#pragma once
// The measurement protocol "Messprotokoll": every row of the table shown in
// one line of a landscape table of 17 row slots a page, under a page header
// (frame, page data, titles, logo, object and series strip, QM line) and a
// two-row column header. A row that ends a pipeline section is followed by
// the section's totals line (protective current density, for a "U" section
// also the coating resistance). Coordinates in 0.1 mm from the page's top
// left corner.
#include <QString>

#include <array>
#include <functional>
#include <utility>

#include "printing/PrintDoc.h"
#include "printing/PrintTable.h"
#include "printing/ReportRows.h"

namespace printing {

// The column options of the preview window's check boxes.
struct TableOptions {
    bool meter = true;  // chkPrintCol(2)
    bool ac = true;     // chkPrintCol(0)
    bool mikro = true;  // chkPrintCol(1)
    bool qm = true;     // chkPrintCol(3)
};

// The column table of a page: 18 columns in 8 groups. Positions count from
// the frame's left edge; iColPos(i + 1) is the right edge of column i.
struct Spaltentabelle {
    std::array<bool, 19> bColShown{};
    std::array<int, 19> iColWidth{};
    std::array<QString, 19> sColCaption;
    std::array<int, 19> iColPos{};
    std::array<QString, 9> sGroupCaption;
    std::array<int, 9> iGroupPos{};
};

// What a rendering of the report keeps: the page geometry of the page built,
// the column table, the row geometry and the section state that runs across
// pages.
struct TableReportState {
    int iPageLeft = 150;
    int iPageTop = 200;
    int iPageRight = 2800;
    int iPageBottom = 1975;
    int iHeadBottom = 450;
    qint16 iPageNo = 0;
    QString sHeadObject, sHeadNumber;
    Spaltentabelle spalten;
    int iTableTop = 740;
    float sngRowHeight = 0;
    // Section state (-1 set, 0 clear).
    qint16 bSectionOpen = 0;
    qint16 bSectionTotalsDue = 0;
    qint16 iSectionKind = 0;

    void reset() { *this = TableReportState(); }
};

// The Meter option after loading: on when every row has a Meter and two
// neighbouring ones (the first against 0) lie more than 20 m apart.
bool Meter_Entscheidung(const ReportRows &rows);
// The object and the number text of the page header from an object comment:
// the text before the first comma, and after it (one blank dropped) up to the
// next comma.
std::pair<QString, QString> Kommentar_Teilen(const QString &kommentar);
// A current (mA) as the table prints it under "Strom [mA]": in mA, three
// decimals below 1 mA, two below 1 A, one below 10 A, none from 10 A on.
QString Format_Strom(double value);
// The object and the number text of both reports' page headers: the two
// parts of the current object's comment (Kommentar_Teilen); a part the
// comment leaves empty comes from the object itself, the name for the
// object text and the handheld (Kartex) file name for the number.
std::pair<QString, QString> Objekt_Kopftexte();
// The report logo `name` in the folder bitmaps below the program folder.
QString berichtsLogo(const QString &name);
// The section mark of a row's text: 0 none, 1 "U", 2 "S", 3 "N".
qint16 SectionMarke(const QString &section);

class TableReport {
public:
    TableReport(PrintDoc &doc, const ReportRows &rows, const TableOptions &options,
                const QString &printFont = QStringLiteral("Arial"));

    // Called once when the first page is built (the preview shows it).
    std::function<void()> ersteSeiteFertig;

    // Builds every page into the open document; returns the page count, 0
    // (and nothing drawn) for no rows.
    int Print_Messprotokoll();

    void Print_Kopf(const QString &page, const QString &date, const QString &number,
                    const QString &object, const QString &title);
    void Print_TabellenKopf();
    void Calc_SpaltenPos(int first, int last, int *column, int *group, int *total);
    // Prints the 17 slots of the page from row `cursor` on; returns with
    // `cursor` on the first row of the next page or at the end. A row whose
    // texts need more lines than a slot holds takes as many slots as they
    // need (and goes whole onto the next page when they are not left).
    void Print_Tabelle(int &cursor);
    // Row `cursor` into `slotCount` slots from `slot` on.
    void Print_Zeile(int cursor, int slot, int &offset, int slotCount = 1);
    void Print_Spaltenlinien(int slot);
    // The cell text of `column` for row `cursor`; sets its alignment and styles.
    QString Print_Zellen(int column, int cursor);

    TableReportState st;

private:
    void spaltenBreiten();
    void gruppenZeile(int L, int Hb);
    void spaltenZeile(int L, int Hb);
    void kopfWerte(double d, double h, const QString &page, const QString &date,
                   const QString &number);
    void kopfTitel(double d, double h);
    void qmZeile();
    void summenZeile(int cursor, int slot, int offset);
    void zeilenLinie(int slot);
    void spaltenLinie(int k, int slot, int slotCount = 1);
    // The point number, the type or the location of row `cursor`.
    void textZelle(int i, int cursor, int yt, int unten, int &offset);
    // Number, type and location: a text that does not fit its column on one
    // line is drawn at 7 points (the location at 8) and 7 units lower; sets
    // that font and returns how much lower (0 or 7).
    int kleinerUndTiefer(int i, const QString &text);
    // The text of column `i` does not fit its column on one line.
    bool zuBreit(int i, const QString &text);
    // Left and right edge of the box the text of column `i` is written into
    // (with the font in force): the column, or a little inside it for a
    // text of more than one line and for a word drawn smaller (or cut) to
    // fit it on one line.
    std::pair<double, double> zellRaender(int i, const QString &text);
    // Writes the text of column `i` into its box (with `messen` only
    // measures it); returns the bottom of its lines (of the point number's
    // box when written). `unten`: how low the point number's lines may reach.
    double zelle(double links, double oben, double rechts, double unten, int i,
                 const QString &text, bool messen = false);
    // How low the texts of a row that starts at 0 may reach when it takes
    // every slot of a page.
    double ganzeSeite() const;
    // The slots row `cursor` needs, from 1 to 17.
    int zeilenSlots(int cursor, int offset);
    bool amEnde(int cursor) const { return cursor >= m_rows.count(); }

    PrintDoc &m_doc;
    const ReportRows &m_rows;
    TableOptions m_opt;
    QString m_font;
};

// The table builder of the preview window: the options from its check
// boxes, the Meter decision after loading, the hourglass while it builds.
class TableReportBuilder : public ReportBuilder {
public:
    void build(PrintTable &w) override;
};

}  // namespace printing
