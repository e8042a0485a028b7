#include "sitedb/Grenzwerte.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "sitedb/Datenbank.h"
#include "sitedb/Log.h"

namespace {

// The quantities of the work table, in its column order.
const char *const kGroessen[] = {"Kan1E", "Kan1A", "Kan1AC", "Kan2E", "Kan2A", "StromE", "StromA"};
constexpr int kAnzahl = int(sizeof(kGroessen) / sizeof(kGroessen[0]));

}  // namespace

bool Erzeuge_GrenzwertTabelle() {
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    if (!t.ok())
        return false;

    // One statement: the bounds are worked out by the database row by row,
    // which keeps the rebuild of a large table within a few milliseconds.
    QStringList ziel{QStringLiteral("MP_ID")};
    QStringList felder{QStringLiteral("MP_GRENZ.MP_ID")};
    const QString grenze =
        QStringLiteral("CASE WHEN MP_GRENZ.%1_G IS NOT NULL AND MP_GRENZ.%1_GUD = %2 "
                       "THEN SINGLE(MP_GRENZ.%1_G) ELSE %3 END");
    for (const char *g : kGroessen) {
        const QString n = QLatin1String(g);
        ziel << n + QStringLiteral("_Up") << n + QStringLiteral("_Dn");
        felder << grenze.arg(n).arg(1).arg(double(kGrenzeUnten), 0, 'f', 1)
               << grenze.arg(n).arg(2).arg(double(kGrenzeOben), 0, 'f', 1);
    }
    QSqlQuery q(db);
    return SqlAusfuehren(q, QStringLiteral("DELETE FROM MP_GRENZ_TEMP")) &&
           SqlAusfuehren(
               q, QStringLiteral("INSERT INTO MP_GRENZ_TEMP (%1) SELECT %2 FROM Messpunkte "
                                 "INNER JOIN MP_GRENZ ON Messpunkte.ID = MP_GRENZ.MP_ID")
                      .arg(ziel.join(QStringLiteral(", ")), felder.join(QStringLiteral(", ")))) &&
           t.commit();
}
