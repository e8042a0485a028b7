/*
 * Sets the program's font and then installs Qt's German standard texts; when the texts cannot be
 * loaded, the font set before stays in force.
 */
#include "platform/ui/ProgramLook.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcProgramLook, "corvane.platform.look")

namespace platform {

QFont programFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(8);
    // Where the face is missing, a sans-serif face of the same size.
    f.setStyleHint(QFont::SansSerif);
    return f;
}

bool installProgramLook(QCoreApplication &app) {
    // The application font needs a QApplication; a program without one gets the translation only.
    if (qobject_cast<QApplication *>(&app))
        QApplication::setFont(programFont());
    // installTranslator() takes no ownership, so the application as parent keeps the translator
    // alive and frees it.
    auto *deutsch = new QTranslator(&app);
    const QString ordner = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!deutsch->load(QStringLiteral("qtbase_de"), ordner)) {
        qCWarning(lcProgramLook) << "Qt's German texts not found in" << ordner
                                 << "(package qt6-translations-l10n)";
        delete deutsch;
        return false;
    }
    QCoreApplication::installTranslator(deutsch);
    return true;
}

}  // namespace platform
