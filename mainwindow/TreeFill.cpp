// Building the navigation tree and filling its branches from the site
// database.
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <vector>

#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/TreeView1.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Sortierung.h"
#include "sitedb/Typen.h"

namespace mainwindow {

namespace {

const QString kClosed = QStringLiteral("closed");
const QString kOpen = QStringLiteral("open");
const QString kList = QStringLiteral("list");
constexpr int kTrue = -1;
constexpr qint32 kUpperSerials = 19999;

NavTree *tree() {
    MainWindow *form = treeZustand().TreeForm;
    return form ? form->TreeView1() : nullptr;
}

QString text(const QSqlQuery &q, int field) {
    return q.value(field).isNull() ? QString() : q.value(field).toString();
}

}  // namespace

TreeModulState &treeZustand() {
    static TreeModulState z;
    return z;
}

// --- texts and pictures ---------------------------------------------------------

QString sensorText(qint32 serial) {
    return Sensor_Text(QString::number(serial));
}

SensorGruppe sensorGruppe(const QString &sensorText) {
    const qint32 g = sensorText.trimmed().toInt() / 100;
    const qint32 lower = g * 100;
    const qint32 upper = lower + 99;
    SensorGruppe r;
    r.key = QStringLiteral("S%1_%2").arg(lower).arg(upper);
    QString blanks;
    if (lower < 1000)
        blanks += QLatin1Char(' ');
    if (lower < 10000)
        blanks += QLatin1Char(' ');
    r.text = blanks + QString::number(lower) + QLatin1Char('-') + QString::number(upper);
    return r;
}

QString punktBild(bool sensor, bool schutzanlage, qint32 serial) {
    const QString base = schutzanlage ? QStringLiteral("LA") : QStringLiteral("TP");
    if (!sensor)
        return base;
    return base + (serial < kUpperSerials ? QStringLiteral("_VL") : QStringLiteral("_VLL"));
}

QString sensorBild(int netzSoll, int netz, qint32 serial) {
    const QString base = serial < kUpperSerials ? QStringLiteral("VL") : QStringLiteral("VLL");
    if (netz == kTrue)
        return base + QStringLiteral("_NZ");
    if (netzSoll == kTrue)
        return base + QStringLiteral("_NZ_ERR");
    return base;
}

qint32 keyNummer(const QString &key) {
    int i = 0;
    while (i < key.size() && key.at(i).isLetter())
        ++i;
    return key.mid(i).toInt();
}

QStringList fehlerlisten(const QString &kundenProfil) {
    QStringList l;
    if (kundenProfil == QLatin1String("TANDOR"))
        l << QStringLiteral("Grenzwerte 1. Stufe");
    l << QStringLiteral("Grenzwerte") << QStringLiteral("Sensorausfälle")
      << QStringLiteral("Netzausfälle") << QStringLiteral("DCF-Probleme")
      << QStringLiteral("Batterie-Probleme") << QStringLiteral("Dauertakt");
    return l;
}

// --- build --------------------------------------------------------------------------

void TreeView1_Build(MainWindow &form) {
    TreeModulState &z = treeZustand();
    z.TreeForm = &form;
    NavTree *t = form.TreeView1();
    t->removeAll();
    z.TreeFillAktiv = false;
    z.bDragSObjekt = false;
    z.bDragMesspunkt = false;

    QTreeWidgetItem *m = t->add(nullptr, QStringLiteral("M"), QStringLiteral("Fehlerlisten"),
                                QStringLiteral("bookclosed"), QStringLiteral("bookopen"));
    for (const QString &label : fehlerlisten(Programm.KundenProfil)) {
        QTreeWidgetItem *liste = t->add(m, QString(), label, kList);
        t->scrollToItem(liste);
        m->setExpanded(true);
    }

    QTreeWidgetItem *d = t->add(nullptr, QStringLiteral("D"), QStringLiteral("KKS-Datenbank"),
                                kClosed, kOpen, ChildOrder::German);
    d->setExpanded(true);
    t->selectNode(d);
    TreeView1_Fill_Bereiche();
    z.TreeFillAktiv = false;

    QTreeWidgetItem *s = t->add(nullptr, QStringLiteral("S"), QStringLiteral("Sensor-Datenbank"),
                                kClosed, kOpen, ChildOrder::Numbers);
    s->setExpanded(true);
    TreeView1_Fill_Sensoren();

    t->add(nullptr, QStringLiteral("GSM"), QStringLiteral("GSM"), QStringLiteral("bookclosed"),
           QStringLiteral("bookopen"));
    TreeView1_Fill_GSM();
}

// --- fills --------------------------------------------------------------------------

namespace {

// The placeholders of an area: its first object by name and that object's
// first point in the order of SortCrit 0 (none when the object has no point).
struct Platzhalter {
    qint32 objektId = 0;
    QString objektName;
    std::optional<qint32> punktId;
    QString punktNummer;
};

// The placeholders of the areas `bereiche`, read for all of them in one
// statement, so that the start takes no longer with every area. Objects of
// equal name and points equal in their order go by their ID, the order in
// which the single area's fill meets them. An area without objects has no
// entry; none has one when the statement failed (it is logged).
QHash<qint32, Platzhalter> platzhalter(const std::vector<qint32> &bereiche) {
    QHash<qint32, Platzhalter> out;
    QJsonArray ids;
    for (qint32 id : bereiche)
        ids.append(id);
    QSqlQuery q(dbMain());
    const QString sql =
        QStringLiteral("SELECT e.ID, o.ID, o.Name, m.ID, m.Nummer FROM Eigentuemer e "
                       "JOIN Schutzobjekte o ON o.ID = (SELECT s.ID FROM Schutzobjekte s "
                       "WHERE s.E_ID = e.ID ORDER BY s.Name COLLATE DE, s.ID LIMIT 1) "
                       "LEFT JOIN Messpunkte m ON m.ID = (SELECT p.ID FROM Messpunkte p "
                       "WHERE p.SO_ID = o.ID ") +
        Sortierklausel(0, QStringLiteral("p")) +
        QStringLiteral(", p.ID LIMIT 1) WHERE e.ID IN (SELECT value FROM json_each(?))");
    if (!SqlAusfuehren(q, sql,
                       {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}))
        return out;
    while (q.next()) {
        Platzhalter p;
        p.objektId = q.value(1).toInt();
        p.objektName = text(q, 2);
        if (!q.value(3).isNull()) {
            p.punktId = q.value(3).toInt();
            p.punktNummer = text(q, 4);
        }
        out.insert(q.value(0).toInt(), p);
    }
    SqlZuEnde(q);
    return out;
}

// The placeholders of the areas just added, as the object fill without
// `bAll` adds them one area at a time: the type list, the first object, its
// first point with the picture TP.
void fuellePlatzhalter(const std::vector<qint32> &bereiche) {
    NavTree *t = tree();
    const QHash<qint32, Platzhalter> erste = platzhalter(bereiche);
    for (qint32 bereichId : bereiche) {
        const QString areaKey = QStringLiteral("E%1").arg(bereichId);
        t->add(areaKey, QStringLiteral("TYP%1").arg(bereichId), QStringLiteral("Typen"), kList);
        const auto it = erste.constFind(bereichId);
        if (it == erste.constEnd())
            continue;
        const QString objKey = QStringLiteral("SO%1").arg(it->objektId);
        const QString punktKey = it->punktId ? QStringLiteral("MP%1").arg(*it->punktId) : QString();
        // Nodes left from before (an object or a point shown elsewhere) take
        // the single area's way, which knows what to do with them.
        if (t->exists(objKey) || (!punktKey.isEmpty() && t->exists(punktKey))) {
            TreeView1_Fill_Schutzobjekte(bereichId, false);
            continue;
        }
        QTreeWidgetItem *objekt =
            t->add(areaKey, objKey, it->objektName, QStringLiteral("SO"), QStringLiteral("SO"));
        if (objekt && it->punktId)
            t->add(objekt, punktKey, it->punktNummer, QStringLiteral("TP"));
    }
}

}  // namespace

void TreeView1_Fill_Bereiche() {
    NavTree *t = tree();
    if (!t)
        return;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Name, ID FROM Eigentuemer ORDER BY Name COLLATE DE")))
        return;
    std::vector<qint32> neu;
    while (q.next()) {
        const qint32 id = q.value(1).toInt();
        const QString key = QStringLiteral("E%1").arg(id);
        if (QTreeWidgetItem *n = t->node(key)) {
            t->setNodeText(n, text(q, 0));
            continue;
        }
        t->add(QStringLiteral("D"), key, text(q, 0), kClosed, kOpen);
        neu.push_back(id);
    }
    SqlZuEnde(q);
    if (neu.empty())
        return;
    fuellePlatzhalter(neu);
    // As after filling the areas one by one: the last area added is the
    // selection's and its types are loaded.
    auswahl().BereichID = neu.back();
    Lade_Typen(auswahl().BereichID);
}

void TreeView1_Fill_Schutzobjekte(qint32 bereichId, bool bAll) {
    NavTree *t = tree();
    if (!t)
        return;
    const QString areaKey = QStringLiteral("E%1").arg(bereichId);
    Lade_Typen(bereichId);
    t->add(areaKey, QStringLiteral("TYP%1").arg(bereichId), QStringLiteral("Typen"), kList);

    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Name, ID, SortCrit FROM Schutzobjekte WHERE E_ID = ? "
                                      "ORDER BY Name COLLATE DE"),
                       {bereichId}))
        return;
    int handled = 0;
    while ((bAll || handled == 0) && q.next()) {
        ++handled;
        const qint32 id = q.value(1).toInt();
        const QString key = QStringLiteral("SO%1").arg(id);
        bool expanded = false;
        if (QTreeWidgetItem *n = t->node(key)) {
            t->setNodeText(n, text(q, 0));
            if (n->isExpanded()) {
                n->setExpanded(false);
                t->removeChildren(n);
                expanded = true;
            }
        } else {
            t->add(areaKey, key, text(q, 0), QStringLiteral("SO"), QStringLiteral("SO"));
        }
        TreeView1_Fill_Messpunkte(id, expanded);
        if (expanded) {
            if (QTreeWidgetItem *n = t->node(key))
                n->setExpanded(true);
        }
    }
    SqlZuEnde(q);
}

