/*
 * Prepares what the start needs before a window exists: a normalised program folder, log files
 * moved away once they have grown too large, and the texts for version and access errors.
 * rotateSmsLogs runs rotateLog for both logs and reduces the results to one flag and one reason.
 */
#include "mainwindow/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Dateischreiber.h"

namespace mainwindow {

QString programFolder(const QString &folder) {
    QString f = folder;
    // Stopping at one character keeps a bare root: "//" shrinks to "/", which the test below
    // returns as it is instead of doubling it. An empty folder also ends up as "/".
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    if (f == QLatin1String("/") || f == QLatin1String("\\"))
        return QStringLiteral("/");
    return f + QLatin1Char('/');
}

RotateResult rotateLog(const QString &appPath, const QString &name) {
    RotateResult r;
    const QString log = appPath + name + QStringLiteral(".txt");
    const QFileInfo info(log);
    // A log of exactly 50000 bytes still stays.
    if (!info.exists() || info.size() <= kLogRotateBytes)
        return r;

    const QString backup = appPath + QStringLiteral("Backup/");
    QString target;
    // The search starts at 1 each time, so a gap is filled first: with 0001 and 0003 present the
    // copy becomes 0002.
    for (qint64 n = 1;; ++n) {
        target = backup + name + QLatin1Char(' ') +
                 QString::number(n).rightJustified(4, QLatin1Char('0')) + QStringLiteral(".txt");
        if (!QFileInfo::exists(target))
            break;
    }

    // The log goes only once its copy is whole.
    if (!platform::kopiereDatei(log, target, &r.fehler)) {
        r.accessFailure = true;
        return r;
    }
    r.target = target;
    // If the removal fails, log and copy both exist, and target already names the copy.
    if (!QFile::remove(log)) {
        r.accessFailure = true;
        return r;
    }
    r.moved = true;
    return r;
}

bool rotateSmsLogs(const QString &appPath, platform::Schreibfehler *fehler) {
    bool failure = false;
    for (const char *name : {"SMS Receive", "SMS Send"}) {
        const RotateResult r = rotateLog(appPath, QString::fromLatin1(name));
        if (r.accessFailure && !failure && fehler)
            *fehler = r.fehler;
        // A failure does not end the loop; the second log still gets its turn.
        failure = failure || r.accessFailure;
    }
    return failure;
}

QString accessMessageText(const QString &appPath) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Fehler beim Zugriff auf eines") + crlf +
           QStringLiteral("der folgenden Programmverzeichnisse:") + crlf + crlf + appPath +
           QStringLiteral("Upload") + crlf + appPath + QStringLiteral("Kartex") + crlf + appPath +
           QStringLiteral("Backup");
}

VersionTexts versionTexts(int major, int minor, int revision) {
    VersionTexts v;
    // Revision 7 becomes "007", which gives "Build 007" and "Corvane 1.0007".
    const QString rev = QString::number(revision).rightJustified(3, QLatin1Char('0'));
    v.sVersion = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    v.sBuild = QStringLiteral("Build ") + rev;
    v.caption = QStringLiteral("Corvane 1.0") + rev;
    return v;
}

int programMajor() {
    return CORVANE_VERSION_MAJOR;
}
int programMinor() {
    return CORVANE_VERSION_MINOR;
}
int programRevision() {
    return CORVANE_VERSION_PATCH;
}

}  // namespace mainwindow
