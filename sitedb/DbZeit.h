#pragma once
// Date-times as the site database stores them: the text
// "yyyy-MM-dd HH:mm:ss" (a day alone as "yyyy-MM-dd", midnight), the local
// wall time at which the value was taken. They are read and written digit
// by digit and shown as they are stored, without a conversion through the
// time zone: a time stamp in the hour a clock change skips or repeats stays
// what it is, and a hundred thousand rows ask the system for no zone data.
#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

// The number the `n` digits at `pos` of `s` make; -1 when they are not all
// digits (`s` must be long enough).
int Ziffernwert(QStringView s, int pos, int n);

// A date-time in the form the site database holds ("yyyy-MM-dd HH:mm:ss")
// or its day alone ("yyyy-MM-dd", at 00:00). False for any other text,
// blanks around it included, and for a day or time the calendar and the
// clock do not have ("2026-02-30", "24:00:00").
bool Lies_Zeitstempel(QStringView text, QDate *datum, QTime *zeit);
// `datum` at `zeit` in the form the site database holds.
QString Zeitstempeltext(const QDate &datum, const QTime &zeit);

// A stored date-time as a value of a field: its day and time of day.
struct DbZeit {
    QDate datum;
    QTime zeit;  // 00:00:00 for a day alone

    bool isValid() const { return datum.isValid() && zeit.isValid(); }
    bool operator==(const DbZeit &o) const { return datum == o.datum && zeit == o.zeit; }
    bool operator!=(const DbZeit &o) const { return !(*this == o); }
};
// A field's value: a text as Lies_Zeitstempel reads it, or a date or
// date-time value as it stands; invalid for Null and anything else.
DbZeit leseDbZeit(const QVariant &wert);
// `z` in `muster`, the pattern letters of QDateTime::toString
// ("dd.MM.yyyy hh:mm:ss"); empty for an invalid `z`.
QString formatiereDbZeit(const DbZeit &z, const QString &muster);
