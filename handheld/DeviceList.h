#pragma once
// The receive view's list of a handheld's files, as both generations fill
// it: one row per device file with its size and time, marked when the file
// was received before (a local copy in the receive folder with the device
// file's time, to the minute).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "handheld/device/DeviceNames.h"

namespace kartex {

struct DeviceFileRow {
    // As the list shows it; the name of the received copy. A plain name.
    QString name;
    QString size;
    QString date;  // formatted for the list
    bool received = false;
    // First generation: the file's own name on the device (code page 437),
    // by which it is received and deleted; the list shows it converted and
    // in capitals. Empty on the second generation, where `name` is the
    // device's own name.
    QByteArray dosName;
};

struct DeviceListing {
    QList<DeviceFileRow> rows;
    // Files of the device that the list leaves out, each with why.
    QList<UnlistedFile> skipped;
    // The device stopped answering during the listing.
    bool lost = false;
    // The listed folder is on the device but cannot be read: the list says
    // nothing about its files.
    bool unreadable = false;
};

// The local receive folder: "Kartex/" in the program folder.
QString receiveFolder();

// The received copy `path` was not imported (the user cancelled, or the
// file was refused): its time is moved off the device file's, so that the
// next listing does not mark the file as received. The copy stays.
void markNotImported(const QString &path);

// True when <rcvFolder>/<name> exists (hidden files too) and was last changed
// in the same minute as `deviceTime`, compared by their wall-clock digits:
// the copy's local date, hour and minute against those `deviceTime` holds,
// however it is kept (a listing's wall clock held as Qt::UTC, or a local time).
bool isReceived(const QString &rcvFolder, const QString &name, const QDateTime &deviceTime);

// The date and time of the list column (sDateTimeFormat).
QString listDateText(const QDateTime &t);

// Adds `name` to the listing unless it cannot be a local file name (then it
// goes to `skipped`; an empty name is dropped). True when it was added.
bool acceptName(DeviceListing &listing, const QString &name);

// Tells the user once, in one message, which device files the list leaves
// out and why. Nothing when `files` is empty.
void reportSkippedNames(const QList<UnlistedFile> &files);

// The device files left out that one dialog session has told the user of:
// a list filled again (after a receive, a delete, a tab) tells only the
// files of its folder not told before.
class SkippedNamesTold {
public:
    // reportSkippedNames of those of `files` (listed in the device folder
    // `folder`) not told yet; they count as told then.
    void report(const QString &folder, const QList<UnlistedFile> &files);

private:
    QStringList m_told;  // folder + "\\" + name
};

// Tells the user that the folder `folder` (as the device names it) of the
// handheld `device` ("Kartex", "Kartex2") cannot be read, and what follows
// (`consequence`, one line).
void reportUnreadableFolder(const QString &device, const QString &folder,
                            const QString &consequence);

}  // namespace kartex
