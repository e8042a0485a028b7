#pragma once
// Builders of sensor messages for tests: the measurement, statistics and
// office-info blocks field by field, and the received-message text that the
// main loop hands to the decoder ("sender,02<blocks>").
//
//   testsupport::Messblock m;            // serial 001234, 15.03.2014 12:30
//   m.dc1E = 0x1000;
//   QString sdu = testsupport::sensorNachricht("491711234567", {m.text(), m.text()});
//
// Every field is written exactly as the sensor sends it, so values out of
// range (a month 0, an hour 31) can be built as well.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <initializer_list>

namespace testsupport {

// Upper-case hex of `v` with `stellen` digits (the low bits of v).
QString hexText(quint32 v, int stellen);
// Decimal of `v` with at least `stellen` digits.
QString dezText(int v, int stellen);

// The four time-stamp bytes of a measurement block as hex text.
QString zeitstempel(int tag, int monat, int jahrCode, int stunde, int minute, int b4Rest = 0);

// The measurement block (64 characters).
struct Messblock {
    QString serial = QStringLiteral("001234");
    int typ = 1;
    int mwIndex = 1;  // written as four hex digits (16 bits)
    int tag = 15;
    int monat = 3;
    int jahrCode = 24;  // year 1990 + code
    int stunde = 12;
    int minute = 30;
    int b4Rest = 0;    // bits 5-0 of the fourth time byte
    int flags = 0x80;  // mains, no add-on, range codes 0
    // 16-bit raw fields (four hex digits each).
    quint16 dc1E = 0;
    quint16 ac1 = 0;
    quint16 dc2E = 0;
    quint16 ac2 = 0;
    quint16 dc1A = 0;
    quint16 dc2A = 0;
    // 20-bit raw fields (five hex digits each).
    quint32 mikE = 0;
    quint32 mikZ = 0;
    quint32 mikA = 0;
    // The unused characters 39, 45 and 59.
    QChar frei = QLatin1Char('0');

    // The time stamp alone, when set, replaces the one built from the fields.
    QString zeitstempelText;

    QString text() const;
};

// The statistics block (54 characters; a message carries it followed by four
// further characters, see mitAnhang()).
struct Statistikblock {
    QString serial = QStringLiteral("001234");
    int typ = 2;
    int index = 1;
    QString datum = QStringLiteral("150314");           // DDMMYY as sent
    int rstPwr = 0, rstWd = 0, rstClk = 0, rstRam = 0;  // one hex digit each
    quint16 pwrFunk = 0, pwrBase = 0, pwrMess = 0;
    int rtc = 0;
    int dcfKo = 0, dcfOk = 0;                   // one hex digit each
    QString dcfDiffMax = QStringLiteral("56");  // two characters as sent
    QString dcfDiffMin = QStringLiteral("56");
    int dcfSxsMed = 0;
    int funkKo = 0, funkOk = 0;  // one hex digit each
    int funkIrMed = 0;
    quint16 batterie = 0;
    int temperatur = 0;
    int modus = 0;

    QString text() const;
    // The block and the four characters after it ("0000").
    QString mitAnhang() const { return text() + QStringLiteral("0000"); }
};

// The office-info block (274 characters). The slot width follows from the
// firmware date as the decoder reads it: 16 for firmware later than
// "20011205", else 14.
struct OfficeInfoblock {
    // A number slot: the count byte (-1: the number's length) and the digits.
    struct Nummer {
        QString ziffern;
        int zaehler = -1;
    };

    QString serial = QStringLiteral("001234");
    int typ = 3;
    QString cpu = QStringLiteral("990629");
    QString firmware = QStringLiteral("020315");  // YYMMDD
    std::array<Nummer, 4> ziele;                  // service centre, office targets 1-3
    std::array<Nummer, 4> mobile;                 // mobiles 1-4
    int flags1 = 0;
    int diagnose = 8;
    int bereiche = 0;
    int takt = 0;
    int mittel = 0;
    int flags2 = 0;
    QString a1 = QStringLiteral("00"), a2 = QStringLiteral("00");
    QString b1 = QStringLiteral("00"), b2 = QStringLiteral("00");
    // Time entries "hhmm" (up to 7, 7 and 3; missing ones are "FFFF").
    QStringList messzeiten;
    QStringList funkzeiten;
    QStringList sendezeiten;
    QString r0 = QStringLiteral("00");
    QString regDiff = QStringLiteral("00");
    QString r1 = QStringLiteral("00");
    QString regStart = QStringLiteral("01010000");  // DDMMhhmm
    QString regEnd = QStringLiteral("01010000");
    int regRate = 0;
    int regKanal = 0;
    int r2 = 0;
    QString batterieWechsel = QStringLiteral("150304");  // DDMMYY
    // Filler of the characters no field covers.
    QChar frei = QLatin1Char('E');

    int breite() const;
    QString text() const;
};

// A number slot of width `breite`: count byte, digits padded with F (and cut
// to the slot).
QString nummernSlot(const OfficeInfoblock::Nummer &n, int breite);

// The received-message text: sender, comma, "02" and the blocks as given.
QString sensorNachricht(const QString &sender, std::initializer_list<QString> bloecke);
QString sensorNachricht(const QString &sender, const QStringList &bloecke);

}  // namespace testsupport
