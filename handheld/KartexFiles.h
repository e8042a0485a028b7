#pragma once
// Deleting, receiving and sending files on a first-generation handheld over
// its open channel. A run that loses the device (no answer, or a transfer
// that stands still) says so with message 20 and stops; lost() tells the
// dialog, which then closes.
#include <QString>
#include <QStringList>

#include <vector>

#include "handheld/KartexLink.h"
#include "handheld/SendList.h"

namespace kartex {

class KartexFiles {
public:
    explicit KartexFiles(KartexLink &link) : m_link(link) {}

    // Deletes "TYPEN.TXT" in the device's current folder, then each of
    // `names` in the folder listed last (sDevicePath) with its ".BAK"
    // companion. A file whose delete gets no answer keeps its companion.
    void deleteFiles(const QStringList &names);

    // Receives `names` from the folder listed last into `rcvFolder`. Each
    // file arrives in a temporary file first; only a whole file replaces
    // the local one, whose older copy is kept ("<name>_<n>.ovd"). A received
    // file is imported into the one protected object whose handheld file
    // name it carries.
    void receiveFiles(const QStringList &names, const QString &rcvFolder);

    // Writes each entry as a mask (".BEZ", priority filter `filter`) or
    // measurement file (".OVD", the entry's series) and sends it to
    // "C:\OVIN\NEU" ("C:\OVIN\ALT" for Vergleiche). The main window's timer
    // is off for the whole run. The written files are removed again.
    void sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter);

    // The device stopped answering during the last run.
    bool lost() const { return m_link.lHcomResult == HCOM_NO_ANSWER; }

    static constexpr const char *kTitle = "Kartex-Transfer";

private:
    qint32 deleteOnDevice(const QString &path);
    bool setFolder(const QString &folder);
    bool typeMapDeleted();
    bool stopLost();
    bool sendOne(const SendEntry &e, SendTab tab, int filter, const QString &dir,
                 QStringList &failed);

    KartexLink &m_link;
};

}  // namespace kartex
