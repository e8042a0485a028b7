// Entry of the service tool Sentune.
#include <QApplication>
#include <QDebug>
#include <QDir>

#include "calibration/KonsFak.h"
#include "platform/ProgramLock.h"
#include "platform/ui/ProgramLook.h"
#include "platform/ui/QtUi.h"
#include "servicetool/SentuneMain.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installProgramLook(app);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    // The port devices ("Ports"/"COM<n>") are looked up under this name.
    QApplication::setApplicationName(SentuneMain::App);
    platform::QtUi qtUi;
    platform::setUi(&qtUi);
    // The calibration file's error box.
    setKonsFakErrorSink([](const QString &text, const QString &title) {
        platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, title);
    });

    const QString folder = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    // Held while the program runs, so the updater leaves its files alone.
    platform::ProgramLock running(folder, QStringLiteral("sentune"));
    if (!running.tryLock()) {
        qWarning() << "program lock not taken:" << running.fileName() << running.error();
        if (!running.otherHost().isEmpty())
            qWarning() << "the lock file names the machine" << running.otherHost();
    }

    SentuneMain main;
    qtUi.setOwner(&main);
    if (!main.start(app.arguments(), folder))
        return 1;
    main.show();
    return app.exec();
}
