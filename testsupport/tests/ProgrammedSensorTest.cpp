/*
 * Checks the simulated sensor that is programmed by SMS. The messages are built with the program's
 * own record functions, or damaged by hand, and passed to empfangeDaten; the tests then read the
 * result as raw cells or as the fields of bericht. The first test fixes the message format and
 * shows that a faulty message changes nothing. The second follows header bytes and cells into the
 * report, where cells from several messages add up on one sensor.
 */
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include "programming/records/UpLoad.h"
#include "testsupport/ProgrammedSensor.h"

using testsupport::ProgrammedSensor;
using namespace programmierung;

namespace {

// `adr` is four hex digits of cell address and two of record type: "011B01" is cell 011B, type 01.
// With data "00" the record is 01 011B 01 00 E2, then the separator 0D. The checksum E2 brings the
// byte sum to 0 modulo 256: 01+01+1B+01+00 = 1E, and 1E+E2 = 100.
QString satz(const char *adr, const char *daten) {
    return mitTrenner(KombiniereUpLoad(QLatin1String(adr), QLatin1String(daten)));
}

// The battery reset of 13.12.2026: three records, the last of type 01.
const QString kBatterie = QStringLiteral("015545") + QStringLiteral("0202F400000008") +
                          QStringLiteral("0D0702F80000000000131226B40D") +
                          QStringLiteral("01011B0100E20D00");

}  // namespace

TEST(ProgrammedSensor, WritesAWellFormedMessageAndRefusesAFaultyOneWhole) {
    // Ties the builder to the literal above, so the cases below may use either as a well-formed
    // starting point.
    ASSERT_EQ(kBatterie, ProgrammierSMS(QString(), QString(),
                                        satz("02F400", "0000") + satz("02F800", "00000000131226") +
                                            satz("011B01", "00")));
    {
        ProgrammedSensor s(1234, QStringLiteral("491711234567"));
        EXPECT_TRUE(s.empfangeDaten(kBatterie));
        EXPECT_TRUE(s.fehler().isEmpty()) << s.fehler().join('|').toStdString();
        // Eleven cells from 02F4 to 02FE: two written by the first record, 02F6 and 02F7 untouched
        // and still FF, then the seven of the second record.
        EXPECT_EQ(s.zellen(0x02F4, 11).toHex().toUpper(), QByteArray("0000FFFF00000000131226"));
        EXPECT_EQ(s.zelle(0x011B), 0x00);
        EXPECT_EQ(s.nachrichten(), 1);
        EXPECT_FALSE(s.berichtAngefordert());
    }

    struct Fall {
        const char *name;
        QString nutzdaten;
    };
    QString ohneTrenner = kBatterie;
    // Six characters of prefix and marker and fourteen of the first record come before it, so
    // position 20 is the first 0D.
    ohneTrenner.remove(20, 2);
    // Each case breaks one rule. Positions count hex characters, not bytes: position 8 is the
    // first address digit of the first record. The record at 03FF carries two bytes, so its second
    // would fall on 0400. The record announcing 09 bytes has only three after its type.
    const Fall faelle[] = {
        {"wrong checksum", QString(kBatterie).replace("B40D", "B50D")},
        {"last record of type 00",
         ProgrammierSMS({}, {}, satz("02F400", "0000") + satz("011B00", "00"))},
        {"type 01 before the last record",
         ProgrammierSMS({}, {}, satz("02F401", "0000") + satz("011B01", "00"))},
        {"record type 02", ProgrammierSMS({}, {}, satz("011B02", "00"))},
        {"separator missing", ohneTrenner},
        {"end byte missing", kBatterie.chopped(2)},
        {"bytes after the end", kBatterie + "00"},
        {"marker 5546", QString(kBatterie).replace(2, 4, "5546")},
        {"prefix 02", QString(kBatterie).replace(0, 2, "02")},
        {"header not ending with 00", QStringLiteral("01428501040501") + kBatterie.mid(2)},
        {"header cut short", QStringLiteral("0142850104")},
        {"record beyond the memory", ProgrammierSMS({}, {}, satz("03FF01", "0000"))},
        {"record longer than the message", QStringLiteral("015545") + "0902F400000000"},
        {"not hex", QString(kBatterie).replace(8, 1, "G")},
        {"odd length", kBatterie + "0"},
        {"empty", QString()},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ProgrammedSensor s(1234, QStringLiteral("491711234567"));
        EXPECT_FALSE(s.empfangeDaten(f.nutzdaten));
        EXPECT_EQ(s.fehler().size(), 1);
        // The whole memory must still be FF. With the wrong checksum in the second record, for
        // example, the sound first record must not have left its 0000 in 02F4 either.
        EXPECT_EQ(s.zellen(0, ProgrammedSensor::kZellen),
                  QByteArray(ProgrammedSensor::kZellen, char(0xFF)));
        EXPECT_EQ(s.nachrichten(), 0);
    }
}

