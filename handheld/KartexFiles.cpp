#include "handheld/KartexFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

const QString kTypeMap = QStringLiteral("TYPEN.TXT");

}  // namespace

qint32 KartexFiles::deleteOnDevice(const QString &path) {
    return m_link.finish(m_link.api().HCOMDeleteFile(m_link.lHcomChannel, toDosName(path)));
}

// The device's current folder becomes `folder`; a device that refuses or
// does not answer stops the run with message 20.
bool KartexFiles::setFolder(const QString &folder) {
    const qint32 r =
        m_link.finish(m_link.api().HCOMSetDirectory(m_link.lHcomChannel, toDosName(folder)));
    if (r == HCOM_DONE)
        return true;
    Zeige_Meldung(meldung::KartexVerbindung, QString());
    return false;
}

// Message 20 when the device stopped answering; true then.
bool KartexFiles::stopLost() {
    if (!lost())
        return false;
    Zeige_Meldung(meldung::KartexVerbindung, QString());
    return true;
}

bool KartexFiles::typeMapDeleted() {
    deleteOnDevice(kTypeMap);
    return !stopLost();
}

void KartexFiles::deleteFiles(const QStringList &names) {
    const QString folder =
        m_link.sDevicePath.left(m_link.sDevicePath.lastIndexOf(QLatin1Char('\\')) + 1);
    deleteOnDevice(kTypeMap);
    for (const QString &name : names) {
        if (!isPlainName(name))
            continue;
        if (deleteOnDevice(folder + name) != HCOM_NO_ANSWER)
            deleteOnDevice(bakCompanion(folder + name));
    }
}

void KartexFiles::receiveFiles(const QStringList &names, const QString &rcvFolder) {
    const QString folder =
        m_link.sDevicePath.left(m_link.sDevicePath.lastIndexOf(QLatin1Char('\\')));
    if (!setFolder(folder))
        return;
    platform::Progress &wait = platform::progress();
    wait.show();
    if (!typeMapDeleted())
        return;
    QDir().mkpath(rcvFolder);
    QTemporaryDir tmp(rcvFolder + QStringLiteral(".empfang-XXXXXX"));
    QStringList failed;
    for (const QString &name : names) {
        if (!isPlainName(name) || !tmp.isValid()) {
            failed << name;
            continue;
        }
        const QString target = tmp.filePath(name);
        wait.setText(QStringLiteral("Übertrage : ") + name);
        wait.setRange(0, 100);
        wait.setValue(0);
        const qint32 r =
            m_link.waitForTransfer(m_link.api().HCOMReceiveFile(m_link.lHcomChannel, target));
        if (stopLost())
            return;
        if (r != HCOM_DONE || !landReceived(target, rcvFolder, name)) {
            failed << name;
            continue;
        }
        // Marked as received only once its values are in the database.
        const qint32 objekt = Get_SchutzobjektVonDatei(name);
        if (objekt == 0 || !exchange::Import_Messdatei(rcvFolder + name, objekt))
            markNotImported(rcvFolder + name);
    }
    reportFailedFiles(failed, false, QString::fromLatin1(kTitle));
}

bool KartexFiles::sendOne(const SendEntry &e, SendTab tab, int filter, const QString &dir,
                          QStringList &failed) {
    const bool mask = tab == SendTab::Masken;
    const QString name = e.file + (mask ? QStringLiteral(".BEZ") : QStringLiteral(".OVD"));
    const QString file = dir + QLatin1Char('/') + name;
    const bool written =
        mask ? exchange::Export_Maske(e.objectId, file, filter)
             : exchange::Export_Messdatei(e.objectId, file, e.date, e.title, e.seriesId, 0,
                                          exchange::Messdateiinhalt::Messreihe);
    if (!written)
        return true;  // the writer told the user
    platform::Progress &wait = platform::progress();
    wait.setText(QStringLiteral("Übertrage : ") + name);
    wait.setValue(0);
    const qint32 r =
        m_link.waitForTransfer(m_link.api().HCOMTransmitFile(m_link.lHcomChannel, file));
    QFile::remove(file);
    if (stopLost())
        return false;
    if (r != HCOM_DONE)
        failed << name;
    return true;
}

void KartexFiles::sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter) {
    const MainTimerOff timerOff;
    m_link.sDevicePath = tab == SendTab::Vergleiche ? QStringLiteral("C:\\OVIN\\ALT")
                                                    : QStringLiteral("C:\\OVIN\\NEU");
    if (!setFolder(m_link.sDevicePath) || !typeMapDeleted())
        return;
    QTemporaryDir tmp;
    QStringList failed;
    for (const SendEntry &e : entries) {
        if (!checkKartexFile(e, true, QString::fromLatin1(kTitle)))
            continue;
        if (!tmp.isValid()) {
            failed << e.file;
            continue;
        }
        if (!sendOne(e, tab, filter, tmp.path(), failed))
            return;
    }
    reportFailedFiles(failed, true, QString::fromLatin1(kTitle));
}

}  // namespace kartex
