#pragma once
// What the file operations of both handheld generations share: the check of
// a handheld file name from the database, the landing of a received file in
// the receive folder (with its older copy), the ".BAK" companion of a device
// file, the report of files that did not go, and the main timer switched off
// for a run.
#include <QString>
#include <QStringList>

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
// step. False (the previous file untouched) when either step fails.
bool landReceived(const QString &received, const QString &rcvFolder, const QString &name);

// The device file's ".BAK" companion: the part of the file name before its
// first "." + ".BAK"; the folder part of `path` (up to its last "\") stays.
QString bakCompanion(const QString &path);

// Tells the user once which files did not reach their target (`sent`: to
// the handheld, else from it). Nothing when `names` is empty.
void reportFailedFiles(const QStringList &names, bool sent, const QString &title);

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
