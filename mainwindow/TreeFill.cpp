// Building the navigation tree and filling its branches from the site
// database.
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <optional>
#include <vector>

#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/StatusPanels.h"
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

void zeigeUngelesen();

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
    z.ungelesen.clear();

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
    zeigeUngelesen();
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
// entry; none has one when the statement failed (it is logged), and
// `gelesen` is false then.
QHash<qint32, Platzhalter> platzhalter(const std::vector<qint32> &bereiche, bool &gelesen) {
    QHash<qint32, Platzhalter> out;
    gelesen = false;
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
        return {};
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
    if (!SqlZuEnde(q))
        return {};
    gelesen = true;
    return out;
}

bool fuelleObjekte(qint32 bereichId, bool bAll);
bool fuellePunkte(qint32 objektId, bool bAll);
bool fuelleSensoren();
bool fuelleTelefonbuch();

// The placeholders of the areas just added, as the object fill without
// `bAll` adds them one area at a time: the type list, the first object, its
// first point with the picture TP. False when a read failed.
bool fuellePlatzhalter(const std::vector<qint32> &bereiche) {
    NavTree *t = tree();
    bool gelesen = false;
    const QHash<qint32, Platzhalter> erste = platzhalter(bereiche, gelesen);
    // None added: the areas stay without content, to be filled when read.
    if (!gelesen)
        return false;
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
            if (!fuelleObjekte(bereichId, false))
                return false;
            continue;
        }
        QTreeWidgetItem *objekt =
            t->add(areaKey, objKey, it->objektName, QStringLiteral("SO"), QStringLiteral("SO"));
        if (objekt && it->punktId)
            t->add(objekt, punktKey, it->punktNummer, QStringLiteral("TP"));
    }
    return gelesen;
}

// --- content not read ----------------------------------------------------------

// What the status bar shows of the tree's reads (empty: nothing), so that
// it is cleared only while it still shows it.
QString &baumstand() {
    static QString text;
    return text;
}

void zeigeBaumstand(const QString &text, bool fehler) {
    MainWindow *form = treeZustand().TreeForm;
    if (!form)
        return;
    StatusPanels &p = form->statusPanels();
    const QString panel = QStringLiteral("Help");
    if (text.isEmpty()) {
        if (!baumstand().isEmpty() && p.text(panel) == baumstand()) {
            p.setText(panel, QString());
            p.setWarning(panel, false);
        }
        baumstand().clear();
        return;
    }
    baumstand() = text;
    p.setText(panel, text);
    p.setWarning(panel, fehler);
}

// What the node `key` stands for, in the status bar's words.
QString knotenName(const QString &key, const QTreeWidgetItem *n) {
    if (key == QLatin1String("D"))
        return QStringLiteral("Die Bereiche");
    if (key == QLatin1String("S"))
        return QStringLiteral("Die Sensoren");
    if (key == QLatin1String("GSM"))
        return QStringLiteral("Das Telefonbuch");
    const QString art = key.startsWith(QLatin1String("SO")) ? QStringLiteral("Schutzobjekt")
                                                            : QStringLiteral("Bereich");
    return art + QStringLiteral(" „") + (n ? n->text(0) : QString()) + QStringLiteral("“");
}

