#pragma once
// The choices of a plain programming, as the composer's and the sender's
// tests start from them.
#include "programming/Sendung.h"

namespace pgmtest {

inline const QString kNr = QStringLiteral("01714711");

// Ranges 10 V / 10 V, normal operation on weekdays only, "Messtakt" with
// "12 / 3", averaging one minute, the default times, registration off, no
// numbers released, the fetch boxes ticked.
inline programmierung::SendeWahl grundwahl() {
    programmierung::SendeWahl w;
    w.telefon = kNr;
    w.messMittel = QStringLiteral("1 Minute");
    w.zeiten.messMode = QStringLiteral("4x pro Tag");
    w.zeiten.messzeiten = QStringList{"02:00", "08:00", "14:00", "20:00"};
    w.zeiten.funkMode = QStringLiteral("3x pro Tag");
    w.zeiten.funkzeiten = QStringList{"08:15", "10:15", "12:15", "17:15"};
    w.nurWerktags = true;
    w.taktZeile = QStringLiteral("12 / 3");
    w.heute = QDate(2026, 12, 13);
    return w;
}

}  // namespace pgmtest
