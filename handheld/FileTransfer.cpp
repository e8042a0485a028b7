/*
 * Judges handheld file names, puts received files in place and words the German messages about
 * files that failed. The text helpers only build a reason, which fits FailedFile::reason;
 * reportFailedFiles then shows the collected reasons in a single box. Nothing is remembered
 * between calls, but MainTimerOff and mainTimerOn act on the main window's timer. Receive paths
 * are joined by plain concatenation, so `rcvFolder` must end with a separator.
 */
#include "handheld/FileTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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
    // The limit counts UTF-8 bytes, not characters: 125 umlauts at two bytes each just fit into
    // 250.
    if (!dos)
        return file != QLatin1String(".") && file.toUtf8().size() <= 250;
    static const QString dosForbidden = QStringLiteral(".+,;=[]");
    for (const QChar c : dosForbidden) {
        if (file.contains(c))
            return false;
    }
    // A "?" in `file` itself was refused above, so one found here comes from the conversion and
    // marks a letter the code page lacks.
    return file.size() <= 8 && !toDosName(file).contains('?');
}

bool checkKartexFile(const SendEntry &entry, bool dos, const QString &title) {
    if (isKartexFileName(entry.file, dos))
        return true;
    const QString rule =
        dos ? QStringLiteral("höchstens 8 Zeichen, ohne Punkt, Leer- und Pfadzeichen")
            : QStringLiteral("ohne Leer-, Pfad- und Platzhalterzeichen");
    platform::ui().msgBox(QStringLiteral("Der Kartex-Dateiname '") + entry.file +
                              QStringLiteral("'\r\ndes Schutzobjekts '") + entry.objectName +
                              QStringLiteral("'\r\nkann nicht als Dateiname dienen\r\n(") + rule +
                              QStringLiteral(").\r\n\r\nDas Schutzobjekt wird nicht gesendet.\r\n"
                                             "Tragen Sie einen gültigen Kartex-Dateinamen ein."),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION, title);
    return false;
}

// Ends at the first free number: with "A_1.ovd" present, "A.x.ovd" gives "A_2.ovd". Names with the
// same part before the first "." share one numbering.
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

// The copy comes before the rename, because the rename destroys the previous content. If only the
// rename fails, the new older copy stays in the folder. `received` must lie on the same file
// system as `rcvFolder`, since rename() cannot move across two.
bool landReceived(const QString &received, const QString &rcvFolder, const QString &name,
                  platform::Schreibfehler *fehler) {
    const QString target = rcvFolder + name;
    if (QFileInfo(target).isFile() &&
        !platform::kopiereDatei(target, rcvFolder + olderCopyName(rcvFolder, name), fehler))
        return false;
    // rename() replaces the previous file in one step.
    if (std::rename(QFile::encodeName(received).constData(),
                    QFile::encodeName(target).constData()) == 0)
        return true;
    // Saved at once, as later calls may overwrite errno.
    const int e = errno;
    *fehler = {target, platform::systemGrund(e), e};
    return false;
}

// The dot is sought only behind the last "\", so one in a folder name does no harm: "C:\A.B\X.Y.Z"
// becomes "C:\A.B\X.BAK". Without a "\" the folder part is empty.
QString bakCompanion(const QString &path) {
    const int slash = path.lastIndexOf(QLatin1Char('\\'));
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return folder + name + QStringLiteral(".BAK");
}

void reportFailedFiles(const QList<FailedFile> &files, Run run, const QString &device) {
    if (files.isEmpty())
        return;
    QString what;
    switch (run) {
    case Run::Send:
        what = QStringLiteral("Folgende Dateien konnten nicht zur %1 übertragen werden:");
        break;
    case Run::Receive:
        what = QStringLiteral("Folgende Dateien konnten nicht von der %1 empfangen werden:");
        break;
    case Run::Delete:
        what = QStringLiteral("Folgende Dateien konnten auf der %1 nicht gelöscht werden:");
        break;
    }
    QStringList lines;
    for (const FailedFile &f : files)
        lines << (f.reason.isEmpty() ? f.name : f.name + QStringLiteral(": ") + f.reason);
    // The device name is filled in before the file lines are appended; a "%1" in a file name thus
    // stays as it is.
    platform::ui().msgBox(
        what.arg(device) + QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n")),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, device + QStringLiteral("-Transfer"));
}

void reportReceiveFolder(const QString &folder, const QString &reason, const QString &device) {
    // One arg() call with all three texts replaces them in a single pass, so a "%2" inside the
    // folder name is not taken for a placeholder.
    platform::ui().msgBox(
        QStringLiteral("Im Empfangsordner \"%1\" kann keine Datei angelegt "
                       "werden (%2).\r\nEs wurde keine Datei von der %3 "
                       "empfangen.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), reason, device),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, device + QStringLiteral("-Transfer"));
}

// `fehler` is a copy, so the caller's error keeps its own path. Without an error the result is
// empty.
QString writeFailure(platform::Schreibfehler fehler, const QString &path) {
    if (!fehler.vorhanden())
        return {};
    fehler.pfad = path;
    return fehler.meldung();
}

// arg() applies to the literal alone, leaving any "%1" in `grund` untouched.
QString notWritten(const QString &grund, const QString &device) {
    return grund + QStringLiteral(" Die Datei wurde nicht gesendet; eine Datei dieses Namens auf "
                                  "der %1 bleibt unverändert.")
                       .arg(device);
}

QString notTriedUnread() {
    return QStringLiteral("Nicht gesendet: Die Datenbank kann nicht gelesen werden.");
}

QString incompleteFile(qint64 got, qint64 expected) {
    return QStringLiteral("Die Datei ist %1 statt %2 Bytes lang.").arg(got).arg(expected);
}

MainTimerOff::MainTimerOff() {
    if (MainServices *m = mainServices())
        m->setTimerEnabled(false);
}

// Switches on without regard to the earlier state or to nesting: the end of an inner object
// restarts the timer while an outer one still lives.
MainTimerOff::~MainTimerOff() {
    mainTimerOn();
}

void mainTimerOn() {
    if (MainServices *m = mainServices())
        m->setTimerEnabled(true);
}

}  // namespace kartex
