/*
 * Builds a sensor message as one string of fields at fixed positions, mostly uppercase hex digits.
 * The text() of a block appends its fields in record order, numbers through hexText and ready
 * strings as they are, so a string of another length shifts the fields after it up to the next
 * padding. sensorNachricht then puts the sender in front of the joined blocks.
 */
#include "testsupport/SensorMessages.h"

namespace testsupport {

QString hexText(quint32 v, int stellen) {
    // arg() pads but does not cut, so the mask keeps the width: 0x12345 in 4 digits gives 2345.
    const quint64 maske = stellen >= 8 ? 0xFFFFFFFFull : ((1ull << (4 * stellen)) - 1);
    return QStringLiteral("%1").arg(quint64(v) & maske, stellen, 16, QLatin1Char('0')).toUpper();
}

QString dezText(int v, int stellen) {
    return QStringLiteral("%1").arg(v, stellen, 10, QLatin1Char('0'));
}

QString zeitstempel(int tag, int monat, int jahrCode, int stunde, int minute, int b4Rest) {
    // Fields cross byte borders: 5 bits tag, 4 monat, 6 jahrCode, 5 stunde, 6 minute, 6 b4Rest.
    // The values 15, 10, 24, 13, 45, 0 give 7D30DB40.
    const int b1 = ((tag & 0x1F) << 3) | ((monat >> 1) & 0x07);
    const int b2 = ((monat & 0x01) << 7) | ((jahrCode & 0x3F) << 1) | ((stunde >> 4) & 0x01);
    const int b3 = ((stunde & 0x0F) << 4) | ((minute >> 2) & 0x0F);
    const int b4 = ((minute & 0x03) << 6) | (b4Rest & 0x3F);
    return hexText(quint32(b1), 2) + hexText(quint32(b2), 2) + hexText(quint32(b3), 2) +
           hexText(quint32(b4), 2);
}

QString Messblock::text() const {
    QString s;
    s += serial;
    s += hexText(quint32(typ), 2);
    s += hexText(quint32(mwIndex), 4);
    // Null, not empty, selects the computed stamp; an empty but non-null text leaves the field
    // out.
    s += zeitstempelText.isNull() ? zeitstempel(tag, monat, jahrCode, stunde, minute, b4Rest)
                                  : zeitstempelText;
    s += hexText(quint32(flags), 2);
    s += hexText(dc1E, 4);
    s += hexText(ac1, 4);
    s += hexText(dc2E, 4);
    s += hexText(ac2, 4);
    s += frei + hexText(mikE, 5);
    s += frei + hexText(mikZ, 5);
    s += hexText(dc1A, 4);
    s += hexText(dc2A, 4);
    s += frei + hexText(mikA, 5);
    return s;
}

QString Statistikblock::text() const {
    QString s;
    s += serial;
    s += hexText(quint32(typ), 2);
    s += hexText(quint32(index), 2);
    s += datum;
    // One digit holds 0 to 15; 16 comes out as 0.
    s += hexText(quint32(rstPwr), 1) + hexText(quint32(rstWd), 1);
    s += hexText(quint32(rstClk), 1) + hexText(quint32(rstRam), 1);
    s += hexText(pwrFunk, 4) + hexText(pwrBase, 4) + hexText(pwrMess, 4);
    s += hexText(quint32(rtc), 2);
    s += hexText(quint32(dcfKo), 1) + hexText(quint32(dcfOk), 1);
    s += dcfDiffMax + dcfDiffMin;
    s += hexText(quint32(dcfSxsMed), 2);
    s += hexText(quint32(funkKo), 1) + hexText(quint32(funkOk), 1);
    s += hexText(quint32(funkIrMed), 2);
    s += hexText(batterie, 4);
    s += hexText(quint32(temperatur), 2);
    s += hexText(quint32(modus), 2);
    return s;
}

int OfficeInfoblock::breite() const {
    // With the century in front, dates compare as text: 011205 gives 14, 011206 gives 16, 991231
    // gives 14.
    const QString fw =
        (firmware.left(2) == QLatin1String("99") ? QStringLiteral("19") : QStringLiteral("20")) +
        firmware;
    return fw > QLatin1String("20011205") ? 16 : 14;
}

QString nummernSlot(const OfficeInfoblock::Nummer &n, int breite) {
    // A negative zaehler means the number of digits. The count is not cut along with them: 15
    // digits at width 14 give 0F and the first 12.
    const int zaehler = n.zaehler < 0 ? int(n.ziffern.size()) : n.zaehler;
    return hexText(quint32(zaehler), 2) +
           n.ziffern.leftJustified(breite - 2, QLatin1Char('F'), true);
}

namespace {

QString zeiten(const QStringList &eintraege, int anzahl) {
    QString s;
    for (int i = 0; i < anzahl; ++i)
        s += i < eintraege.size() ? eintraege[i].leftJustified(4, QLatin1Char('F'), true)
                                  : QStringLiteral("FFFF");
    return s;
}

}  // namespace

QString OfficeInfoblock::text() const {
    const int w = breite();
    QString s;
    s += serial;
    s += hexText(quint32(typ), 2);
    s += cpu;
    s += firmware;
    for (const Nummer &n : ziele)
        s += nummernSlot(n, w);
    // Characters 77-84 belong to no field when the slots are 14 wide.
    s += QString(84 - int(s.size()), frei);
    for (const Nummer &n : mobile)
        s += nummernSlot(n, w);
    // Ends at 146 or 148 characters, so the fields from here on sit two further back with 16-wide
    // slots.
    s += QString(132 + w - int(s.size()), frei);
    s +=
        hexText(quint32(flags1), 2) + hexText(quint32(diagnose), 2) + hexText(quint32(bereiche), 2);
    s += hexText(quint32(takt), 2) + hexText(quint32(mittel), 2) + hexText(quint32(flags2), 2);
    s += a1 + a2 + b1 + b2;
    s += zeiten(messzeiten, 7);
    s += zeiten(funkzeiten, 7);
    s += zeiten(sendezeiten, 3);
    s += QString(4, frei);
    s += r0 + regDiff + r1;
    s += regStart + regEnd;
    s += hexText(quint32(regRate), 2) + hexText(quint32(regKanal), 2) + hexText(quint32(r2), 2);
    s += batterieWechsel;
    // Fills up to 274 at either width; a longer text is not cut.
    s += QString(274 - int(s.size()), frei);
    return s;
}

QString sensorNachricht(const QString &sender, const QStringList &bloecke) {
    // Nothing separates the blocks, so their lengths alone tell where one ends.
    return sender + QStringLiteral(",02") + bloecke.join(QString());
}

QString sensorNachricht(const QString &sender, std::initializer_list<QString> bloecke) {
    // The explicit QStringList selects the overload above; passing bloecke itself would call this
    // one again.
    return sensorNachricht(sender, QStringList(bloecke));
}

}  // namespace testsupport
