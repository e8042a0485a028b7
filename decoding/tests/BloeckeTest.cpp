// Reading the three kinds of blocks into their structs and converting them,
// without a database: what each decoder will store, decided before storing.
#include <gtest/gtest.h>

#include "calibration/KonsFak.h"
#include "decoding/Bloecke.h"
#include "testsupport/SensorMessages.h"

using sdu::Lesart;
using testsupport::Messblock;
using testsupport::OfficeInfoblock;
using testsupport::Statistikblock;

namespace {

// Builds the transmitted blocks as text with the testsupport builders, changes single fields, and
// compares what the readers return with the expected values. liesMessblock, liesStatistik and
// liesOfficeInfo each return a lesart verdict next to the struct they filled. konvertiere and
// rechneUm then turn the raw counts of such a struct into physical values with the global
// KonsFakDaten table, so a conversion test has to fill that table first. The fixed date is handed
// to the readers as today, which keeps the results independent of the clock.
const QDate kHeute(2024, 3, 20);

// Constants that pass channel values through (factor 1.0, offset 0) and a
// micro-volt factor of 1.0.
void durchreichendeKonstanten(qint32 mikroFaktor = 100000) {
    // The table is global, so values of an earlier test would leak into this one. The zeroing must
    // come before the factors are set: run afterwards, it would wipe any factor whose row lies in
    // 1 to 30.
    KonsFak_Clear();
    for (int z = 1; z <= 30; ++z)
        KonsFakDaten.KonsFak_Tab.setze(z, 0);
    // Each channel has three consecutive factor rows. All get the same value, so the expected
    // results do not depend on which of them a reading's range code selects.
    for (int kanal : {KF_Kanal1_Faktor, KF_Kanal2_Faktor})
        for (int b = 0; b < 3; ++b)
            KonsFakDaten.KonsFak_Tab.setze(kanal + b, 100000);
    KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, mikroFaktor);
    KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Faktor, 1370);
    KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Faktor, 2771);
}

TEST(BloeckeTest, MeasurementBlockLengthAndSerial) {
    const QString ganz = Messblock().text();
    Messblock buchstabe;
    buchstabe.serial = QStringLiteral("00A234");
    // The length must be exactly 64: one character less or more gives Laenge, as does an empty
    // text. A letter in the serial gives Unlesbar although A is a valid hex digit, because the
    // serial is read as decimal.
    const struct {
        const char *name;
        QString block;
        Lesart lesart;
    } faelle[] = {
        {"whole", ganz, Lesart::Gelesen},
        {"63 characters", ganz.left(63), Lesart::Laenge},
        {"65 characters", ganz + QLatin1Char('0'), Lesart::Laenge},
        {"empty", QString(), Lesart::Laenge},
        {"serial with a letter", buchstabe.text(), Lesart::Unlesbar},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(sdu::liesMessblock(f.block, kHeute).lesart, f.lesart);
    }
}

