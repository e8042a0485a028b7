// The office-info block: the sensor's programming record, firmware text,
// battery change date and add-on flags, in both slot widths.
#include "SduTestUtil.h"

#include "programming/records/tests/RegistrierungsFaelle.h"
#include "sitedb/Meldungen.h"
#include "testsupport/ZweistelligeJahre.h"

using namespace sdutest;

namespace {

// Builds an office-info SDU field by field from an OfficeInfoblock, passes it to
// Dekodiere_SDUOfficeInfo and reads the resulting rows of VL_PGM and Sensoren back by SQL. Tests
// start from the block of beispiel(), change the fields under test and let vergleiche() check the
// columns of interest. Within a table of cases the database lives on, so a later case meets the
// sensor and record an earlier one stored and also shows that old values are overwritten; where a
// fresh start matters, the case deletes the rows first. The sensor flags in memory and the
// messages shown are checked beside the rows, as they have to agree with what was stored.
class OfficeInfoTest : public SduTest {
protected:
    // DbSpalten outlives the single test, and one test switches a column off. Both flags are set
    // back here, or later tests would run with that column still taken as absent.
    void TearDown() override {
        DbSpalten.bDBHat_bIsNA = true;
        DbSpalten.bDBHat_bIsSMSSpare = true;
        SduTest::TearDown();
    }

    // True means the block was stored, false that the database refused it. Tests that look at the
    // rows alone drop the result.
    bool dekodiere(const OfficeInfoblock &b) { return Dekodiere_SDUOfficeInfo(sdu(b.text())); }

