/*
 * Builds messages from the inside out: KombiniereUpLoad frames the data, mitTrenner closes each
 * record, and ProgrammierSMS wraps the joined records. The texts are concatenated as given,
 * without a check of their digits.
 */
#include "programming/records/UpLoad.h"

namespace programmierung {

namespace {

QString hexByte(int value) {
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString KombiniereUpLoad(const QString &sAdr, const QString &sInhalt) {
    const QString satz = hexByte(int(sInhalt.size() / 2)) + sAdr + sInhalt;
    int summe = 0;
    // Length and address count towards the sum as well: 01 01 1B 01 00 adds up to 30, so the
    // checksum is 226, E2.
    for (int i = 0; i + 1 < satz.size(); i += 2)
        summe = (summe + satz.mid(i, 2).toInt(nullptr, 16)) % 256;
    // The outer modulo turns 256 into 0 when the sum is 0.
    return satz + hexByte((256 - summe) % 256);
}

QString mitTrenner(const QString &satz) {
    return satz + QLatin1String(kTrenner);
}

QString praefix(const QString &kundenProfil) {
    return kundenProfil == QLatin1String("BRAMMEL") ? QStringLiteral("00") : QStringLiteral("01");
}

QString ProgrammierSMS(const QString &kundenProfil, const QString &kopf, const QString &saetze) {
    return praefix(kundenProfil) + kopf + QLatin1String(kMarker) + saetze + QStringLiteral("00");
}

QString Warteschlangensatz(const QString &nummer, const QString &nutzlast) {
    return nummer + QLatin1Char(',') + nutzlast;
}

QString KommandoSMS(const QString &nummer, QChar buchstabe) {
    return nummer + QLatin1Char(',') + buchstabe;
}

int laengeInBytes(const QString &hex) {
    return int(hex.size() / 2);
}

}  // namespace programmierung