// Shows the state of the reads not made: the first failure that no lock
// caused in red with the file and its cause, else the wait for a lock.
void zeigeUngelesen() {
    TreeModulState &z = treeZustand();
    NavTree *t = tree();
    const std::pair<const QString, DbFehler> *gesperrt = nullptr;
    const std::pair<const QString, DbFehler> *fehler = nullptr;
    for (const auto &e : z.ungelesen) {
        if (e.second.art == DbFehlerart::Gesperrt) {
            if (!gesperrt)
                gesperrt = &e;
        } else if (!fehler) {
            fehler = &e;
        }
    }
    if (t) {
        if (gesperrt)
            t->setCursor(Qt::BusyCursor);
        else
            t->unsetCursor();
    }
    if (z.nachleseTakt && !gesperrt)
        z.nachleseTakt->stop();
    // The words that matter first, the cause and the file after them: the
    // status bar cuts the end where it is narrow.
    if (fehler) {
        const QString name = knotenName(fehler->first, t ? t->node(fehler->first) : nullptr);
        zeigeBaumstand(name +
                           QStringLiteral(" nicht vollständig gelesen – F5 im Baum liest "
                                          "erneut. ") +
                           fehler->second.meldung() + QStringLiteral(" (Datei: ") +
                           QDir::toNativeSeparators(Programm.sDBPath) + QStringLiteral(")"),
                       true);
    } else if (gesperrt) {
        const QString name = knotenName(gesperrt->first, t ? t->node(gesperrt->first) : nullptr);
        zeigeBaumstand(name + QStringLiteral(" nicht gelesen – kommt von selbst, sobald die "
                                             "Datenbank frei ist. Ein anderes Programm hält sie "
                                             "gesperrt."),
                       false);
    } else {
        zeigeBaumstand(QString(), false);
    }
}

// The content of node `key` could not be read, for `f`: a child of the node
// says so (the part read so far stays, never taken for the whole), the
// status bar says why; a lock is read again by itself.
void markiere(const QString &key, const DbFehler &f) {
    TreeModulState &z = treeZustand();
    NavTree *t = tree();
    QTreeWidgetItem *n = t ? t->node(key) : nullptr;
    if (!n)
        return;
    z.ungelesen[key] = f;
    // The words that matter, whole in a narrow tree (in lines); the cause
    // over the node and in the status bar.
    const bool gesperrt = f.art == DbFehlerart::Gesperrt;
    const QString text = gesperrt ? QStringLiteral("Nicht gelesen – kommt von selbst")
                                  : QStringLiteral("Nicht vollständig gelesen – F5 liest neu");
    const QString tipp =
        gesperrt ? QStringLiteral("Nicht gelesen: die Datenbank ist gesperrt – wird gelesen, "
                                  "sobald sie frei ist …")
                 : QStringLiteral("Nicht vollständig gelesen: ") + f.meldung() +
                       QStringLiteral(" (F5: erneut lesen)");
    const QString zeichen = ungelesenSchluessel(key);
    QTreeWidgetItem *m = t->node(zeichen);
    if (!m)
        m = t->add(n, zeichen, text, QStringLiteral("DragStop"));
    if (m) {
        t->setUmbrochenerText(m, text);
        m->setToolTip(0, tipp);
    }
    if (f.art == DbFehlerart::Gesperrt && z.TreeForm) {
        if (!z.nachleseTakt) {
            z.nachleseTakt = new QTimer(z.TreeForm);
            z.nachleseTakt->setInterval(kNachleseMs);
            QObject::connect(z.nachleseTakt, &QTimer::timeout, [] {
                // Only what a lock kept from being read; a failed read of
                // the disk waits for F5.
                std::vector<QString> keys;
                for (const auto &e : treeZustand().ungelesen)
                    if (e.second.art == DbFehlerart::Gesperrt)
                        keys.push_back(e.first);
                const DbOhneLog still;
                for (const QString &k : keys)
                    TreeView1_LiesOhneWarten(k);
                zeigeUngelesen();
            });
        }
        if (!z.nachleseTakt->isActive())
            z.nachleseTakt->start();
    }
    zeigeUngelesen();
}

// The content of node `key` was read whole.
void entmarke(const QString &key) {
    TreeModulState &z = treeZustand();
    if (z.ungelesen.erase(key) == 0)
        return;
    if (NavTree *t = tree())
        t->remove(ungelesenSchluessel(key));
    zeigeUngelesen();
}

// Runs the fill `fuelle` of node `key`'s content: false, the node marked,
// when a read failed; the mark taken away when it succeeded.
template <typename Fuellung>
bool gelesen(const QString &key, Fuellung fuelle) {
    const DbFehlerWache wache;
    const bool ok = fuelle();
    if (ok && !wache.erster().vorhanden()) {
        entmarke(key);
        return true;
    }
    DbFehler f = wache.gestoert() ? wache.stoerung() : wache.erster();
    if (!f.vorhanden())
        f = DB_LetzterFehler();
    if (!f.vorhanden())
        f.art = DbFehlerart::Anderer;
    markiere(key, f);
    return false;
}

