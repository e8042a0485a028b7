// Entry of the service tool Sentune.
#include <QApplication>
#include <QDir>

#include "calibration/KonsFak.h"
#include "platform/ui/QtUi.h"
#include "servicetool/SentuneMain.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    // The port devices ("Ports"/"COM<n>") are looked up under this name.
    QApplication::setApplicationName(SentuneMain::App);
    platform::QtUi qtUi;
    platform::setUi(&qtUi);
    // The calibration file's error box.
    setKonsFakErrorSink([](const QString &text, const QString &title) {
        platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, title);
    });

    SentuneMain main;
    qtUi.setOwner(&main);
    if (!main.start(app.arguments(), QDir(QCoreApplication::applicationDirPath()).absolutePath()))
        return 1;
    main.show();
    return app.exec();
}
