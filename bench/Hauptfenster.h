#pragma once
// The main window of the program as a benchmark drives it: the real view
// builders, a recording chart, scripted dialogs, shown at 1024 x 768 px as
// after the program's start; and the object with many points of a big site
// chosen in its tree.
#include <QApplication>
#include <QString>
#include <QTreeWidgetItem>

#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeNeighbours.h"
#include "testsupport/FakeUi.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace bench {

struct Hauptfenster {
    testsupport::ScopedFakeUi ui;
    testsupport::FakeChart chart;
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    views::InstalledBuilders installed{&area, &sensor};
    mainwindow::MainWindow w;

    Hauptfenster() {
        w.setChart(&chart);
        w.setScreenInfo({QSize(1024, 768), 24});
        w.resize(1024, 768);
        w.show();
        QApplication::processEvents();
    }
};

// The tree built on `big` and the object with many points chosen in it (its
// KKS tab shows); false when the object is not in the tree.
inline bool grossesObjektGewaehlt(Hauptfenster &f, testsupport::BigSiteDb &big) {
    f.w.engine().data().setConnection(big.db());
    f.w.TreeView1_Build();
    f.w.Grid_Init();
    const QString schluessel = QStringLiteral("SO%1").arg(testsupport::BigSiteDb::kGrossesObjekt);
    mainwindow::NavTree *baum = f.w.TreeView1();
    if (!baum->node(schluessel))
        f.w.TreeView1_NodeClick(baum->node(
            QStringLiteral("E%1").arg(testsupport::BigSiteDb::kBereichDesGrossenObjekts)));
    QTreeWidgetItem *objekt = baum->node(schluessel);
    if (!objekt)
        return false;
    baum->setCurrentItem(objekt);
    f.w.TreeView1_NodeClick(objekt);
    return true;
}

}  // namespace bench
