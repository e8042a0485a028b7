/*
 * Builds a new series from two existing ones, point by point. The head data of both series is read
 * first, then the new Messreihen row is inserted, because its ID goes into each merged value row.
 * For each point of the object the first stored row of either series is fetched and one of them is
 * copied whole; values of the two are not mixed within a row. All of it runs in one transaction.
 */
#include "sitedb/Kombinieren.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Log.h"

namespace {

// Columns copied from the chosen source row.
const char *const kWerte[] = {"Kan1E", "Kan1A", "Kan1AC", "Kan2E", "Kan2A",     "StromE", "StromA",
                              "MikE",  "MikA",  "Res",    "RRohr", "Kommentar", "QM"};
// The values of which one must be set for the first series' row to be taken.
const char *const kEntscheidend[] = {"Kan1E", "Kan1A", "Kan2E", "Kan2A", "StromE", "StromA"};

// This list serves both the SELECT and the INSERT, and the values are bound in the order of
// kWerte, so columns and values stay matched.
QString wertSpalten() {
    QStringList s;
    for (const char *c : kWerte)
        s << QLatin1String(c);
    return s.join(QStringLiteral(", "));
}

// The first value row of point `mp` in series `reihe`; empty when none.
bool ersteZeile(qint64 mp, qint32 reihe, QSqlRecord *zeile, bool *gefunden) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(
            q,
            QStringLiteral(
                "SELECT %1 FROM MP_MW WHERE MP_ID = ? AND MessreiheID = ? ORDER BY ID LIMIT 1")
                .arg(wertSpalten()),
            {mp, reihe}))
        return false;
    *gefunden = q.next();
    if (*gefunden)
        *zeile = q.record();
    return true;
}

// Only Null counts as missing, a stored 0 is a value. A row holding nothing but Kan1AC or a
// comment gives false.
bool hatGleichstromwert(const QSqlRecord &r) {
    for (const char *c : kEntscheidend)
        if (!r.value(QLatin1String(c)).isNull())
            return true;
    return false;
}

}  // namespace

bool Schreibe_Kombination(qint32 reihe1, qint32 reihe2, qint32 objekt, qint32 *neueId) {
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    if (!t.ok())
        return false;

    QSqlQuery q(db);
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Titel, Datum, QMInfo FROM Messreihen WHERE ID = ?"),
                       {reihe1}))
        return false;
    if (!q.next()) {
        return LogFehler("Kombiniere_Messreihen",
                         QStringLiteral("series %1 not found").arg(reihe1));
    }
    const QString titel1 = q.value(0).toString();
    const QVariant datum = q.value(1);
    const QVariant qmInfo = q.value(2);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Titel FROM Messreihen WHERE ID = ?"), {reihe2}))
        return false;
    if (!q.next()) {
        return LogFehler("Kombiniere_Messreihen",
                         QStringLiteral("series %1 not found").arg(reihe2));
    }
    const QString titel2 = q.value(0).toString();

    // Titles "Rohrnetz Nord 2019" and "Herbst" give "Rohrnetz Nord 2+Herbst".
    const QString titel = titel1.left(15) + QLatin1Char('+') + titel2.left(15);
    if (!SqlAusfuehren(
            q, QStringLiteral("INSERT INTO Messreihen (Titel, Datum, QMInfo) VALUES (?, ?, ?)"),
            {titel, datum, qmInfo}))
        return false;
    // Taken before q runs its next statement, the point query below.
    const qint32 neu = q.lastInsertId().toInt();

    std::vector<qint64> punkte;
    if (!SqlAusfuehren(q, QStringLiteral("SELECT ID FROM Messpunkte WHERE SO_ID = ?"), {objekt}))
        return false;
    while (q.next())
        punkte.push_back(q.value(0).toLongLong());

    QStringList platz;
    for (size_t i = 0; i < std::size(kWerte); ++i)
        platz << QStringLiteral("?");
    QSqlQuery einf(db);
    if (!SqlVorbereiten(einf,
                        QStringLiteral("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, %1) "
                                       "VALUES (?, ?, ?, 1, %2)")
                            .arg(wertSpalten(), platz.join(QStringLiteral(", ")))))
        return false;

    for (qint64 mp : punkte) {
        QSqlRecord r1, r2;
        bool hat1 = false, hat2 = false;
        if (!ersteZeile(mp, reihe1, &r1, &hat1) || !ersteZeile(mp, reihe2, &r2, &hat2))
            return false;
        if (!hat1 && !hat2)
            continue;
        // The first series' row wins when it has a deciding value, or when the second series has
        // no row for the point. If r1 holds only Kan1AC and r2 exists, r2 is copied, and the
        // Kan1AC of r1 does not reach the new series.
        const QSqlRecord &quelle = hat1 && (!hat2 || hatGleichstromwert(r1)) ? r1 : r2;
        QVariantList werte{mp, neu, datum};
        for (const char *c : kWerte)
            werte << quelle.value(QLatin1String(c));
        if (!SqlAusfuehren(einf, werte))
            return false;
    }
    // The ID is handed out only after the commit, so on failure the caller's variable stays
    // untouched.
    if (!t.commit())
        return false;
    *neueId = neu;
    return true;
}
