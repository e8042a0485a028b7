#pragma once
// Deleting, receiving and sending files on a first-generation handheld over
// its open channel. A run that loses the device (no answer, or a transfer
// that stands still) says so with message 20 and stops; one that loses it
// in the middle of a file says so in its list of the files that did not
// go, naming that file. lost() tells the dialog, which then closes.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "handheld/FileTransfer.h"
#include "handheld/KartexLink.h"
#include "handheld/SendList.h"

namespace exchange {
struct Exporthinweise;
}

namespace kartex {

class KartexFiles {
public:
    explicit KartexFiles(KartexLink &link) : m_link(link) {}

    // Deletes "TYPEN.TXT" in the device's current folder, then each of
    // `rows` by its device name in the folder listed last (sDevicePath)
    // with its ".BAK" companion. A file whose delete gets no answer keeps
    // its companion; files the device refuses to delete are told once.
    void deleteFiles(const QList<DeviceFileRow> &rows);

    // Receives `rows` from the folder listed last into `rcvFolder`, each by
    // its device name. Each file arrives in a temporary file first; only a
    // whole file (as long as the device listed it) replaces the local one,
    // whose older copy is kept ("<name>_<n>.ovd"). A received file is
    // imported into the one protected object whose handheld file name it
    // carries. Files that did not come are told once, with why; a device
    // that breaks off ends the run (the files after it told as not
    // received).
    void receiveFiles(const QList<DeviceFileRow> &rows, const QString &rcvFolder);

    // Writes each entry as a mask (".BEZ", priority filter `filter`) or
    // measurement file (".OVD", the entry's series) and sends it to
    // "C:\OVIN\NEU" ("C:\OVIN\ALT" for Vergleiche). A file counts as sent
    // when the device lists it with its full size; only then is what it
    // could not carry (and message 30) told, naming the device's file. The
    // main window's timer is off for the whole run. The written files are
    // removed again.
    //
    // The device writes a file in place: the file it held under the name
    // before is read back first, and a send that fails leaves it as it was
    // or puts it back (a file that was not there is deleted again). Each
    // failure is told with its cause and with what the device holds now.
    // A device that breaks off or falls silent in the middle ends the run:
    // its file is told as incomplete, to be sent again. So does a file whose
    // database reads fail: it is not written, nothing goes to the device,
    // and the files after it are told as not sent.
    void sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter);

    // The device stopped answering during the last run (message 20 told).
    bool lost() const { return m_lost || m_link.lHcomResult == HCOM_NO_ANSWER; }
    // The device folder the run could not open, when it told the user so.
    QString folderTold() const { return m_folderTold; }

    static constexpr const char *kTitle = "Kartex-Transfer";

private:
    qint32 deleteOnDevice(const QByteArray &path);
    bool setFolder(const QString &folder);
    bool typeMapDeleted();
    bool stopLost();
    // What the device lists under a name.
    struct Listed {
        bool answered = false;       // the listing came
        std::optional<qint64> size;  // none: the name is not listed
    };

    bool sendOne(const SendEntry &e, SendTab tab, int filter, const QString &dir);
    bool transmit(const QString &file, const QString &name, const QString &copies,
                  const exchange::Exporthinweise &hinweise);
    bool settle(const QString &name, QString cause, const Listed &before, const QString &earlier,
                const QString &copies);
    bool cutOff(const QString &name, const QString &cause);
    QString fetch(const QString &pcPath, qint64 size);
    Listed listed(const QByteArray &dosName);

    KartexLink &m_link;
    QList<FailedFile> m_failed;
    bool m_lost = false;
    // The run ended with a transfer cut off: told with the files that did
    // not go, not by message 20.
    bool m_cutOff = false;
    // Why the files after the one the run ended at are not sent (the device
    // broke off, the database cannot be read); empty while it goes on.
    QString m_notTried;
    QString m_folderTold;
};

}  // namespace kartex
