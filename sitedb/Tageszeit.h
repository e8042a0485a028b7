#pragma once
// Times of day in the site database: a date-time on the day zero of the
// stored dates, 30 December 1899 ("1899-12-30 08:15:00"). The sensor's own
// settings report can give a time that reaches midnight, stored as
// "1899-12-31 00:00:00"; reading takes the time of day of any stored value.
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

// The stored form of a time of day: "1899-12-30 HH:mm:00" (seconds dropped).
QString Tageszeit_Speicherform(const QTime &zeit);
// The stored form of a point `sekunden` after midnight of the day zero
// (86400 gives "1899-12-31 00:00:00").
QString Tageszeit_Speicherform(qint64 sekunden);

// The time of day a stored value stands for: the time part of any stored
// date-time ("yyyy-MM-dd HH:mm[:ss]"), or a time text "H:mm" / "H:mm:ss".
// Nothing for Null, an empty text or anything else.
std::optional<QTime> Tageszeit_Lesen(const QVariant &gespeichert);
// The same as "HH:mm"; an empty text when it reads as no time.
QString Tageszeit_Text(const QVariant &gespeichert);
