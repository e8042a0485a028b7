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
    const QByteArray folder =
        toDosName(m_link.sDevicePath.left(m_link.sDevicePath.lastIndexOf(QLatin1Char('\\')) + 1));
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
    bool broken = false;
    for (const DeviceFileRow &row : rows) {
        if (broken) {
            m_failed << FailedFile{row.name, QStringLiteral("Nicht empfangen: Die Verbindung zur "
                                                            "Kartex ist unterbrochen.")};
            continue;
        }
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
            const platform::Schreibfehler fehler = m_link.api().lastWriteError();
            if (fehler.vorhanden()) {
                m_failed << FailedFile{row.name, writeFailure(fehler, rcvFolder + row.name)};
                continue;
            }
            // A device that answers no more broke off: the run ends.
            broken = !m_link.freeBytes();
            if (stopLost())
                return;
            m_failed << FailedFile{
                row.name, broken ? QStringLiteral("Die Verbindung zur Kartex brach während der "
                                                  "Übertragung ab.")
                                 : QStringLiteral("Die Kartex hat die Datei nicht geliefert.")};
            m_lost = m_lost || broken;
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

// What the device lists under `dosName` in the folder of sDevicePath.
KartexFiles::Listed KartexFiles::listed(const QByteArray &dosName) {
    const QString pattern = m_link.sDevicePath;
    m_link.sDevicePath = pattern + QLatin1Char('\\') + fromDosName(dosName);
    const DeviceListing listing = m_link.listFiles(QString(), false);
    m_link.sDevicePath = pattern;
    Listed l;
    l.answered = !listing.unreadable && !listing.lost;
    for (const DeviceFileRow &row : listing.rows) {
        bool ok = false;
        const qint64 size = row.size.toLongLong(&ok);
        if (dosNameKey(row.dosName) == dosNameKey(dosName) && ok)
            l.size = size;
    }
    return l;
}

// Receives the device file of the current folder that has the name of
// `pcPath` into `pcPath`: an empty text when it came whole (`size` bytes),
// else why not.
QString KartexFiles::fetch(const QString &pcPath, qint64 size) {
    QDir().mkpath(QFileInfo(pcPath).path());
    const qint32 r =
        m_link.waitForTransfer(m_link.api().HCOMReceiveFile(m_link.lHcomChannel, pcPath));
    if (r != HCOM_DONE) {
        const platform::Schreibfehler fehler = m_link.api().lastWriteError();
        return fehler.vorhanden() ? fehler.meldung()
                                  : QStringLiteral("Die Kartex hat die Datei nicht geliefert.");
    }
    const qint64 got = QFileInfo(pcPath).size();
    return got == size ? QString() : incompleteFile(got, size);
}

namespace {

QString joined(const QString &a, const QString &b) {
    return a.isEmpty() || b.isEmpty() ? a + b : a + QLatin1Char(' ') + b;
}

QString incompleteOnDevice(const QString &deviceFile) {
    return QStringLiteral("Die Datei \"%1\" auf der Kartex ist unvollständig. Senden Sie sie "
                          "erneut.")
        .arg(deviceFile);
}

bool sameBytes(const QString &a, const QString &b) {
    QFile fa(a);
    QFile fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) &&
           fa.readAll() == fb.readAll() && fa.error() == QFileDevice::NoError &&
           fb.error() == QFileDevice::NoError;
}

}  // namespace

// The device broke off or fell silent while its file was written: what it
// holds under the name is unknown, half a file at worst. The run ends.
bool KartexFiles::cutOff(const QString &name, const QString &cause) {
    const QString deviceFile = m_link.sDevicePath + QLatin1Char('\\') + name;
    m_failed << FailedFile{
        name, joined(cause, QStringLiteral("Die Datei \"%1\" auf der Kartex ist unvollständig. "
                                           "Senden Sie sie erneut, sobald die Kartex wieder "
                                           "verbunden ist.")
                                .arg(deviceFile))};
    m_lost = true;
    m_cutOff = true;
    return false;
}

// The send of `name` failed (`cause`, empty when the device gave none): the
// device's file of that name becomes what it was before, the earlier file
// (`before`, read back into `earlier`) or none, and the user is told which.
// False when the device no longer answers.
bool KartexFiles::settle(const QString &name, QString cause, const Listed &before,
                         const QString &earlier, const QString &copies) {
    static const QString broken =
        QStringLiteral("Die Verbindung zur Kartex brach während der Übertragung ab.");
    const QByteArray dos = toDosName(name);
    const QString deviceFile = m_link.sDevicePath + QLatin1Char('\\') + name;
    const auto silent = [this] { return m_link.lHcomResult == HCOM_NO_ANSWER; };
    const Listed now = listed(dos);
    if (silent() || !now.answered)
        return cutOff(name, cause.isEmpty() ? broken : cause);
    if (cause.isEmpty())
        cause = QStringLiteral("Die Kartex hat die Datei nicht angenommen.");
    QString outcome;
    if (!before.size) {
        // A file that was not there goes again, whatever part of it came.
        if (now.size) {
            deleteOnDevice(dos);
            const Listed after = listed(dos);
            if (silent() || !after.answered)
                return cutOff(name, cause);
            if (after.size)
                outcome = incompleteOnDevice(deviceFile);
        }
    } else {
        const QString held = copies + QStringLiteral("/jetzt/") + name;
        const bool unchanged =
            now.size == before.size && fetch(held, *now.size).isEmpty() && sameBytes(held, earlier);
        if (silent())
            return cutOff(name, cause);
        if (unchanged) {
            outcome = QStringLiteral("Die bisherige Datei ist unverändert.");
        } else {
            const qint32 r =
                m_link.waitForTransfer(m_link.api().HCOMTransmitFile(m_link.lHcomChannel, earlier));
            if (r == HCOM_NO_ANSWER)
                return cutOff(name, cause);
            const Listed back = listed(dos);
            if (silent() || !back.answered)
                return cutOff(name, cause);
            outcome = r == HCOM_DONE && back.size == before.size
                          ? QStringLiteral("Die bisherige Datei wurde auf der Kartex "
                                           "wiederhergestellt.")
                          : incompleteOnDevice(deviceFile);
        }
    }
    m_failed << FailedFile{name, joined(cause, outcome)};
    return true;
}

