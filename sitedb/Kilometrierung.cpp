#include "sitedb/Kilometrierung.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Log.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"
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
    if (Zeige_Meldung(meldung::NeueKilometrierung, QString()) == platform::ID_NO)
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

namespace {

// One statement of a move: SQL and its values.
struct Anweisung {
    QString sql;
    QVariantList werte;
};

// Asks `frage` (message 22) and, on Yes, runs `anweisungen` in one
// transaction. True when the user declined or everything was stored.
bool verschiebe(const QString &frage, const std::vector<Anweisung> &anweisungen,
                bool *gespeichert) {
    *gespeichert = false;
    if (Zeige_Meldung(meldung::Verschieben, frage) != platform::ID_YES)
        return true;
    DbTransaktion t(dbMain());
    if (!t.ok())
        return false;
    QSqlQuery q(dbMain());
    for (const Anweisung &a : anweisungen)
        if (!SqlAusfuehren(q, a.sql, a.werte))
            return false;
    *gespeichert = t.commit();
    return *gespeichert;
}

// The question of a move: "Soll <was>: '<name>'" CR LF "<wohin>: '<ziel>'"
// CR LF "verschoben werden ?".
QString verschiebeFrage(const QString &was, const QString &name, const QString &wohin,
                        const QString &ziel) {
    return QStringLiteral("Soll ") + was + QStringLiteral(": '") + name + QStringLiteral("'") +
           kCrLf + wohin + QStringLiteral(": '") + ziel + QStringLiteral("'") + kCrLf +
           QStringLiteral("verschoben werden ?");
}

bool keineSchluessel(const char *wo, const QString &sQuelle, const QString &sZiel) {
    return LogFehler(wo, QStringLiteral("no tree keys: %1 %2").arg(sQuelle, sZiel));
}

// What the user sees when the names for the question could not be read: the
// database message; nothing is asked and nothing moved.
bool datenbankFehler(const QString &sQuelle) {
    Zeige_Meldung(meldung::DatenbankZugriff, sQuelle);
    return false;
}

}  // namespace

bool Verschiebe_SObjekt(const QString &sQuelle, const QString &sZiel) {
    auswahl().MessreiheID = 0;
    qint32 objekt = 0;
    qint32 bereich = 0;
    if (!schluesselId(sQuelle, 2, &objekt) || !schluesselId(sZiel, 1, &bereich))
        return keineSchluessel("Verschiebe_SObjekt", sQuelle, sZiel);
    bool gelesen = true;
    bool bereichGelesen = true;
    Selection &sel = auswahl();
    sel.setzeSchutzobjekt(Get_Schutzobjekt(objekt, sel.MessreiheID, &gelesen));
    if (const auto e = Get_Eigentuemer(bereich, &bereichGelesen))
        sel.BereichName = e->name;
    if (!gelesen || !bereichGelesen)
        return datenbankFehler(sQuelle);

    bool gespeichert = false;
    if (!verschiebe(
            verschiebeFrage(QStringLiteral("das Schutzobjekt"), sel.SObjektName,
                            QStringLiteral("in den Bereich/Kunde"), sel.BereichName),
            {{QStringLiteral("UPDATE Schutzobjekte SET E_ID = ? WHERE ID = ?"), {bereich, objekt}}},
            &gespeichert))
        return false;
    MainServices *s = mainServices();
    if (gespeichert && s) {
        s->removeTreeNode(sQuelle);
        s->fillObjects(bereich, true);
    }
    return true;
}

bool Verschiebe_Messpunkt(const QString &sQuelle, const QString &sZiel) {
    auswahl().MessreiheID = 0;
    qint32 punkt = 0;
    qint32 objekt = 0;
    if (!schluesselId(sQuelle, 2, &punkt) || !schluesselId(sZiel, 2, &objekt))
        return keineSchluessel("Verschiebe_Messpunkt", sQuelle, sZiel);
    bool gelesen = true;
    bool punktGelesen = true;
    Selection &sel = auswahl();
    sel.setzeSchutzobjekt(Get_Schutzobjekt(objekt, sel.MessreiheID, &gelesen));
    if (const auto m = Get_Messpunkt(punkt, &punktGelesen))
        sel.setzeMesspunkt(m);
    if (!gelesen || !punktGelesen)
        return datenbankFehler(sQuelle);

    bool gespeichert = false;
    if (!verschiebe(
            verschiebeFrage(QStringLiteral("der Messpunkt"), sel.MPNummer,
                            QStringLiteral("in das Schutzobjekt"), sel.SObjektName),
            {{QStringLiteral("UPDATE Messpunkte SET SO_ID = ? WHERE ID = ?"), {objekt, punkt}},
             {QStringLiteral(
                  "UPDATE MP_MW SET MessreiheID = NULL WHERE MP_ID = ? AND MessreiheID <> 0"),
              {punkt}}},
            &gespeichert))
        return false;
    MainServices *s = mainServices();
    if (gespeichert && s) {
        s->removeTreeNode(sQuelle);
        s->fillPoints(objekt, true);
    }
    return true;
}
