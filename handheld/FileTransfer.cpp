#include "handheld/FileTransfer.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "handheld/SendList.h"
#include "handheld/device/DeviceNames.h"
#include "platform/ui/Ui.h"
#include "sitedb/MainServices.h"

namespace kartex {

namespace {

bool hasControl(const QString &s) {
    for (const QChar c : s) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

}  // namespace

bool isKartexFileName(const QString &file, bool dos) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>| ");
    if (file.isEmpty() || hasControl(file) || !isPlainName(file))
        return false;
    for (const QChar c : forbidden) {
        if (file.contains(c))
            return false;
    }
    if (!dos)
        return file != QLatin1String(".") && file.toUtf8().size() <= 250;
    static const QString dosForbidden = QStringLiteral(".+,;=[]");
    for (const QChar c : dosForbidden) {
        if (file.contains(c))
            return false;
    }
    return file.size() <= 8 && !toDosName(file).contains('?');
}

bool checkKartexFile(const SendEntry &entry, bool dos, const QString &title) {
    if (isKartexFileName(entry.file, dos))
        return true;
    const QString rule =
        dos ? QStringLiteral("höchstens 8 Zeichen, ohne Punkt, Leer- und Pfadzeichen")
            : QStringLiteral("ohne Leer-, Pfad- und Platzhalterzeichen");
    platform::ui().msgBox(
        QStringLiteral("Der Kartex-Dateiname '") + entry.file +
            QStringLiteral("' des Schutzobjekts '") + entry.objectName +
            QStringLiteral("' kann nicht als Dateiname dienen\r\n(") + rule +
            QStringLiteral(").\r\n\r\nDas Schutzobjekt wird nicht gesendet. Tragen Sie einen "
                           "gültigen Kartex-Dateinamen ein."),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, title);
    return false;
}

QString olderCopyName(const QString &rcvFolder, const QString &name) {
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    for (int n = 1;; ++n) {
        const QString candidate =
            base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".ovd");
        if (!QFileInfo::exists(rcvFolder + candidate))
            return candidate;
    }
}

bool landReceived(const QString &received, const QString &rcvFolder, const QString &name) {
    const QString target = rcvFolder + name;
    if (QFileInfo(target).isFile() &&
        !QFile::copy(target, rcvFolder + olderCopyName(rcvFolder, name)))
        return false;
    // rename() replaces the previous file in one step.
    return std::rename(QFile::encodeName(received).constData(),
                       QFile::encodeName(target).constData()) == 0;
}

QString bakCompanion(const QString &path) {
    const int slash = path.lastIndexOf(QLatin1Char('\\'));
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return folder + name + QStringLiteral(".BAK");
}

void reportFailedFiles(const QStringList &names, bool sent, const QString &title) {
    if (names.isEmpty())
        return;
    const QString what =
        sent ? QStringLiteral("Folgende Dateien konnten nicht zur Kartex übertragen "
                              "werden:")
             : QStringLiteral("Folgende Dateien konnten nicht von der Kartex "
                              "empfangen werden:");
    platform::ui().msgBox(what + QStringLiteral("\r\n\r\n") + names.join(QStringLiteral("\r\n")),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION, title);
}

MainTimerOff::MainTimerOff() {
    if (MainServices *m = mainServices())
        m->setTimerEnabled(false);
}

MainTimerOff::~MainTimerOff() {
    mainTimerOn();
}

void mainTimerOn() {
    if (MainServices *m = mainServices())
        m->setTimerEnabled(true);
}

}  // namespace kartex
