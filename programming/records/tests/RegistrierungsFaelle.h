#pragma once
// Registrations as both programs' registration tabs must count them, in the
// calendar of the year each runs in (the start's next occurrence from the
// day of the test): over the end of February of a common and of a leap
// year, over New Year, on the start's own day; and the start texts both
// refuse. The main program's tests and Sentune's run the same cases; the
// values are worked out by hand from the calendar.
#include <QDate>
#include <QString>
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

// Start texts no program sends: a day the year of the registration lacks,
// texts that are no day "dd.MM" and time "HH:mm". Beside each, the point
// the tab's shown end is counted from, into which the text would be carried
// ("1.3" is day 1 of month 0).
struct Abgelehnt {
    QDate heute;
    const char *startDatum, *startZeit;
};

inline const Abgelehnt kAbgelehnt[] = {
    {{2026, 1, 10}, "29.02", "10:00"},  // runs in 2026
    {{2027, 2, 28}, "29.02", "10:00"},  // runs in 2027
    {{2028, 3, 1}, "29.02", "10:00"},   // runs in 2029
    {{2026, 1, 10}, "31.02", "10:00"},  // 03.03
    {{2026, 1, 10}, "31.04", "10:00"},  // 01.05
    {{2026, 1, 10}, "00.00", "10:00"},  // 30.11
    {{2026, 1, 10}, "00.03", "10:00"},  // 28.02
    {{2026, 1, 10}, "01.13", "10:00"},  // 01.01
    {{2026, 1, 10}, "ab.cd", "10:00"},  // 30.11
    {{2026, 1, 10}, "1.3", "10:00"},    // 01.12
    {{2026, 1, 10}, "01.03", "25:00"},  // 02.03 01:00
    {{2026, 1, 10}, "01.03", "24:00"},  // 02.03 00:00
    {{2026, 1, 10}, "01.03", "10:60"},  // 01.03 11:00
    {{2026, 1, 10}, "01.03", "9:5x"},   // 01.03 09:05
    {{2026, 1, 10}, "", ""},            // 30.11 00:00
};

// The message both programs refuse such a start with.
inline constexpr char kStartAbgelehnt[] =
    "Die Programmierung wurde nicht gesendet:\nAuf der Karte \"Registrierung\" ist kein "
    "gültiger Wert in Startzeit :";

inline std::string name(const Abgelehnt &a) {
    return a.heute.toString(Qt::ISODate).toStdString() + " \"" + a.startDatum + "\" \"" +
           a.startZeit + "\"";
}

// The item of a length list that is `minuten` long, by `minutenVon` (each
// program reads its own list); empty when there is none.
template <typename Minuten>
QString laengeAus(const QStringList &liste, int minuten, Minuten minutenVon) {
    for (const QString &l : liste)
        if (minutenVon(l) == minuten)
            return l;
    return QString();
}

// The start and end cells a case is sent with: the minute before the start,
// then the end shown, "ddMMhhmm" each.
inline QString gesendet(const Fall &f) {
    return QLatin1String(f.startZelle) +
           QString(QLatin1String(f.endDatum) + QLatin1String(f.endZeit)).remove(u'.').remove(u':');
}

inline std::string name(const Fall &f) {
    return f.heute.toString(Qt::ISODate).toStdString() + " " + f.startDatum + " " + f.startZeit +
           " + " + std::to_string(f.minuten) + " min";
}

}  // namespace regfaelle
