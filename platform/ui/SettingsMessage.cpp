/*
 * Words the German warning about settings that could not be stored and shows it through the
 * program's message box; the text is built apart from the showing, so it can be had without a
 * dialog.
 */
#include "platform/ui/SettingsMessage.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/ui/Ui.h"

namespace platform {

QString settingsNotSavedText(const QString &file, const Schreibfehler &fehler) {
    const QString crlf = QStringLiteral("\r\n");
    // A recorded failure brings its own message, so `file` is used only in the general text below.
    if (fehler.vorhanden())
        return fehler.meldung() + crlf + crlf +
               QStringLiteral("Die Einstellungen gelten nur bis zum Programmende.");
    return QStringLiteral("Die Einstellungen konnten nicht in") + crlf +
           QDir::toNativeSeparators(file) + crlf + QStringLiteral("gespeichert werden.") + crlf +
           crlf + QStringLiteral("Sie gelten nur bis zum Programmende.");
}

void reportSettingsNotSaved(const QString &file, const Schreibfehler &fehler) {
    ui().msgBox(settingsNotSavedText(file, fehler), MB_OK | MB_ICONEXCLAMATION,
                QCoreApplication::applicationName());
}

}  // namespace platform