    // Takes the record with the lowest ID. That is enough while one sensor is decoded, because its
    // record is edited in place and not added a second time.
    QVariantMap pgm() { return zeile(QStringLiteral("SELECT * FROM VL_PGM ORDER BY ID LIMIT 1")); }
    QVariantMap sensor() {
        return zeile(QStringLiteral("SELECT * FROM Sensoren WHERE Serial = 1234"));
    }
};

// The common starting block; its serial stays at the builder's default, which the decoder reads as
// 1234. The number slots mix plain entries with count bytes given by hand, so that releases and
// unusable counts are covered together.
OfficeInfoblock beispiel() {
    OfficeInfoblock b;
    b.firmware = QStringLiteral("020315");
    // The first slot goes to GSM_Service, so the index of the others equals the number in
    // GSM_Ziel1 to GSM_Ziel3. A count of -1 lets the builder send the number of digits.
    b.ziele[0] = {QStringLiteral("491722270333"), -1};
    b.ziele[1] = {QStringLiteral("4930123456"), -1};
    // 0x1B is 0x10 + 11: eleven digits with the bit that withholds the release, hence GSM_bSenden2
    // 0. The 0x07 below is seven digits without that bit, hence GSM_bSenden3 -1.
    b.ziele[2] = {QStringLiteral("01711234567"), 0x1B};
    b.ziele[3] = {QStringLiteral("0301234"), 0x07};
    b.mobile[0] = {QStringLiteral("01711111111"), -1};
    b.mobile[1] = {QString(), 0};
    // 0x11 is 17 for a mobile slot, more than is accepted, so the number is stored empty although
    // digits are in the slot.
    b.mobile[2] = {QStringLiteral("0123"), 0x11};
    b.mobile[3] = {QStringLiteral("0160123"), -1};
    b.flags1 = 0x07;
    b.diagnose = 8;
    b.bereiche = 0x09;
    b.takt = 0x13;
    b.mittel = 6;
    b.flags2 = 0x81;
    // TaktAus is B1 - A1 = 10 and TaktEin is A2 - B1 = 10. The cycle A2 - A1 = 20 then turns the 6
    // of mittel into MMittel 6 x 20 / 60 = 2.
    b.a1 = QStringLiteral("00"), b.a2 = QStringLiteral("20"), b.b1 = QStringLiteral("10"),
    b.b2 = QStringLiteral("30");
    // Times are sent as HHMM, one minute before the time meant: 1359 is stored as 14:00.
    b.messzeiten = {QStringLiteral("1359"), QStringLiteral("0559")};
    b.funkzeiten = {QStringLiteral("0729"), QStringLiteral("1229"), QStringLiteral("2359")};
    // This one fills FZeit1, while the list above fills FZeit2 onwards; FZeiten is 3, the length
    // of that list.
    b.sendezeiten = {QStringLiteral("0859")};
    b.r0 = QStringLiteral("00"), b.regDiff = QStringLiteral("05"), b.r1 = QStringLiteral("01");
    // DDMMHHMM without a year. The start gets a minute added, the end is taken as it stands.
    b.regStart = QStringLiteral("15031230");
    b.regEnd = QStringLiteral("16031300");
    b.regRate = 2, b.regKanal = 0x11, b.r2 = 1;
    b.batterieWechsel = QStringLiteral("150304");
    return b;
}

// Checks just the columns named in soll; others may hold anything. Values are compared as text, so
// the number 2 matches whatever type the column returns, and yes/no columns have to be written as
// -1 and 0.
void vergleiche(const QVariantMap &ist, const QVariantMap &soll) {
    for (auto it = soll.cbegin(); it != soll.cend(); ++it) {
        // A null expectation has a branch of its own because toString() gives an empty text for
        // NULL as well as for an empty column; GSM_Mobil2 is expected empty, GSM_Mobil5 NULL.
        if (it.value().isNull())
            EXPECT_TRUE(ist.value(it.key()).isNull())
                << it.key().toStdString() << ": " << ist.value(it.key()).toString().toStdString();
        else
            EXPECT_EQ(ist.value(it.key()).toString(), it.value().toString())
                << it.key().toStdString();
    }
}

// Stands for SQL NULL in the tables of expected values.
const QVariant kNull;

TEST_F(OfficeInfoTest, WideSlotsFillTheWholeProgrammingRecord) {
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("Serial"), 1234}, {QStringLiteral("VD"), -1}});
    // The flag in memory is set to match the VD column, so that the test can see the decoder clear
    // both.
    sensorKanalFlags().bSensorVD.set(1234, true);
    EXPECT_TRUE(dekodiere(beispiel()));

    EXPECT_TRUE(meldungen().isEmpty());
    // Dates beginning with 1899-12-30 are bare times of day, that day being day zero. FZeit4 was
    // sent as 2359, and the added minute carries it to midnight of the next day.
    vergleiche(pgm(), {
                          {"PgmDatum", "2024-03-20 02:01:01"},
                          {"GSM_Service", "491722270333"},
                          {"GSM_Ziel1", "4930123456"},
                          {"GSM_Ziel2", "01711234567"},
                          {"GSM_Ziel3", "0301234"},
                          {"GSM_bSenden2", 0},
                          {"GSM_bSenden3", -1},
                          {"GSM_Mobil1", "01711111111"},
                          {"GSM_Mobil2", ""},
                          {"GSM_Mobil3", ""},
                          {"GSM_Mobil4", "0160123"},
                          {"GSM_Mobil5", kNull},
                          {"GSM_bAllMobil", -1},
                          {"GSM_bAllOffice", -1},
                          {"MR1", 2},
                          {"MR2", 3},
                          {"MZeiten", 2},
                          {"MZeit1", "1899-12-30 14:00:00"},
                          {"MZeit2", "1899-12-30 06:00:00"},
                          {"MZeit3", kNull},
                          {"MZeit4", kNull},
                          {"FZeiten", 3},
                          {"FZeit1", "1899-12-30 09:00:00"},
                          {"FZeit2", "1899-12-30 07:30:00"},
                          {"FZeit3", "1899-12-30 12:30:00"},
                          {"FZeit4", "1899-12-31 00:00:00"},
                          {"FZeit5", kNull},
                          {"FDiagnose", 0},
                          {"FbWorkDay", -1},
                          {"TaktMode", 2},
                          {"TaktEin", 10},
                          {"TaktAus", 10},
                          {"MMittel", 2},
                          {"TaktDiff", 0},
                          {"RegRate", 2},
                          {"RegMode", 6},
                          {"RegDiff", 5},
                          {"RegKanal", 0x11},
                          {"RegStart", "2000-03-15 12:31:00"},
                          {"RegEnd", "2000-03-16 13:00:00"},
                          {"DX_bIsDefB", 0},
                          {"bIsNA", -1},
                          {"bIsSMSSpare", -1},
                      });
    // The part of Software after the colon is the block's firmware date. With the add-on
    // recognised, DX is set and VD cleared.
    vergleiche(
        sensor(),
        {{"Software", "990629:020315"}, {"BattNew", "2004-03-15 00:00:00"}, {"DX", -1}, {"VD", 0}});
    // The cached flags have to follow the columns, DX set and VD gone.
    EXPECT_TRUE(sensorKanalFlags().bSensorDualix(1234));
    EXPECT_FALSE(sensorKanalFlags().bSensorVD(1234));
    // Reported to the caller, who refreshes the table after its commit.
    EXPECT_EQ(dienste.count(QStringLiteral("refreshData")), 0);
}

