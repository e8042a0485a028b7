#pragma once
// The data-logger registration of a programming: the length list, the
// length a stored registration shows as, the figures the tab shows (end,
// size, consumption), the Diff rules and the registration record 02C201.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace programmierung {

// The labels of the Diff box and of the start boxes, by which a refused
// text is reported.
inline constexpr char kRegDiffFeld[] = "Diff [s] :";
inline constexpr char kRegStartFeld[] = "Startzeit :";
inline constexpr char kRegEndFeld[] = "Endzeit :";

// The year a registration starting on day `tag` of month `monat` runs in:
// the start's next occurrence from `heute`, this year when that day is today
// or later, else the next year.
int regJahr(int tag, int monat, const QDate &heute);

// The start a registration is sent with, from the tab's start texts as
// typed: blanks around each text do not count; the rest must be a day "dd.MM"
// of the year the registration runs in from `heute` (regJahr of the day and
// month, so "29.02" only when that year has it) and a time "HH:mm", in that
// year's calendar, the calendar of the sensor's clock. Nothing for any other
// text: both programs refuse to send it (kRegStartFeld names the field)
// rather than carry it into another day. The one reading of the start texts:
// the end shown is counted from it too.
std::optional<QDateTime> regStartGeprueft(const QString &startDatum, const QString &startZeit,
                                          const QDate &heute);
// The end a tab shows for its start texts and `minuten`: the start
// (regStartGeprueft) plus the minutes in that calendar; 28.02 23:00 plus 2 h
// is 01.03 01:00 in a common year and 29.02 01:00 in a leap year. Nothing
// when the start is refused.
std::optional<QDateTime> regEnde(const QString &startDatum, const QString &startZeit,
                                 int minuten, const QDate &heute);
// The end a registration starting at `start` (as regStartGeprueft gives it)
// is sent with, from the end texts: a day and a time read as the start's, in
// the start's year or, when it lies before the start there, in the next.
// Nothing when neither year has it (kRegEndFeld names the field): an end
// shown for a start in a leap year, sent once the start runs in a common one.
std::optional<QDateTime> regEndeGeprueft(const QDateTime &start, const QString &endDatum,
                                         const QString &endZeit);
// The start a sensor's start cell stands for (`zelle`, its day, month, hour
// and minute: the minute before the start), in the calendar of the year the
// registration runs in: the cell's next occurrence from the day before
// `heute` (a start today at 00:00 has its cell yesterday), one minute later;
// 28.02 23:59 is 01.03 00:00 in a common year and 29.02 00:00 in a leap
// year. A cell on 29 February of a year that lacks it was written in a leap
// year and counts in the stored year 2000.
QDateTime regStartAusZelle(const QDateTime &zelle, const QDate &heute);
// The minutes from a stored start to a stored end (day, month, hour and
// minute count) in the calendar of the year the registration runs in from
// `heute` (regJahr of the start's day and month; a start on 29 February that
// year lacks, sent in a leap year, counts in the stored year); an end
// before the start lies in the next year when that is the nearer reading.
qint64 regMinutenImJahr(const QDateTime &start, const QDateTime &ende, const QDate &heute);

// The 18 items of the length list, blanks included ("  5 min", "30 min ").
QStringList regLaengen();

// The length text of a stored registration (start and end in their stored
// form) from its minutes: a whole number of hours from 2 h on is that item
// ("2 h"), anything else "<n> min", with two leading blanks when shorter than
// six characters ("  5 min", "60 min"). The minutes are counted in the
// calendar of the year the registration runs in from `heute` (regJahr of the
// start's day and month), as the end was computed when it was sent; a start
// on 29 February that year has not (sent in a leap year) counts in the stored
// year.
QString regLaengeText(const QDateTime &start, const QDateTime &ende, const QDate &heute);

// The five channel boxes in box order ("DC 1", "DC 2", "AC 1", "AC 2",
// "Mikro").
using RegKanaele = std::array<bool, 5>;
// The channel mask of the ticked boxes (bit values 1, 4, 2, 8, 16).
int regKanalMaske(const RegKanaele &k);
// The ticked boxes of a mask.
RegKanaele regKanaeleAusMaske(int maske);
// The bytes one sample of the ticked channels takes, summed in single
// precision.
float regBytesJeMessung(const RegKanaele &k);

// The largest Diff of the rate option (2 to 5: 1, 4, 9, 29); -1 for the
// options without a Diff limit (0.5 s, 1 s).
int regDiffGrenze(int rateOption);
// Whether choosing `rateOption` resets the Diff text to "0": its number
// exceeds the option's limit.
bool regDiffZuruecksetzen(const QString &diff, int rateOption);

// What the tab shows for its start texts, length text, rate option (0 to 5)
// and channels: the end texts (regEnde as "dd.MM" and "HH:mm"; empty while
// the start texts are no start), the size in KByte (one decimal in
// the locale's decimal sign below 80, whole from 80), whether the size is too
// large (above 93) and the consumption in mAh.
struct RegAnzeige {
    QString endDatum;
    QString endZeit;
    QString kbyte;
    bool zuGross = false;
    qint64 mAh = 0;
};
RegAnzeige Berechne_Registrierung(const QString &startDatum, const QString &startZeit,
                                  const QString &laenge, int rateOption, const RegKanaele &k,
                                  const QDate &heute);

// The tab's values a registration record is built from.
struct RegEingabe {
    QString diff;
    QString startDatum, startZeit;  // "dd.MM", "HH:mm"
    QString endDatum, endZeit;
    int rateOption = 1;  // 0 to 5
    RegKanaele kanaele{};
};

// The record and the values it is recorded with. `fehler` names the field
// whose text could not go into the record (its label); the record is empty
// then.
struct Registrierung {
    QString satz;  // 02C201 with its 13 data bytes, followed by "0D"
    int diff = 0;
    QDateTime start, ende;  // in their stored form, the year 2000
    int rate = 2;
    int kanal = 1;
    QString fehler;
};

// The Diff must be a whole number from 0 to 99 and, for 2 s to 30 s, no more
// than the rate's limit; the start one regStartGeprueft takes (a day of the
// year the registration runs in and a time); the end one regEndeGeprueft
// takes. The start is sent one minute
// early, computed in the calendar of its year (01.03 00:00 goes out as 28.02
// 23:59 in 2026 and as 29.02 23:59 in 2028).
Registrierung Kombiniere_Registrierung(const RegEingabe &e, const QDate &heute);

}  // namespace programmierung
