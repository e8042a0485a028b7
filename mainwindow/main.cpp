// Entry of the main program. The main window is not built yet: the program
// sets up its folders and settings, opens the site database (upgrading it
// where needed), reports the schema version and ends.
#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QtDebug>

#include "platform/ProgramLock.h"
#include "platform/ui/LogFailureMessage.h"
#include "platform/ui/QtUi.h"
#include "sitedb/Datenbank.h"
#include "sitedb/DlgWait.h"
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    platform::QtUi qtUi;
    platform::setUi(&qtUi);
    installDlgWaitProgress();
    platform::installLogFailureMessages();

    sAppPath = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    // Held while the program runs, so the updater leaves its files alone.
    platform::ProgramLock running(sAppPath, QStringLiteral("corvane"));
    if (!running.tryLock())
        qWarning() << "program lock not taken:" << running.fileName() << running.error();
    sDBPath = sAppPath + QStringLiteral("Datenbank/corvane.mdb");
    const QStringList args = app.arguments();
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("/DB="), Qt::CaseInsensitive)) {
            QString p = a.mid(4);
            if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
                p = p.mid(1, p.size() - 2);
            sDBPath = p;
        }
    }
    Lade_KundenProfil();

    QTextStream out(stdout);
    if (!Oeffne_Datenbank()) {
        out << "Corvane: die Datenbank " << sDBPath << " konnte nicht geöffnet werden.\n";
        return 1;
    }
    out << "Corvane: Datenbank " << sDBPath << " geöffnet, Version " << Get_DBVersion() << ".\n";
    out << "Corvane: das Hauptfenster ist noch nicht enthalten.\n";
    DB_Schliessen();
    return 0;
}
