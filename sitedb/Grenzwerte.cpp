/*
 * Builds SQL that turns the limits set in MP_GRENZ into a pair of bounds per quantity, and refills
 * the work table MP_GRENZ_TEMP with them. The standalone SELECT and the refill take columns and
 * expressions from the same paired lists, so they give equal bounds. The other functions return
 * conditions and a column list over the same kGrenzGroessen.
 */
#include "sitedb/Grenzwerte.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "sitedb/Datenbank.h"
#include "sitedb/Log.h"

namespace {

// The columns of a work-table row and their values over the MP_GRENZ row.
std::pair<QStringList, QStringList> spaltenUndWerte() {
    QStringList spalten{QStringLiteral("MP_ID")};
    QStringList werte{QStringLiteral("MP_GRENZ.MP_ID")};
    // GUD picks the side: 1 puts the limit into _Up and leaves kGrenzeOben in _Dn, 2 puts it into
    // _Dn and leaves kGrenzeUnten in _Up. Otherwise both keep these defaults. SINGLE is no SQLite
    // built-in, so the connection must provide it.
    const QString grenze =
        QStringLiteral("CASE WHEN MP_GRENZ.%1_G IS NOT NULL AND MP_GRENZ.%1_GUD = %2 "
                       "THEN SINGLE(MP_GRENZ.%1_G) ELSE %3 END");
    for (const char *g : kGrenzGroessen) {
        const QString n = QLatin1String(g);
        spalten << n + QStringLiteral("_Up") << n + QStringLiteral("_Dn");
        werte << grenze.arg(n).arg(1).arg(double(kGrenzeUnten), 0, 'f', 1)
              << grenze.arg(n).arg(2).arg(double(kGrenzeOben), 0, 'f', 1);
    }
    return {spalten, werte};
}

}  // namespace

QString GrenzwertZeilenSql() {
    const auto [spalten, werte] = spaltenUndWerte();
    QStringList felder;
    for (int i = 0; i < spalten.size(); ++i)
        felder << werte[i] + QStringLiteral(" AS ") + spalten[i];
    return QStringLiteral("SELECT %1 FROM MP_GRENZ").arg(felder.join(QStringLiteral(", ")));
}

// A NULL GUD cannot satisfy IN, so that quantity does not select the row.
QString GrenzwertWirksamSql() {
    QStringList teile;
    for (const char *g : kGrenzGroessen)
        teile << QStringLiteral("(%1_G IS NOT NULL AND %1_GUD IN (1, 2))").arg(QLatin1String(g));
    return teile.join(QStringLiteral(" OR "));
}

QString GrenzwertWirksamSpalten() {
    QStringList spalten{QStringLiteral("MP_ID")};
    for (const char *g : kGrenzGroessen)
        spalten << QStringLiteral("%1_G").arg(QLatin1String(g))
                << QStringLiteral("%1_GUD").arg(QLatin1String(g));
    return spalten.join(QStringLiteral(", "));
}

// Strict comparisons: a value equal to a default bound does not match, nor does NULL.
QString GrenzwertJenseitsSql() {
    QStringList teile;
    for (const char *g : kGrenzGroessen)
        teile << QStringLiteral("MP_MW.%1 < %2 OR MP_MW.%1 > %3")
                     .arg(QLatin1String(g))
                     .arg(double(kGrenzeUnten), 0, 'f', 1)
                     .arg(double(kGrenzeOben), 0, 'f', 1);
    return teile.join(QStringLiteral(" OR "));
}

bool Erzeuge_GrenzwertTabelle() {
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    if (!t.ok())
        return false;

    // One statement: the bounds are worked out by the database row by row,
    // which keeps the rebuild of a large table within a few milliseconds.
    const auto [spalten, werte] = spaltenUndWerte();
    QSqlQuery q(db);
    // The chain stops at the first failure, before the commit. The inner join leaves out limits
    // whose MP_ID has no row in Messpunkte.
    return SqlAusfuehren(q, QStringLiteral("DELETE FROM MP_GRENZ_TEMP")) &&
           SqlAusfuehren(
               q, QStringLiteral("INSERT INTO MP_GRENZ_TEMP (%1) SELECT %2 FROM Messpunkte "
                                 "INNER JOIN MP_GRENZ ON Messpunkte.ID = MP_GRENZ.MP_ID")
                      .arg(spalten.join(QStringLiteral(", ")), werte.join(QStringLiteral(", ")))) &&
           t.commit();
}
