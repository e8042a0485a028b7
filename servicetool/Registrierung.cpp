/*
 * Turns the stored bytes and times of a registration into points of time and display text, leaving
 * the BCD and calendar work to shared helpers.
 */
#include "servicetool/Registrierung.h"

#include "programming/records/Registrierung.h"
#include "servicetool/ParamZellen.h"

namespace param {

QStringList regLaengen() {
    return {QStringLiteral("  5 min"), QStringLiteral("10 min"), QStringLiteral("15 min"),
            QStringLiteral("30 min "), QStringLiteral("  1 h"),  QStringLiteral("  2 h"),
            QStringLiteral("  3 h"),   QStringLiteral("  4 h"),  QStringLiteral("  5 h"),
            QStringLiteral("  6 h"),   QStringLiteral("12 h"),   QStringLiteral("24 h"),
            QStringLiteral("36 h"),    QStringLiteral("48 h")};
}

QDateTime regZeitAusBytes(quint8 day, quint8 month, quint8 hour, quint8 minute) {
    return regZeit(bcdDecode(day), bcdDecode(month), bcdDecode(hour), bcdDecode(minute));
}

QString regLaengeText(const QDateTime &start, const QDateTime &ende, const QDate &heute) {
    const qint64 minuten = programmierung::regMinutenImJahr(start, ende, heute);
    // 120 minutes read "2 h" and 90 minutes read "90 min". A length of zero divides evenly too and
    // reads "0 h", so the hours branch needs no case of its own for it.
    if (minuten % 60 == 0)
        return QString::number(minuten / 60) + QStringLiteral(" h");
    return QString::number(minuten) + QStringLiteral(" min");
}

}  // namespace param
