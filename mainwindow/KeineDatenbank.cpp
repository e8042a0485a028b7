// The window without a database: entered when a switch or a compaction
// could open neither the file asked for nor the one before, left when a
// database is open again.
#include "chart/ChartCommands.h"
#include "chart/ChartState.h"
#include "handheld/HandheldWindow.h"
#include "mainwindow/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/ViewFlags.h"
#include "platform/ui/Ui.h"
#include "printing/PrintPreview.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewDef.h"

namespace mainwindow {

namespace {

// The table panel's text while no database is open.
const QString kStandOhneDatenbank = QStringLiteral("Keine Datenbank geöffnet");

// The table with no columns and no rows, nothing to edit, add or delete,
// nothing to print or chart.
views::ViewDef leereAnsicht() {
    views::ViewDef def;
    def.gridModus = 0;
    def.bDruckTabelle = false;
    def.bDruckGrafik = false;
    def.bGrafikMoeglich = false;
    def.permissions.allowUpdate = false;
    def.permissions.allowAddNew = false;
    def.permissions.allowDelete = false;
    def.permissions.delErlaubt = false;
    return def;
}

}  // namespace

QString MainWindow::keineDatenbankText() {
    return QStringLiteral("Es ist keine Datenbank geöffnet.\r\n\r\nÖffnen Sie die Datenbank unter "
                          "Extras, Optionen... (Verzeichnisse, Datenbank) oder mit einem Neustart "
                          "von Corvane.");
}

void MainWindow::sageKeineDatenbank() {
    platform::ui().msgBox(keineDatenbankText(), platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Corvane"));
}

void MainWindow::keineDatenbank() {
    qCWarning(lcMainWindow) << "no database open";
    m_ohneDatenbank = true;
    // No tick takes a received message or sends a forward meanwhile.
    setTimerEnabled(false);
    // What the report window and the chart show came from the database
    // that is gone.
    if (m_preview && m_preview->isPreviewVisible())
        m_preview->closePreview();
    if (m_handheld)
        m_handheld->closeTransferDialog();
    if (!gridShown()) {
        if (m_chart)
            m_chart->Chart_Hide();
        chartState().bGrafikInit = false;
        iExplorerViewType = 2;
        hideChartArea();
    }
    m_engine->apply(leereAnsicht());
    m_tree->clear();
    sel.leeren();
    ViewFlags &f = viewFlags();
    f.bObjektGewaehlt = f.bBereichGewaehlt = f.bKKSTabAktiv = false;
    f.bSensorPgmErlaubt = false;
    Menu_Refresh();
    zeigeTabellenstand(kStandOhneDatenbank, true);
}

void MainWindow::datenbankWieder(bool tickWieder) {
    const bool warOhne = m_ohneDatenbank;
    m_ohneDatenbank = false;
    if (warOhne)
        qCInfo(lcMainWindow) << "database open again";
    // The area list says in the status bar what it has read.
    TreeView1_Build();
    m_engine->apply(views::ViewBuilders::area().Grid_ShowEigentuemer());
    Menu_Refresh();
    if (tickWieder || warOhne)
        setTimerEnabled(true);
}

}  // namespace mainwindow