bool fuelleBereiche() {
    NavTree *t = tree();
    if (!t)
        return true;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Name, ID FROM Eigentuemer ORDER BY Name COLLATE DE")))
        return false;
    std::vector<qint32> neu;
    while (q.next()) {
        const qint32 id = q.value(1).toInt();
        const QString key = QStringLiteral("E%1").arg(id);
        if (QTreeWidgetItem *n = t->node(key)) {
            t->setNodeText(n, text(q, 0));
            // An area whose placeholders could not be read gets them now.
            if (n->childCount() == 0)
                neu.push_back(id);
            continue;
        }
        t->add(QStringLiteral("D"), key, text(q, 0), kClosed, kOpen);
        neu.push_back(id);
    }
    const bool ganz = SqlZuEnde(q);
    if (neu.empty())
        return ganz;
    const bool platzhalterGelesen = fuellePlatzhalter(neu);
    // As after filling the areas one by one: the last area added is the
    // selection's and its types are loaded.
    auswahl().BereichID = neu.back();
    const bool typen = Lade_Typen(auswahl().BereichID);
    return ganz && platzhalterGelesen && typen;
}

bool fuelleObjekte(qint32 bereichId, bool bAll) {
    NavTree *t = tree();
    if (!t)
        return true;
    const QString areaKey = QStringLiteral("E%1").arg(bereichId);
    if (!Lade_Typen(bereichId))
        return false;
    t->add(areaKey, QStringLiteral("TYP%1").arg(bereichId), QStringLiteral("Typen"), kList);

    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Name, ID, SortCrit FROM Schutzobjekte WHERE E_ID = ? "
                                      "ORDER BY Name COLLATE DE"),
                       {bereichId}))
        return false;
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
        const bool punkte = fuellePunkte(id, expanded);
        if (expanded) {
            if (QTreeWidgetItem *n = t->node(key))
                n->setExpanded(true);
        }
        if (!punkte)
            return false;
    }
    // Only a part of the objects read with bAll unset: the statement stops
    // before its end.
    return (!bAll && handled > 0) || SqlZuEnde(q);
}

QString punktOrdnung(int sortCrit) {
    QString order = Sortierklausel(sortCrit, QStringLiteral("Messpunkte"));
    if (order.isEmpty())
        order = Sortierklausel(0, QStringLiteral("Messpunkte"));
    return order;
}

// The order of the object's points; false when it could not be read (an
// object that is gone has order 0).
bool sortCritVon(qint32 objektId, int &sortCrit) {
    sortCrit = 0;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT SortCrit FROM Schutzobjekte WHERE ID = ?"),
                       {objektId}))
        return false;
    if (!q.next())
        return SqlZuEnde(q);
    sortCrit = q.value(0).toInt();
    return true;
}

bool fuellePunkte(qint32 objektId, bool bAll) {
    TreeModulState &z = treeZustand();
    NavTree *t = tree();
    if (!t)
        return true;
    z.TreeFillAktiv = true;
    const QString objKey = QStringLiteral("SO%1").arg(objektId);
    bool warOffen = false;
    if (QTreeWidgetItem *n = t->node(objKey)) {
        warOffen = n->isExpanded();
        n->setExpanded(false);
        t->removeChildren(n);
    }
    int sortCrit = 0;
    if (bAll && !sortCritVon(objektId, sortCrit)) {
        z.TreeFillAktiv = false;
        return false;
    }

    QSqlQuery q(dbMain());
    const QString sql =
        QStringLiteral("SELECT Messpunkte.ID, Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Meter, "
                       "Messpunkte.Ort, Messpunkte.RRohr, MP_DFU.VL_ID, Sensoren.Serial "
                       "FROM Messpunkte LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID "
                       "LEFT JOIN Sensoren ON Sensoren.ID = MP_DFU.VL_ID "
                       "WHERE Messpunkte.SO_ID = ? ") +
        punktOrdnung(sortCrit);
    bool any = false;
    bool ganz = SqlAusfuehren(q, sql, {objektId});
    if (ganz) {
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
        // Only the first point read with bAll unset: the statement stops
        // before its end.
        ganz = (!bAll && added > 0) || SqlZuEnde(q);
    }
    if (!any) {
        z.TreeFillAktiv = false;
        return ganz;
    }
    if (QTreeWidgetItem *n = t->node(objKey))
        n->setExpanded(warOffen);
    z.TreeFillAktiv = false;
    return ganz;
}

}  // namespace

