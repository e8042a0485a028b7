/*
 * Builds the common frame and location columns of the site-wide analysis lists, and the date limit
 * for failed sensors. analyseFrame() sets rights, selection, heading and background reading on top
 * of viewFrame(); a list then adds its columns and SQL text to the result. The column functions
 * only return definitions and leave adding them to the list.
 */
#include "views/sensors/AnalyseFrame.h"

#include "sitedb/Globals.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/ViewFrame.h"

namespace views {

ViewDef analyseFrame(int gridTyp, int alignment, const QString &title, int titleWidth,
                     bool rowSelection) {
    ViewDef v = viewFrame(gridTyp);
    v.gridModus = 5;
    v.bDruckTabelle = true;
    Permissions &p = v.permissions;
    p.allowUpdate = p.allowAddNew = p.allowDelete = false;
    // No list deletes rows, so the delete tool never follows a selection.
    p.delErlaubt = false;
    // Both conditions must hold: a list that passes rowSelection false gets marquee 5 and no
    // selection under KLU too.
    const bool klu = rowSelection && Programm.KundenProfil == QLatin1String("KLU");
    p.allowRowSelect = klu;
    p.multiSelect = klu ? 1 : 0;
    p.marqueeStyle = klu ? 1 : 5;
    v.alignment = alignment;
    v.tabStripVisible = false;
    v.pointTabs = false;
    headingOnly(v.header, title, titleWidth);
    // A list of the whole site: its first rows are read while the window
    // stays alive, however long the query takes.
    v.sql.imHintergrund = true;
    return v;
}

ColumnDef sensorSpalte() {
    ColumnDef c = column(QStringLiteral("Serial"), QStringLiteral("Sensor"), 45, Zentriert);
    c.numberFormat = QStringLiteral("0000");
    return c;
}

ColumnDef bereichSpalte(int width) {
    // The field name contains a dot, so the list's SQL has to give the result column exactly this
    // name as an alias.
    ColumnDef c = column(kBereichFeld, QStringLiteral("Bereich"), width, Links);
    c.allowSizing = c.freeText = true;
    return c;
}

ColumnDef objektSpalte(int width) {
    ColumnDef c = column(kObjektFeld, QStringLiteral("Objekt"), width, Links);
    c.allowSizing = c.freeText = true;
    return c;
}

ColumnDef nummerSpalte(int width) {
    ColumnDef c = column(QStringLiteral("Nummer"), QStringLiteral("Nummer"), width, Links);
    c.allowSizing = true;
    return c;
}

ColumnDef ortSpalte(int minus) {
    ColumnDef c = column(QStringLiteral("Ort"), QStringLiteral("Örtlichkeit"),
                         GridBreite_Ort(0, minus), Links);
    c.allowSizing = c.freeText = true;
    return c;
}

QDate Ausfallgrenze(const QDate &heute) {
    // Wednesday gives Monday and Sunday gives Friday. Monday goes back three days to Friday, since
    // two would end on Saturday.
    return heute.addDays(heute.dayOfWeek() == Qt::Monday ? -3 : -2);
}

}  // namespace views
