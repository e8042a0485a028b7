#pragma once
// Merging two measurement series of a protected object into a new one: for
// every point of the object the value of the first series, or, where that
// has none (or only values outside the DC and current channels), the value
// of the second. Both source series stay as they are.
#include <QtGlobal>

// Writes the merge of series `reihe1` and `reihe2` for the points of object
// `objekt` as a new series, in one transaction. The new series gets the date
// and QM text of the first and the title
// "<first 15 characters of title 1>+<first 15 of title 2>"; each merged value
// has Messtyp 1 and the first series' date. `neueId` receives the new
// series' ID. False when the database refused a step (nothing is then
// written).
bool Schreibe_Kombination(qint32 reihe1, qint32 reihe2, qint32 objekt, qint32 *neueId);
