#pragma once
// Which existing measuring point of a protected object an imported record
// belongs to, found by the point's number and, when given, its position. The
// points of the object asked for last are held in a cache, so an import of
// many records of one object reads its points once.
#include <QHash>
#include <QString>

#include <vector>

// One cached point.
struct MPSuchZeile {
    qint32 ID = 0;
    QString Nummer;    // as stored (Null: empty)
    QString NummerL;   // without leading blanks
    QString NummerR;   // without trailing blanks
    QString NummerT;   // without leading and trailing blanks
    qint32 Meter = 0;  // position as a whole number (nearest, halves to even; Null: 0)
};

// The points of the object asked for last, kept between searches.
struct MPSuchCache {
    // The object whose points `zeilen` holds; 0 = nothing valid. Every
    // import sets it to 0 before its first search, and a caller that inserts
    // a point into an object sets it to 0 with the insert, so that the next
    // search reads the object's points again.
    qint32 lMPSuchSOID = 0;
    // The cached points: rows 1 to n (row 0 is unused), in the order the
    // database delivered them; the number of points is zeilen.size() - 1.
    std::vector<MPSuchZeile> zeilen = std::vector<MPSuchZeile>(1);
    // The rows by their number without blanks at either end, in cache order.
    QHash<QString, std::vector<qint32>> nachNummer;

    // Empty, and no object held.
    void leeren() { *this = MPSuchCache(); }
};

// The program's search cache.
MPSuchCache &mpSuchCache();

// The ID of the point of object `soId` that a record with number `nummer`
// and position text `meter` belongs to, or 0 when the caller is to create a
// new point. Numbers are compared without blanks at either end, on both
// sides. An empty `meter` matches by number only. The selection is not
// touched: an import that shows the point empties its location text itself.
// Reloads the cache when `soId` differs from mpSuchCache().lMPSuchSOID (an object without
// points returns 0 at once and leaves the cache as it was).
//  - The first point whose number matches and whose position is the same (or
//    no position was given) is the result.
//  - When the number matches only points at other positions, message 18 asks
//    whether the record is to become a new point: No gives the last of those
//    points, any other answer 0.
// When the points cannot be read, the database message (23, insert: the
// number) is shown and 0 returned with `ok` false: the caller must not take
// that 0 as "create a new point".
qint32 Suche_Messpunkt(const QString &nummer, const QString &meter, qint32 soId,
                       bool *ok = nullptr);

// A point `id` just inserted into object `soId` with `nummer` at position
// `meter` joins the cache when the cache holds that object's points (else
// the next search reads them, the new one included).
void MPSuchCache_Hinzufuegen(qint32 soId, qint32 id, const QString &nummer, double meter);

// Compares cache row `zeile` with a record: 0 the numbers differ (compared
// without blanks at either end on both sides, case-sensitively); 1 they are
// the same and `meter` is empty; 2 they are and `meter` (read by the
// leading-number rule, not rounded) equals the row's position; 3 they are,
// at another position. A row outside the cache gives 0.
qint16 Vergleiche_Messpunkt(qint32 zeile, const QString &nummer, const QString &meter);