// Sends `file` as `name` into the device's current folder (sDevicePath);
// its temporary copies go to `copies`. False when the run ends.
bool KartexFiles::transmit(const QString &file, const QString &name, const QString &copies,
                           const exchange::Exporthinweise &hinweise) {
    const QByteArray dos = toDosName(name);
    const qint64 size = QFileInfo(file).size();
    // The device writes over its file: what it holds is read back first.
    const Listed before = listed(dos);
    if (stopLost())
        return false;
    if (!before.answered) {
        m_failed << FailedFile{name, QStringLiteral("Die Kartex hat die Liste ihrer Dateien nicht "
                                                    "geliefert; die Datei wurde nicht gesendet.")};
        return true;
    }
    const QString earlier = copies + QStringLiteral("/bisher/") + name;
    if (before.size) {
        const QString why = fetch(earlier, *before.size);
        if (stopLost())
            return false;
        if (!why.isEmpty() && !listed(dos).answered) {
            // Nothing was sent: the device's file is as it was.
            m_failed << FailedFile{name, QStringLiteral("Die Verbindung zur Kartex brach ab, als "
                                                        "die bisherige Datei gelesen wurde. Die "
                                                        "Datei wurde nicht gesendet; die "
                                                        "bisherige ist unverändert.")};
            m_lost = true;
            m_cutOff = true;
            return false;
        }
        if (!why.isEmpty()) {
            m_failed << FailedFile{
                name, QStringLiteral("Die bisherige Datei \"%1\" konnte nicht von der Kartex "
                                     "gelesen werden: %2 Die Datei wurde nicht gesendet; die "
                                     "bisherige ist unverändert.")
                          .arg(m_link.sDevicePath + QLatin1Char('\\') + name, why)};
            return true;
        }
    }
    platform::progress().setValue(0);
    const qint32 r =
        m_link.waitForTransfer(m_link.api().HCOMTransmitFile(m_link.lHcomChannel, file));
    platform::Schreibfehler fehler = m_link.api().lastWriteError();
    if (r == HCOM_NO_ANSWER)
        return cutOff(name, QStringLiteral("Die Kartex antwortet während der Übertragung nicht "
                                           "mehr."));
    QString cause;
    if (r == HCOM_DONE) {
        // Sent only when the device holds it whole.
        const Listed now = listed(dos);
        if (m_link.lHcomResult == HCOM_NO_ANSWER || !now.answered)
            return cutOff(name, QStringLiteral("Die Kartex antwortet nach der Übertragung nicht "
                                               "mehr."));
        if (now.size == size) {
            exchange::Melde_Exporthinweise(hinweise, m_link.sDevicePath + QLatin1Char('\\') + name);
            return true;
        }
        cause = QStringLiteral("Auf der Kartex: ") + incompleteFile(now.size.value_or(0), size);
    } else if (fehler.vorhanden()) {
        // What the device holds now is told below.
        fehler.altDa = false;
        cause = fehler.meldung();
    }
    return settle(name, cause, before, earlier, copies);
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
    if (!written) {
        m_failed << FailedFile{name, notWritten(hinweise.grund, kDevice)};
        if (hinweise.datenbank)
            m_notTried = notTriedUnread();
        return true;
    }
    platform::progress().setText(QStringLiteral("Übertrage : ") + name);
    QTemporaryDir copies(dir + QStringLiteral("/kopien-XXXXXX"));
    bool goOn = true;
    if (copies.isValid())
        goOn = transmit(file, name, copies.path(), hinweise);
    else
        m_failed << FailedFile{name, copies.errorString()};
    QFile::remove(file);
    return goOn;
}

void KartexFiles::sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter) {
    const MainTimerOff timerOff;
    m_failed.clear();
    m_cutOff = false;
    m_notTried.clear();
    m_link.sDevicePath = tab == SendTab::Vergleiche ? QStringLiteral("C:\\OVIN\\ALT")
                                                    : QStringLiteral("C:\\OVIN\\NEU");
    if (!setFolder(m_link.sDevicePath) || !typeMapDeleted())
        return;
    QTemporaryDir tmp;
    for (const SendEntry &e : entries) {
        if (m_cutOff)
            m_notTried =
                QStringLiteral("Nicht gesendet: Die Verbindung zur Kartex ist unterbrochen.");
        if (!m_notTried.isEmpty()) {
            // The device is gone, or the database cannot be read: the files
            // after the one the run ended at are told as not sent.
            if (isKartexFileName(e.file, true))
                m_failed << FailedFile{e.file + (tab == SendTab::Masken ? QStringLiteral(".BEZ")
                                                                        : QStringLiteral(".OVD")),
                                       m_notTried};
            continue;
        }
        if (!checkKartexFile(e, true, QString::fromLatin1(kTitle)))
            continue;
        if (!tmp.isValid()) {
            m_failed << FailedFile{e.file, tmp.errorString()};
            continue;
        }
        if (!sendOne(e, tab, filter, tmp.path()) && !m_cutOff)
            break;
    }
    if (m_lost && !m_cutOff)
        return;  // message 20 told it
    reportFailedFiles(m_failed, Run::Send, kDevice);
}

}  // namespace kartex
