/*
 * Puts the program set from an install folder onto the handheld in one straight run over a single
 * link. run() first identifies the program, because the file names, titles and deletions that
 * follow are built from sInstallProgram, then connects, weighs the space before deleting and
 * measures it again afterwards. Files are sent last, each through a staging copy. Result codes
 * pass through m_link.lHcomResult. Helpers that stop the run once it is connected close the
 * channel themselves, so run() just returns on false.
 */
#include "handheld/KartexInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include "platform/Dateischreiber.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"

namespace kartex {

namespace {

// The files sent after the program file, in order, before "TALVIN.".
const char *const kCompanions[] = {"BRASKO.EXE", "QUENDOR.EXE", "PIRSAL.COM", "DORVANT.EXE"};

// Both sides of a name comparison go through this: "talvin." and "TALVIN" both become "TALVIN".
// Only dots at the end are dropped, so "gestra.exe" keeps its inner one and becomes "GESTRA.EXE".
QString installKey(QString name) {
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.toUpper();
}

void setBar(platform::Progress &wait, const QString &text) {
    wait.setText(text);
    wait.setValue(0);
    wait.repaint();
}

// Hides the progress window and gives it back its program caption.
void putAwayWait() {
    platform::Progress &wait = platform::progress();
    wait.hide();
    wait.setCaption(QStringLiteral("Corvane"));
}

}  // namespace

std::optional<QString> findInstallFile(const QString &folder, const QString &name) {
    const QString key = installKey(name);
    // Hidden and system files are asked for by name, since this filter would otherwise leave them
    // out. Sorting settles which file wins when two names share a key, as on a case-sensitive
    // disk: the first match is returned. A missing folder gives an empty list and so nullopt.
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (installKey(fi.fileName()) == key)
            return fi.absoluteFilePath();
    }
    return std::nullopt;
}

KartexInstall::KartexInstall(HcomApi &api, QString sourceFolder, QString stagingFolder)
    : m_link(api), m_source(std::move(sourceFolder)), m_staging(std::move(stagingFolder)) {}

// Usable once checkSource() has set sInstallProgram: "Wegmate" gives "WEGMATE.EXE". The same name
// serves for deleting the old program and sending the new one.
QString KartexInstall::programFile() const {
    return sInstallProgram.toUpper() + QStringLiteral(".EXE");
}

QString KartexInstall::title() const {
    return sInstallProgram + QStringLiteral("-Installation");
}

void KartexInstall::say(const QString &text, int style) {
    platform::ui().msgBox(text, style, title());
}

bool KartexInstall::checkSource() {
    platform::Progress &wait = platform::progress();
    auto has = [this](const char *name) {
        return findInstallFile(m_source, QString::fromLatin1(name)).has_value();
    };
    if (has("WEGMATE.EXE")) {
        sInstallProgram = QStringLiteral("Wegmate");
        wait.setValue(20);
    }
    // Tested even when the first program was found, and it overwrites that choice: a folder
    // holding both program files installs Pellmate.
    if (has("PELLMATE.EXE")) {
        sInstallProgram = QStringLiteral("Pellmate");
        wait.setValue(40);
    }
    // Each further file is looked for only while the ones before it were found, so the bar rests
    // at the last hit until it goes to 100.
    bool complete = !sInstallProgram.isEmpty() && has("ZELMAR");
    if (complete)
        wait.setValue(60);
    complete = complete && has("JOVETA");
    if (complete)
        wait.setValue(80);
    complete = complete && has("GESTRA.EXE");
    wait.setValue(100);
    if (complete)
        return true;
    putAwayWait();
    // Without a program name title() would be a bare "-Installation", so this message brings its
    // own caption.
    if (sInstallProgram.isEmpty())
        platform::ui().msgBox(QStringLiteral("Diskette unvollständig!"), platform::MB_OK | platform::MB_ICONSTOP,
                              QStringLiteral("Kartex Installation"));
    else
        say(sInstallProgram + QStringLiteral("-Diskette unvollständig!"),
            platform::MB_OK | platform::MB_ICONSTOP);
    return false;
}

