#pragma once
// The receive view's list of a handheld's files, as both generations fill
// it: one row per device file with its size and time, marked when the file
// was received before (a local copy in the receive folder with the device
// file's time, to the minute).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kartex {

struct DeviceFileRow {
    QString name;  // as the device names it; a plain name
    QString size;
    QString date;  // formatted for the list
    bool received = false;
};

struct DeviceListing {
    QList<DeviceFileRow> rows;
    // Device names that cannot be local file names: left out of the list.
    QStringList skipped;
    // The device stopped answering during the listing.
    bool lost = false;
};

// The local receive folder: "Kartex/" in the program folder.
QString receiveFolder();

// The received copy `path` was not imported (the user cancelled, or the
// file was refused): its time is moved off the device file's, so that the
// next listing does not mark the file as received. The copy stays.
void markNotImported(const QString &path);

// True when <rcvFolder>/<name> exists (hidden files too) and was last changed
// in the same minute as `deviceTime` (local time).
bool isReceived(const QString &rcvFolder, const QString &name, const QDateTime &deviceTime);

// The date and time of the list column (sDateTimeFormat).
QString listDateText(const QDateTime &t);

// Adds `name` to the listing unless it cannot be a local file name (then it
// goes to `skipped`; an empty name is dropped). True when it was added.
bool acceptName(DeviceListing &listing, const QString &name);

// Tells the user once, in one message, which device files the list leaves
// out because of their names. Nothing when `names` is empty.
void reportSkippedNames(const QStringList &names);

}  // namespace kartex
