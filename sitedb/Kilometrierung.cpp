/*
 * Renumbers the positions of an object's points and moves objects or points by rewriting their
 * parent key. The renumbering asks the user, reads the point IDs in table order and then updates
 * them one by one; both moves hand their statements to one shared helper. Each write ends in a
 * commit only when all its steps succeeded.
 */
#include "sitedb/Kilometrierung.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sortierung.h"

bool Neu_Kilometrieren(qint32 ObjektID, int sortCrit) {
    if (Zeige_Meldung(meldung::NeueKilometrierung, QString()) == platform::ID_NO)
        return true;

    QString sql =
        QStringLiteral("SELECT ID, Nummer, Meter, SortIndex FROM Messpunkte WHERE SO_ID = ? ");
    Grid_SetSortOrder(sql, sortCrit);
    // The IDs are collected before the first update and the query ends with its block, so no read
    // is open on Messpunkte while its rows change.
    std::vector<qint64> punkte;
    {
        QSqlQuery q(dbMain());
        q.setForwardOnly(true);
        if (!SqlAusfuehren(q, sql, {ObjektID}))
            return false;
        while (q.next())
            punkte.push_back(q.value(0).toLongLong());
    }

    DbTransaktion t(dbMain());
    if (!t.ok())
        return false;
    QSqlQuery u(dbMain());
    if (!SqlVorbereiten(u, QStringLiteral("UPDATE Messpunkte SET Meter = ? WHERE ID = ?")))
        return false;
    double meter = 0.0;
    for (qint64 id : punkte) {
        // Returning here skips the commit, so points already renumbered in this loop keep their
        // old positions too.
        if (!SqlAusfuehren(u, QVariantList{meter, id}))
            return false;
        meter += 10.0;
    }
    return t.commit();
}

namespace {

// One statement of a move: SQL and its values.
struct Anweisung {
    QString sql;
    QVariantList werte;
};

// Runs `anweisungen` in one transaction.
bool verschiebe(const std::vector<Anweisung> &anweisungen) {
    DbTransaktion t(dbMain());
    if (!t.ok())
        return false;
    QSqlQuery q(dbMain());
    for (const Anweisung &a : anweisungen)
        if (!SqlAusfuehren(q, a.sql, a.werte))
            return false;
    return t.commit();
}

}  // namespace

bool SObjekt_Verschieben(qint32 objekt, qint32 bereich) {
    return verschiebe(
        {{QStringLiteral("UPDATE Schutzobjekte SET E_ID = ? WHERE ID = ?"), {bereich, objekt}}});
}

// Both updates belong to one transaction, so a point cannot change its object while its values
// stay in the old series.
bool Messpunkt_Verschieben(qint32 punkt, qint32 objekt) {
    return verschiebe(
        {{QStringLiteral("UPDATE Messpunkte SET SO_ID = ? WHERE ID = ?"), {objekt, punkt}},
         {QStringLiteral("UPDATE MP_MW SET MessreiheID = NULL WHERE MP_ID = ? AND MessreiheID <> 0"),
          {punkt}}});
}