namespace {

QString punktOrdnung(int sortCrit) {
    QString order = Sortierklausel(sortCrit, QStringLiteral("Messpunkte"));
    if (order.isEmpty())
        order = Sortierklausel(0, QStringLiteral("Messpunkte"));
    return order;
}

int sortCritVon(qint32 objektId) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT SortCrit FROM Schutzobjekte WHERE ID = ?"),
                       {objektId}) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

}  // namespace

void TreeView1_Fill_Messpunkte(qint32 objektId, bool bAll) {
    TreeModulState &z = treeZustand();
    NavTree *t = tree();
    if (!t)
        return;
    z.TreeFillAktiv = true;
    const QString objKey = QStringLiteral("SO%1").arg(objektId);
    bool warOffen = false;
    if (QTreeWidgetItem *n = t->node(objKey)) {
        warOffen = n->isExpanded();
        n->setExpanded(false);
        t->removeChildren(n);
    }
    const int sortCrit = bAll ? sortCritVon(objektId) : 0;

    QSqlQuery q(dbMain());
    const QString sql =
        QStringLiteral("SELECT Messpunkte.ID, Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Meter, "
                       "Messpunkte.Ort, Messpunkte.RRohr, MP_DFU.VL_ID, Sensoren.Serial "
                       "FROM Messpunkte LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID "
                       "LEFT JOIN Sensoren ON Sensoren.ID = MP_DFU.VL_ID "
                       "WHERE Messpunkte.SO_ID = ? ") +
        punktOrdnung(sortCrit);
    bool any = false;
    if (SqlAusfuehren(q, sql, {objektId})) {
        int added = 0;
        while ((bAll || added == 0) && q.next()) {
            any = true;
            // A point linked twice (both channels of an add-on sensor) is
            // listed once, with its first link.
            const QString image =
                bAll ? punktBild(!q.value(6).isNull(), IsSchutzanlage(text(q, 2).trimmed()),
                                 q.value(7).toInt())
                     : QStringLiteral("TP");
            if (t->add(objKey, QStringLiteral("MP%1").arg(q.value(0).toInt()), text(q, 1), image))
                ++added;
        }
        SqlZuEnde(q);
    }
    if (!any) {
        z.TreeFillAktiv = false;
        return;
    }
    if (QTreeWidgetItem *n = t->node(objKey))
        n->setExpanded(warOffen);
    z.TreeFillAktiv = false;
}

