// The protected-object list (view 1): the objects of one area, editable,
// with three counts per object that are stored nowhere: its points ("MP"),
// its LA points ("LA") and its points with a sensor ("DFÜ"). The counts are
// taken for the area's objects before the rows and served to the engine by
// SO_Zaehler().
#include <QSqlError>
#include <QSqlQuery>

#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Typen.h"
#include "views/engine/ValueItems.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/Log.h"
#include "views/objects/ViewFrame.h"

Q_LOGGING_CATEGORY(lcViews, "corvane.views.objects")

namespace views {

std::array<QString, 6> AreaBuilders::laCodes() {
    std::array<QString, 6> codes = {QStringLiteral("LAF"), QStringLiteral("LA"),
                                    QStringLiteral("LAG"), QStringLiteral("LAS"),
                                    QStringLiteral("LAD"), QStringLiteral("LAA")};
    const std::array<QString, 6> eingebaut = codes;
    for (int i = 1; i <= 29; ++i)
        for (size_t k = 0; k < eingebaut.size(); ++k)
            if (Typen.TypTabelle[i][1] == eingebaut[k])
                codes[k] = Typen.TypTabelle[i][3];
    return codes;
}

void AreaBuilders::zaehleObjekte(qint32 bereichId) {
    m_zaehler.clear();
    QSqlQuery q(dbMain());
    if (SqlAusfuehren(q,
                      QStringLiteral("SELECT Schutzobjekte.ID, COUNT(Messpunkte.ID) AS MP, "
                                     "COUNT(MP_DFU.VL_ID) AS DFU FROM Schutzobjekte "
                                     "LEFT JOIN Messpunkte ON Schutzobjekte.ID = Messpunkte.SO_ID "
                                     "LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID "
                                     "WHERE Schutzobjekte.E_ID = ? GROUP BY Schutzobjekte.ID"),
                      {bereichId})) {
        while (q.next()) {
            ObjektZaehler &z = m_zaehler[q.value(0).toInt()];
            z.anzahlMP = q.value(1).toInt();
            z.anzahlDFU = q.value(2).toInt();
        }
        // A row that failed to come is noted (the view is then not shown).
        SqlZuEnde(q);
    } else {
        qCWarning(lcViews) << "object counts not taken:" << q.lastError().text();
    }

    Lade_Typen(bereichId);
    const std::array<QString, 6> c = laCodes();
    // A counted code the area lacks is bound as NULL and matches no point. A
    // lacking LAA code is bound as an empty text, which no counted code is:
    // it excludes nothing (NULL would make the condition never true).
    QVariantList werte{bereichId};
    for (size_t k = 0; k < 5; ++k)
        werte << (c[k].isEmpty() ? QVariant() : QVariant(c[k]));
    werte << QVariant(c[5].isEmpty() ? QStringLiteral("") : c[5]);
    if (SqlAusfuehren(q,
                      QStringLiteral("SELECT Messpunkte.SO_ID, COUNT(Messpunkte.Nummer) AS LA "
                                     "FROM Schutzobjekte INNER JOIN Messpunkte "
                                     "ON Schutzobjekte.ID = Messpunkte.SO_ID "
                                     "WHERE Schutzobjekte.E_ID = ? "
                                     "AND Messpunkte.Typ COLLATE FOLD IN (?, ?, ?, ?, ?) "
                                     "AND Messpunkte.Typ <> ? COLLATE FOLD "
                                     "GROUP BY Messpunkte.SO_ID"),
                      werte)) {
        while (q.next()) {
            const auto it = m_zaehler.find(q.value(0).toInt());
            if (it != m_zaehler.end())
                it->anzahlLA = q.value(1).toInt();
        }
        SqlZuEnde(q);
    } else {
        qCWarning(lcViews) << "LA counts not taken:" << q.lastError().text();
    }
}

std::optional<ObjektZaehler> AreaBuilders::SO_Zaehler(qint32 objektId) const {
    const auto it = m_zaehler.find(objektId);
    if (it == m_zaehler.end())
        return std::nullopt;
    return *it;
}

ViewDef AreaBuilders::Grid_ShowSchutzobjekte(qint32 bereichId) {
    zaehleObjekte(bereichId);

    Selection sel = auswahl();
    sel.BereichID = bereichId;
    ViewDef v = viewFrame(1);
    v.gridModus = 0;
    v.bGrafikMoeglich = v.bDruckGrafik = v.bDruckTabelle = false;
    v.headLines = 2;
    v.rowHeightFactor = 2.4;
    Permissions &p = v.permissions;
    p.allowRowSelect = true;
    p.marqueeStyle = 1;
    p.allowUpdate = p.allowAddNew = p.allowDelete = true;
    p.multiSelect = 0;
    p.delErlaubt = true;

    const QString t = QStringLiteral("Schutzobjekte");
    ColumnDef eId = column(QStringLiteral("E_ID"), QStringLiteral("E_ID"), 15, Links);
    eId.visible = false;
    eId.write = writesTo(t, QStringLiteral("E_ID"));
    v.addColumn(eId);
    ColumnDef name = column(QStringLiteral("Name"), QStringLiteral("Schutzobjekt"), 120, Links);
    name.allowSizing = name.freeText = true;
    name.write = writesTo(t, QStringLiteral("Name"));
    v.addColumn(name);
    ColumnDef komm = column(QStringLiteral("Kommentar"),
                            QStringLiteral("Kommentar   (Name, Nummer)"), 255, Links);
    komm.allowSizing = komm.freeText = true;
    komm.write = writesTo(t, QStringLiteral("Kommentar"));
    v.addColumn(komm);
    ColumnDef kartex = column(QStringLiteral("Kartexfile"), QStringLiteral("Kartex"), 70, Links);
    kartex.dataWidth = 8;
    kartex.editMask = QStringLiteral(">&&&&&&&&");
    kartex.write = writesTo(t, QStringLiteral("KartexFile"));
    v.addColumn(kartex, Role::Kartexfile);
    ColumnDef skrit = column(QStringLiteral("Skrit"), QStringLiteral("Schutz"), 65, Rechts);
    SetValueItems_Schutzkriterium(skrit);
    skrit.write = writesTo(t, QStringLiteral("Skrit"));
    v.addColumn(skrit, Role::Skrit);
    v.addColumn(unboundColumn(QStringLiteral("MP"), 35, Zentriert), Role::AnzahlMP);
    v.addColumn(unboundColumn(QStringLiteral("LA"), 35, Zentriert), Role::AnzahlLA);
    v.addColumn(unboundColumn(QStringLiteral("DFÜ"), 35, Zentriert), Role::AnzahlDFU);
    ColumnDef rest = unboundColumn(QString(), 0, Links);
    rest.locked = false;
    v.addColumn(rest);

    v.sql.text = QStringLiteral(
        "SELECT Schutzobjekte.Name, Schutzobjekte.Kommentar, Schutzobjekte.E_ID, "
        "Schutzobjekte.ID, Schutzobjekte.KartexFile AS Kartexfile, Schutzobjekte.Skrit "
        "FROM Schutzobjekte WHERE Schutzobjekte.E_ID = :E_ID "
        "ORDER BY Schutzobjekte.Name COLLATE DE");
    v.sql.values = {BoundValue::fixed(QStringLiteral("E_ID"), bereichId)};
    v.insertTable = t;
    v.insertValues = {{QStringLiteral("E_ID"), bereichId}};
    v.deleteTarget = {t, QStringLiteral("ID")};
    v.tabStripVisible = false;

    // The name the tree gave; the comment (and the stored name) from the
    // database.
    areaHeader(v.header, bereichId, sel);
    v.auswahl = sel;
    return v;
}

}  // namespace views
