#include "handheld/Kartex2Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "exchange/Exportlauf.h"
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
const QString kDevice = QStringLiteral("Kartex2");

// The folder of a listed pattern, with (`slash`) or without its "\".
QString folderOf(const QString &pattern, bool slash) {
    return pattern.left(pattern.lastIndexOf(QLatin1Char('\\')) + (slash ? 1 : 0));
}

qint64 sizeOf(const CeFindData &d) {
    return static_cast<qint64>((quint64(d.sizeHigh) << 32) | d.sizeLow);
}

}  // namespace

Kartex2Files::Kartex2Files(ModRapi &rapi, QString wegmateFolder)
    : m_rapi(rapi), m_wegmate(std::move(wegmateFolder)) {}

bool Kartex2Files::connectOrSay() {
    if (m_rapi.Rapi_Connect())
        return true;
    m_rapi.Rapi_Disconnect();
    Zeige_Meldung(meldung::Kartex2Verbindung, QString());
    m_lost = true;
    return false;
}

void Kartex2Files::failed(const QString &name, const QString &reason) {
    m_failed << FailedFile{name, reason};
}

bool Kartex2Files::exists(const QString &path) {
    return deviceSize(path).has_value();
}

// The size of the device file at `path`; nullopt when there is none.
std::optional<qint64> Kartex2Files::deviceSize(const QString &path) {
    CeFindData d;
    const CeHandle h = m_rapi.ce().CeFindFirstFile(path, d);
    if (h == kInvalidHandle)
        return std::nullopt;
    m_rapi.ce().CeFindClose(h);
    return sizeOf(d);
}

void Kartex2Files::deleteFiles(const QList<DeviceFileRow> &rows, const QString &pattern) {
    m_failed.clear();
    if (!connectOrSay())
        return;
    CeRemote &ce = m_rapi.ce();
    const QString folder = folderOf(pattern, true);
    for (const DeviceFileRow &row : rows) {
        if (!isPlainName(row.name))
            continue;
        // A file that is gone already is what the user asked for.
        if (!ce.CeDeleteFile(folder + row.name) && ce.CeGetLastError() != CE_ERROR_FILE_NOT_FOUND)
            failed(row.name, QString());
        ce.CeDeleteFile(bakCompanion(folder + row.name));
    }
    m_rapi.Rapi_Disconnect();
    reportFailedFiles(m_failed, Run::Delete, kDevice);
}

