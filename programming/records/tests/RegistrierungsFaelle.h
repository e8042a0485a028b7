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
// texts that are no day "dd.MM" and time "HH:mm". The tab shows no end for
// them.
struct Abgelehnt {
    QDate heute;
    const char *startDatum, *startZeit;
};

inline const Abgelehnt kAbgelehnt[] = {
    {{2026, 1, 10}, "29.02", "10:00"},  // runs in 2026
    {{2027, 2, 28}, "29.02", "10:00"},  // runs in 2027
    {{2028, 3, 1}, "29.02", "10:00"},   // runs in 2029
    {{2026, 1, 10}, "31.02", "10:00"},
    {{2026, 1, 10}, "31.04", "10:00"},
    {{2026, 1, 10}, "00.00", "10:00"},
    {{2026, 1, 10}, "00.03", "10:00"},
    {{2026, 1, 10}, "01.13", "10:00"},
    {{2026, 1, 10}, "ab.cd", "10:00"},
    {{2026, 1, 10}, "1.3", "10:00"},
    {{2026, 1, 10}, "01.03", "25:00"},
    {{2026, 1, 10}, "01.03", "24:00"},
    {{2026, 1, 10}, "01.03", "10:60"},
    {{2026, 1, 10}, "01.03", "9:5x"},
    {{2026, 1, 10}, "", ""},
};

// Start texts typed with blanks before or after the day or the time: both
// programs read the text without them, the start as the end shown and sent
// (the end is start plus length, the cell before it the minute before the
// start). Blanks inside a day or a time leave no day or time: refused like
// any other such text. Worked out by hand from the calendar.
struct Getippt {
    QDate heute;
    const char *startDatum, *startZeit;  // as typed
    int minuten;                         // the length chosen
    // The start read ("dd.MM", "HH:mm"), the end the tab shows and the cells
    // sent ("ddMMhhmm" the minute before the start, then "ddMMhhmm" the end);
    // all nullptr for texts both programs refuse.
    const char *datum, *zeit;
    const char *endDatum, *endZeit;
    const char *gesendet;
};

inline const Getippt kGetippt[] = {
    // Today 10.01.2026, 28.02 " 09:00" for 2 h: read by position it was
    // 00:00, and the end sent 7 h before the start.
    {{2026, 1, 10}, "28.02", " 09:00", 120, "28.02", "09:00", "28.02", "11:00",
     "2802085928021100"},
    {{2026, 1, 10}, "28.02", "09:30 ", 120, "28.02", "09:30", "28.02", "11:30",
     "2802092928021130"},
    {{2026, 1, 10}, "28.02", "12:00 ", 1440, "28.02", "12:00", "01.03", "12:00",
     "2802115901031200"},
    {{2026, 1, 10}, " 28.02", "23:00", 120, "28.02", "23:00", "01.03", "01:00",
     "2802225901030100"},
    {{2028, 1, 10}, "28.02 ", "  23:00  ", 120, "28.02", "23:00", "29.02", "01:00",
     "2802225929020100"},
    {{2026, 1, 10}, " 01.03 ", " 00:00", 5, "01.03", "00:00", "01.03", "00:05",
     "2802235901030005"},
    {{2028, 1, 10}, " 01.03", "00:00 ", 5, "01.03", "00:00", "01.03", "00:05",
     "2902235901030005"},
    // 29 February with a blank, in the leap year it runs in.
    {{2028, 1, 10}, "29.02", " 10:00", 5, "29.02", "10:00", "29.02", "10:05",
     "2902095929021005"},
    {{2028, 1, 10}, " 29.02 ", "10:00", 60, "29.02", "10:00", "29.02", "11:00",
     "2902095929021100"},
    {{2028, 1, 10}, "29.02", "23:30 ", 120, "29.02", "23:30", "01.03", "01:30",
     "2902232901030130"},
    {{2028, 1, 10}, "29.02", " 00:00", 5, "29.02", "00:00", "29.02", "00:05",
     "2802235929020005"},
    {{2027, 3, 10}, "29.02 ", " 09:00", 1440, "29.02", "09:00", "01.03", "09:00",
     "2902085901030900"},
    // ... and in a common year, which lacks it.
    {{2026, 1, 10}, " 29.02", "10:00", 5, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2027, 2, 28}, "29.02 ", " 10:00", 5, nullptr, nullptr, nullptr, nullptr, nullptr},
    // Over New Year; today; New Year's day of the next year.
    {{2026, 12, 31}, "31.12 ", " 22:00", 240, "31.12", "22:00", "01.01", "02:00",
     "3112215901010200"},
    {{2026, 3, 1}, " 01.03", " 00:00", 60, "01.03", "00:00", "01.03", "01:00",
     "2802235901030100"},
    {{2026, 1, 10}, "01.01 ", "00:00 ", 60, "01.01", "00:00", "01.01", "01:00",
     "3112235901010100"},
    // Blanks inside.
    {{2026, 1, 10}, "28. 02", "09:00", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2026, 1, 10}, "28 .02", "09:00", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2026, 1, 10}, "2 8.02", "09:00", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2026, 1, 10}, "28.02", "09: 00", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2026, 1, 10}, "28.02", "09 :00", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2026, 1, 10}, "28.02", "0 9:00", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2026, 1, 10}, "28.02", " 9:00", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
    {{2026, 1, 10}, " ", "  ", 120, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The time zones the cases run in: the calendar of the registration is the
// sensor's, whatever the zone of the machine that counts it.
inline const char *const kZonen[] = {"UTC", "Europe/Berlin", "America/Santiago"};

inline std::string name(const Getippt &g) {
    return g.heute.toString(Qt::ISODate).toStdString() + " \"" + g.startDatum + "\" \"" +
           g.startZeit + "\" + " + std::to_string(g.minuten) + " min";
}

// The message both programs refuse such a start with.
inline constexpr char kStartAbgelehnt[] =
    "Die Programmierung wurde nicht gesendet:\nAuf der Karte \"Registrierung\" ist kein "
    "gültiger Wert in Startzeit :";

// ... and an end the year of the start lacks.
inline constexpr char kEndeAbgelehnt[] =
    "Die Programmierung wurde nicht gesendet:\nAuf der Karte \"Registrierung\" ist kein "
    "gültiger Wert in Endzeit :";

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
