#pragma once
// Registrations as both programs' registration tabs must count them, in the
// calendar of the year each runs in (the start's next occurrence from the
// day of the test): over the end of February of a common and of a leap
// year, over New Year, on the start's own day. The main program's tests and
// Sentune's run the same cases; the values are worked out by hand from the
// calendar.
#include <QDate>
#include <QStringList>

#include <string>

namespace regfaelle {

struct Fall {
    QDate heute;
    const char *startDatum, *startZeit;  // as typed: "dd.MM", "HH:mm"
    int minuten;                         // the length chosen
    const char *endDatum, *endZeit;      // the end the tab shows
    const char *startZelle;              // the minute before the start: "ddMMhhmm"
};

inline const Fall kFaelle[] = {
    // 28.02 23:00 + 2 h: in a common year the next day is 01.03.
    {{2026, 1, 10}, "28.02", "23:00", 120, "01.03", "01:00", "28022259"},
    {{2028, 1, 10}, "28.02", "23:00", 120, "29.02", "01:00", "28022259"},
    {{2026, 1, 10}, "28.02", "00:00", 1440, "01.03", "00:00", "27022359"},
    {{2028, 1, 10}, "28.02", "00:00", 1440, "29.02", "00:00", "27022359"},
    {{2026, 1, 10}, "28.02", "12:00", 1440, "01.03", "12:00", "28021159"},
    {{2028, 1, 10}, "28.02", "12:00", 1440, "29.02", "12:00", "28021159"},
    {{2026, 1, 10}, "28.02", "23:00", 2880, "02.03", "23:00", "28022259"},
    {{2028, 1, 10}, "28.02", "23:00", 2880, "01.03", "23:00", "28022259"},
    // The minute before 01.03 is 28.02 or 29.02.
    {{2026, 1, 10}, "01.03", "00:00", 5, "01.03", "00:05", "28022359"},
    {{2028, 1, 10}, "01.03", "00:00", 5, "01.03", "00:05", "29022359"},
    // After 28.02 of a common year the next one is that of a leap year.
    {{2027, 3, 10}, "28.02", "12:00", 1440, "29.02", "12:00", "28021159"},
    {{2027, 3, 10}, "29.02", "10:00", 5, "29.02", "10:05", "29020959"},
    {{2028, 1, 10}, "29.02", "10:00", 5, "29.02", "10:05", "29020959"},
    // The start's own day runs that day.
    {{2028, 3, 1}, "01.03", "00:00", 5, "01.03", "00:05", "29022359"},
    {{2026, 3, 1}, "01.03", "00:00", 60, "01.03", "01:00", "28022359"},
    // Its cell lies on the day before: counted from today, 28.02 would be
    // that of the leap year after and start on 29.02.
    {{2027, 3, 1}, "01.03", "00:00", 60, "01.03", "01:00", "28022359"},
    // Over New Year.
    {{2026, 12, 31}, "31.12", "22:00", 240, "01.01", "02:00", "31122159"},
    {{2026, 1, 10}, "01.01", "00:00", 60, "01.01", "01:00", "31122359"},
    {{2026, 1, 10}, "20.02", "20:00", 10, "20.02", "20:10", "20021959"},
};

// The item of a length list that is `minuten` long, by `minutenVon` (each
// program reads its own list); empty when there is none.
template <typename Minuten>
QString laengeAus(const QStringList &liste, int minuten, Minuten minutenVon) {
    for (const QString &l : liste)
        if (minutenVon(l) == minuten)
            return l;
    return QString();
}

inline std::string name(const Fall &f) {
    return f.heute.toString(Qt::ISODate).toStdString() + " " + f.startDatum + " " + f.startZeit +
           " + " + std::to_string(f.minuten) + " min";
}

}  // namespace regfaelle
