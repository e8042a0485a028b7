#pragma once
// Deleting, receiving and sending measurement files on a second-generation
// handheld: each run connects, works and disconnects (the send once per
// file). Device paths are relative to the device's root.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "handheld/DeviceList.h"
#include "handheld/FileTransfer.h"
#include "handheld/ModRapi.h"
#include "handheld/SendList.h"

namespace exchange {
struct Exporthinweise;
}

namespace kartex {

class Kartex2Files {
public:
    // `wegmateFolder`: the Wegmate folder of the device (sKartex2Folder).
    Kartex2Files(ModRapi &rapi, QString wegmateFolder);

    // Deletes the files of `rows` and their ".BAK" companions in the folder
    // of `pattern` (the listed pattern, e.g. "Program Files\Wegmate\Neu\*.ovd"),
    // each by its own name. A file the device does not delete is told.
    void deleteFiles(const QList<DeviceFileRow> &rows, const QString &pattern);

    // Receives `rows` from the folder of `pattern` into `rcvFolder`: each
    // file arrives in a temporary file and replaces the local one only when
    // it came whole, its size the device file's (the older copy kept as
    // "<name>_<n>.ovd"), with the device file's last write time; then it is
    // imported into the one protected object whose handheld file name it
    // carries. Files that did not come are told once, with why.
    void receiveFiles(const QList<DeviceFileRow> &rows, const QString &pattern,
                      const QString &rcvFolder);

    // Writes each entry as a measurement file (masks: the object's points
    // without values, priority filter `filter`; series: the series' values)
    // and puts it into the Wegmate folder's "Neu" as "<file>.ovd", with a
    // copy in the storage card's backup folder. A file whose database reads
    // fail is not written, nothing goes to the device, and the run ends
    // there: the files after it are told as not sent. A device whose Wegmate
    // program is older than 1 October 2008 ends the run (message 40); a
    // file already on the device is replaced only when the user agrees
    // (message 35), the replaced one kept as "<file>_1.ovd". The file goes
    // to the device under a temporary name; only when it is whole there
    // does it replace the old one, and only then is the backup renewed. A
    // failure is told with its cause and with what the device holds under
    // the name now.
    // What a file could not carry is told once it is there, naming the
    // device's file. Files that did not go are told once, with why. The
    // main window's timer is switched on at the end.
    void sendFiles(const std::vector<SendEntry> &entries, SendTab tab, int filter);

    // The device stopped answering: the run told the user (message 36).
    bool lost() const { return m_lost; }

    // The storage card's backup folder.
    static constexpr const char *kBackupFolder = "Compact Flash\\Wegmate\\Backup";
    static constexpr const char *kTitle = "Kartex2-Transfer";

private:
    enum class Step {
        Next,
        Stop,
        // The database could not be read: no file after it is written.
        Unread
    };
    Step sendOne(const SendEntry &e, SendTab tab, int filter, const QString &dir);
    Step transfer(const QString &pcFile, const QString &name,
                  const exchange::Exporthinweise &hinweise);
    bool exists(const QString &path);
    std::optional<qint64> deviceSize(const QString &path);
    bool programTooOld();
    bool putOnDevice(const QString &pcFile, const QString &target, const QString &name);
    void backup(const QString &deviceFile, const QString &name);
    void setReceivedTimes(const CeFindData &device, const QString &pcFile);
    bool connectOrSay();
    void failed(const QString &name, const QString &reason);

    ModRapi &m_rapi;
    QString m_wegmate;
    QList<FailedFile> m_failed;
    bool m_lost = false;
};

}  // namespace kartex
