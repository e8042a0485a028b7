#pragma once
// The three time records of a main programming message, built from the texts
// of the time boxes: the measuring times (024000), the extra receive times
// (025000) and the send-and-receive time (026000), each with its data ended
// by FFFF. Every time is sent one minute early (00:00 as 23:59) and recorded
// as entered.
#include <QString>
#include <QStringList>

#include <array>

namespace programmierung {

// The number of a list entry such as "3x pro Tag" or "8 Minuten": its first
// character read as a decimal digit; 0 when it is none ("( ohne )", "").
int eintragsZahl(const QString &text);

// The time of day a typed box text stands for, in minutes since midnight:
// "H:mm", "H:mm:ss", either after a date ("d.M.yy", "d.M.yyyy" or
// "yyyy-MM-dd" and a blank), or a date alone (00:00). A text that reads as
// none of these counts as 00:00.
int eingabeZeit(const QString &text);

// The texts of the boxes the records are built from.
struct ZeitenEingabe {
    QString messMode;        // "1x pro Tag" ... "4x pro Tag"
    QStringList messzeiten;  // the four measuring-time boxes, in box order
    QString funkMode;        // "0x pro Tag" ... "3x pro Tag"
    QStringList funkzeiten;  // send-and-receive time, then the three extra times
};

// The records and the times as they are recorded ("HH:mm", empty beyond the
// counts).
struct Zeiten {
    QString saetze;  // 024000, 025000, 026000, each followed by "0D"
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
