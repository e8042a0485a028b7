#include "platform/ui/SettingsMessage.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/ui/Ui.h"

namespace platform {

QString settingsNotSavedText(const QString &file) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Die Einstellungen konnten nicht in") + crlf +
           QDir::toNativeSeparators(file) + crlf + QStringLiteral("gespeichert werden.") + crlf +
           crlf + QStringLiteral("Sie gelten nur bis zum Programmende.");
}

void reportSettingsNotSaved(const QString &file) {
    ui().msgBox(settingsNotSavedText(file), MB_OK | MB_ICONEXCLAMATION,
                QCoreApplication::applicationName());
}

}  // namespace platform
