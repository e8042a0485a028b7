// The updater: started from the folder that holds a delivered update, it
// copies the update into the folders of Corvane and Sentune.
#include <QApplication>
#include <QDir>
#include <QTextStream>

#include "platform/ui/ProgramLook.h"
#include "platform/ui/QtUi.h"
#include "updater/FileOps.h"
#include "updater/UpdateWindows.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installProgramLook(app);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Corvane-Update"));
    platform::QtUi qtUi;
    platform::setUi(&qtUi);

    updater::FileOps ops;
    QTextStream out(stdout);
    return updater::runUpdater(QDir(QCoreApplication::applicationDirPath()).absolutePath(), ops,
                               out);
}