TEST(ProgrammedSensor, ReportsTheHeaderAndTheCellsItWasProgrammedWith) {
    struct Fall {
        // The second byte holds two fields, one in each half: 85 gives diagnose 8 and bereiche 5.
        // The fourth byte is expected unchanged as mittel, such as 28 in the last case.
        const char *kopf;
        int diagnose, bereiche, takt, mittel, flags1, flags2;
        bool angefordert;
    };
    // Normal operation 10 V / 10 V, "Messtakt", 4 periods, weekdays, fetch;
    // diagnosis 60 min, "Dauertakt" at night, Dualix on channels B;
    // diagnosis 5 min, protection off, Dualix, SMS Mo/Mi/Fr, fetch.
    const Fall faelle[] = {
        {"428501040500", 8, 5, 0x01, 4, 0x00, 0x01, true},
        {"425582001800", 5, 5, 0x32, 0, 0x00, 0x80, false},
        {"421004283400", 1, 0, 0x14, 0x28, 0x04, 0x00, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.kopf);
        ProgrammedSensor s(1234, QStringLiteral("491711234567"));
        // One record of type 01 is enough to complete the message, as the header alone is under
        // test.
        ASSERT_TRUE(
            s.empfangeDaten(ProgrammierSMS({}, QLatin1String(f.kopf), satz("02C201", "00"))));
        const testsupport::OfficeInfoblock b = s.bericht();
        EXPECT_EQ(b.diagnose, f.diagnose);
        EXPECT_EQ(b.bereiche, f.bereiche);
        EXPECT_EQ(b.takt, f.takt);
        EXPECT_EQ(b.mittel, f.mittel);
        EXPECT_EQ(b.flags1, f.flags1);
        EXPECT_EQ(b.flags2, f.flags2);
        EXPECT_EQ(s.berichtAngefordert(), f.angefordert);
    }

    // Cells: cycle lists, times, numbers and the acceptance switches, the
    // registration and the battery date go into their fields as stored.
    ProgrammedSensor s(1234, QStringLiteral("491711234567"));
    ASSERT_TRUE(s.empfangeDaten(
        ProgrammierSMS({}, {},
                       satz("020000", "0715FF") + satz("022000", "1022FF") +
                           satz("024000", "07591359FFFF") + satz("026000", "0814FFFF") +
                           satz("032000", "1501712FFF") + satz("036000", "0512345FFFFF") +
                           satz("011A00", "01") + satz("02C200", "01050001020000030412000104") +
                           satz("02F800", "00000000131226") + satz("011901", "00"))));
    // A second message to the same sensor, without a header: here the report is requested through
    // cell 0118. The cells of the first message must survive it, since the report is read only
    // afterwards.
    ASSERT_TRUE(s.empfangeDaten(ProgrammierSMS({}, {}, satz("011801", "01"))));
    EXPECT_TRUE(s.berichtAngefordert());
    const testsupport::OfficeInfoblock b = s.bericht();
    EXPECT_EQ(b.a1 + b.a2 + b.b1 + b.b2, QStringLiteral("07151022"));
    EXPECT_EQ(b.messzeiten.mid(0, 3), QStringList({"0759", "1359", "FFFF"}));
    EXPECT_EQ(b.sendezeiten.first(), QStringLiteral("0814"));
    // The record wrote five bytes, 1501712FFF; the remaining six digits come from cells never
    // written, which read FF.
    EXPECT_EQ(testsupport::nummernSlot(b.ziele[2], 16), QStringLiteral("1501712FFFFFFFFF"));
    EXPECT_EQ(testsupport::nummernSlot(b.ziele[0], 16), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(testsupport::nummernSlot(b.mobile[0], 16), QStringLiteral("0512345FFFFFFFFF"));
    EXPECT_EQ(b.flags1, 0x02);  // any office number, special mobiles only
    // The thirteen bytes from 02C0 are split in order: three here, eight for start and end, then
    // one each for rate and channel.
    EXPECT_EQ(b.r0 + b.regDiff + b.r1, QStringLiteral("010500"));
    EXPECT_EQ(b.regStart + b.regEnd, QStringLiteral("0102000003041200"));
    EXPECT_EQ(b.regRate, 0x01);
    EXPECT_EQ(b.regKanal, 0x04);
    EXPECT_EQ(b.batterieWechsel, QStringLiteral("131226"));
    EXPECT_EQ(b.text().size(), 274);
}