void TreeView1_Fill_Sensoren() {
    NavTree *t = tree();
    if (!t)
        return;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT DISTINCT ID, Serial, NetzSoll, Netz FROM Sensoren "
                                         "ORDER BY Serial")))
        return;
    while (q.next()) {
        const QString key = QStringLiteral("VL%1").arg(q.value(0).toInt());
        const QString serialText = sensorText(q.value(1).toInt());
        const SensorGruppe g = sensorGruppe(serialText);
        t->add(QStringLiteral("S"), g.key, g.text, kClosed, kOpen, ChildOrder::Numbers);

        const QString bild =
            sensorBild(q.value(2).toInt(), q.value(3).toInt(), serialText.trimmed().toInt());
        QTreeWidgetItem *n = t->node(key);
        if (n && n->text(0) != serialText) {
            t->remove(n);
            n = nullptr;
        }
        // A new node comes with its picture, collapsed.
        if (!n) {
            t->add(g.key, key, serialText, bild);
            continue;
        }
        t->setImage(n, bild);
        n->setExpanded(false);
    }
    SqlZuEnde(q);
}

void TreeView1_Fill_GSM() {
    NavTree *t = tree();
    if (!t)
        return;
    QTreeWidgetItem *gsm = t->node(QStringLiteral("GSM"));
    if (!gsm)
        return;
    t->removeChildren(gsm);
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT ID, Nummer, Kommentar FROM GSM "
                                         "ORDER BY Kommentar COLLATE DE")))
        return;
    while (q.next())
        t->add(gsm, QStringLiteral("N%1").arg(q.value(0).toInt()),
               text(q, 1) + QStringLiteral(", ") + text(q, 2), kList);
    SqlZuEnde(q);
}

}  // namespace mainwindow
