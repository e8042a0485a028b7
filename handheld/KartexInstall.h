#pragma once
// Installs the handheld program (Wegmate or Pellmate) from an install folder
// onto a first-generation handheld: checks the folder, connects, deletes the
// old program files, checks the free space and sends the files one by one,
// the start file AUTOEXEC.BAT made from the template OLBRIK..
//
// The install folder takes the place of the floppy drive A:; its files are
// found without regard to case, a trailing "." ignored. It is never written:
// every file is copied into the staging folder and sent from there.
#include <QString>
#include <QStringList>
#include <optional>

#include "handheld/KartexLink.h"

namespace kartex {

// The file of `folder` whose name is `name` ("TALVIN.", "JOVETA"), case
// and a trailing "." aside; nullopt when there is none.
std::optional<QString> findInstallFile(const QString &folder, const QString &name);

class KartexInstall {
public:
    KartexInstall(HcomApi &api, QString sourceFolder, QString stagingFolder);

    // The whole run after the start message: from the check of the install
    // folder to the end message. Every way out closes an open channel.
    void run();

    // The program found in the install folder ("Wegmate" or "Pellmate").
    QString sInstallProgram;

    // The least free space the device must keep, in KB.
    static constexpr qint64 kMinFreeKb = 190;

private:
    bool checkSource();
    QString programFile() const;
    QString title() const;
    bool enoughSpaceForNewSet();
    void stopForSpace(qint64 freeKb);
    void deleteOldFiles();
    bool transferAll();
    bool DiskInstall_TransferFile(const QString &name, const QString &sentAs);
    void DiskInstall_DeleteFile(const QString &name);
    qint64 DiskInstall_CheckFreeDisk();
    void DiskInstall_SetDir(const QString &dir);
    void DiskInstall_End();
    // The transfer-failed message, with `why` (a failed write) after it.
    void sayTransferFailed(const QString &why);
    void say(const QString &text, int style);

    KartexLink m_link;
    QString m_source;
    QString m_staging;
};

}  // namespace kartex
