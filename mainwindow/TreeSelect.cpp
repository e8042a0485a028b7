// A node click: the current selection from the node, its view built through
// the view builders (or the chart of a point or sensor), the tools refreshed.
#include <QLabel>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

#include "chart/ChartCommands.h"
#include "chart/ChartState.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/TreeView1.h"
#include "mainwindow/ViewFlags.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Typen.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"

namespace mainwindow {

namespace {

using views::AreaViewBuilders;
using views::SensorViewBuilders;
using views::ViewDef;

// A top-level node yields an empty key, which matches no branch and which keyNummer turns into 0,
// so callers need no null check of their own.
QString eltern(const QTreeWidgetItem *n) {
    return n->parent() ? NavTree::key(n->parent()) : QString();
}
QString elternText(const QTreeWidgetItem *n) {
    return n->parent() ? n->parent()->text(0) : QString();
}

// Lives for one click and is built from node and form alone; the other members are references
// initialized in declaration order, so form has to stay ahead of those that use it. Writes through
// them reach the shared selection, flags and engine directly, which is why even const methods can
// change these.
struct Klick {
    QTreeWidgetItem *node;
    MainWindow &form;
    Selection &sel = form.sel;
    ViewFlags &f = viewFlags();
    views::TableEngine &engine = form.engine();
    AreaViewBuilders &area = views::ViewBuilders::area();
    SensorViewBuilders &sensor = views::ViewBuilders::sensor();

    QString key() const { return NavTree::key(node); }
    views::ViewTabs *tabs() const { return form.tabs(); }
    int tabIndex() const { return tabs()->selectedIndex(); }
    QString tabCaption() const { return tabs()->selectedCaption(); }
    // Tabs count from 1, as the cases 2 to 4 in sensorGruppe() also assume.
    void selectFirstTab() const { tabs()->select(1); }
    void build(const ViewDef &def) const { engine.apply(def); }

    // The end of every list, area-root and type branch.
    void keinProgramm() const {
        f.bSensorPgmErlaubt = false;
        form.Menu_Refresh();
    }

