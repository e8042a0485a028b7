#pragma once
// The order of the measuring points of a protected object in lists and
// tables. Every point query that lists the points of one object ends with
// the ORDER BY clause built here, so views, files and dialogs show the
// points in the same order.
//
// Order codes (Schutzobjekte.SortCrit), T the table or view:
//   0  T.Sortindex, T.Meter, T.Nummer
//   2  T.Nummer ASC, T.Meter
//   3  T.Nummer DESC, T.Meter
//   4  T.Meter ASC, T.Nummer
//   5  T.Meter DESC, T.Nummer
// Any other code defines no order: the points come in the database's order.
// Nummer is ordered by Nummernvergleich (COLLATE NR, registered on every
// connection the program configures): numbers by their value, the text
// between them in the German collation.
#include <QString>
#include <QStringView>

// The saved query of the latest values; a point query that names it is
// ordered on its columns.
inline const QString kAbMpMwLast = QStringLiteral("[AB MP_MW Last]");

// The order of point numbers along the pipeline: a run of digits compares by
// its value ("2" before "10", "MP 2" before "MP 10"), also with a decimal
// comma ("12,35" before "12,4" before "12,400 A"), a number before a text at
// the same place; the text between the numbers in the German collation
// without regard to accents, case and blanks ("Ä1" before "A2", "a10" after
// "A9", " 0042" before "19999");
// a text that is all of a longer one's start comes first ("1" before "1a"
// before "2"). Texts equal by all this stand in the German collation of the
// whole texts ("A" before "Ä"), then in the order of their characters ("001"
// before "1", "MP" before "mp"). -1, 0 or 1.
int Nummernvergleich(QStringView a, QStringView b);

// The clause "ORDER BY <fields>" for `sortCrit` on the table or view
// `tableOrView` (as it is written in the query, e.g. "Messpunkte" or
// "[AB MP_MW Last]"); an empty text for a code that defines no order.
QString Sortierklausel(int sortCrit, const QString &tableOrView);

// The clause for the point order `sortCrit` on the table a query text lists
// its points from: "[AB MP_MW Last]" when `sql` contains that name, else
// "Messpunkte".
QString Sortierklausel(const QString &sql, int sortCrit);

// Replaces the order of the point query `sql` by the point order `sortCrit`
// (the shown object's SortCrit): everything from the first "ORDER BY" (in any letter case)
// on is cut off and the clause of Sortierklausel(sql, sortCrit) appended, after a blank
// when the text does not end in one. The result is written back into `sql`
// and also returned.
QString Grid_SetSortOrder(QString &sql, int sortCrit);
