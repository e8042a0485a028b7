#pragma once
// What the file operations of both handheld generations share: the check of
// a handheld file name from the database, the landing of a received file in
// the receive folder (with its older copy), the ".BAK" companion of a device
// file, the report of files that did not go, and the main timer switched off
// for a run.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Dateischreiber.h"

namespace kartex {

struct SendEntry;

// True when `file` (an object's KartexFile) can name a handheld file: not
// empty, no folder or wildcard characters, no blanks or control characters;
// on the first generation (`dos`) a DOS name of at most 8 characters
// without "." whose letters code page 437 has.
bool isKartexFileName(const QString &file, bool dos);
// isKartexFileName, else the user is told which object's file name cannot
// be used (title `title`); the entry is then not sent.
bool checkKartexFile(const SendEntry &entry, bool dos, const QString &title);

// The name under which the receive folder keeps the older copy of `name`:
// its part before the first "." + "_" + the smallest n from 1 not taken +
// ".ovd".
QString olderCopyName(const QString &rcvFolder, const QString &name);

// Puts the received file `received` into `rcvFolder` as `name`: a file of
// that name there is copied to olderCopyName first, then replaced in one
// step. False (the previous file untouched, `fehler` telling why) when
// either step fails.
bool landReceived(const QString &received, const QString &rcvFolder, const QString &name,
                  platform::Schreibfehler *fehler);

// The device file's ".BAK" companion: the part of the file name before its
// first "." + ".BAK"; the folder part of `path` (up to its last "\") stays.
QString bakCompanion(const QString &path);

// A file a run could not move, and why (empty when the device gave no
// reason).
struct FailedFile {
    QString name;
    QString reason;
};

enum class Run {
    Send,
    Receive,
    Delete
};

// Tells the user once which files of a `run` on the handheld `device`
// ("Kartex", "Kartex2") did not go, each with its reason. Nothing when
// `files` is empty.
void reportFailedFiles(const QList<FailedFile> &files, Run run, const QString &device);

// Tells the user once that the receive folder `folder` takes no file
// (`reason`: the system's text), so nothing comes from the handheld `device`.
void reportReceiveFolder(const QString &folder, const QString &reason, const QString &device);

// The reason of a failed write for the user, naming `path`, the file the
// user knows (the target of a temporary file).
QString writeFailure(platform::Schreibfehler fehler, const QString &path);
// The reason for a file of a send that was not written on the PC (`grund`:
// why, as the export gives it): nothing went to the handheld `device`, and
// its file of that name stays as it was.
QString notWritten(const QString &grund, const QString &device);
// The reason for the files a send did not try after one whose database
// reads failed: each would meet the same.
QString notTriedUnread();

// The reason for a file that did not arrive whole: `got` instead of
// `expected` bytes.
QString incompleteFile(qint64 got, qint64 expected);

// Switches the main window's timer off for its lifetime and on again on
// every way out.
class MainTimerOff {
public:
    MainTimerOff();
    ~MainTimerOff();
    MainTimerOff(const MainTimerOff &) = delete;
    MainTimerOff &operator=(const MainTimerOff &) = delete;
};

// Switches the main window's timer on.
void mainTimerOn();

}  // namespace kartex
