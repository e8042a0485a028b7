#include "handheld/KartexFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "exchange/Exportlauf.h"
#include "exchange/Maskenaustausch.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "handheld/FileTransfer.h"
#include "handheld/device/DeviceNames.h"
#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"

namespace kartex {

namespace {

const QByteArray kTypeMap = "TYPEN.TXT";
const QString kDevice = QStringLiteral("Kartex");

// The name by which the device knows the file of a row.
QByteArray deviceName(const DeviceFileRow &row) {
    return row.dosName.isEmpty() ? toDosName(row.name) : row.dosName;
}

// The ".BAK" companion of a device path: the file name up to its first "."
// + ".BAK", in the same folder.
QByteArray bakCompanionOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('\\');
    QByteArray name = path.mid(slash + 1);
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0)
        name.truncate(dot);
    return path.left(slash + 1) + name + ".BAK";
}

}  // namespace

qint32 KartexFiles::deleteOnDevice(const QByteArray &path) {
    return m_link.finish(m_link.api().HCOMDeleteFile(m_link.lHcomChannel, path));
}

// The device's current folder becomes `folder`. A device that does not
// answer stops the run with message 20; one that cannot open the folder
// stops it with a message naming the folder: nothing is moved in or out of
// another folder.
bool KartexFiles::setFolder(const QString &folder) {
    const qint32 r =
        m_link.finish(m_link.api().HCOMSetDirectory(m_link.lHcomChannel, toDosName(folder)));
    if (r == HCOM_DONE)
        return true;
    if (r == HCOM_NO_ANSWER) {
        Zeige_Meldung(meldung::KartexVerbindung, QString());
        m_lost = true;
        return false;
    }
    reportUnreadableFolder(kDevice, folder, QStringLiteral("Es wurde keine Datei übertragen."));
    m_folderTold = folder;
    return false;
}

// Message 20 when the device stopped answering; true then.
bool KartexFiles::stopLost() {
    if (!lost())
        return false;
    if (!m_lost)
        Zeige_Meldung(meldung::KartexVerbindung, QString());
    m_lost = true;
    return true;
}

bool KartexFiles::typeMapDeleted() {
    deleteOnDevice(kTypeMap);
    return !stopLost();
}

void KartexFiles::deleteFiles(const QList<DeviceFileRow> &rows) {
    m_failed.clear();
    const QByteArray folder = toDosName(
        m_link.sDevicePath.left(m_link.sDevicePath.lastIndexOf(QLatin1Char('\\')) + 1));
    deleteOnDevice(kTypeMap);
    bool answered = m_link.lHcomResult != HCOM_NO_ANSWER;
    for (const DeviceFileRow &row : rows) {
        const QByteArray name = deviceName(row);
        if (!isPlainName(row.name) || name.isEmpty())
            continue;
        const qint32 r = deleteOnDevice(folder + name);
        if (r == HCOM_NO_ANSWER) {
            answered = false;
            continue;
        }
        if (r != HCOM_DONE)
            m_failed << FailedFile{row.name, QString()};
        deleteOnDevice(bakCompanionOf(folder + name));
        answered = answered && m_link.lHcomResult != HCOM_NO_ANSWER;
    }
    // A device that stopped answering is told by the list that follows.
    if (answered)
        reportFailedFiles(m_failed, Run::Delete, kDevice);
}

void KartexFiles::receiveFiles(const QList<DeviceFileRow> &rows, const QString &rcvFolder) {
    m_failed.clear();
    // Nothing is asked of the device while the receive folder takes no file.
    QDir().mkpath(rcvFolder);
    QTemporaryDir tmp(rcvFolder + QStringLiteral(".empfang-XXXXXX"));
    if (!tmp.isValid()) {
        reportReceiveFolder(rcvFolder, tmp.errorString(), kDevice);
        return;
    }
    const QString folder =
        m_link.sDevicePath.left(m_link.sDevicePath.lastIndexOf(QLatin1Char('\\')));
    if (!setFolder(folder))
        return;
    platform::Progress &wait = platform::progress();
    wait.show();
    if (!typeMapDeleted())
        return;
    for (const DeviceFileRow &row : rows) {
        // The PC name that asks the device for the file by its own name.
        const QString asked = fromDosName(deviceName(row));
        if (!isPlainName(row.name) || !isPlainName(asked)) {
            m_failed << FailedFile{row.name, QString()};
            continue;
        }
        const QString target = tmp.filePath(asked);
        wait.setText(QStringLiteral("Übertrage : ") + row.name);
        wait.setRange(0, 100);
        wait.setValue(0);
        const qint32 r =
            m_link.waitForTransfer(m_link.api().HCOMReceiveFile(m_link.lHcomChannel, target));
        if (stopLost())
            return;
        if (r != HCOM_DONE) {
            QFile::remove(target);
            m_failed << FailedFile{
                row.name, writeFailure(m_link.api().lastWriteError(), rcvFolder + row.name)};
            continue;
        }
        // Whole only when it is as long as the device listed it.
        bool known = false;
        const qint64 listed = row.size.toLongLong(&known);
        const qint64 got = QFileInfo(target).size();
        if (!known || got != listed) {
            QFile::remove(target);
            m_failed << FailedFile{row.name, incompleteFile(got, listed)};
            continue;
        }
        platform::Schreibfehler fehler;
        if (!landReceived(target, rcvFolder, row.name, &fehler)) {
            QFile::remove(target);
            m_failed << FailedFile{row.name, fehler.meldung()};
            continue;
        }
        // Marked as received only once its values are in the database.
        const qint32 objekt = Get_SchutzobjektVonDatei(row.name);
        if (objekt == 0 || !exchange::Import_Messdatei(rcvFolder + row.name, objekt))
            markNotImported(rcvFolder + row.name);
    }
    reportFailedFiles(m_failed, Run::Receive, kDevice);
}

