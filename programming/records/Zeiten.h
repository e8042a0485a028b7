#pragma once
// The three time records of a main programming message, built from the texts
// of the time boxes: the measuring times (024000), the extra receive times
// (025000) and the send-and-receive time (026000), each with its data ended
// by FFFF. Every time is sent one minute early (00:00 as 23:59) and recorded
// as entered; a box text that is no time "H:mm" is refused by its field.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "programming/records/Sensorzellen.h"

namespace programmierung {

// The number of a list entry such as "3x pro Tag" or "8 Minuten": its first
// character read as a decimal digit; 0 when it is none ("( ohne )", "").
int eintragsZahl(const QString &text);

// The lists of the time tabs. The counts per day "<von>x pro Tag" to
// "<von + 3>x pro Tag" (measuring times from 1, extra receive times from 0).
QStringList tageszahlZeilen(int von);
// The 24 times of a day at `minute` past each hour: "00:15", "01:15" ...
QStringList stundenZeilen(int minute);
// The averaging lengths "( ohne )", "1 Minute", "2 Minuten", "4 Minuten",
// "8 Minuten", and the row of a length in minutes (the first for any other).
QStringList mittelwertZeilen();
int mittelwertZeile(int minuten);

// The averaging entry for a count a sensor holds with the cycle `takt`: the
// list row whose minutes send that count and stand for those minutes again;
// else an entry of its own, the length in seconds ("200 s", count x period),
// or the count of periods ("3 Perioden") when the cycle has no period.
QString mittelwertEintrag(quint8 zahl, const sensorzeit::Takt &takt);
// The averaging entry for the minutes a programming record holds: the list
// row of those minutes (none below 1); for a length no row names an entry of
// its own, the length in seconds ("180 s"), which goes to the sensor as that
// many seconds of periods of the cycle sent (mittelwertZahl).
QString mittelwertEintragMinuten(int minuten);
// The count an averaging entry sends with the cycle `takt`: a list row's
// count when it stands for the row's minutes again; for "<n> s" the whole
// number of periods that are n seconds, at most 255; for "<n> Perioden" n.
// Nothing when the entry cannot go to the sensor with that cycle.
std::optional<quint8> mittelwertZahl(const QString &eintrag, const sensorzeit::Takt &takt);
// The seconds of an entry "<n> s", or nothing for any other text.
std::optional<int> mittelwertSekunden(const QString &eintrag);

// The texts of the boxes the records are built from.
struct ZeitenEingabe {
    QString messMode;        // "1x pro Tag" ... "4x pro Tag"
    QStringList messzeiten;  // the four measuring-time boxes, in box order
    QString funkMode;        // "0x pro Tag" ... "3x pro Tag"
    QStringList funkzeiten;  // send-and-receive time, then the three extra times
};

// The records and the times as they are recorded ("HH:mm", empty beyond the
// counts). A box within the counts whose text is no time "H:mm" (blanks
// around it aside) is named in the list of its tab ("2. Messzeit",
// "Sende- und Empfangszeit", "1. Empfangszeit"); the records are empty then.
struct Zeiten {
    QString saetze;  // 024000, 025000, 026000, each followed by "0D"
    QStringList fehlerMesszeiten;
    QStringList fehlerFunkzeiten;
    int mZeiten = 4;
    std::array<QString, 4> mZeit;
    int fZeiten = 3;
    std::array<QString, 5> fZeit;  // fZeit[4] (the fifth) stays empty
};

// The measuring count n is the number of `messMode` (outside 1..4: 4), the
// receive count m that of `funkMode` (outside 0..3: 3). Boxes beyond the
// counts are not read; hidden boxes within them are. Times are not sorted.
Zeiten Kombiniere_Zeiten(const ZeitenEingabe &e);

}  // namespace programmierung