    bool fehlerliste();
    void bereich();
    void typen();
    void objekt();
    void punkt();
    void sensorWurzel();
    void sensorGruppe();
    void einSensor();
};

// The analysis lists: only the keyless children of "M", known by their text.
bool Klick::fehlerliste() {
    // TreeView1_Build adds the lists with an empty key, so only the parent and the text can
    // identify them. The node "M" itself has a key and drops out here.
    if (!key().isEmpty() || eltern(node) != QLatin1String("M"))
        return false;
    using Builder = ViewDef (SensorViewBuilders::*)();
    // The labels must equal those of fehlerlisten() letter for letter, since a list renamed in one
    // place only would no longer build its view. Whole texts are compared, so "Grenzwerte" does
    // not also catch "Grenzwerte 1. Stufe".
    static const std::pair<const char *, Builder> listen[] = {
        {"Grenzwerte", &SensorViewBuilders::Grid_ShowGrenzwertanalyse},
        {"Grenzwerte 1. Stufe", &SensorViewBuilders::Grid_ShowGrenzwerte1Stufe},
        {"Sensorausfälle", &SensorViewBuilders::Grid_ShowSensorausfaelle},
        {"Netzausfälle", &SensorViewBuilders::Grid_ShowNetzausfaelle},
        {"Dauertakt", &SensorViewBuilders::Grid_ShowDauertakt},
        {"DCF-Probleme", &SensorViewBuilders::Grid_ShowDCFProbleme},
        {"Batterie-Probleme", &SensorViewBuilders::Grid_ShowBatterieProbleme},
    };
    for (const auto &[label, builder] : listen) {
        if (node->text(0) != QString::fromUtf8(label))
            continue;
        keinProgramm();
        build((sensor.*builder)());
        f.bGrafikMoeglich = false;
        if (node->text(0) == QStringLiteral("Sensorausfälle"))
            form.Menu_Refresh();
        // Read after the build, so the title is what the label holds once the new view has been
        // applied.
        f.sDruckTitel = form.lblGrid(0)->text();
    }
    return true;
}

void Klick::bereich() {
    sel.BereichName = node->text(0);
    build(area.Grid_ShowSchutzobjekte(keyNummer(key())));
    f.bSensorPgmErlaubt = false;
    f.bGrafikMoeglich = false;
    f.bBereichGewaehlt = true;
    form.Menu_Refresh();
}

void Klick::typen() {
    sel.BereichName = elternText(node);
    // The key carries the area's ID, not one of its own: "TYP12" hangs under "E12", and keyNummer
    // skips all leading letters to give 12.
    build(area.Grid_ShowTypen(keyNummer(key())));
    keinProgramm();
    f.bGrafikMoeglich = false;
}

void Klick::objekt() {
    sel.SObjektName = node->text(0);
    sel.SObjektID = keyNummer(key());
    // The object hangs directly under its area, so the parent key "E7" gives area 7. The ID has to
    // be set before Lade_Typen, which takes it from the selection.
    sel.BereichID = keyNummer(eltern(node));
    sel.BereichName = elternText(node);
    Lade_Typen(sel.BereichID);
    f.bObjektGewaehlt = true;
    sel.setzeSchutzobjekt(Get_Schutzobjekt(sel.SObjektID, sel.MessreiheID));
    selectFirstTab();
    f.bDruckTabelle = false;
    form.Menu_Refresh();
    build(area.Grid_ShowMaskendaten(sel.SObjektID));
    f.bKKSTabAktiv = true;
    // Refreshes the menu a second time on purpose of state: bKKSTabAktiv was still false at the
    // refresh before the build.
    keinProgramm();
    f.bGrafikMoeglich = false;
}

void Klick::punkt() {
    QTreeWidgetItem *objekt = node->parent();
    sel.MPNummer = node->text(0);
    sel.SObjektName = elternText(node);
    // The area is two levels up, point to object to area; without an object node its name stays
    // empty.
    sel.BereichName = objekt ? elternText(objekt) : QString();
    // Both IDs have to be in the selection before the lookups below, which take them from there.
    sel.SObjektID = keyNummer(eltern(node));
    sel.MPID = keyNummer(key());
    sel.setzeSensor(Get_SensorVonMP(sel.MPID));
    sel.setzeMesspunkt(Get_Messpunkt(sel.MPID));
    sel.Korrosionsmeter = Get_IsCorrosionmeter(sel.MPID);
    sel.setzeSchutzobjekt(Get_Schutzobjekt(sel.SObjektID, sel.MessreiheID));
    const QString acht(8, QLatin1Char(' '));
    f.sDruckTitel =
        (QStringLiteral("Bereich : ") + sel.BereichName + acht + QStringLiteral("Objekt : ") +
         sel.SObjektName + acht + QStringLiteral("Messpunkt : ") + sel.MPNummer)
            .trimmed();
    // With the table showing, bGrafikMoeglich keeps the false set by zeigeKnoten, which then hides
    // the chart. Only the other branch sets it, and so keeps the chart on screen.
    if (form.gridShown()) {
        if (IsLKSAnlage(form.sel) && tabCaption() == QLatin1String("LKS"))
            build(area.Grid_ShowWatchdogs(sel.MPID));
        else
            build(area.Grid_ShowMPHistorie(sel.MPID));
    } else {
        f.bGrafikMoeglich = true;
        if (ChartCommands *chart = form.chart()) {
            chart->Graphic_LoadMP_MW();
            chart->Graphic_Init();
        }
    }
    // An underscore in the picture name marks a point with a sensor: punktBild gives "TP_VL" with
    // one and "TP" without. A placeholder point always has "TP", so programming stays off for it
    // until its object's points are filled with bAll.
    f.bSensorPgmErlaubt = f.bModemAktiv && NavTree::imageKey(node).contains(QLatin1Char('_'));
    form.Menu_Refresh();
}

void Klick::sensorWurzel() {
    f.bGrafikMoeglich = false;
    engine.state().GridModus = 1;
    if (tabIndex() > 4)
        selectFirstTab();
    sel.SensorBereich = kAlleSensoren;
    bool gebaut = false;
    using Builder = ViewDef (SensorViewBuilders::*)(const QString &);
    static const std::pair<const char *, Builder> reiter[] = {
        {"MESS", &SensorViewBuilders::Grid_ShowSensorMesswerte},
        {"STATUS", &SensorViewBuilders::Grid_ShowSensorStatus},
        {"BASIS", &SensorViewBuilders::Grid_ShowSensorBasis},
        {"PGM", &SensorViewBuilders::Grid_ShowSensorProgrammierung},
    };
    // The caption is read again for each test.
    for (const auto &[caption, builder] : reiter) {
        if (tabCaption() == QLatin1String(caption)) {
            build((sensor.*builder)(kAlleSensoren));
            gebaut = true;
        }
    }
    // No caption matched, so the measured values of all sensors are the fallback, and the tab is
    // moved to fit them.
    if (!gebaut) {
        build(sensor.Grid_ShowSensorMesswerte(kAlleSensoren));
        selectFirstTab();
    }
    keinProgramm();
    f.bGrafikMoeglich = false;
}

void Klick::sensorGruppe() {
    f.bGrafikMoeglich = false;
    // The group goes to the builders as its key, not as a number: serial 1234 lies in
    // "S1200_1299", whose bounds sensorGruppe() in the tree fill derives from 1234 / 100 = 12.
    sel.SensorBereich = key();
    // A reference into the engine's state, so the assignments below change the engine's mode
    // itself.
    int &modus = engine.state().GridModus;
    // The selected tab is kept only when coming from modes 1 to 3. From mode 2 with tab 3 the
    // group opens on tab 3 again; from mode 5 it starts at the first tab. The mode ends as 2
    // either way.
    if (modus != 1 && modus != 2 && modus != 3) {
        modus = 2;
        selectFirstTab();
    }
    modus = 2;
    if (tabIndex() > 4)
        selectFirstTab();
    switch (tabIndex()) {
    case 2: build(sensor.Grid_ShowSensorStatus(sel.SensorBereich)); break;
    case 3: build(sensor.Grid_ShowSensorBasis(sel.SensorBereich)); break;
    case 4: build(sensor.Grid_ShowSensorProgrammierung(sel.SensorBereich)); break;
    default: build(sensor.Grid_ShowSensorMesswerte(sel.SensorBereich)); break;
    }
    keinProgramm();
    f.bGrafikMoeglich = false;
}

// The stored serial of sensor `id`; the node's text when the row is missing
// (a failed read is noted as a statement's failure: the view is not shown).
qint32 sensorSerial(qint32 id, const QString &nodeText) {
    QSqlQuery q(dbMain());
    if (SqlAusfuehren(q, QStringLiteral("SELECT Serial FROM Sensoren WHERE ID = ?"), {id})) {
        if (q.next()) {
            // A row whose serial is NULL falls through to the node's text, just like a missing
            // row.
            if (!q.value(0).isNull())
                return q.value(0).toInt();
        } else {
            // next() returns false both for no row and for a broken read; SqlZuEnde tells them
            // apart and its result is not needed here, as the text serves in both cases.
            SqlZuEnde(q);
        }
    }
    return nodeText.trimmed().toInt();
}

void Klick::einSensor() {
    // The number in a "VL" key is the sensor's ID, not its serial, hence the separate lookup of
    // the serial.
    sel.SensorID = keyNummer(key());
    sel.Serial = sensorSerial(sel.SensorID, node->text(0));
    // Every digit of the serial, at least four.
    f.sDruckTitel = QStringLiteral("Sensor :  ") +
                    QString::number(sel.Serial).rightJustified(4, QLatin1Char('0'));
    sel.setzeKanaele(Get_MPVonSensor(sel.SensorID, sel.Serial));
    if (form.gridShown()) {
        if (tabIndex() > 2)
            selectFirstTab();
        // Two separate tests instead of an else: the caption is read again after the first build,
        // so the second test goes by the tabs as that build left them.
        if (tabCaption() != QLatin1String("STATUS"))
            build(sensor.Grid_ShowSensorMesswerteID(sel.SensorID));
        if (tabCaption() == QLatin1String("STATUS"))
            build(sensor.Grid_ShowSensorStatusID(sel.SensorID));
    } else {
        f.bGrafikMoeglich = true;
        if (ChartCommands *chart = form.chart()) {
            chart->Graphic_LoadSensorMW();
            chart->Graphic_Init();
        }
    }
    f.bSensorPgmErlaubt = true;
    form.Menu_Refresh();
}

// The node of `schluessel`; a node without a key by its parent's key and
// its text.
QTreeWidgetItem *findeKnoten(MainWindow &form, const QString &schluessel,
                             const QString &elternSchluessel, const QString &text) {
    NavTree *baum = form.TreeView1();
    if (!schluessel.isEmpty())
        return baum->node(schluessel);
    // A node without a key can be found only below a parent that has one. Among children of equal
    // text the first wins.
    QTreeWidgetItem *oben = elternSchluessel.isEmpty() ? nullptr : baum->node(elternSchluessel);
    for (int i = 0; oben && i < oben->childCount(); ++i)
        if (NavTree::key(oben->child(i)).isEmpty() && oben->child(i)->text(0) == text)
            return oben->child(i);
    return nullptr;
}

// Resets the flags, runs the branch that fits the key, then hides the chart unless that branch
// asked for it. The busy cursor is taken back only at the end, so an early return added in between
// would leave it on.
void zeigeKnoten(QTreeWidgetItem *node, MainWindow &form) {
    ViewFlags &f = viewFlags();
    f.sDruckTitel.clear();
    form.engine().state().GridEditAktiv = false;
    form.setBusyCursor(true);
    treeZustand().TreeForm = &form;
    f.bDruckGrafik = f.bDruckTabelle = f.bGrafikMoeglich = false;
    f.bObjektGewaehlt = f.bBereichGewaehlt = f.bKKSTabAktiv = false;

    Klick k{node, form};
    // The tests below are not chained, so each key has to fit one branch at most. The marks for
    // unread content fit none: ungelesenSchluessel turns "SO5" into "XO5", because "XSO5" would
    // still contain "SO" and open an object.
    const QString key = k.key();
    if (key == QLatin1String("D")) {
        k.keinProgramm();
        k.build(k.area.Grid_ShowEigentuemer());
        f.bGrafikMoeglich = false;
    }
    if (key == QLatin1String("M")) {
        k.keinProgramm();
        k.build(views::Grid_ShowFehlerlisten());
    }
    if (key == QLatin1String("GSM")) {
        k.keinProgramm();
        k.build(k.area.Grid_ShowGSM());
        f.bGrafikMoeglich = false;
    }
    k.fehlerliste();
    if (key.startsWith(QLatin1Char('E')) && !key.contains(QLatin1String("SO")))
        k.bereich();
    if (key.startsWith(QLatin1Char('T')))
        k.typen();
    if (key.contains(QLatin1String("SO")))
        k.objekt();
    if (key.contains(QLatin1String("MP")))
        k.punkt();
    if (key == QLatin1String("S"))
        k.sensorWurzel();
    // Leaves the group keys: the length test excludes the root "S" and guards at(1), and the
    // letter O excludes objects such as "SO5".
    if (key.size() > 1 && key.startsWith(QLatin1Char('S')) && key.at(1) != QLatin1Char('O'))
        k.sensorGruppe();
    if (key.startsWith(QLatin1String("VL")))
        k.einSensor();

    // Still false unless punkt() or einSensor() ran while the table was not showing.
    if (!f.bGrafikMoeglich) {
        form.iExplorerViewType = 2;
        if (ChartCommands *chart = form.chart())
            chart->Chart_Hide();
        form.hideChartArea();
        chartState().bGrafikInit = false;
        form.Menu_Refresh();
    }
    form.setBusyCursor(false);
}

}  // namespace

void TreeView1_ShowNode(QTreeWidgetItem *node, MainWindow &form) {
    if (!node)
        return;
    // What was typed into the table is written before another view comes;
    // writing it may refill the node's branch, so a node with a key is
    // looked up again.
    const QString schluessel = NavTree::key(node);
    if (!form.engine().mayLeaveView())
        return;
    // Without a key the test stops before the lookup and the node passed in is used on; with one,
    // a node that has gone ends the click here.
    if (!schluessel.isEmpty() && !(node = form.TreeView1()->node(schluessel)))
        return;
    // The node's lookups do not wait for another program's lock; a view
    // whose lookups failed is shown as not read and its click made again
    // (by itself after a lock, by F5), the node looked up anew.
    MainWindow *w = &form;
    const QString elternSchluessel = eltern(node);
    const QString text = node->text(0);
    // The function captures texts by value and no item pointer, because it may run again after the
    // tree was refilled and the old item deleted. If the node is not found then, nothing is built.
    form.engine().baue([w, schluessel, elternSchluessel, text] {
        if (QTreeWidgetItem *n = findeKnoten(*w, schluessel, elternSchluessel, text))
            zeigeKnoten(n, *w);
    });
}

}  // namespace mainwindow