QString ungelesenSchluessel(const QString &key) {
    if (key.startsWith(QLatin1String("SO")))
        return QStringLiteral("XO") + key.mid(2);
    if (key.startsWith(QLatin1Char('E')))
        return QStringLiteral("XB") + key.mid(1);
    return QStringLiteral("X") + key;
}

bool TreeView1_Fill_Bereiche() {
    return gelesen(QStringLiteral("D"), [] { return fuelleBereiche(); });
}

bool TreeView1_Fill_Schutzobjekte(qint32 bereichId, bool bAll) {
    return gelesen(QStringLiteral("E%1").arg(bereichId),
                   [&] { return fuelleObjekte(bereichId, bAll); });
}

bool TreeView1_Fill_Messpunkte(qint32 objektId, bool bAll) {
    return gelesen(QStringLiteral("SO%1").arg(objektId),
                   [&] { return fuellePunkte(objektId, bAll); });
}

bool TreeView1_LiesOhneWarten(const QString &key) {
    NavTree *t = tree();
    QTreeWidgetItem *n = t ? t->node(key) : nullptr;
    if (!n) {
        treeZustand().ungelesen.erase(key);
        return true;
    }
    const DbOhneWarten ohneWarten(dbMain());
    if (key == QLatin1String("D"))
        return TreeView1_Fill_Bereiche();
    if (key == QLatin1String("S"))
        return gelesen(key, [] { return fuelleSensoren(); });
    if (key == QLatin1String("GSM"))
        return gelesen(key, [] { return fuelleTelefonbuch(); });
    if (key.startsWith(QLatin1String("SO"))) {
        const qint32 bereich = keyNummer(NavTree::key(n->parent()));
        return gelesen(key,
                       [&] { return Lade_Typen(bereich) && fuellePunkte(keyNummer(key), true); });
    }
    if (key.startsWith(QLatin1Char('E')))
        return TreeView1_Fill_Schutzobjekte(keyNummer(key), true);
    return true;
}

void TreeView1_LiesNach() {
    std::vector<QString> keys;
    for (const auto &e : treeZustand().ungelesen)
        keys.push_back(e.first);
    for (const QString &k : keys)
        TreeView1_LiesOhneWarten(k);
    zeigeUngelesen();
}

namespace {

bool fuelleSensoren() {
    NavTree *t = tree();
    if (!t)
        return true;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT DISTINCT ID, Serial, NetzSoll, Netz FROM Sensoren "
                                         "ORDER BY Serial")))
        return false;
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
    return SqlZuEnde(q);
}

bool fuelleTelefonbuch() {
    NavTree *t = tree();
    if (!t)
        return true;
    QTreeWidgetItem *gsm = t->node(QStringLiteral("GSM"));
    if (!gsm)
        return true;
    t->removeChildren(gsm);
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT ID, Nummer, Kommentar FROM GSM "
                                         "ORDER BY Kommentar COLLATE DE")))
        return false;
    while (q.next())
        t->add(gsm, QStringLiteral("N%1").arg(q.value(0).toInt()),
               text(q, 1) + QStringLiteral(", ") + text(q, 2), kList);
    return SqlZuEnde(q);
}

}  // namespace

void TreeView1_Fill_Sensoren() {
    gelesen(QStringLiteral("S"), [] { return fuelleSensoren(); });
}

void TreeView1_Fill_GSM() {
    gelesen(QStringLiteral("GSM"), [] { return fuelleTelefonbuch(); });
}

}  // namespace mainwindow