// The size with which the device lists `name` in `folder`; nullopt when it
// does not list it.
std::optional<qint64> KartexFiles::listedSize(const QString &folder, const QByteArray &dosName) {
    const QString listed = m_link.sDevicePath;
    m_link.sDevicePath = folder + QLatin1Char('\\') + fromDosName(dosName);
    const DeviceListing listing = m_link.listFiles(QString(), false);
    m_link.sDevicePath = listed;
    for (const DeviceFileRow &row : listing.rows) {
        bool ok = false;
        const qint64 size = row.size.toLongLong(&ok);
        if (dosNameKey(row.dosName) == dosNameKey(dosName) && ok)
            return size;
    }
    return std::nullopt;
}

bool KartexFiles::sendOne(const SendEntry &e, SendTab tab, int filter, const QString &dir) {
    const bool mask = tab == SendTab::Masken;
    const QString name = e.file + (mask ? QStringLiteral(".BEZ") : QStringLiteral(".OVD"));
    const QString file = dir + QLatin1Char('/') + name;
    // What the file could not carry is told once it is on the device.
    exchange::Exporthinweise hinweise;
    const bool written =
        mask ? exchange::Export_Maske(e.objectId, file, filter, &hinweise)
             : exchange::Export_Messdatei(e.objectId, file, seriesFileDate(e), e.title, e.seriesId,
                                          0, exchange::Messdateiinhalt::Messreihe, &hinweise);
    if (!written)
        return true;  // the writer told the user
    platform::Progress &wait = platform::progress();
    wait.setText(QStringLiteral("Übertrage : ") + name);
    wait.setValue(0);
    const qint32 r =
        m_link.waitForTransfer(m_link.api().HCOMTransmitFile(m_link.lHcomChannel, file));
    const qint64 size = QFileInfo(file).size();
    const platform::Schreibfehler fehler = m_link.api().lastWriteError();
    QFile::remove(file);
    if (stopLost())
        return false;
    if (r != HCOM_DONE) {
        m_failed << FailedFile{name, fehler.vorhanden() ? fehler.meldung() : QString()};
        return true;
    }
    // Sent only when the device holds it whole.
    const std::optional<qint64> onDevice = listedSize(m_link.sDevicePath, toDosName(name));
    if (stopLost())
        return false;
    if (onDevice != size) {
        m_failed << FailedFile{name, QStringLiteral("Auf der Kartex: ") +
                                         incompleteFile(onDevice.value_or(0), size)};
        return true;
    }
    exchange::Melde_Exporthinweise(hinweise, m_link.sDevicePath + QLatin1Char('\\') + name);
    return true;
}

void KartexFiles::sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter) {
    const MainTimerOff timerOff;
    m_failed.clear();
    m_link.sDevicePath = tab == SendTab::Vergleiche ? QStringLiteral("C:\\OVIN\\ALT")
                                                    : QStringLiteral("C:\\OVIN\\NEU");
    if (!setFolder(m_link.sDevicePath) || !typeMapDeleted())
        return;
    QTemporaryDir tmp;
    for (const SendEntry &e : entries) {
        if (!checkKartexFile(e, true, QString::fromLatin1(kTitle)))
            continue;
        if (!tmp.isValid()) {
            m_failed << FailedFile{e.file, tmp.errorString()};
            continue;
        }
        if (!sendOne(e, tab, filter, tmp.path()))
            return;
    }
    reportFailedFiles(m_failed, Run::Send, kDevice);
}

}  // namespace kartex
