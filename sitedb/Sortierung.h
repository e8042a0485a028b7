#pragma once
// The order of the measuring points of a protected object in lists and
// tables. Every point query that lists the points of one object ends with
// the ORDER BY clause built here, so views, files and dialogs show the
// points in the same order.
//
// Order codes (Schutzobjekte.SortCrit, auswahl().SortCrit), T the table or view:
//   0  T.Sortindex, T.Meter, T.Nummer
//   2  T.Nummer ASC, T.Meter
//   3  T.Nummer DESC, T.Meter
//   4  T.Meter ASC, T.Nummer
//   5  T.Meter DESC, T.Nummer
// Any other code defines no order: the points come in the database's order.
// Nummer is ordered in the German collation (COLLATE DE: "Ä1" and "ö5" among
// the A and O, case ignored), on every connection the program configures.
#include <QString>

// The saved query of the latest values; a point query that names it is
// ordered on its columns.
inline const QString kAbMpMwLast = QStringLiteral("[AB MP_MW Last]");

// The clause "ORDER BY <fields>" for `sortCrit` on the table or view
// `tableOrView` (as it is written in the query, e.g. "Messpunkte" or
// "[AB MP_MW Last]"); an empty text for a code that defines no order.
QString Sortierklausel(int sortCrit, const QString &tableOrView);

// The clause for the current order auswahl().SortCrit on the table a query text
// lists its points from: "[AB MP_MW Last]" when `sql` contains that name,
// else "Messpunkte".
QString Sortierklausel(const QString &sql);

// Replaces the order of the point query `sql` by the current order
// auswahl().SortCrit: everything from the first "ORDER BY" (in any letter case)
// on is cut off and the clause of Sortierklausel(sql) appended, after a blank
// when the text does not end in one. The result is written back into `sql`
// and also returned.
QString Grid_SetSortOrder(QString &sql);