// With the older layout, numbers, times and flags have to come out right from shifted positions,
// and the sensor's VD must survive because no add-on is recognised.
TEST_F(OfficeInfoTest, NarrowSlotsOfOlderFirmware) {
    OfficeInfoblock b = beispiel();
    b.firmware =
        QStringLiteral("991101");  // 19991101: 14-character slots, no add-on, R1 not read, no merge
    b.ziele[0] = {QStringLiteral("491722270333"), -1};
    // Twelve digits are the most a 14-character slot holds after its two-character count, so this
    // number fills the slot to the end.
    b.mobile[3] = {QStringLiteral("016012345678"), -1};
    ASSERT_EQ(b.breite(), 14);
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("Serial"), 1234}, {QStringLiteral("VD"), -1}});
    sensorKanalFlags().bSensorVD.set(1234, true);
    // Belongs to the sensor just inserted, the first row of its table. The stored RegMode 4 is
    // there to show that this firmware date does not merge it.
    db.insert(QStringLiteral("VL_PGM"),
              {{QStringLiteral("VL_ID"), 1}, {QStringLiteral("RegMode"), 4}});

    dekodiere(b);

    vergleiche(pgm(),
               {
                   {"GSM_Service", "491722270333"},
                   {"GSM_Ziel3", "0301234"},
                   {"GSM_Mobil1", "01711111111"},
                   {"GSM_Mobil4", "016012345678"},
                   {"MR1", 2},
                   {"TaktMode", 2},
                   {"MZeiten", 2},
                   {"MZeit1", "1899-12-30 14:00:00"},
                   {"FZeit1", "1899-12-30 09:00:00"},
                   {"RegStart", "2000-03-15 12:31:00"},
                   {"RegMode", 0},  // R1 not read: R2 goes with it; the stored 4 is not merged
                   {"DX_bIsDefB", 0},
               });
    // DX stays 0 and VD keeps its -1: VD is cleared together with setting the add-on, not by each
    // block.
    vergleiche(
        sensor(),
        {{"Software", "990629:991101"}, {"BattNew", "2004-03-15 00:00:00"}, {"DX", 0}, {"VD", -1}});
    EXPECT_FALSE(sensorKanalFlags().bSensorDualix(1234));
    EXPECT_TRUE(sensorKanalFlags().bSensorVD(1234));
}

// Each threshold is tested with the dates on both sides of it: 16-character slots from 011206, the
// add-on from 010428, R1 from 991102. The fields read back lie behind number slots, so a wrong
// width would shift them and spoil their values.
TEST_F(OfficeInfoTest, FirmwareDateSelectsSlotWidthAddOnAndRegistration) {
    struct Fall {
        const char *firmware;
        int breite;
        bool dualix;
        int regMode;  // R0 0, R1 1, R2 0 sent
    };
    const Fall faelle[] = {
        {"011206", 16, true, 2},  // 6 December 2001
        {"011205", 14, true, 2},  // 5 December 2001
        {"010428", 14, true, 2},  {"010427", 14, false, 2},
        {"991102", 14, false, 2}, {"991101", 14, false, 0},  // R1 not read
        {"991031", 14, false, 0},  // R1 not read; merged with no stored value
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.firmware);
        // The oldest firmware merges RegMode with the stored value, so a record left by the case
        // before would change the result.
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM VL_PGM")));
        OfficeInfoblock b = beispiel();
        b.firmware = QLatin1String(f.firmware);
        b.takt = 0x10;
        b.r0 = QStringLiteral("00"), b.r1 = QStringLiteral("01"), b.r2 = 0;
        EXPECT_EQ(b.breite(), f.breite);
        dekodiere(b);
        const QVariantMap p = pgm();
        EXPECT_EQ(p.value("GSM_Mobil1").toString(), QStringLiteral("01711111111"));
        EXPECT_EQ(p.value("GSM_Mobil4").toString(), QStringLiteral("0160123"));
        EXPECT_EQ(p.value("MZeiten").toInt(), 2);
        EXPECT_EQ(p.value("RegStart").toString(), QStringLiteral("2000-03-15 12:31:00"));
        EXPECT_EQ(p.value("RegMode").toInt(), f.regMode);
        // The sensor row is kept between cases. Going from 010428 to 010427 therefore also shows
        // that a DX set earlier is cleared again, in the column and in the cache.
        EXPECT_EQ(sensor().value("DX").toInt() != 0, f.dualix);
        EXPECT_EQ(sensorKanalFlags().bSensorDualix(1234), f.dualix);
    }
}

