#include "sitedb/Sortierung.h"

#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

QString Sortierklausel(int sortCrit, const QString &tableOrView) {
    const QString &t = tableOrView;
    switch (sortCrit) {
    case 0: return QStringLiteral("ORDER BY %1.Sortindex, %1.Meter, %1.Nummer COLLATE DE").arg(t);
    case 2: return QStringLiteral("ORDER BY %1.Nummer COLLATE DE ASC, %1.Meter").arg(t);
    case 3: return QStringLiteral("ORDER BY %1.Nummer COLLATE DE DESC, %1.Meter").arg(t);
    case 4: return QStringLiteral("ORDER BY %1.Meter ASC, %1.Nummer COLLATE DE").arg(t);
    case 5: return QStringLiteral("ORDER BY %1.Meter DESC, %1.Nummer COLLATE DE").arg(t);
    default:
        // "ORDER BY" without fields would make the query fail.
        return QString();
    }
}

QString Sortierklausel(const QString &sql) {
    const QString t = sql.contains(kAbMpMwLast) ? kAbMpMwLast : QStringLiteral("Messpunkte");
    return Sortierklausel(auswahl().SortCrit, t);
}

QString Grid_SetSortOrder(QString &sql) {
    const QString klausel = Sortierklausel(sql);
    // The old clause is found in any letter case; a clause left standing
    // would give the query two.
    const int pos = sql.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    if (pos >= 0)
        sql.truncate(pos);
    if (!klausel.isEmpty()) {
        if (!sql.isEmpty() && !sql.back().isSpace())
            sql += QLatin1Char(' ');
        sql += klausel;
    }
    return sql;
}
