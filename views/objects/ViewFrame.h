#pragma once
// The frame every view builder of the area tree, the sensor tree and the
// analysis lists builds on. A builder is a member of AreaBuilders
// (views/objects/) or SensorBuilders (views/sensors/); it
//
//   1. starts from a copy of the current selection (auswahl()) and the
//      profile, sets the selection fields its view stands for in that copy
//      and takes what it needs from the database (counts, type table, names)
//      through sitedb's lookups; the copy goes back in ViewDef::auswahl and
//      the window takes it over;
//   2. starts from viewFrame(gridTyp) (number, context, base set-up, rights,
//      row selection, menu deletion, tabs as the view table gives them) and
//      states every further grid setting it depends on (head lines, row
//      height factor, marquee, ...), so the view looks the same whatever
//      view came before;
//   3. adds its columns in index order with column() / unboundColumn(),
//      naming each special column's role in addColumn() (a role the view
//      does not name matches no column) and each editable column's write
//      target (writesTo(); the key is selected by the SQL, hidden);
//   4. sets the header line with headingOnly(), areaHeader() or the object
//      header of the object views;
//   5. gives the rows as SQL with named placeholders and BoundValues: every
//      value bound, fixed ones (IDs, dates as Zeitstempeltext() text of
//      sitedb/DbZeit.h, written from their digits) taken at the
//      build, "today - n" ones as BoundValue::daysBeforeToday (worked out
//      from platform::Clock at every refresh); ORDER BY on names and comments
//      COLLATE DE; RIGHT JOIN nests written as LEFT JOIN chains from the
//      preserved table (testsupport/SqlEquivalence proves both alike);
//   6. returns the ViewDef; TableEngine::apply() turns it into the table.
//      A failing row query leaves an empty table and the engine's message.
#include <QDateTime>
#include <QString>

#include <optional>

#include "views/engine/ViewDef.h"

namespace views {

// A column showing result field `field` under `caption`, `width` px wide;
// unset alignment: the view's common one.
ColumnDef column(const QString &field, const QString &caption, int width,
                 std::optional<int> alignment = std::nullopt);
// A column whose values the engine supplies (no data field), locked.
ColumnDef unboundColumn(const QString &caption, int width,
                        std::optional<int> alignment = std::nullopt);
// An edit of the column goes to `table`.`tableColumn` of the row whose
// `keyColumn` equals the result field `keyField`.
WriteTarget writesTo(const QString &table, const QString &tableColumn,
                     const QString &keyField = QStringLiteral("ID"),
                     const QString &keyColumn = QStringLiteral("ID"));

// The header line with the heading alone (layout none): lblGrid(0) shows
// `caption` `width` px wide; the fields and further labels are hidden.
void headingOnly(HeaderDef &h, const QString &caption, int width);
// The area header of the object and type lists: "Bereich / Kunde :" with
// the area's name (whole where the line has room, else cut with "…" and
// whole in the tool tip), "Kommentar : " with its comment, side by side.
void areaHeader(HeaderDef &h, const QString &bereichName, const QString &kommentar);
// The area header of area `bereichId`: the name `sel` holds (the tree's) and
// the stored comment; `sel` then takes the stored name.
void areaHeader(HeaderDef &h, qint32 bereichId, Selection &sel);

// The remembered width of the location column: 0 the mask data view's,
// 1 the series and limits views'. A stored width under 20 px reads as the
// start width (150 / 100 px); the result less `minus` px is at least 20 px.
int GridBreite_Ort(int which, int minus = 0);

}  // namespace views