// The PC copy gets the device file's times: its last write time (which the
// listing compares) and, as last access, its creation time.
void Kartex2Files::setReceivedTimes(const CeFindData &device, const QString &pcFile) {
    QFile f(pcFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    if (device.lastWriteTime.isValid())
        f.setFileTime(device.lastWriteTime, QFileDevice::FileModificationTime);
    if (device.creationTime.isValid())
        f.setFileTime(device.creationTime, QFileDevice::FileAccessTime);
}

void Kartex2Files::receiveFiles(const QList<DeviceFileRow> &rows, const QString &pattern,
                                const QString &rcvFolder) {
    platform::Progress &wait = platform::progress();
    wait.show();
    wait.repaint();
    m_failed.clear();
    // Nothing is asked of the device while the receive folder takes no file.
    QDir().mkpath(rcvFolder);
    QTemporaryDir tmp(rcvFolder + QStringLiteral(".empfang-XXXXXX"));
    if (!tmp.isValid()) {
        reportReceiveFolder(rcvFolder, tmp.errorString(), kDevice);
        return;
    }
    if (!connectOrSay())
        return;
    const QString folder = folderOf(pattern, false);
    for (const DeviceFileRow &row : rows) {
        const QString &name = row.name;
        wait.setText(QStringLiteral("Übertrage : ") + name);
        wait.setRange(0, 100);
        wait.setValue(0);
        wait.repaint();
        platform::pumpEvents();
        if (!isPlainName(name))
            continue;
        const QString received = tmp.filePath(name);
        const QString devicePath = folder + QLatin1Char('\\') + name;
        platform::Schreibfehler fehler;
        if (m_rapi.Rapi_CopyFromDevice(devicePath, received, row.size.toLongLong(), &fehler) != 0) {
            failed(name, fehler.vorhanden()
                             ? writeFailure(fehler, rcvFolder + name)
                             : QStringLiteral("Die Kartex2 hat die Datei nicht geliefert."));
            continue;
        }
        // Whole only when it is as long as the device file.
        CeFindData device;
        const CeHandle h = m_rapi.ce().CeFindFirstFile(devicePath, device);
        if (h != kInvalidHandle)
            m_rapi.ce().CeFindClose(h);
        const qint64 got = QFileInfo(received).size();
        if (h == kInvalidHandle || got != sizeOf(device)) {
            QFile::remove(received);
            failed(name, incompleteFile(got, h == kInvalidHandle ? row.size.toLongLong()
                                                                 : sizeOf(device)));
            continue;
        }
        setReceivedTimes(device, received);
        if (!landReceived(received, rcvFolder, name, &fehler)) {
            QFile::remove(received);
            failed(name, fehler.meldung());
            continue;
        }
        // Marked as received only once its values are in the database.
        const qint32 objekt = Get_SchutzobjektVonDatei(name);
        if (objekt == 0 || !exchange::Import_Messdatei(rcvFolder + name, objekt))
            markNotImported(rcvFolder + name);
    }
    m_rapi.Rapi_Disconnect();
    reportFailedFiles(m_failed, Run::Receive, kDevice);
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

// Copies the PC file under a temporary name into `target`, then keeps a
// device file of the same name as "<file>_1.ovd" and gives the new one its
// name. The previous device file goes only once the new one is whole on
// the device; every step is checked, and a failure leaves the device as it
// was (the file goes to the report, with what the device holds now). Only
// a device that breaks off between the two renames is left without the
// file under its name: the report names where both files stand.
bool Kartex2Files::putOnDevice(const QString &pcFile, const QString &target, const QString &name) {
    CeRemote &ce = m_rapi.ce();
    const QString final = target + QLatin1Char('\\') + name;
    const QString part = final + QStringLiteral(".tmp");
    const QString cannotWrite = QStringLiteral("Die Datei \"%1\" konnte nicht auf die Kartex2 "
                                               "geschrieben werden. ")
                                    .arg(final);
    const bool replacing = exists(final);
    // What the device holds under the name after a failure that left it.
    const auto kept = [replacing](quint32 error) {
        QString s = replacing ? QStringLiteral(" Die bisherige Datei ist unverändert.") : QString();
        if (error == CE_ERROR_NOT_CONNECTED)
            s += QStringLiteral(" Senden Sie die Datei erneut, sobald die Kartex2 wieder "
                                "verbunden ist.");
        return s;
    };
    if (exists(part))
        ce.CeDeleteFile(part);
    quint32 error = 0;
    if (!m_rapi.Rapi_CopyToDevice(pcFile, part, &error)) {
        failed(name, error ? cannotWrite + rapiErrorText(error, target) + kept(error)
                           : QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.")
                                 .arg(QDir::toNativeSeparators(pcFile)));
        return false;
    }
    const qint64 size = QFileInfo(pcFile).size();
    const std::optional<qint64> onDevice = deviceSize(part);
    if (onDevice != size) {
        error = onDevice ? 0 : ce.CeGetLastError();
        ce.CeDeleteFile(part);
        failed(name, cannotWrite + incompleteFile(onDevice.value_or(0), size) + kept(error));
        return false;
    }
    const QString older = target + QLatin1Char('\\') +
                          name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("_1.ovd");
    const QString notReplaced =
        QStringLiteral("Die Datei konnte auf der Kartex2 nicht ersetzt werden. ");
    if (replacing && ((exists(older) && !ce.CeDeleteFile(older)) || !ce.CeMoveFile(final, older))) {
        error = ce.CeGetLastError();
        ce.CeDeleteFile(part);
        failed(name, notReplaced + rapiErrorText(error, target) + kept(error));
        return false;
    }
    if (!ce.CeMoveFile(part, final)) {
        error = ce.CeGetLastError();
        if (!replacing || ce.CeMoveFile(older, final)) {
            ce.CeDeleteFile(part);
            failed(name, notReplaced + rapiErrorText(error, target) + kept(error));
            return false;
        }
        failed(name, notReplaced + rapiErrorText(error, target) +
                         QStringLiteral(" Auf der Kartex2 fehlt die Datei \"%1\" nun: die "
                                        "bisherige steht als \"%2\", die neue als \"%3\". Senden "
                                        "Sie die Datei erneut.")
                             .arg(final, older, part));
        return false;
    }
    return true;
}

// The new device file also goes to the storage card's backup folder; the
// backup before stays until the new one is whole there. A card without the
// folder takes no backup; one that has the folder but does not take the
// copy is told.
void Kartex2Files::backup(const QString &deviceFile, const QString &name) {
    CeRemote &ce = m_rapi.ce();
    const QString folder = QString::fromLatin1(kBackupFolder);
    if (!exists(folder))
        return;
    const QString copy = folder + QLatin1Char('\\') + name;
    const QString part = copy + QStringLiteral(".tmp");
    const QString notMade =
        QStringLiteral("Die Sicherungskopie \"%1\" konnte nicht angelegt werden. ").arg(copy);
    if (!ce.CeCopyFile(deviceFile, part, false)) {
        const quint32 error = ce.CeGetLastError();
        ce.CeDeleteFile(part);
        failed(name, notMade + rapiErrorText(error, folder));
        return;
    }
    const std::optional<qint64> size = deviceSize(deviceFile);
    if (deviceSize(part) != size) {
        ce.CeDeleteFile(part);
        failed(name, notMade + incompleteFile(deviceSize(part).value_or(0), size.value_or(0)));
        return;
    }
    if (exists(copy) && !ce.CeDeleteFile(copy)) {
        ce.CeDeleteFile(part);
        failed(name, notMade);
        return;
    }
    // The old backup is gone now: the new one stays, under its temporary
    // name if need be.
    if (!ce.CeMoveFile(part, copy))
        failed(name, QStringLiteral("Die Sicherungskopie steht unter \"%1\".").arg(part));
}

Kartex2Files::Step Kartex2Files::transfer(const QString &pcFile, const QString &name,
                                          const exchange::Exporthinweise &hinweise) {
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
    const QString deviceFile = target + QLatin1Char('\\') + name;
    const bool placed = putOnDevice(pcFile, target, name);
    if (placed)
        backup(deviceFile, name);
    m_rapi.Rapi_Disconnect();
    if (placed)
        exchange::Melde_Exporthinweise(hinweise, deviceFile);
    return Step::Next;
}

Kartex2Files::Step Kartex2Files::sendOne(const SendEntry &e, SendTab tab, int filter,
                                         const QString &dir) {
    const bool mask = tab == SendTab::Masken;
    const QString pcName = e.file + (mask ? QStringLiteral(".ovd") : QStringLiteral(".OVD"));
    const QString pcFile = dir + QLatin1Char('/') + pcName;
    using exchange::Messdateiinhalt;
    // What the file could not carry is told once it is on the device.
    exchange::Exporthinweise hinweise;
    const bool written =
        mask ? exchange::Export_Messdatei(e.objectId, pcFile, QString(), QString(), 0, filter,
                                          Messdateiinhalt::Leerformular, &hinweise)
             : exchange::Export_Messdatei(e.objectId, pcFile, seriesFileDate(e), e.title,
                                          e.seriesId, 0, Messdateiinhalt::Messreihe, &hinweise);
    if (!written) {
        failed(e.file + QStringLiteral(".ovd"), notWritten(hinweise.grund, kDevice));
        return hinweise.datenbank ? Step::Unread : Step::Next;
    }
    platform::progress().setText(QStringLiteral("Übertrage : ") + pcName);
    const Step step = transfer(pcFile, e.file + QStringLiteral(".ovd"), hinweise);
    QFile::remove(pcFile);
    return step;
}

void Kartex2Files::sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter) {
    platform::Progress &wait = platform::progress();
    wait.setText(kChecking);
    wait.repaint();
    QTemporaryDir tmp;
    m_failed.clear();
    Step step = Step::Next;
    for (const SendEntry &e : entries) {
        if (step == Step::Unread) {
            if (isKartexFileName(e.file, false))
                failed(e.file + QStringLiteral(".ovd"), notTriedUnread());
            continue;
        }
        if (!checkKartexFile(e, false, QString::fromLatin1(kTitle)))
            continue;
        if (!tmp.isValid()) {
            failed(e.file, tmp.errorString());
            continue;
        }
        step = sendOne(e, tab, filter, tmp.path());
        if (step == Step::Stop)
            break;
    }
    mainTimerOn();
    reportFailedFiles(m_failed, Run::Send, kDevice);
}

}  // namespace kartex
