#include "handheld/Kartex2Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "handheld/FileTransfer.h"
#include "handheld/device/DeviceNames.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"

namespace kartex {

namespace {

const QString kChecking = QStringLiteral("Überprüfe Kartex2 ...");

// The folder of a listed pattern, with (`slash`) or without its "\".
QString folderOf(const QString &pattern, bool slash) {
    return pattern.left(pattern.lastIndexOf(QLatin1Char('\\')) + (slash ? 1 : 0));
}

}  // namespace

Kartex2Files::Kartex2Files(ModRapi &rapi, QString wegmateFolder)
    : m_rapi(rapi), m_wegmate(std::move(wegmateFolder)) {}

bool Kartex2Files::connectOrSay() {
    if (m_rapi.Rapi_Connect())
        return true;
    m_rapi.Rapi_Disconnect();
    Zeige_Meldung(meldung::Kartex2Verbindung, QString());
    return false;
}

bool Kartex2Files::exists(const QString &path) {
    CeFindData d;
    const CeHandle h = m_rapi.ce().CeFindFirstFile(path, d);
    if (h == kInvalidHandle)
        return false;
    m_rapi.ce().CeFindClose(h);
    return true;
}

void Kartex2Files::deleteFiles(const QStringList &names, const QString &pattern) {
    if (!connectOrSay())
        return;
    const QString folder = folderOf(pattern, true);
    for (const QString &name : names) {
        if (!isPlainName(name))
            continue;
        m_rapi.ce().CeDeleteFile(folder + name);
        m_rapi.ce().CeDeleteFile(bakCompanion(folder + name));
    }
    m_rapi.Rapi_Disconnect();
}

// The PC copy gets the device file's times: its last write time (which the
// listing compares) and, as last access, its creation time.
void Kartex2Files::setReceivedTimes(const QString &devicePath, const QString &pcFile) {
    CeFindData d;
    const CeHandle h = m_rapi.ce().CeFindFirstFile(devicePath, d);
    if (h == kInvalidHandle)
        return;
    m_rapi.ce().CeFindClose(h);
    QFile f(pcFile);
    if (!f.open(QIODevice::ReadWrite))
        return;
    if (d.lastWriteTime.isValid())
        f.setFileTime(d.lastWriteTime, QFileDevice::FileModificationTime);
    if (d.creationTime.isValid())
        f.setFileTime(d.creationTime, QFileDevice::FileAccessTime);
}

void Kartex2Files::receiveFiles(const QList<DeviceFileRow> &rows, const QString &pattern,
                                const QString &rcvFolder) {
    platform::Progress &wait = platform::progress();
    wait.show();
    wait.repaint();
    if (!connectOrSay())
        return;
    const QString folder = folderOf(pattern, false);
    QDir().mkpath(rcvFolder);
    QTemporaryDir tmp(rcvFolder + QStringLiteral(".empfang-XXXXXX"));
    m_failed.clear();
    for (const DeviceFileRow &row : rows) {
        const QString &name = row.name;
        wait.setText(QStringLiteral("Übertrage : ") + name);
        wait.setRange(0, 100);
        wait.setValue(0);
        wait.repaint();
        platform::pumpEvents();
        const QString received = tmp.filePath(name);
        const QString devicePath = folder + QLatin1Char('\\') + name;
        if (!isPlainName(name) || !tmp.isValid() ||
            m_rapi.Rapi_CopyFromDevice(devicePath, received, row.size.toLongLong()) != 0) {
            m_failed << name;
            continue;
        }
        setReceivedTimes(devicePath, received);
        if (!landReceived(received, rcvFolder, name)) {
            m_failed << name;
            continue;
        }
        // Marked as received only once its values are in the database.
        const qint32 objekt = Get_SchutzobjektVonDatei(name);
        if (objekt == 0 || !exchange::Import_Messdatei(rcvFolder + name, objekt))
            markNotImported(rcvFolder + name);
    }
    m_rapi.Rapi_Disconnect();
    reportFailedFiles(m_failed, false, QString::fromLatin1(kTitle));
}

// The Wegmate program's creation date (a calendar date, as the device
// keeps it) lies before 1 October 2008; a device without it passes.
bool Kartex2Files::programTooOld() {
    CeFindData d;
    const CeHandle h = m_rapi.ce().CeFindFirstFile(m_wegmate + QStringLiteral("\\wegmate.vb"), d);
    if (h == kInvalidHandle)
        return false;
    m_rapi.ce().CeFindClose(h);
    const QDate created = d.creationTime.date();
    return created.isValid() && created < QDate(2008, 10, 1);
}

void Kartex2Files::tellNotReplaced(const QString &name) {
    platform::ui().msgBox(QStringLiteral("Die Datei : ") + name +
                              QStringLiteral("\r\nkonnte auf der Kartex2 nicht ersetzt werden."),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QString::fromLatin1(kTitle));
}

// Copies the PC file under a temporary name into `target`, then keeps a
// device file of the same name as "<file>_1.ovd" and gives the new one its
// name. The previous device file goes only once the new one is whole on
// the device; every step is checked, and a failure leaves the device as it
// was (the user is told).
bool Kartex2Files::putOnDevice(const QString &pcFile, const QString &target, const QString &name) {
    CeRemote &ce = m_rapi.ce();
    const QString final = target + QLatin1Char('\\') + name;
    const QString part = final + QStringLiteral(".tmp");
    if (exists(part))
        ce.CeDeleteFile(part);
    if (!m_rapi.Rapi_CopyToDevice(pcFile, part))
        return false;  // told by the copy
    const QString older = target + QLatin1Char('\\') +
                          name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("_1.ovd");
    const bool replacing = exists(final);
    if (replacing && ((exists(older) && !ce.CeDeleteFile(older)) || !ce.CeMoveFile(final, older))) {
        ce.CeDeleteFile(part);
        tellNotReplaced(name);
        return false;
    }
    if (!ce.CeMoveFile(part, final)) {
        ce.CeDeleteFile(part);
        if (replacing)
            ce.CeMoveFile(older, final);
        tellNotReplaced(name);
        return false;
    }
    return true;
}

// The new device file also goes to the storage card's backup folder; the
// backup before stays until the new one is there. A card without the
// folder takes no backup.
void Kartex2Files::backup(const QString &deviceFile, const QString &name) {
    CeRemote &ce = m_rapi.ce();
    const QString copy = QString::fromLatin1(kBackupFolder) + QLatin1Char('\\') + name;
    const QString part = copy + QStringLiteral(".tmp");
    if (!ce.CeCopyFile(deviceFile, part, false))
        return;
    if (exists(copy) && !ce.CeDeleteFile(copy)) {
        ce.CeDeleteFile(part);
        return;
    }
    ce.CeMoveFile(part, copy);
}

Kartex2Files::Step Kartex2Files::transfer(const QString &pcFile, const QString &name) {
    if (!connectOrSay())
        return Step::Stop;  // message 36 asks to repeat the whole run
    const QString target = m_wegmate + QStringLiteral("\\Neu");
    if (!exists(target))
        m_rapi.ce().CeCreateDirectory(target);
    if (programTooOld()) {
        m_rapi.Rapi_Disconnect();
        Zeige_Meldung(meldung::Kartex2Version, QString());
        return Step::Stop;
    }
    platform::Progress &wait = platform::progress();
    if (exists(target + QLatin1Char('\\') + name) &&
        Zeige_Meldung(meldung::Kartex2DateiVorhanden, name) != platform::ID_YES) {
        wait.setText(kChecking);
        m_rapi.Rapi_Disconnect();
        return Step::Next;
    }
    wait.repaint();
    if (putOnDevice(pcFile, target, name))
        backup(target + QLatin1Char('\\') + name, name);
    else
        m_failed << name;
    m_rapi.Rapi_Disconnect();
    return Step::Next;
}

Kartex2Files::Step Kartex2Files::sendOne(const SendEntry &e, SendTab tab, int filter,
                                         const QString &dir) {
    const bool mask = tab == SendTab::Masken;
    const QString pcName = e.file + (mask ? QStringLiteral(".ovd") : QStringLiteral(".OVD"));
    const QString pcFile = dir + QLatin1Char('/') + pcName;
    using exchange::Messdateiinhalt;
    const bool written =
        mask ? exchange::Export_Messdatei(e.objectId, pcFile, QString(), QString(), 0, filter,
                                          Messdateiinhalt::Leerformular)
             : exchange::Export_Messdatei(e.objectId, pcFile, e.date, e.title, e.seriesId, 0,
                                          Messdateiinhalt::Messreihe);
    if (!written)
        return Step::Next;  // the writer told the user
    platform::progress().setText(QStringLiteral("Übertrage : ") + pcName);
    const Step step = transfer(pcFile, e.file + QStringLiteral(".ovd"));
    QFile::remove(pcFile);
    return step;
}

void Kartex2Files::sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter) {
    platform::Progress &wait = platform::progress();
    wait.setText(kChecking);
    wait.repaint();
    QTemporaryDir tmp;
    m_failed.clear();
    for (const SendEntry &e : entries) {
        if (!checkKartexFile(e, false, QString::fromLatin1(kTitle)))
            continue;
        if (!tmp.isValid()) {
            m_failed << e.file;
            continue;
        }
        if (sendOne(e, tab, filter, tmp.path()) == Step::Stop)
            break;
    }
    mainTimerOn();
    reportFailedFiles(m_failed, true, QString::fromLatin1(kTitle));
}

}  // namespace kartex