TEST(BloeckeTest, MeasurementBlockFields) {
    Messblock b;
    b.serial = QStringLiteral("020001");
    b.mwIndex = 0xFFFE;
    b.tag = 31, b.monat = 2, b.jahrCode = 5, b.stunde = 0, b.minute = 0;
    // The low four bits hold two range codes: 0x0B is 1011 binary, so bits 0 and 1 give 3 for
    // channel 1 and bits 2 and 3 give 2 for channel 2. Bit 7 is the mains flag.
    b.flags = 0x80 | 0x40 | 0x0B;
    b.dc1E = 0x8100;   // negative on the 20-bit scale
    b.mikE = 0x12345;  // 20-bit field read whole
    const sdu::MessungGelesen g = sdu::liesMessblock(b.text(), kHeute);
    ASSERT_EQ(g.lesart, Lesart::Gelesen);
    const sdu::Messung &m = g.messung;
    EXPECT_EQ(m.serialText, QStringLiteral("020001"));
    EXPECT_EQ(m.serial, 20001);
    // The index is a signed 16-bit value, so 0xFFFE comes back as -2.
    EXPECT_EQ(m.mwIndex, -2);
    EXPECT_EQ(m.jahr, 2001);  // year codes before 2000 give 2001
    EXPECT_EQ(m.sekunde, 1);  // midnight is stored a second later
    // 31 February carries into March.
    EXPECT_EQ(m.datum, QDateTime(QDate(2001, 3, 3), QTime(0, 0, 1)));
    EXPECT_TRUE(m.netz);
    EXPECT_EQ(m.flags, 0xCB);  // as sent: the firmware gate comes with storing
    EXPECT_EQ(m.bereich1(), 3);
    EXPECT_EQ(m.bereich2(), 2);
    // The four hex digits sent gain a zero digit: 0x8100 becomes 0x81000, or 528384. Negative
    // values are formed by subtracting 0xFFFFF, not 0x100000, so the result is -520191, one more
    // than two's complement would give.
    EXPECT_EQ(m.rohDC1E, 0x81000 - 0xFFFFF);
    EXPECT_EQ(m.rohMikE, 0x12345);
    EXPECT_FALSE(m.leererZeitstempel());

    Messblock leer;
    leer.tag = 0, leer.monat = 0, leer.jahrCode = 10;
    EXPECT_TRUE(sdu::liesMessblock(leer.text(), kHeute).messung.leererZeitstempel());
}

