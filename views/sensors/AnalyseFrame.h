#pragma once
// The frame of the seven analysis lists (views 15 to 21 under
// "Fehlerlisten"): read-only lists of the whole site in the analysis context,
// printable as a table, with no delete tool and no tab strip. The profile KLU
// selects rows by their record selectors (several at a time) to print only
// those; every other profile selects no rows and marks no current cell.
#include <QDate>
#include <QString>

#include "views/engine/ViewDef.h"

namespace views {

// The frame of analysis list `gridTyp` with `alignment` as the common
// alignment of its columns and `title` as its heading, `titleWidth` px wide.
// `rowSelection` false: no row selection in any profile.
ViewDef analyseFrame(int gridTyp, int alignment, const QString &title, int titleWidth,
                     bool rowSelection = true);

// The location columns the lists share (area, object and location are free
// text).
ColumnDef sensorSpalte();                // "Sensor", serial as "0000"
ColumnDef bereichSpalte(int width);      // "Bereich", area name
ColumnDef objektSpalte(int width);       // "Objekt", object name
ColumnDef nummerSpalte(int width = 50);  // "Nummer"
ColumnDef ortSpalte(int minus = 0);      // "Örtlichkeit"

// The result field names of the area and object names.
inline const QString kBereichFeld = QStringLiteral("Eigentuemer.Name");
inline const QString kObjektFeld = QStringLiteral("Schutzobjekte.Name");

// The day from whose start on a sensor without raw readings counts as
// failed: two days before `heute`, three on a Monday (so that a weekend
// without readings is not reported).
QDate Ausfallgrenze(const QDate &heute);

}  // namespace views
