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

    QSqlQuery leeren(db);
    if (!SqlAusfuehren(leeren, QStringLiteral("DELETE FROM MP_GRENZ_TEMP")))
        return false;

    QStringList felder{QStringLiteral("MP_GRENZ.MP_ID")};
    QStringList ziel{QStringLiteral("MP_ID")};
    for (const char *g : kGroessen) {
        const QString n = QLatin1String(g);
        felder << QStringLiteral("MP_GRENZ.%1_G").arg(n)
               << QStringLiteral("MP_GRENZ.%1_GUD").arg(n);
        ziel << n + QStringLiteral("_Up") << n + QStringLiteral("_Dn");
    }
    QSqlQuery quelle(db);
    quelle.setForwardOnly(true);
    if (!SqlAusfuehren(
            quelle,
            QStringLiteral(
                "SELECT %1 FROM Messpunkte INNER JOIN MP_GRENZ ON Messpunkte.ID = MP_GRENZ.MP_ID")
                .arg(felder.join(QStringLiteral(", ")))))
        return false;

    QSqlQuery einf(db);
    QStringList platz;
    for (int i = 0; i < ziel.size(); ++i)
        platz << QStringLiteral("?");
    if (!SqlVorbereiten(
            einf, QStringLiteral("INSERT INTO MP_GRENZ_TEMP (%1) VALUES (%2)")
                      .arg(ziel.join(QStringLiteral(", ")), platz.join(QStringLiteral(", ")))))
        return false;

    while (quelle.next()) {
        float unten[kAnzahl];
        float oben[kAnzahl];
        for (int i = 0; i < kAnzahl; ++i) {
            unten[i] = kGrenzeUnten;
            oben[i] = kGrenzeOben;
            const QVariant grenze = quelle.value(1 + 2 * i);
            const QVariant richtung = quelle.value(2 + 2 * i);
            if (grenze.isNull() || richtung.isNull())
                continue;
            const float g = float(grenze.toDouble());
            const qlonglong r = richtung.toLongLong();
            if (r == 1)
                unten[i] = g;
            else if (r == 2)
                oben[i] = g;
        }
        QVariantList werte{quelle.value(0)};
        for (int i = 0; i < kAnzahl; ++i)
            werte << double(unten[i]) << double(oben[i]);
        if (!SqlAusfuehren(einf, werte))
            return false;
    }
    if (quelle.lastError().isValid())
        return LogFehler("Erzeuge_GrenzwertTabelle", quelle.lastError().text());
    return t.commit();
}