TEST(BloeckeTest, ConversionOfAReading) {
    Messblock b;
    b.flags = 0x00;  // range codes 0
    b.dc1E = 0x0010, b.dc2E = 0x0020, b.dc1A = 0x0030, b.dc2A = 0x0040;
    b.ac1 = 0x0001, b.ac2 = 0x0002;
    b.mikE = 0x00300, b.mikZ = 0x00100, b.mikA = 0x00200;
    const struct {
        const char *name;
        const char *serial;
        qint32 mikroFaktor;
        bool mitMikro;      // micro-volt values converted
        // The range codes are 0 here, so an AC value reduced to its range code shows up as 0,
        // while a converted one does not.
        bool acAlsBereich;  // AC values reduced to their range codes
    } faelle[] = {
        {"plain", "001234", 100000, true, false},
        {"micro-volt factor 0", "001234", 0, true, true},
        {"serial 19999 still converts", "019999", 100000, true, false},
        {"serial 20000 has no micro-volt and AC channels", "020000", 100000, false, true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        durchreichendeKonstanten(f.mikroFaktor);
        b.serial = QLatin1String(f.serial);
        const auto w = sdu::konvertiere(sdu::liesMessblock(b.text(), kHeute).messung);
        EXPECT_TRUE(w.has_value());
        // An ASSERT would end the whole test; skipping just this case lets the remaining ones run
        // without dereferencing an empty optional.
        if (!w)
            continue;
        EXPECT_EQ(w->dc1E, 0x100 * 10);
        EXPECT_EQ(w->dc2A, 0x400 * 10);
        EXPECT_EQ(w->ac1 == 0, f.acAlsBereich);
        EXPECT_EQ(w->mikZ, f.mitMikro ? 0x100 : 0);
        // A micro-volt factor of 0 clears mikE but leaves the zero value mikZ as sent, whereas a
        // serial from 20000 on clears both.
        EXPECT_EQ(w->mikE != 0, f.mitMikro && f.mikroFaktor != 0);
    }

    // A factor that takes the arithmetic beyond 32 bits fails the reading.
    durchreichendeKonstanten();
    // Range code 0 uses the first factor row, so raising this one is enough. 0x7FFF becomes
    // 0x7FFF0, or 524272 counts, and a factor of 20000.0 takes that past 10 billion, far beyond
    // 2147483647.
    KonsFakDaten.KonsFak_Tab.setze(KF_Kanal1_Faktor, 2000000000);
    // The loop leaves serial 020000 in the block; going back to a plain serial makes the factor
    // and dc1E the sole causes of the failure.
    b.serial = QStringLiteral("001234");
    b.dc1E = 0x7FFF;
    EXPECT_FALSE(sdu::konvertiere(sdu::liesMessblock(b.text(), kHeute).messung).has_value());
}

TEST(BloeckeTest, StatisticsBlock) {
    Statistikblock b;
    b.serial = QStringLiteral("020001");
    // 0x78 is 0111 1000 binary: bit 3 is the mains flag, and the three registration bits together
    // give a regMode of 7.
    b.modus = 0x78;  // mains, registration bits 6, 5 and 4
    b.dcfOk = 3;
    b.batterie = 0x1000;
    const sdu::StatistikGelesen g = sdu::liesStatistik(b.text(), kHeute);
    ASSERT_EQ(g.lesart, Lesart::Gelesen);
    EXPECT_EQ(g.statistik.datum, QDate(2014, 3, 15));
    EXPECT_EQ(g.statistik.netz, -1);
    EXPECT_EQ(g.statistik.regMode, 1 + 2 + 4);
    EXPECT_EQ(g.statistik.dcfOk, 1);  // no DCF77 receiver above 20000
    EXPECT_EQ(g.statistik.batterieRoh, 0x1000);

    Statistikblock ohneDatum;
    ohneDatum.datum = QStringLiteral("000000");
    Statistikblock buchstabe;
    buchstabe.serial = QStringLiteral("0012x4");
    // A statistics block that is too short or has no date is passed over without counting as
    // unreadable; a bad serial is a different verdict.
    const struct {
        const char *name;
        QString block;
        Lesart lesart;
    } faelle[] = {
        {"53 characters", b.text().left(53), Lesart::Uebergangen},
        {"date 000000", ohneDatum.text(), Lesart::Uebergangen},
        {"serial with a letter", buchstabe.text(), Lesart::Unlesbar},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(sdu::liesStatistik(f.block, kHeute).lesart, f.lesart);
    }
}

TEST(BloeckeTest, BatteryAndTemperatureConversion) {
    durchreichendeKonstanten();
    sdu::Statistik s;
    s.temperaturRoh = 0x80;
    const struct {
        const char *name;
        qint16 batterie;
        bool kalibriert;
        // An empty battery value is a valid outcome of a successful conversion: a raw count cannot
        // be converted without calibration, while a value the sensor already converted is kept.
        // The temperature needs the calibration in either case.
        std::optional<qint32> erwartet;
        bool temperatur;
    } faelle[] = {
        {"sent converted", 3000, true, 3000, true},
        {"converted", 4096, true, 2990, true},  // 4096 x 1000 / 1370
        {"sent converted, no calibration", 3000, false, 3000, false},
        {"raw without calibration stays empty", 4096, false, std::nullopt, false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        s.batterieRoh = f.batterie;
        const auto u = sdu::rechneUm(s, f.kalibriert);
        EXPECT_TRUE(u.has_value());
        if (!u)
            continue;
        EXPECT_EQ(u->batterie, f.erwartet);
        EXPECT_EQ(u->temperatur.has_value(), f.temperatur);
    }
    // An offset this close to the lower 32-bit limit takes the battery arithmetic out of range.
    // The whole result is then empty, not just its battery field.
    KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Offset, -2147000000);
    s.batterieRoh = 0x2000;
    EXPECT_FALSE(sdu::rechneUm(s, true).has_value());
}

TEST(BloeckeTest, OfficeInfoBlock) {
    OfficeInfoblock b;
    b.mobile[0].ziffern = QStringLiteral("491711234567");
    b.takt = 0x34;  // clocking mode 3, add-on on channel B
    b.mittel = 0x40;
    b.a1 = QStringLiteral("10"), b.b1 = QStringLiteral("20"), b.a2 = QStringLiteral("50");
    b.messzeiten = QStringList{QStringLiteral("0815"), QStringLiteral("1230")};
    const sdu::OfficeInfoGelesen g = sdu::liesOfficeInfo(b.text(), kHeute);
    ASSERT_EQ(g.lesart, Lesart::Gelesen);
    const sdu::OfficeInfo &o = g.info;
    EXPECT_EQ(o.software, QStringLiteral("990629:020315"));
    EXPECT_EQ(o.mobile[0].text, QStringLiteral("491711234567"));
    EXPECT_EQ(o.taktMode, 3);
    EXPECT_TRUE(o.dualix);
    EXPECT_TRUE(o.dxIsDefB);
    EXPECT_EQ(o.taktAus, 10);
    EXPECT_EQ(o.taktEin, 30);
    EXPECT_EQ(o.mMittel, 43);  // 64 x 40 / 60
    EXPECT_EQ(o.messzeiten.anzahl, 2);
    // The time sent as 0815 is expected a minute later, as 08:16, which is 29760 seconds after
    // midnight.
    EXPECT_EQ(o.messzeiten.werte[0], 8 * 3600 + 16 * 60);
    // Two times were sent, so the slot after them must hold the empty marker and not a zero, which
    // would read as midnight.
    EXPECT_EQ(o.messzeiten.werte[2], sdu::kLeereZeit);
    EXPECT_EQ(o.battNew, QDate(2004, 3, 15));

    OfficeInfoblock ueberlauf = b;
    // By the formula used for mMittel above, 255 x -198 / 60 is about -841, and the block is
    // refused as Unlesbar.
    ueberlauf.mittel = 0xFF;
    ueberlauf.a1 = QStringLiteral("99"), ueberlauf.a2 = QStringLiteral("00"),
    ueberlauf.b1 = QStringLiteral("00");  // cycle -198
    OfficeInfoblock buchstabe = b;
    buchstabe.serial = QStringLiteral("0012 4");
    // One character short of the full 274 the block is passed over, the same verdict a short
    // statistics block gets.
    EXPECT_EQ(sdu::liesOfficeInfo(b.text().left(273), kHeute).lesart, Lesart::Uebergangen);
    EXPECT_EQ(sdu::liesOfficeInfo(ueberlauf.text(), kHeute).lesart, Lesart::Unlesbar);
    EXPECT_EQ(sdu::liesOfficeInfo(buchstabe.text(), kHeute).lesart, Lesart::Unlesbar);
}

TEST(BloeckeTest, RegistrationStateAgainstTheStoredOne) {
    const struct {
        const char *name;
        // With current firmware the sent value replaces the stored one, so 3 wins over 7. With
        // older firmware the sent bit is added to the stored ones: 1 and 0xF2 give 0xF3.
        int regMode;
        bool alteFirmware;
        int regModeAlt;
        int erwartet;
        bool zurueckgesetzt;
    } faelle[] = {
        {"kept", 3, false, 7, 3, false},
        {"above 7 resets the settings", 8, false, 0, 0, true},
        {"older firmware keeps the stored bits", 1, true, 0xF2, 0xF3, false},
        {"older firmware without bit 1 drops bit 2", 1, true, 0xF0, 0xF1, false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // passeRegistrierungAn changes the struct in place, so each case needs a fresh one.
        sdu::OfficeInfo o;
        o.regMode = f.regMode;
        o.regRate = 5;
        o.alteFirmware = f.alteFirmware;
        sdu::passeRegistrierungAn(o, f.regModeAlt, kHeute);
        EXPECT_EQ(o.regMode, f.erwartet);
        // A reset puts the rate back to 1 and the start to midnight of the day passed in;
        // otherwise the rate of 5 has to survive untouched.
        EXPECT_EQ(o.regRate, f.zurueckgesetzt ? 1 : 5);
        if (f.zurueckgesetzt)
            EXPECT_EQ(o.regStart, QStringLiteral("2024-03-20 00:00:00"));
    }
}

}  // namespace