// Office slots carry a release bit, 0x10, in the count byte; mobile slots use the same bit as part
// of the count. So 0x10 means no digits for an office slot and 16 characters for a mobile one.
TEST_F(OfficeInfoTest, NumberSlots) {
    struct Fall {
        const char *name;
        // mobil2 is there for its count byte, which directly follows the digits of mobil1 and is
        // read along with them when the count of mobil1 is 16.
        OfficeInfoblock::Nummer ziel2, mobil1, mobil2;
        const char *gsmZiel2;
        int senden2;
        const char *gsmMobil1;
    };
    // An office slot without a usable number is never released in these cases: 0x20 lacks the
    // withholding bit and still gives GSM_bSenden2 0.
    const Fall faelle[] = {
        {"count 1B: 11 digits, no release",
         {"01711234567", 0x1B},
         {"0171", -1},
         {"0172", -1},
         "01711234567",
         0,
         "0171"},
        {"count 0B: 11 digits, released",
         {"01711234567", 0x0B},
         {"0171", -1},
         {"0172", -1},
         "01711234567",
         -1,
         "0171"},
        {"count FF: no number, no release",
         {"01711234567", 0xFF},
         {"0171", -1},
         {"0172", -1},
         "",
         0,
         "0171"},
        {"count 20: no number", {"01711234567", 0x20}, {"0171", -1}, {"0172", -1}, "", 0, "0171"},
        {"count 10: no digits, no release",
         {"01711234567", 0x10},
         {"0171", -1},
         {"0172", -1},
         "",
         0,
         "0171"},
        {"mobile count 11: no number", {"0", -1}, {"01711234567", 0x11}, {"0172", -1}, "0", -1, ""},
        // 16 characters: the 14 digits of the slot and the next slot's count byte.
        {"mobile count 10: 16 characters",
         {"0", -1},
         {"01234567890123", 0x10},
         {"0172", -1},
         "0",
         -1,
         "0123456789012304"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        OfficeInfoblock b = beispiel();
        b.ziele[2] = f.ziel2;
        b.mobile[0] = f.mobil1;
        b.mobile[1] = f.mobil2;
        dekodiere(b);
        const QVariantMap p = pgm();
        EXPECT_EQ(p.value("GSM_Ziel2").toString(), QLatin1String(f.gsmZiel2));
        EXPECT_EQ(p.value("GSM_bSenden2").toInt(), f.senden2);
        EXPECT_EQ(p.value("GSM_Mobil1").toString(), QLatin1String(f.gsmMobil1));
    }
}

// Each row sets the four bytes and lists the six columns they decide. The cases share one record,
// so a column has to be written back to 0 when its bit is gone.
TEST_F(OfficeInfoTest, SettingsBytes) {
    struct Fall {
        const char *name;
        int flags1, diagnose, bereiche, takt;
        int fDiagnose, mr1, mr2, taktMode, smsSpare, dxIsDefB;
    };
    // The range pairs 00 and 11 give 1 and 0. FDiagnose keeps codes 1 to 3, moves 5 and 6 down to
    // 4 and 5 and takes 4 and 8 as 0; bIsSMSSpare needs such a normal code together with 0x04 in
    // flags1. TaktMode equals the number of low bits set: 01 gives 1, 13 gives 2, 07 gives 3.
    // DX_bIsDefB needs 0x10 and 0x20 together.
    const Fall faelle[] = {
        {"ranges 09", 0, 8, 0x09, 0, 0, 2, 3, 0, 0, 0},
        {"ranges 0F", 0, 8, 0x0F, 0, 0, 0, 0, 0, 0, 0},
        {"ranges 06", 0, 8, 0x06, 0, 0, 3, 2, 0, 0, 0},
        {"diagnosis 1", 0x04, 1, 0, 0, 1, 1, 1, 0, 0, 0},
        {"diagnosis 2", 0x04, 2, 0, 0, 2, 1, 1, 0, 0, 0},
        {"diagnosis 3", 0x04, 3, 0, 0, 3, 1, 1, 0, 0, 0},
        {"diagnosis 5", 0x04, 5, 0, 0, 4, 1, 1, 0, 0, 0},
        {"diagnosis 6", 0x04, 6, 0, 0, 5, 1, 1, 0, 0, 0},
        {"diagnosis 4 is normal", 0x04, 4, 0, 0, 0, 1, 1, 0, -1, 0},
        {"diagnosis 8 is normal", 0x04, 8, 0, 0, 0, 1, 1, 0, -1, 0},
        {"clocking 13", 0, 8, 0, 0x13, 0, 1, 1, 2, 0, 0},
        {"clocking 07", 0, 8, 0, 0x07, 0, 1, 1, 3, 0, 0},
        {"clocking 01", 0, 8, 0, 0x01, 0, 1, 1, 1, 0, 0},
        {"clocking 30", 0, 8, 0, 0x30, 0, 1, 1, 0, 0, -1},
        {"clocking 20", 0, 8, 0, 0x20, 0, 1, 1, 0, 0, 0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        OfficeInfoblock b = beispiel();
        b.flags1 = f.flags1, b.diagnose = f.diagnose, b.bereiche = f.bereiche, b.takt = f.takt;
        dekodiere(b);
        vergleiche(pgm(), {{"FDiagnose", f.fDiagnose},
                           {"MR1", f.mr1},
                           {"MR2", f.mr2},
                           {"TaktMode", f.taktMode},
                           {"bIsSMSSpare", f.smsSpare},
                           {"DX_bIsDefB", f.dxIsDefB}});
    }
}

// TaktAus is B1 - A1, TaktEin is A2 - B1 and TaktDiff is A1. MMittel is mittel x (A2 - A1) / 60,
// where a cycle below 10 is doubled first and halves are rounded to the even number.
TEST_F(OfficeInfoTest, ClockingListsAndAveraging) {
    struct Fall {
        const char *a1, *a2, *b1, *b2;
        int mittel;
        int taktAus, taktEin, mMittel, taktDiff;
    };
    // An A2 of FF counts as 60, so the second row gets TaktEin 60 - 5 = 55. In the last row 255 x
    // 99 = 25245 still fits 16 bits and gives 420.75, rounded to 421.
    const Fall faelle[] = {
        {"00", "20", "10", "30", 6, 10, 10, 2, 0},
        {"00", "FF", "05", "00", 0, 5, 55, 0, 0},
        {"07", "12", "09", "00", 6, 2, 3, 1, 7},  // cycle 5 doubled to 10
        {"00", "09", "04", "00", 6, 4, 5, 2, 0},  // cycle 9 doubled to 18: 6 x 18 / 60 = 1.8 -> 2
        {"00", "10", "05", "00", 6, 5, 5, 1, 0},  // cycle 10 stays: 6 x 10 / 60 = 1
        {"00", "20", "10", "30", 3, 10, 10, 1, 0},
        {"00", "05", "00", "00", 9, 0, 5, 2, 0},   // 9 x 10 / 60 = 1.5 -> 2
        {"00", "05", "00", "00", 15, 0, 5, 2, 0},  // 15 x 10 / 60 = 2.5 -> 2
        {"00", "99", "00", "00", 255, 0, 99, 421, 0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(f.a1, f.a2, f.b1, f.b2)
                         .arg(f.mittel)
                         .toStdString());
        OfficeInfoblock b = beispiel();
        b.a1 = QLatin1String(f.a1), b.a2 = QLatin1String(f.a2), b.b1 = QLatin1String(f.b1),
        b.b2 = QLatin1String(f.b2);
        b.mittel = f.mittel;
        dekodiere(b);
        vergleiche(pgm(), {{"TaktAus", f.taktAus},
                           {"TaktEin", f.taktEin},
                           {"MMittel", f.mMittel},
                           {"TaktDiff", f.taktDiff}});
    }
    EXPECT_TRUE(meldungen().isEmpty());
}

// A cycle of 0 - 99 = -99 is below 10 and so is doubled to -198; times 255 that is -50490, beyond
// the lower limit of -32768. The block is then given up with message 21 naming the serial.
TEST_F(OfficeInfoTest, AveragingProductBeyond16BitsIsReported) {
    OfficeInfoblock b = beispiel();
    b.a1 = QStringLiteral("99"), b.a2 = QStringLiteral("00"),
    b.b1 = QStringLiteral("00");  // cycle -198
    b.mittel = 0xFF;
    dekodiere(b);
    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(21, einschub(QStringLiteral("001234"))).text});
    // The failure must not leave a sensor row behind for a serial that was unknown before.
    EXPECT_EQ(anzahl("VL_PGM"), 0);
    EXPECT_EQ(anzahl("Sensoren"), 0);
}