void KartexInstall::run() {
    platform::Progress &wait = platform::progress();
    wait.show();
    wait.setText(QStringLiteral("Überprüfe Diskette A:"));
    wait.setRange(0, 100);
    wait.setValue(0);
    wait.repaint();
    // Both calls tell the user about their own failure and hide the progress window. The folder is
    // checked first, so an incomplete one ends the run before the device is contacted.
    if (!checkSource() || !m_link.Connect_Kartex())
        return;
    // Connect_Kartex() has hidden the window. A cancel asked for while connecting is dropped here;
    // otherwise it would stop the first transfer.
    wait.show();
    wait.clearCancel();
    wait.setCaption(title());
    setBar(wait, QStringLiteral("Lösche alte Kartex-Dateien ..."));
    if (!enoughSpaceForNewSet())
        return;
    deleteOldFiles();
    // The forecast made before deleting is checked against what the device reports now, since a
    // delete may have been refused.
    const qint64 freeKb = DiskInstall_CheckFreeDisk();
    if (freeKb < kMinFreeKb) {
        stopForSpace(freeKb);
        return;
    }
    if (!transferAll())
        return;
    DiskInstall_End();
    say(QStringLiteral("Zur vollständigen Installation von ") + sInstallProgram +
            QStringLiteral(" müssen\r\nSie einen Warmstart (<CTRL> + <ALT> + <DEL>)\r\n"
                           "auf dem Husky Hunter 16 durchführen!"),
        platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Before anything is deleted: the free space and the old files together must
// hold the new set and leave the least free space; otherwise the device is
// left as it is.
bool KartexInstall::enoughSpaceForNewSet() {
    qint64 toSend = 0;
    QStringList sent = {QStringLiteral("GESTRA.EXE"), programFile(), QStringLiteral("TALVIN."),
                        QStringLiteral("JOVETA"), QStringLiteral("OLBRIK.")};
    for (const char *name : kCompanions)
        sent << QString::fromLatin1(name);
    // A file missing from the folder adds nothing, just as transferAll() does not send it.
    for (const QString &name : std::as_const(sent)) {
        if (const auto file = findInstallFile(m_source, name))
            toSend += QFileInfo(*file).size();
    }
    // Lists through the link's shared sDevicePath, which stays changed afterwards, and adds up the
    // sizes of the named files. Without a listing the sum is 0, which makes the check stricter.
    auto sizeOf = [this](const QString &pattern, const QStringList &names) {
        m_link.sDevicePath = pattern;
        qint64 bytes = 0;
        for (const DeviceFileRow &row : m_link.listFiles(QString(), false).rows) {
            if (names.contains(row.name))
                bytes += row.size.trimmed().toLongLong();
        }
        return bytes;
    };
    const qint64 deletable =
        sizeOf(QStringLiteral("C:\\*.*"), {QStringLiteral("KORVELA.EXE"), QStringLiteral("VELTRO.SYS"),
                                           QStringLiteral("BRASKO.EXE"), programFile()}) +
        sizeOf(QStringLiteral("C:\\OVIN\\*.*"), {programFile()});
    // No answer counts as 0 bytes free. The floor of 190 KB is 194560 bytes: a set of 150000 bytes
    // is measured against that floor, one of 300000 against its own size, for which 120000 free
    // plus 190000 deletable is enough.
    const qint64 free = m_link.freeBytes().value_or(0);
    if (free + deletable >= std::max(kMinFreeKb * 1024, toSend))
        return true;
    stopForSpace(free / 1024);
    return false;
}

// The channel is closed before the message box, so it is not held open while the user reads. The
// figure is what is free at that moment, without what deleting could still gain.
void KartexInstall::stopForSpace(qint64 freeKb) {
    m_link.lHcomResult = m_link.api().HCOMCloseChannel(m_link.lHcomChannel);
    putAwayWait();
    say(QStringLiteral("Zu wenig freier Kartex-Speicher !\r\nNur %1 KB frei.").arg(freeKb),
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void KartexInstall::deleteOldFiles() {
    platform::Progress &wait = platform::progress();
    DiskInstall_SetDir(QStringLiteral("C:\\"));
    const QString oldFiles[] = {QStringLiteral("KORVELA.EXE"), QStringLiteral("VELTRO.SYS"),
                                QStringLiteral("BRASKO.EXE"), programFile()};
    int bar = 0;
    for (const QString &name : oldFiles) {
        // The delete resets the bar for its own display; afterwards the bar shows the way through
        // the list, 20 for each of the four names, so 80 before the delete in C:\OVIN.
        DiskInstall_DeleteFile(name);
        wait.setValue(bar += 20);
    }
    DiskInstall_SetDir(QStringLiteral("C:\\OVIN"));
    DiskInstall_DeleteFile(programFile());
    wait.setValue(100);
    // The transfer call is given no device folder, so the root is made current again before
    // sending starts.
    DiskInstall_SetDir(QStringLiteral("C:\\"));
}

// The transfers in order; false when the run ended on the way (failure or
// cancel; the channel is closed then).
bool KartexInstall::transferAll() {
    QStringList names = {QStringLiteral("GESTRA.EXE"), programFile()};
    for (const char *name : kCompanions)
        names << QString::fromLatin1(name);
    names << QStringLiteral("TALVIN.");
    for (const QString &name : std::as_const(names)) {
        if (findInstallFile(m_source, name)) {
            if (!DiskInstall_TransferFile(name, name))
                return false;
        } else if (name == QLatin1String("TALVIN.")) {
            // When the new set has no TALVIN., the device's old one is removed, so it does not
            // stay behind beside the new program. Other names missing from the folder are passed
            // over.
            DiskInstall_DeleteFile(name);
        }
        // A cancel noticed during a transfer makes that transfer fail with its message; one
        // noticed here, between files, ends the run without any.
        if (platform::progress().cancelRequested()) {
            DiskInstall_End();
            return false;
        }
    }
    if (findInstallFile(m_source, QStringLiteral("JOVETA")) &&
        !DiskInstall_TransferFile(QStringLiteral("JOVETA"), QStringLiteral("JOVETA")))
        return false;
    // The start file goes last, so AUTOEXEC.BAT is sent only after the transfers before it have
    // succeeded.
    if (findInstallFile(m_source, QStringLiteral("OLBRIK.")) &&
        !DiskInstall_TransferFile(QStringLiteral("OLBRIK."), QStringLiteral("AUTOEXEC.BAT")))
        return false;
    return true;
}

// Copies the install file `name` into the staging folder as `sentAs` and
// sends it from there. A failure ends the run (message, channel closed).
bool KartexInstall::DiskInstall_TransferFile(const QString &name, const QString &sentAs) {
    platform::Progress &wait = platform::progress();
    setBar(wait, QStringLiteral("Übertrage Datei: ") + sentAs);
    const auto source = findInstallFile(m_source, name);
    // HCOMTransmitFile gets just a path, so the staged copy has to carry the device's name:
    // OLBRIK. is staged as AUTOEXEC.BAT. A leftover of that name is removed before copying.
    const QString staged = QDir(m_staging).filePath(sentAs);
    QDir().mkpath(m_staging);
    QFile::remove(staged);
    // Failed until a transfer proves otherwise, so a missing source or a failed copy takes the
    // same way out as a broken transfer. In the first case there is no cause to add to the
    // message.
    qint32 result = HCOM_FAILED;
    platform::Schreibfehler fehler;
    if (source && platform::kopiereDatei(*source, staged, &fehler)) {
        const qint32 r = m_link.waitForTransfer(
            m_link.api().HCOMTransmitFile(m_link.lHcomChannel, staged), true);
        // A transfer that stands still fails like any other.
        result = r == HCOM_NO_ANSWER ? HCOM_FAILED : r;
        if (result != HCOM_DONE)
            fehler = m_link.api().lastWriteError();
    }
    QFile::remove(staged);
    m_link.lHcomResult = result;
    if (result == HCOM_DONE)
        return true;
    sayTransferFailed(fehler.vorhanden() ? fehler.meldung() : QString());
    return false;
}

void KartexInstall::sayTransferFailed(const QString &why) {
    DiskInstall_End();
    say(QStringLiteral("Übertragungsfehler !\r\nProgramminstallation wird abgebrochen.") +
            (why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + why),
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// A refusal by the device is passed over like a success, and even a missing answer is only told;
// neither stops the run.
void KartexInstall::DiskInstall_DeleteFile(const QString &name) {
    platform::Progress &wait = platform::progress();
    setBar(wait, QStringLiteral("Lösche Kartex-Datei: ") + name);
    qint32 progress = 0;
    QByteArray buffer(80, ' ');
    m_link.lHcomResult = m_link.api().HCOMDeleteFile(m_link.lHcomChannel, name.toLatin1());
    // WaitHCOMResult() turns a wait that runs out into HCOM_NO_ANSWER, so this ends after one
    // round.
    while (m_link.lHcomResult == HCOM_PENDING)
        m_link.WaitHCOMResult(m_link.lHcomChannel, progress, buffer);
    if (m_link.lHcomResult == HCOM_NO_ANSWER) {
        // Hidden, not closed: closing would cancel the run, which goes on.
        wait.hide();
        say(QStringLiteral("Keine Kartex-Verbindung !"), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    } else {
        wait.setValue(100);
    }
}

// The free space in whole KB (bytes / 1024, whatever the locale); 0 when the
// device did not answer.
qint64 KartexInstall::DiskInstall_CheckFreeDisk() {
    platform::Progress &wait = platform::progress();
    setBar(wait, QStringLiteral("Überprüfe freien Speicher ..."));
    // 200000 bytes give 195 and pass the floor of 190 in run(); 194559 bytes give 189 and do not.
    const qint64 bytes = m_link.freeBytes().value_or(0);
    wait.setValue(100);
    wait.repaint();
    return bytes / 1024;
}

// Makes `dir` current for the deletes and transfers that follow, which name their files without a
// folder.
void KartexInstall::DiskInstall_SetDir(const QString &dir) {
    qint32 progress = 0;
    QByteArray buffer(80, ' ');
    m_link.lHcomResult = m_link.api().HCOMSetDirectory(m_link.lHcomChannel, dir.toLatin1());
    while (m_link.lHcomResult != HCOM_DONE && m_link.lHcomResult != HCOM_FAILED &&
           m_link.lHcomResult != HCOM_NO_ANSWER)
        m_link.WaitHCOMResult(m_link.lHcomChannel, progress, buffer);
}

void KartexInstall::DiskInstall_End() {
    m_link.lHcomResult = m_link.api().HCOMCloseChannel(m_link.lHcomChannel);
    putAwayWait();
}

}  // namespace kartex
