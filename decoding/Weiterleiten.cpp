/*
 * Turns one sensor reading into a short text message and hands it over for forwarding by SMS. The
 * serial decides whether there is a target number; only then is the text built, logged together
 * with that number, checked for length and passed on as the same record. Each step depends on the
 * one before, and apart from the log write a failed step ends the call with false.
 */
#include "decoding/Weiterleiten.h"

#include <QLocale>
#include <QStringList>

#include "decoding/DecodingLog.h"
#include "decoding/Weiterleitungsweg.h"
#include "gsm/SmsQueue.h"
#include "gsm/Weiterleitung.h"
#include "platform/TextLog.h"
#include "platform/Vb.h"
#include "sitedb/Globals.h"

namespace {

// The parts of "a/b/c" or "a:b:c" as numbers (missing parts read as 0).
void teileZahlen(const QString &text, QChar trenner, int teile[3]) {
    const QStringList t = text.split(trenner);
    // Runs to three whatever the text holds, so all of `teile` is set and parts after the third
    // are ignored.
    for (int i = 0; i < 3; ++i) {
        qint32 v = 0;
        if (i < t.size())
            vb::toCLng(vb::Val(t[i]), &v);
        teile[i] = v;
    }
}

}  // namespace

// Takes what stands between the hour letters and the next letter of the locale's short time
// format: "HH:mm" gives ":", "h.mm" gives ".". Quote marks are dropped, so "HH'h'mm" yields
// nothing and falls back to ":", as does a format without an hour.
QString Zeittrenner() {
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    int i = 0;
    while (i < format.size() && format[i] != QLatin1Char('h') && format[i] != QLatin1Char('H'))
        ++i;
    while (i < format.size() && (format[i] == QLatin1Char('h') || format[i] == QLatin1Char('H')))
        ++i;
    QString trenner;
    for (; i < format.size() && !format[i].isLetter(); ++i)
        if (format[i] != QLatin1Char('\''))
            trenner += format[i];
    return trenner.isEmpty() ? QStringLiteral(":") : trenner;
}

QString GSM_Weiterleittext(const QString &sSerial, const QString &sDatum, const QString &sTime,
                           double iMess1E, double iMess1A, double iMess2E, double iMess2A,
                           double iMess1AC, double iMess2AC, double iMessMikE, double iMessMikA,
                           bool bIsNetz) {
    // "#d/m/yyyy#" without its two "#", and "h:m:s"; parts out of range carry
    // over into the date, as for the stored reading.
    int d[3];
    int t[3];
    teileZahlen(sDatum.mid(1, sDatum.size() - 2), QLatin1Char('/'), d);
    teileZahlen(sTime, QLatin1Char(':'), t);
    // The date text runs day, month, year, hence the reversed indices.
    const QDateTime zeit = vb::DateTimeSerial(d[2], d[1], d[0], t[0], t[1], t[2]);

    // Scales by 100000 to two decimals, so 250000 reads as 2.5; the Mik values below go out
    // unscaled.
    auto dc = [](double v) { return vb::Format(v / 100000.0, QStringLiteral("#0.00")); };
    const QChar lf(10);
    QString s;
    // Passing through a number drops leading zeros from the serial.
    s += QStringLiteral("Nr=") + vb::FormatGeneral(vb::Val(sSerial)) + lf;
    s += zeit.toString(QStringLiteral("dd.MM.yy")) + lf;
    s += zeit.toString(QStringLiteral("HH")) + Zeittrenner() + zeit.toString(QStringLiteral("mm")) +
         lf;
    s += QStringLiteral("DC1=") + dc(iMess1E) + QLatin1Char('/') + dc(iMess1A) + lf;
    s += QStringLiteral("DC2=") + dc(iMess2E) + QLatin1Char('/') + dc(iMess2A) + lf;
    s += QStringLiteral("AC1=") + dc(iMess1AC) + lf;
    s += QStringLiteral("AC2=") + dc(iMess2AC) + lf;
    s += QStringLiteral("Mik=") + vb::FormatGeneral(iMessMikE) + QLatin1Char('/') +
         vb::FormatGeneral(iMessMikA) + lf;
    // The last of the nine lines ends in a carriage return, the others in a line feed.
    s += (bIsNetz ? QStringLiteral("Netz") : QStringLiteral("Batt")) + QChar(13);
    return s;
}

bool GSM_WriteMsgLog(const QString &sSerial, const QString &sDatum, const QString &sTime,
                     double iMess1E, double iMess1A, double iMess2E, double iMess2A,
                     double iMess1AC, double iMess2AC, double iMessMikE, double iMessMikA,
                     bool bIsNetz) {
    qint32 serial = 0;
    if (!vb::toCLng(vb::Val(sSerial), &serial))
        return false;
    const QString nummer = TestIfMsgToSend(serial);
    // No number ends the call silently, so false does not by itself mean an error.
    if (nummer.isEmpty())
        return false;

    const QString text =
        GSM_Weiterleittext(sSerial, sDatum, sTime, iMess1E, iMess1A, iMess2E, iMess2A, iMess1AC,
                           iMess2AC, iMessMikE, iMessMikA, bIsNetz);
    // The first comma ends the number; the text after it spans several lines. Logged before the
    // length check, a record does not prove that the message was passed on.
    const QString satz = nummer + QLatin1Char(',') + text;

    // A log that cannot be written is reported by the log writer; the
    // forwarding goes on.
    platform::appendLogLine(Programm.sAppPath + QStringLiteral("GSM_Msg.Log"), satz);

    // A text that does not fit one SMS goes neither into the outbox nor into
    // the send queue.
    const QString zuLang = GSM_PayloadTooLong(text);
    if (!zuLang.isEmpty()) {
        qCWarning(lcDecoding, "Weiterleitung an %s für Sensor %s zu lang: %s", qPrintable(nummer),
                  qPrintable(sSerial), qPrintable(zuLang));
        return false;
    }

    if (!Weiterleitung_Abgeben(satz)) {
        qCWarning(lcDecoding,
                  "Weiterleitung an %s für Sensor %s nicht in die Sendeliste aufgenommen",
                  qPrintable(nummer), qPrintable(sSerial));
        return false;
    }
    // True means handed over, not sent.
    return true;
}
