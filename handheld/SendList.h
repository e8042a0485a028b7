#pragma once
// What the send view of the transfer dialog lists for one area: a mask per
// protected object (with its point count) or, per object, each measurement
// series that has values at the object's points, newest first. Read from the
// site database; no widgets.
#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kartex {

// The tabs of the send view; "Vergleiche" (first generation only) lists the
// series of "Messreihen" and sends them to the device's folder of old files.
enum class SendTab {
    Masken,
    Messreihen,
    Vergleiche
};

// The tab named `caption`; Masken for any other text.
SendTab sendTabOf(const QString &caption);

// One entry of the send list.
struct SendEntry {
    QString objectName;
    // The object's handheld file name (KartexFile), trimmed, in capitals
    // (upperHandheldName).
    QString file;
    qint32 objectId = 0;
    // Masks: the object's point count (a point counts once per sensor
    // assignment, once without any).
    int points = 0;
    // Series: ID, title, date as the list shows it ("dd.MM.yy"; empty
    // without a date) and the series' day, which the file carries.
    qint32 seriesId = 0;
    QString title;
    QString date;
    QDate day;
};

// Header line 4 of the measurement file a series is sent as: the series'
// day in the files' own form, "dd.MM.yyyy" whatever the locale, so that it
// comes back in its century; empty without a day. No time of day follows:
// a device reads the year at the line's end.
QString seriesFileDate(const SendEntry &e);

// The masks of area `areaId`, one per object, ordered by the object's name;
// nullopt when the database could not be read (logged).
std::optional<std::vector<SendEntry>> Fill_SendMasken(qint32 areaId);
// The series of the objects of area `areaId`: objects by name, each object's
// series newest first; a series with values at two objects is listed under
// both. Nullopt when the database could not be read (logged).
std::optional<std::vector<SendEntry>> Fill_SendMessreihen(qint32 areaId);

// The priority filter of a filter text ("nein", "ja, nur > 0" ... "ja, nur
// < 3"): 0 to 4; the last of "> 0", "> 1", "> 2", "< 3" found in the text
// counts.
int priorityFilter(const QString &text);

// The areas of the main window's tree: the children of node "D" (keys
// "E<id>") as (ID, text), in tree order. Empty without main window or areas.
std::vector<std::pair<qint32, QString>> treeAreas();

}  // namespace kartex
