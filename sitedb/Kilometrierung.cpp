#include "sitedb/Kilometrierung.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

#include "platform/ui/Ui.h"
#include "sitedb/AktAuswahl.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Log.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sortierung.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The ID in a tree key after its prefix of `praefix` characters.
bool schluesselId(const QString &schluessel, int praefix, qint32 *id) {
    bool ok = false;
    *id = schluessel.mid(praefix).toInt(&ok);
    return ok;
}

}  // namespace

bool Neu_Kilometrieren(qint32 ObjektID) {
    if (Zeige_Meldung(17, QString()) == platform::ID_NO)
        return true;

    QString sql =
        QStringLiteral("SELECT ID, Nummer, Meter, SortIndex FROM Messpunkte WHERE SO_ID = ? ");
    Grid_SetSortOrder(sql);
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
        if (!SqlAusfuehren(u, QVariantList{meter, id}))
            return false;
        meter += 10.0;
    }
    return t.commit();
}

bool Verschiebe_SObjekt(const QString &sQuelle, const QString &sZiel) {
    Akt_MessreiheID = 0;
    qint32 objekt = 0;
    qint32 bereich = 0;
    if (!schluesselId(sQuelle, 2, &objekt) || !schluesselId(sZiel, 1, &bereich)) {
        return LogFehler("Verschiebe_SObjekt",
                         QStringLiteral("no tree keys: %1 %2").arg(sQuelle, sZiel));
    }
    Get_Schutzobjekt(objekt);
    Get_Eigentuemer(bereich);

    const QString frage = QStringLiteral("Soll das Schutzobjekt: '") + Akt_SObjektName +
                          QStringLiteral("'") + kCrLf + QStringLiteral("in den Bereich/Kunde: '") +
                          Akt_BereichName + QStringLiteral("'") + kCrLf +
                          QStringLiteral("verschoben werden ?");
    if (Zeige_Meldung(22, frage) != platform::ID_YES)
        return true;

    {
        DbTransaktion t(dbMain());
        if (!t.ok())
            return false;
        QSqlQuery q(dbMain());
        if (!SqlAusfuehren(q, QStringLiteral("UPDATE Schutzobjekte SET E_ID = ? WHERE ID = ?"),
                           {bereich, objekt}))
            return false;
        if (!t.commit())
            return false;
    }

    if (MainServices *s = mainServices()) {
        s->removeTreeNode(sQuelle);
        s->fillObjects(bereich, true);
    }
    return true;
}

bool Verschiebe_Messpunkt(const QString &sQuelle, const QString &sZiel) {
    Akt_MessreiheID = 0;
    qint32 punkt = 0;
    qint32 objekt = 0;
    if (!schluesselId(sQuelle, 2, &punkt) || !schluesselId(sZiel, 2, &objekt)) {
        return LogFehler("Verschiebe_Messpunkt",
                         QStringLiteral("no tree keys: %1 %2").arg(sQuelle, sZiel));
    }
    Get_Schutzobjekt(objekt);
    Get_Messpunkt(punkt);

    const QString frage = QStringLiteral("Soll der Messpunkt: '") + Akt_MPNummer +
                          QStringLiteral("'") + kCrLf + QStringLiteral("in das Schutzobjekt: '") +
                          Akt_SObjektName + QStringLiteral("'") + kCrLf +
                          QStringLiteral("verschoben werden ?");
    if (Zeige_Meldung(22, frage) != platform::ID_YES)
        return true;

    {
        DbTransaktion t(dbMain());
        if (!t.ok())
            return false;
        QSqlQuery q(dbMain());
        if (!SqlAusfuehren(q, QStringLiteral("UPDATE Messpunkte SET SO_ID = ? WHERE ID = ?"),
                           {objekt, punkt}))
            return false;
        if (!SqlAusfuehren(
                q,
                QStringLiteral(
                    "UPDATE MP_MW SET MessreiheID = NULL WHERE MP_ID = ? AND MessreiheID <> 0"),
                {punkt}))
            return false;
        if (!t.commit())
            return false;
    }

    if (MainServices *s = mainServices()) {
        s->removeTreeNode(sQuelle);
        s->fillPoints(objekt, true);
    }
    return true;
}