// A list ends at the first entry with minute 0 or with FF, so a time on the full hour is sent as
// minute 59 of the hour before. MZeiten counts the valid entries, even those beyond the four that
// have a column.
TEST_F(OfficeInfoTest, TimeLists) {
    struct Fall {
        const char *name;
        QStringList mess;
        QStringList sende;
        int mZeiten;
        QVariantList mZeit;
        QVariant fZeit1;
    };
    // Stored in FZeit1 when the block has no sending time; one second past midnight differs from
    // the midnights a real entry can give.
    const QString leer = QStringLiteral("1899-12-30 00:00:01");
    const Fall faelle[] = {
        {"two times",
         {"1359", "0559"},
         {"0859"},
         2,
         {"1899-12-30 14:00:00", "1899-12-30 06:00:00", kNull, kNull},
         "1899-12-30 09:00:00"},
        {"minute 0 first",
         {"1400", "0559"},
         {"0859"},
         0,
         {kNull, kNull, kNull, kNull},
         "1899-12-30 09:00:00"},
        {"23:59 is midnight",
         {"2359"},
         {"FFFF"},
         1,
         {"1899-12-31 00:00:00", kNull, kNull, kNull},
         leer},
        {"minute 0 ends the list",
         {"0559", "1400", "1259"},
         {"1200"},
         1,
         {"1899-12-30 06:00:00", kNull, kNull, kNull},
         leer},
        {"FF ends the list",
         {"0001", "FF01", "1259"},
         {"0001"},
         1,
         {"1899-12-30 00:02:00", kNull, kNull, kNull},
         "1899-12-30 00:02:00"},
        {"seven times, four kept",
         {"0059", "0159", "0259", "0359", "0459", "0559", "0659"},
         {"0859"},
         7,
         {"1899-12-30 01:00:00", "1899-12-30 02:00:00", "1899-12-30 03:00:00",
          "1899-12-30 04:00:00"},
         "1899-12-30 09:00:00"},
        {"hour 25 runs into the next day",
         {"2530"},
         {"0859"},
         1,
         {"1899-12-31 01:31:00", kNull, kNull, kNull},
         "1899-12-30 09:00:00"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        OfficeInfoblock b = beispiel();
        b.messzeiten = f.mess;
        b.sendezeiten = f.sende;
        dekodiere(b);
        const QVariantMap p = pgm();
        EXPECT_EQ(p.value("MZeiten").toInt(), f.mZeiten);
        // Unused columns have to be NULL again, also where the case before filled them: the second
        // case finds the two times of the first in the record.
        vergleiche(p, {{"MZeit1", f.mZeit[0]},
                       {"MZeit2", f.mZeit[1]},
                       {"MZeit3", f.mZeit[2]},
                       {"MZeit4", f.mZeit[3]},
                       {"FZeit1", f.fZeit1}});
    }
}

// RegMode is made up of bits: 1 from R0, 2 from R1 and 4 from R2, the last kept only together with
// 2. Firmware 991031 does not read R1, lets R2 set it and merges the stored value.
TEST_F(OfficeInfoTest, RegistrationTimesAndState) {
    struct Fall {
        const char *name;
        const char *firmware;
        const char *r0, *r1;
        int r2;
        QVariant gespeichert;  // RegMode stored before (Null: no record)
        const char *start, *ende;
        int regMode, regRate, regDiff, regKanal;
        const char *regStart, *regEnd;
    };
    const char *heute = "2024-03-20 00:00:00";
    // Stored 9 with R2 gives 14: the 8 is kept, 2 and 4 are added, and the 1 goes as R0 is 0.
    // Stored 8 with R0 05 would be 13, but 4 without 2 is dropped, leaving 9. Fields out of range
    // fall back to their lowest value, so 00132561 is 01.01 00:00, plus a minute for the start; a
    // day the month lacks gives today at midnight, without the minute.
    const Fall faelle[] = {
        {"R0 1 wins", "020315", "01", "01", 1, kNull, "15031230", "16031300", 1, 2, 5, 0x11,
         "2000-03-15 12:31:00", "2000-03-16 13:00:00"},
        {"R1 and R2", "020315", "00", "01", 1, kNull, "15031230", "16031300", 6, 2, 5, 0x11,
         "2000-03-15 12:31:00", "2000-03-16 13:00:00"},
        {"R2 without R1", "020315", "00", "00", 1, kNull, "15031230", "16031300", 0, 2, 5, 0x11,
         "2000-03-15 12:31:00", "2000-03-16 13:00:00"},
        {"old firmware: R2 sets R1", "991031", "00", "00", 1, kNull, "15031230", "16031300", 6, 2,
         5, 0x11, "2000-03-15 12:31:00", "2000-03-16 13:00:00"},
        {"old firmware: merged with the stored value", "991031", "00", "00", 1, 9, "15031230",
         "16031300", 14, 2, 5, 0x11, "2000-03-15 12:31:00", "2000-03-16 13:00:00"},
        {"old firmware: bit 2 goes without bit 1", "991031", "05", "00", 0, 8, "15031230",
         "16031300", 9, 2, 5, 0x11, "2000-03-15 12:31:00", "2000-03-16 13:00:00"},
        {"R0 12 resets the registration", "020315", "12", "00", 0, kNull, "15031230", "16031300", 0,
         1, 0, 1, heute, heute},
        {"values out of range", "020315", "00", "00", 0, kNull, "00132561", "00132561", 0, 2, 5,
         0x11, "2000-01-01 00:01:00", "2000-01-01 00:00:00"},
        {"a day the month lacks gives today", "020315", "00", "00", 0, kNull, "31020800",
         "30020800", 0, 2, 5, 0x11, heute, heute},
        {"the added minute crosses the year", "020315", "00", "00", 0, kNull, "31122359",
         "31122359", 0, 2, 5, 0x11, "2000-01-01 00:00:00", "2000-12-31 23:59:00"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM VL_PGM")));
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM Sensoren")));
        const qint32 id = db.addSensor(1234, sender());
        // With a null the record is left out altogether, so the decoder has to create it;
        // otherwise it finds one belonging to the sensor.
        if (!f.gespeichert.isNull())
            db.insert(QStringLiteral("VL_PGM"),
                      {{QStringLiteral("VL_ID"), id}, {QStringLiteral("RegMode"), f.gespeichert}});
        OfficeInfoblock b = beispiel();
        b.firmware = QLatin1String(f.firmware);
        b.r0 = QLatin1String(f.r0), b.r1 = QLatin1String(f.r1), b.r2 = f.r2;
        b.regStart = QLatin1String(f.start), b.regEnd = QLatin1String(f.ende);
        dekodiere(b);
        vergleiche(pgm(), {{"RegMode", f.regMode},
                           {"RegRate", f.regRate},
                           {"RegDiff", f.regDiff},
                           {"RegKanal", f.regKanal},
                           {"RegStart", f.regStart},
                           {"RegEnd", f.regEnd}});
        EXPECT_EQ(anzahl("VL_PGM"), 1);
    }
}

// The start a sensor reports (the minute before it) is counted in the
// calendar of the year the registration runs in from the day of receipt, as
// the programming tabs count it: 28.02 23:59 starts on 01.03 in a common
// year and on 29.02 in a leap year. Stored in the year 2000 like the end,
// which is the cell as it stands.
TEST_F(OfficeInfoTest, RegistrationStartInTheCalendarOfItsYear) {
    // Turns a date beginning DD.MM and a time HH:MM into the stored form. The year 2000 is a leap
    // year, so 29.02 can be stored as well.
    const auto gespeichert = [](const char *datum, const char *zeit) {
        const QString d = QLatin1String(datum);
        return QStringLiteral("2000-%1-%2 %3:00").arg(d.mid(3, 2), d.left(2), QLatin1String(zeit));
    };
    // The same date and time as the eight digits DDMMHHMM of the block.
    const auto zelle = [](const char *datum, const char *zeit) {
        const QString d = QLatin1String(datum), z = QLatin1String(zeit);
        return d.left(2) + d.mid(3, 2) + z.left(2) + z.mid(3, 2);
    };
    for (const regfaelle::Fall &f : regfaelle::kFaelle) {
        SCOPED_TRACE(regfaelle::name(f));
        // The day of receipt decides which year's calendar applies, so the clock has to be set
        // before the block is decoded.
        jetzt.set(QDateTime(f.heute, QTime(10, 0)));
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM VL_PGM")));
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM Sensoren")));
        db.addSensor(1234, sender());
        OfficeInfoblock b = beispiel();
        b.regStart = QLatin1String(f.startZelle);
        b.regEnd = zelle(f.endDatum, f.endZeit);
        ASSERT_TRUE(dekodiere(b));
        const QVariantMap p = pgm();
        EXPECT_EQ(p.value("RegStart").toString(), gespeichert(f.startDatum, f.startZeit));
        EXPECT_EQ(p.value("RegEnd").toString(), gespeichert(f.endDatum, f.endZeit));
    }
}

// Day and month may lie outside the calendar and are counted on from there: day 00 of January 2004
// is 31.12.2003, month 13 of 2004 is January 2005. FF counts as 0, so FFFFFF is day 0 of month 0
// of 2000, which is 30.11.1999.
TEST_F(OfficeInfoTest, BatteryChangeDate) {
    const struct {
        const char *feld, *datum;
    } faelle[] = {
        {"150304", "2004-03-15 00:00:00"}, {"150398", "1998-03-15 00:00:00"},
        {"010129", "2029-01-01 00:00:00"}, {"010130", "2030-01-01 00:00:00"},
        {"000104", "2003-12-31 00:00:00"}, {"311304", "2005-01-31 00:00:00"},
        {"FFFFFF", "1999-11-30 00:00:00"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.feld);
        OfficeInfoblock b = beispiel();
        b.batterieWechsel = QLatin1String(f.feld);
        dekodiere(b);
        EXPECT_EQ(sensor().value("BattNew").toString(), QLatin1String(f.datum));
    }
}

// The battery change date comes as DDMMYY; the office's own battery reset
// writes its today so, and the next settings report brings it back. The
// year is read around the program's today, so a change from 2030 on is not
// dated in the last century.
TEST_F(OfficeInfoTest, BatteryChangeYearIsReadAroundToday) {
    db.addSensor(1234, sender());
    for (const testsupport::ZweistelligesJahr &j : testsupport::zweistelligeJahre()) {
        SCOPED_TRACE(j.name());
        jetzt.set(QDateTime(j.heute, QTime(10, 0)));
        OfficeInfoblock b = beispiel();
        // 15 March with the two year digits of the case, so the century is the only thing the
        // decoder has to find.
        b.batterieWechsel = QStringLiteral("1503") + j.ziffern();
        ASSERT_TRUE(dekodiere(b));
        EXPECT_EQ(sensor().value("BattNew").toString(),
                  QStringLiteral("%1-03-15 00:00:00").arg(j.erwartet));
    }
    EXPECT_TRUE(meldungen().isEmpty());
}

// The block brings four mobile numbers, so GSM_Mobil5 must keep its value, and the ID shows that
// the record was not replaced.
TEST_F(OfficeInfoTest, ExistingRecordIsEditedInPlace) {
    const qint32 id = db.addSensor(1234, sender());
    const qint32 pgmId =
        db.insert(QStringLiteral("VL_PGM"), {{QStringLiteral("VL_ID"), id},
                                             {QStringLiteral("GSM_Mobil5"), QStringLiteral("0999")},
                                             {QStringLiteral("MR1"), 0},
                                             {QStringLiteral("bIsNA"), 0}});
    // With the column reported as absent the decoder must not write it: bIsNA keeps the stored 0,
    // although this block otherwise gives -1.
    DbSpalten.bDBHat_bIsNA = false;
    dekodiere(beispiel());
    EXPECT_EQ(anzahl("VL_PGM"), 1);
    vergleiche(pgm(), {{"ID", pgmId},
                       {"VL_ID", id},
                       {"GSM_Mobil5", "0999"},
                       {"MR1", 2},
                       {"bIsNA", 0},
                       {"bIsSMSSpare", -1}});
}

// The decoder reports the stored block and leaves the table alone, a cell
// being edited or not: the table is read again after the commit around it.
TEST_F(OfficeInfoTest, TheDecoderReportsTheStoredBlockAndRefreshesNothing) {
    for (const bool bearbeitung : {false, true}) {
        SCOPED_TRACE(bearbeitung);
        dienste.gridEditActive = bearbeitung;
        EXPECT_TRUE(dekodiere(beispiel()));
        // The second pass decodes the same block again and still finds one record.
        EXPECT_EQ(anzahl("VL_PGM"), 1);
        EXPECT_EQ(dienste.count(QStringLiteral("refreshData")), 0);
    }
}

// Serials on both sides of 31000 and the largest six-digit one all have to reach the tables
// without a message. The flag in memory is asked for 30999 alone.
TEST_F(OfficeInfoTest, SerialsBeyondTheCachesAreStored) {
    for (const char *serial : {"030999", "031000", "999999"}) {
        SCOPED_TRACE(serial);
        OfficeInfoblock b = beispiel();
        b.serial = QLatin1String(serial);
        dekodiere(b);
        const QVariantMap s = zeile(QStringLiteral("SELECT ID, DX FROM Sensoren WHERE Serial = ?"),
                                    {QString::fromLatin1(serial).toInt()});
        EXPECT_EQ(s.value("DX").toInt(), -1);
        // The list with a single 2 shows that the sensor has exactly one record, linked by its own
        // ID.
        EXPECT_EQ(spalte(QStringLiteral("SELECT MR1 FROM VL_PGM WHERE VL_ID = ?"), {s.value("ID")}),
                  QVariantList{2});
    }
    EXPECT_TRUE(meldungen().isEmpty());
    EXPECT_TRUE(sensorKanalFlags().bSensorDualix(30999));
}

// A block of the wrong length is dropped without a message, one character short or two too long,
// whereas an unreadable serial is reported. None of them may store anything.
TEST_F(OfficeInfoTest, ShortBlocksAndBadSerials) {
    OfficeInfoblock b = beispiel();
    // Taken before the serial is changed, so in the first two cases the length is the only thing
    // wrong.
    const QString ganz = b.text();
    b.serial = QStringLiteral("0012 4");
    const struct {
        const char *name;
        QString block;
        QStringList meldungen;
    } faelle[] = {
        {"273 characters", ganz.left(273), {}},
        {"276 characters", ganz + QStringLiteral("00"), {}},
        {"serial with a blank",
         b.text(),
         {Meldung_Bauen(21, einschub(QStringLiteral("0012 4"))).text}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // Messages of the case before would otherwise be counted again.
        ui.clear();
        Dekodiere_SDUOfficeInfo(sdu(f.block));
        EXPECT_EQ(meldungen(), f.meldungen);
    }
    EXPECT_EQ(anzahl("VL_PGM"), 0);
    EXPECT_EQ(anzahl("Sensoren"), 0);
}

// Each case names the statement the database is to refuse. Serial 1234 is unknown and takes the
// inserting path, 4321 has a sensor and a record and takes the updating one. Whichever write
// fails, message 23 is expected and the earlier writes of the block must be gone.
TEST_F(OfficeInfoTest, BlockThatCannotBeStoredLeavesNothingBehind) {
    const qint32 id = db.insert(QStringLiteral("Sensoren"),
                                {{QStringLiteral("Serial"), 4321}, {QStringLiteral("VD"), -1}});
    db.insert(QStringLiteral("VL_PGM"),
              {{QStringLiteral("VL_ID"), id}, {QStringLiteral("MR1"), 0}});
    // Column and cache both start with VD set, so a change made to the cache before the failure
    // would show.
    sensorKanalFlags().bSensorVD.set(4321, true);
    erwarteNichtsGespeichert(
        {
            {"new sensor", "BEFORE INSERT ON Sensoren", "001234"},
            {"programming record of a new sensor", "BEFORE INSERT ON VL_PGM", "001234"},
            {"firmware text", "BEFORE UPDATE OF Software ON Sensoren", "004321"},
            {"programming record", "BEFORE UPDATE ON VL_PGM", "004321"},
            {"add-on flag", "BEFORE UPDATE OF DX ON Sensoren", "004321"},
        },
        23,
        [&](const QString &serial) {
            OfficeInfoblock b = beispiel();
            b.serial = serial;
            EXPECT_FALSE(dekodiere(b));
        },
        [&] {
            // The cache cannot be rolled back with the database, so the flags may change only once
            // the block's writes have succeeded.
            EXPECT_FALSE(sensorKanalFlags().bSensorDualix(4321));
            EXPECT_TRUE(sensorKanalFlags().bSensorVD(4321));
            EXPECT_EQ(dienste.count(QStringLiteral("refreshData")), 0);
        });
}

}  // namespace
