// Entry of the Corvane program: the application, the program-wide dialogs,
// progress display and error boxes, then the main window, whose loading is
// the program's start.
#include <QApplication>
#include <QScopeGuard>
#include <QTextStream>
#include <QtDebug>

#include "chart/Chart.h"
#include "dialogs/DlgWait.h"
#include "gsm/SmsQueue.h"
#include "handheld/KartexTransfer.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramSetup.h"
#include "platform/Hintergrund.h"
#include "platform/ProgramLock.h"
#include "platform/ui/LogFailureMessage.h"
#include "platform/ui/ProgramLook.h"
#include "platform/ui/QtScreenMetrics.h"
#include "platform/ui/QtUi.h"
#include "printing/PrintTable.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

int main(int argc, char **argv) {
    platform::behalteFreienSpeicher();
    if (!mainwindow::displayAvailable()) {
        QTextStream(stderr) << mainwindow::noDisplayLine() << '\n';
        return 1;
    }
    QApplication app(argc, argv);
    platform::installProgramLook(app);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    platform::QtUi qtUi;
    platform::setUi(&qtUi);
    platform::installScreenMetrics();
    installDlgWaitProgress();
    platform::installLogFailureMessages();
    mainwindow::installCalibrationErrorBox();
    views::AreaBuilders areaViews;
    views::SensorBuilders sensorViews;
    const views::InstalledBuilders viewBuilders(&areaViews, &sensorViews);

    // Held while the program runs, so the updater leaves its files alone. A
    // second Corvane from the same folder is told so and runs without the
    // modem and the folder's queues.
    platform::ProgramLock running(mainwindow::programFolder(QCoreApplication::applicationDirPath()),
                                  QStringLiteral("corvane"));
    GSM_TakeProgramFolder(running);

    printing::PrintWindowService druckvorschau;
    kartex::KartexTransfer kartex;
    mainwindow::MainWindow w;
    qtUi.setOwner(&w);
    Chart messgrafik(w.chartHost());
    w.setChart(&messgrafik);
    // The chart goes before the window.
    const auto chartEnde = qScopeGuard([&w] { w.setChart(nullptr); });
    w.setPrintPreview(&druckvorschau);
    w.setHandheld(&kartex);
    mainwindow::StartOptions options;
    options.arguments = app.arguments().mid(1);
    options.unsauberBeendet = running.leftBehind();
    if (!w.Form_Load(options))
        return 1;
    w.show();
    return app.exec();
}
