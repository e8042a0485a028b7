// The measurement block: raw reading, conversion, point values, mains state,
// the time stamp with its month correction, the add-on bits and the rules for
// serials from 19999 on; failures store nothing of the block.
#include "SduTestUtil.h"

#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"

using namespace sdutest;

namespace {

// Each test builds a Messblock, has it decoded and then reads the database tables, the message
// list and the send queue to see what came of it. The helpers create points tied to a sensor,
// decode one block and fetch the stored date.
class MessblockTest : public SduTest {
protected:
    // A point of a new object, assigned to `sensorId` through an MP_DFU row
    // with factors 100000 (values pass unchanged) and the given flags.
    qint32 punkt(qint32 sensorId, bool kanalB = false, bool kanalX = false) {
        // The counter is static, so it runs on over all calls and each area and point gets a
        // number of its own. It is raised while the area name is built, and the point then uses
        // the same number.
        static int n = 0;
        const qint32 so =
            db.addSchutzobjekt(db.addBereich(QStringLiteral("B%1").arg(++n)), QStringLiteral("L"));
        const qint32 mp = db.addMesspunkt(so, QString::number(n));
        // Both assignment flags follow the database convention used throughout these tests: -1 is
        // set, 0 is not set. With both flags off the row is the plain N assignment.
        db.insert(QStringLiteral("MP_DFU"), {{QStringLiteral("VL_ID"), sensorId},
                                             {QStringLiteral("MP_ID"), mp},
                                             {QStringLiteral("Kan1F"), 100000.0},
                                             {QStringLiteral("Kan2F"), 100000.0},
                                             {QStringLiteral("DX_B"), kanalB ? -1 : 0},
                                             {QStringLiteral("VD_X"), kanalX ? -1 : 0}});
        return mp;
    }

    // Enters the decoder at the level of a single block. Tests that need several blocks in one
    // message call Dekodiere_SDU instead.
    void dekodiere(const Messblock &m) { DekodiereSDU_Typ1(sdu(m.text())); }

    // Gives an empty text unless SensorMW holds exactly one row, so a caller must empty the table
    // before each block or an older reading would hide the result.
    QString datumDerMessung() {
        const QVariantList d = spalte(QStringLiteral("SELECT Datum FROM SensorMW"));
        return d.size() == 1 ? d[0].toString() : QString();
    }
};

// A reading in which every measured field differs, so a mix-up of two fields shows in the stored
// values. The serial is left at the default, which the tests expect to be 1234.
// StoresTheCalibratedReadingAndItsPointValues has the results worked out.
Messblock beispiel() {
    Messblock m;
    m.mwIndex = 0x0102;
    m.tag = 15, m.monat = 3, m.jahrCode = 24, m.stunde = 12, m.minute = 30;
    m.flags = 0x80 | 0x08 | 0x01;  // mains, channel 2 range 2, channel 1 range 1
    m.dc1E = 0x0100;
    m.ac1 = 0x0020;
    m.dc2E = 0x0200;
    m.ac2 = 0x0030;
    m.dc1A = 0x0080;
    m.dc2A = 0x8100;  // negative
    m.mikE = 0x01000;
    m.mikZ = 0x00100;
    m.mikA = 0x00300;
    return m;
}

// Follows one block through the conversion into SensorMW and on into MP_MW. Stored DC and AC
// values are the converted number times 10 with the range code of the channel in the last digit.
TEST_F(MessblockTest, StoresTheCalibratedReadingAndItsPointValues) {
    const qint32 sensor = db.addSensor(1234, sender());
    const qint32 mp = punkt(sensor);

    dekodiere(beispiel());

    EXPECT_TRUE(meldungen().isEmpty());
    const QVariantMap r = zeile(QStringLiteral("SELECT * FROM SensorMW"));
    EXPECT_EQ(r.value("Sensor_ID").toInt(), sensor);
    EXPECT_EQ(r.value("Datum").toString(), QStringLiteral("2014-03-15 12:30:00"));
    // 0100 hex is 256; 256 x 16 x 10 = 40960, and range code 1 makes it 40961.
    EXPECT_EQ(r.value("DC1E").toDouble(), 40961.0);  // 0100 hex x 16 x 10, range 1
    EXPECT_EQ(r.value("DC1A").toDouble(), 20481.0);
    EXPECT_EQ(r.value("DC2E").toDouble(), 81922.0);     // range 2
    // 81000 hex is 528384, less 1048575 gives -520191, times 10 is -5201910. For a negative value
    // the range code 2 is subtracted, giving -5201912, so the last digit still shows the range.
    EXPECT_EQ(r.value("DC2A").toDouble(), -5201912.0);  // 81000 hex - FFFFF hex, away from zero
    // The product is rounded before the multiplication by 10: 578 x 10 + 1 = 5781. Rounding
    // afterwards would let decimals run into the digit of the range code.
    EXPECT_EQ(r.value("AC1").toDouble(), 5781.0);       // 512 x 1.128 = 577.5 -> 578
    EXPECT_EQ(r.value("AC2").toDouble(), 8662.0);       // 768 x 1.128 = 866.3 -> 866
    EXPECT_EQ(r.value("MikE").toDouble(), 3840.0);      // 1000 hex - 100 hex
    // The zero value is taken off here too: 300 hex - 100 hex = 768 - 256 = 512. MikZ itself is
    // stored as it came.
    EXPECT_EQ(r.value("MikA").toDouble(), 512.0);
    EXPECT_EQ(r.value("MikZ").toDouble(), 256.0);
    // The flag byte is kept whole, range codes included: 80 + 08 + 01 hex = 89 hex.
    EXPECT_EQ(r.value("Modus").toInt(), 0x89);
    EXPECT_EQ(r.value("Netz").toInt(), -1);
    EXPECT_EQ(r.value("MWIndex").toInt(), 0x0102);

    const QVariantMap p = zeile(QStringLiteral("SELECT * FROM MP_MW"));
    EXPECT_EQ(p.value("MP_ID").toInt(), mp);
    EXPECT_EQ(p.value("Messtyp").toInt(), 2);
    EXPECT_EQ(p.value("Datum").toString(), QStringLiteral("2014-03-15 12:30:00"));
    // The factor 100000 lets the sensor value through unchanged, range digit included, so the
    // point values can be compared directly with those of SensorMW.
    EXPECT_DOUBLE_EQ(p.value("Kan1E").toDouble(), 40961.0);
    EXPECT_DOUBLE_EQ(p.value("Kan2A").toDouble(), -5201912.0);
    EXPECT_EQ(anzahl("MP_MW"), 1);
}

// Decoding runs on the main timer while the user works: what the user has
// selected must be exactly as it was afterwards, also when a block rewrites
// a sensor's phone or creates a sensor, and when the sensor feeds points.
TEST_F(MessblockTest, DecodingLeavesTheUsersSelectionAlone) {
    // The stored phone differs from sender() on purpose, so that decoding has to rewrite it.
    const qint32 sensor = db.addSensor(1234, QStringLiteral("0171 999"));
    punkt(sensor);
    punkt(sensor, true);
    sensorKanalFlags().bSensorDualix.set(1234, true);

    // A reference, not a copy: the values set below are the ones the decoder could overwrite.
    Selection &sel = auswahl();
    int n = 0;
    // Both lambdas raise the same counter, so each field gets a value different from the others. A
    // field that is overwritten, cleared or swapped with another then makes the comparison fail.
    auto zahl = [&n] { return ++n * 7; };
    auto text = [&n] { return QStringLiteral("gewählt %1").arg(++n); };
    for (qint32 *f : {&sel.BereichID, &sel.SObjektID, &sel.MPID, &sel.MessreiheID, &sel.SensorID,
                      &sel.Serial, &sel.BereichID_B, &sel.SObjektID_B, &sel.MPID_B})
        *f = zahl();
    for (QString *f :
         {&sel.Telefon, &sel.SensorBereich, &sel.BereichName, &sel.SObjektName,
          &sel.SObjektKommentar, &sel.KartexFile, &sel.Skrit, &sel.MessreiheTitel,
          &sel.MessreiheDatum, &sel.QMInfo, &sel.MPNummer, &sel.MPTyp, &sel.MPOrt, &sel.MPRRohr,
          &sel.MPMeter, &sel.BereichName_B, &sel.SObjektName_B, &sel.MPNummer_B, &sel.MPOrt_B})
        *f = text();
    sel.SortCrit = 4;
    sel.Korrosionsmeter = -1;
    // A copy taken before the first block; both blocks are compared with this state.
    const Selection vorher = sel;

    Messblock neu = beispiel();
    neu.serial = QStringLiteral("004321");
    // Serial 4321 needs its own calibration file. Without one the block would be refused and no
    // sensor created, and the case would prove nothing.
    ASSERT_TRUE(schreibeKonsFak(4321));
    for (const Messblock &m : {beispiel(), neu}) {
        dekodiere(m);
        EXPECT_TRUE(auswahl() == vorher);
    }
    EXPECT_TRUE(meldungen().isEmpty());
    EXPECT_EQ(anzahl("SensorMW"), 2);
    // These checks show that the decoder really did the work that might touch the selection; an
    // untouched selection after a refused block would mean little.
    EXPECT_EQ(spalte(QStringLiteral("SELECT Telefon FROM Sensoren WHERE Serial = 1234")),
              QVariantList{sender()})
        << "the block did rewrite the stored phone";
    EXPECT_EQ(spalte(QStringLiteral("SELECT COUNT(*) FROM Sensoren WHERE Serial = 4321")),
              QVariantList{1})
        << "and did create a sensor";
    // The selection is still the one the window owns, not a copy.
    EXPECT_EQ(&auswahl(), &dienste.sel);
}

// The four hex digits are read as two's complement: 8000 hex = 32768 becomes 32768 - 65536 =
// -32768, while 7FFF hex stays 32767.
TEST_F(MessblockTest, IndexIsASigned16BitNumber) {
    const struct {
        int feld;
        int index;
    } faelle[] = {{0xFFFF, -1}, {0x8000, -32768}, {0x7FFF, 32767}, {0x0000, 0}};
    for (const auto &f : faelle) {
        Messblock m;
        m.mwIndex = f.feld;
        dekodiere(m);
    }
    EXPECT_EQ(spalte(QStringLiteral("SELECT MWIndex FROM SensorMW ORDER BY ID")),
              (QVariantList{-1, -32768, 32767, 0}));
}

// Fields out of range are not refused but carried over: hour 31 minute 59 is 07:59 of the next
// day, 31 April is 1 May, and day 0 is the last day of the month before. Only day 0, month 0 and
// year code 10 together count as an empty time stamp.
TEST_F(MessblockTest, TimeStampWithMidnightRuleYearRuleMonthCorrectionAndCarryOver) {
    struct Fall {
        const char *name;
        // The current date as the decoder sees it. The month correction depends on it, so the same
        // block can give different dates on different days.
        QDate heute;
        int tag, monat, jahrCode, stunde, minute;
        const char *datum;  // empty: nothing stored
    };
    // From 10 on the year is 1990 + code, so 24 is 2014; codes 5 and 9 both give 2001. The month
    // correction adds 8 in the cases shown: in October 2 becomes 10 and 3 becomes 11, but 4 stays.
    // In September month 1 becomes 9 or, when the day lies after today's, 8. Day 0, month 0, code
    // 11 starts from 2001: month 0 is December 2000, and its day 0 is 30 November.
    const Fall faelle[] = {
        {"plain", {2024, 3, 20}, 15, 3, 24, 12, 30, "2014-03-15 12:30:00"},
        {"midnight is stored a second later",
         {2024, 3, 20},
         15,
         3,
         24,
         0,
         0,
         "2014-03-15 00:00:01"},
        {"a minute after midnight", {2024, 3, 20}, 15, 3, 24, 0, 1, "2014-03-15 00:01:00"},
        {"year code 5 gives 2001", {2024, 3, 20}, 15, 3, 5, 8, 0, "2001-03-15 08:00:00"},
        {"year code 9 gives 2001", {2024, 3, 20}, 15, 3, 9, 8, 0, "2001-03-15 08:00:00"},
        {"year code 10 gives 2000", {2024, 3, 20}, 15, 3, 10, 8, 0, "2000-03-15 08:00:00"},
        {"year code 15 gives 2005", {2024, 3, 20}, 15, 3, 15, 8, 0, "2005-03-15 08:00:00"},
        {"October: month 2 becomes October", {2024, 10, 15}, 5, 2, 24, 8, 0, "2014-10-05 08:00:00"},
        {"October: month 3 becomes November",
         {2024, 10, 15},
         5,
         3,
         24,
         8,
         0,
         "2014-11-05 08:00:00"},
        {"October: month 10 stays", {2024, 10, 15}, 5, 10, 24, 8, 0, "2014-10-05 08:00:00"},
        {"October: month 4 stays", {2024, 10, 15}, 5, 4, 24, 8, 0, "2014-04-05 08:00:00"},
        {"September, day 20 < 25: August", {2024, 9, 20}, 25, 1, 24, 8, 0, "2014-08-25 08:00:00"},
        {"September, day 20 >= 10: September",
         {2024, 9, 20},
         10,
         1,
         24,
         8,
         0,
         "2014-09-10 08:00:00"},
        {"August: month 0 becomes August", {2024, 8, 10}, 3, 0, 24, 8, 0, "2014-08-03 08:00:00"},
        {"July: month 0 stays, December before",
         {2024, 7, 20},
         5,
         0,
         24,
         8,
         0,
         "2013-12-05 08:00:00"},
        {"December: month 5 becomes 13, January after",
         {2024, 12, 10},
         5,
         5,
         24,
         8,
         0,
         "2015-01-05 08:00:00"},
        {"hour 24 is the next day", {2024, 3, 20}, 15, 3, 24, 24, 10, "2014-03-16 00:10:00"},
        {"hour 31", {2024, 3, 20}, 15, 3, 24, 31, 59, "2014-03-16 07:59:00"},
        {"31 April is 1 May", {2024, 3, 20}, 31, 4, 24, 8, 0, "2014-05-01 08:00:00"},
        {"day 0 is the last of the month before",
         {2024, 3, 20},
         0,
         3,
         24,
         8,
         0,
         "2014-02-28 08:00:00"},
        {"empty time stamp", {2024, 3, 20}, 0, 0, 10, 0, 0, ""},
        {"empty time stamp in August", {2024, 8, 10}, 0, 0, 10, 0, 0, ""},
        {"empty time stamp with a time of day", {2024, 3, 20}, 0, 0, 10, 5, 5, ""},
        {"day 0, month 0, year code 11", {2024, 3, 20}, 0, 0, 11, 8, 0, "2000-11-30 08:00:00"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // datumDerMessung() needs a table with at most this one reading.
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SensorMW")));
        // The clock must be set before decoding, since the month correction looks at today's date.
        jetzt.set(QDateTime(f.heute, QTime(9, 0)));
        Messblock m;
        m.tag = f.tag, m.monat = f.monat, m.jahrCode = f.jahrCode, m.stunde = f.stunde,
        m.minute = f.minute;
        dekodiere(m);
        // In the rows with an empty text no reading is stored. The empty time stamp in August
        // shows that the check comes before the correction, which would turn month 0 into 8.
        EXPECT_EQ(datumDerMessung(), QLatin1String(f.datum));
        // An empty time stamp is passed over without a message, unlike a missing calibration.
        EXPECT_TRUE(meldungen().isEmpty());
    }
}

// Bits 40 and 20 hex of the flag byte count only when the firmware text stored with the sensor is
// recent enough. The test follows them into the stored Modus, the choice of points, the DX column
// and the flag cache.
TEST_F(MessblockTest, AddOnBitsFollowTheSensorFirmware) {
    struct Fall {
        const char *name;
        bool sensorDa;
        const char *software;
        int flags;
        int modus;            // stored
        // Indexes into the points made for the case, since their real IDs are known only at run
        // time.
        QVariantList punkte;  // 0 point N, 1 point B
        bool dxDanach;
    };
    // The limit lies between 0106007 and 0106008. Below it both bits are removed (E0 becomes 80
    // hex) and DX is taken back; an empty text or an unknown sensor is treated the same way. From
    // the limit on, 40 with 20 hex selects channel B, which feeds its point only with mains on,
    // and 40 hex alone selects channel A. Bit 20 hex without 40 hex is dropped: A0 becomes 80 hex.
    const Fall faelle[] = {
        {"recent firmware, channel B without mains", true, "990629:0106008", 0x60, 0x60, {}, true},
        {"recent firmware, channel B with mains", true, "990629:0106008", 0xE0, 0xE0, {1}, true},
        {"later firmware, channel B", true, "990629:0106009", 0xE0, 0xE0, {1}, true},
        {"add-on channel A", true, "990629:0106008", 0xC0, 0xC0, {0}, true},
        {"bit 5 alone is cleared", true, "990629:0106008", 0xA0, 0x80, {0}, true},
        {"older firmware", true, "990629:0106007", 0x60, 0x00, {0}, false},
        {"older firmware, mains", true, "990629:0106007", 0xE0, 0x80, {0}, false},
        {"empty firmware text", true, "", 0xE0, 0x80, {0}, false},
        {"sensor not yet known", false, "", 0x60, 0x00, {}, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        for (const char *t : {"SensorMW", "MP_MW", "MP_DFU", "Sensoren"})
            ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // The cache lives outside the database, so deleting the sensor rows does not reset it and
        // the flag of the case before would stay.
        sensorKanalFlags().bSensorDualix.leeren();
        qint32 punkte[2] = {0, 0};
        if (f.sensorDa) {
            const qint32 id = db.insert(QStringLiteral("Sensoren"),
                                        {{QStringLiteral("Serial"), 1234},
                                         {QStringLiteral("Software"), QLatin1String(f.software)},
                                         {QStringLiteral("DX"), -1},
                                         {QStringLiteral("Netz"), -1}});
            // Row and cache both start with the add-on set, so a case that expects it gone proves
            // that the decoder cleared both.
            sensorKanalFlags().bSensorDualix.set(1234, true);
            punkte[0] = punkt(id);
            punkte[1] = punkt(id, true);
        }
        Messblock m;
        m.flags = f.flags;
        dekodiere(m);

        EXPECT_EQ(spalte(QStringLiteral("SELECT Modus FROM SensorMW")), QVariantList{f.modus});
        QVariantList erwartet;
        // Turns the indexes of the case into the IDs of the points just created.
        for (const QVariant &i : f.punkte)
            erwartet << punkte[i.toInt()];
        EXPECT_EQ(spalte(QStringLiteral("SELECT MP_ID FROM MP_MW ORDER BY ID")), erwartet);
        // The comparison with 0 reduces the stored -1 to a truth value. The row of an unknown
        // sensor is created by the block itself and must come out without DX.
        EXPECT_EQ(zeile(QStringLiteral("SELECT DX FROM Sensoren WHERE Serial = 1234"))
                          .value("DX")
                          .toInt() != 0,
                  f.dxDanach);
        EXPECT_EQ(sensorKanalFlags().bSensorDualix(1234), f.dxDanach);
    }
}

// A doubled sensor stores one reading but gives a value to both of its points, the one with VD_X
// and the plain one.
TEST_F(MessblockTest, DoubledSensorStoresTheXAssignmentFirst) {
    const qint32 id = db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), 1234},
                                                             {QStringLiteral("VD"), -1},
                                                             {QStringLiteral("Netz"), -1}});
    // The N point is created first, so the order x, n found below comes from the decoder and not
    // from the order of the assignments.
    const qint32 n = punkt(id);
    const qint32 x = punkt(id, false, true);
    sensorKanalFlags().bSensorVD.set(1234, true);

    dekodiere(Messblock());
    EXPECT_EQ(spalte(QStringLiteral("SELECT MP_ID FROM MP_MW ORDER BY ID")), (QVariantList{x, n}));

    // With the add-on the sensor counts as not doubled.
    sensorKanalFlags().bSensorDualix.set(1234, true);
    // SensorMW keeps the first reading; only the point values are emptied, so the query sees just
    // those of the second block.
    ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM MP_MW")));
    Messblock zweiter;
    zweiter.mwIndex = 2;
    dekodiere(zweiter);
    // The add-on flag outweighs the doubling, so the X point gets nothing although bSensorVD is
    // still set.
    EXPECT_EQ(spalte(QStringLiteral("SELECT MP_ID FROM MP_MW ORDER BY ID")), QVariantList{n});
}

// A doubled sensor of any serial, its flags loaded as the opening of the
// database loads them: the reading goes to its X point and to its N point.
TEST_F(MessblockTest, DoubledSensorOfEverySerialFeedsItsXPoint) {
    // The serials run from the smallest to the largest six-digit number, with neighbours at
    // 30999/31000 and 99999/100000, so that a limit in the flag cache would show.
    for (qint32 serial : {1, 30999, 31000, 99999, 100000, 123456, 999999}) {
        SCOPED_TRACE(serial);
        const qint32 id = db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), serial},
                                                                 {QStringLiteral("VD"), -1},
                                                                 {QStringLiteral("Netz"), -1}});
        const qint32 n = punkt(id);
        const qint32 x = punkt(id, false, true);
        ASSERT_TRUE(schreibeKonsFak(serial));
        // Has to come after the insert, because it fills the cache from the sensor rows. The flag
        // is deliberately not set by hand here.
        Lade_SensorKanalFlags();

        Messblock m;
        // The block holds the serial in six digits with leading zeros: 1 becomes 000001.
        m.serial = QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
        // Only channel 2 carries a value, so it is plain which channel each point received.
        m.dc2E = 0x0200;
        dekodiere(m);
        EXPECT_TRUE(meldungen().isEmpty()) << meldungen().join('|').toStdString();
        EXPECT_EQ(spalte(QStringLiteral("SELECT MP_ID FROM MP_MW ORDER BY ID")),
                  (QVariantList{x, n}));
        // The X point takes channel 2 as its first channel: 0200 hex x 16 x
        // 10, range code 0.
        const QVariantList kan1 = spalte(QStringLiteral("SELECT Kan1E FROM MP_MW ORDER BY ID"));
        const QVariantList kan2 = spalte(QStringLiteral("SELECT Kan2E FROM MP_MW ORDER BY ID"));
        // Stops the test before the lists are indexed; reading past their end would crash it.
        ASSERT_EQ(kan1.size(), 2);
        EXPECT_EQ(kan1[0].toDouble(), 81920.0);
        EXPECT_EQ(kan2[0].toDouble(), 0.0);
        // The N point keeps the channels in their own order: nothing on channel 1, the 81920 on
        // channel 2.
        EXPECT_EQ(kan1[1].toDouble(), 0.0);
        EXPECT_EQ(kan2[1].toDouble(), 81920.0);
        // The readings go, so the next serial again finds only its own two point values. The
        // sensors and their flags stay.
        for (const char *t : {"SensorMW", "MP_MW"})
            ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
    }
}

// The table and the forward text switch at different serials. From 19999 on the database columns
// have no value, but the text of 19999 still shows the numbers and only that of 20000 shows zeros.
TEST_F(MessblockTest, SerialsFrom19999OnHaveNoMicroVoltAndAcValues) {
    struct Fall {
        const char *serial;
        bool gespeichert;   // AC1 to MikZ stored with a value
        const char *acMik;  // lines 6 to 8 of the forward text
    };
    const Fall faelle[] = {
        {"019998", true, "AC1=0.06\nAC2=0.09\nMik=3840/512\n"},
        {"019999", false, "AC1=0.06\nAC2=0.09\nMik=3840/512\n"},
        {"020000", false, "AC1=0.00\nAC2=0.00\nMik=0/0\n"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.serial);
        const qint32 serial = QString::fromLatin1(f.serial).toInt();
        ASSERT_TRUE(schreibeKonsFak(serial));
        // Entry 1 is rewritten for each serial; without an entry for the sensor no forward text
        // would be queued.
        ASSERT_TRUE(Weiterleitung_Schreiben(1, serial, QStringLiteral("01711234567")));
        Messblock m = beispiel();
        m.serial = QLatin1String(f.serial);
        dekodiere(m);

        // Readings of the earlier serials are still in the table, so the row is picked through the
        // serial of its sensor.
        const QVariantMap r = zeile(QStringLiteral("SELECT m.* FROM SensorMW m JOIN Sensoren s ON "
                                                   "s.ID = m.Sensor_ID WHERE s.Serial = ?"),
                                    {serial});
        // A missing row fails this case only, and the loop goes on with the next serial.
        EXPECT_FALSE(r.isEmpty());
        if (r.isEmpty())
            continue;
        EXPECT_EQ(r.value("DC1E").toDouble(), 40961.0);
        // These columns must be NULL and not 0, since 0 would pass for a measured value.
        for (const char *c : {"AC1", "AC2", "MikE", "MikA", "MikZ"})
            EXPECT_EQ(!r.value(c).isNull(), f.gespeichert) << c;
        if (f.gespeichert) {
            EXPECT_EQ(r.value("AC1").toDouble(), 5781.0);
            EXPECT_EQ(r.value("MikZ").toDouble(), 256.0);
        }
        // Slots count from 1, so the queue length is the number of the record added last.
        const QString satz = GSM_SendSlot(GSM_SendQueueCount());
        EXPECT_TRUE(satz.contains(QLatin1String(f.acMik))) << satz.toStdString();
    }
    EXPECT_TRUE(meldungen().isEmpty());
}

// With factor 0 the AC product is 0, and 0 x 10 plus the range code leaves 1 for channel 1 and 2
// for channel 2. The DC values do not depend on this factor.
TEST_F(MessblockTest, MicroVoltFactorZeroReducesAcToRangeCodes) {
    Kalibrierung k;
    k.mikroFaktor = 0;
    ASSERT_TRUE(schreibeKonsFak(1234, k));
    Messblock m = beispiel();
    dekodiere(m);
    const QVariantMap r = zeile(QStringLiteral("SELECT AC1, AC2, MikE, DC1E FROM SensorMW"));
    EXPECT_EQ(r.value("AC1").toDouble(), 1.0);
    EXPECT_EQ(r.value("AC2").toDouble(), 2.0);
    EXPECT_EQ(r.value("DC1E").toDouble(), 40961.0);
}

// Separates an unusable file, where neither reading nor sensor is stored, from a file without
// check value, which still allows a reading. Message 10 and the boxes of the calibration reader
// are counted apart because they do not come together in every case.
TEST_F(MessblockTest, WithoutUsableCalibrationNothingIsStored) {
    struct Fall {
        const char *name;
        const char *profil;
        std::function<void()> datei;  // prepares the calibration folder
        bool gespeichert;
        int leserBoxen;  // error boxes of the calibration reader
        bool meldung10;
    };
    auto ohnePruefwert = [] {
        Kalibrierung k;
        k.mitPruefwert = false;
        schreibeKonsFak(1234, k);
    };
    const QString pfad = KonsFak_Dateipfad(1234, Programm.sKonsfakPfad);
    // Only the file of another serial raises a box of the reader. A lacking check value matters
    // under profile ZEB alone: message 10 comes, yet the reading is stored. Outside ZEB the same
    // file passes without a message.
    const Fall faelle[] = {
        {"no file", "", [&] { QFile::remove(pfad); }, false, 0, true},
        {"file of another serial", "",
         [&] {
             // QFile::rename does not replace an existing file, so the good one has to go first.
             // The result has the name for 1234 but the contents for 4321.
             QFile::remove(pfad);
             schreibeKonsFak(4321);
             QFile::rename(KonsFak_Dateipfad(4321, Programm.sKonsfakPfad), pfad);
         },
         false, 1, true},
        {"file cut short", "",
         [&] {
             QFile f(pfad);
             f.open(QIODevice::ReadOnly);
             // The contents must be read before the file is opened again, because Truncate empties
             // it. What is written back ends just before the word Mikrovolt.
             const QByteArray b = f.readAll();
             f.close();
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(b.left(b.indexOf("Mikrovolt")));
         },
         false, 0, true},
        // Stored with the values the check leaves (see below).
        {"ZEB, no check value", "ZEB", ohnePruefwert, true, 0, true},
        {"no check value outside ZEB", "", ohnePruefwert, true, 0, false},
        {"ZEB, check value correct", "ZEB", [] { schreibeKonsFak(1234); }, true, 0, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SensorMW")));
        // The sensors are deleted as well, so the count below shows whether a refused block
        // created one.
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM Sensoren")));
        // Every case starts from a good file, as the case before may have removed or spoilt it.
        ASSERT_TRUE(schreibeKonsFak(1234));
        f.datei();
        // Set in each round, since the profile would otherwise stay in force for the cases that
        // follow.
        Programm.KundenProfil = QLatin1String(f.profil);
        ui.clear();
        konsFakFehler.clear();

        dekodiere(beispiel());

        EXPECT_EQ(anzahl("SensorMW"), f.gespeichert ? 1 : 0);
        EXPECT_EQ(anzahl("Sensoren"), f.gespeichert ? 1 : 0);
        EXPECT_EQ(konsFakFehler.size(), f.leserBoxen);
        const QStringList erwartet =
            f.meldung10 ? QStringList{Meldung_Bauen(10, QStringLiteral("001234")).text}
                        : QStringList();
        EXPECT_EQ(meldungen(), erwartet);
        EXPECT_EQ(GSM_SendQueueCount(), 0);
    }
}

// A check value that does not verify (profile ZEB) voids the constants of
// DC channel 1, AC and micro-volt: those values are stored without value,
// never as 0; DC channel 2, the raw micro-volt zero and the rest of the
// reading are stored; the reading is not forwarded; message 10 once for the
// whole message.
TEST_F(MessblockTest, FailedCheckValueStoresOnlyTheValuesItLeaves) {
    const qint32 sensor = db.addSensor(1234, sender());
    const qint32 mp = punkt(sensor);
    // With this entry a good reading would be forwarded, so the empty queue at the end shows that
    // the failed check held it back.
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    Kalibrierung ohne;
    ohne.mitPruefwert = false;
    ASSERT_TRUE(schreibeKonsFak(1234, ohne));
    Programm.KundenProfil = QStringLiteral("ZEB");
    Messblock a = beispiel();
    Messblock b = beispiel();
    b.mwIndex = 0x0103;

    // Both blocks go in as one message, which is what makes the single message 10 a test:
    // reporting per block would give two.
    Dekodiere_SDU(sensorNachricht(sender(), {a.text(), b.text()}));

    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(10, QStringLiteral("001234")).text});
    EXPECT_EQ(anzahl("SensorMW"), 2);
    const QVariantMap r = zeile(QStringLiteral("SELECT * FROM SensorMW ORDER BY ID"));
    // MikE and MikA need the calibration and are lost, while MikZ, stored raw, is still checked as
    // 256 below.
    for (const char *leer : {"DC1E", "DC1A", "AC1", "AC2", "MikE", "MikA"})
        EXPECT_TRUE(r.value(leer).isNull()) << leer;
    EXPECT_EQ(r.value("DC2E").toDouble(), 81922.0);
    EXPECT_EQ(r.value("DC2A").toDouble(), -5201912.0);
    EXPECT_EQ(r.value("MikZ").toDouble(), 256.0);
    EXPECT_EQ(r.value("Modus").toInt(), 0x89);
    EXPECT_EQ(r.value("MWIndex").toInt(), 0x0102);
    const QVariantMap p = zeile(QStringLiteral("SELECT * FROM MP_MW WHERE MP_ID = ?"), {mp});
    // The gap carries over into the point: a NULL of the sensor stays NULL and is not multiplied
    // into 0.
    EXPECT_TRUE(p.value("Kan1E").isNull());
    EXPECT_TRUE(p.value("Kan1AC").isNull());
    EXPECT_DOUBLE_EQ(p.value("Kan2A").toDouble(), -5201912.0);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_TRUE(app.readFile(QStringLiteral("GSM_Msg.Log")).isEmpty());

    // The next message is told again.
    ui.clear();
    // The suppression of repeats lasts for one message only, so the same block sent again reports
    // again.
    Dekodiere_SDU(sensorNachricht(sender(), {a.text()}));
    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(10, QStringLiteral("001234")).text});
}

// The reading is refused, but the finding that the sensor has no add-on is kept: the firmware text
// is older than the limit, so DX and the cache flag are cleared even though nothing enters
// SensorMW.
TEST_F(MessblockTest, MissingCalibrationStillRecordsASensorWithoutAddOn) {
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("Serial"), 1234},
               {QStringLiteral("Software"), QStringLiteral("990101:0000000")},
               {QStringLiteral("DX"), -1}});
    sensorKanalFlags().bSensorDualix.set(1234, true);
    QFile::remove(KonsFak_Dateipfad(1234, Programm.sKonsfakPfad));
    Messblock m;
    m.flags = 0xE0;
    dekodiere(m);

    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(10, QStringLiteral("001234")).text});
    EXPECT_EQ(anzahl("SensorMW"), 0);
    EXPECT_EQ(zeile(QStringLiteral("SELECT DX FROM Sensoren")).value("DX").toInt(), 0);
    EXPECT_FALSE(sensorKanalFlags().bSensorDualix(1234));
}

// An empty time stamp alone is dropped silently. Message 10 here therefore proves that the
// calibration is looked at first, and the refused block creates no sensor.
TEST_F(MessblockTest, MissingCalibrationIsReportedBeforeTheEmptyTimeStamp) {
    QFile::remove(KonsFak_Dateipfad(1234, Programm.sKonsfakPfad));
    Messblock m;
    m.tag = 0, m.monat = 0, m.jahrCode = 10;
    dekodiere(m);
    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(10, QStringLiteral("001234")).text});
    EXPECT_EQ(anzahl("Sensoren"), 0);
}

// The counterpart to the refusal for a missing calibration: when the database rejects the reading,
// the DX change made for the same block is undone with it. The cache must stay as it was too, or
// it would contradict the row.
TEST_F(MessblockTest, RefusedBlockKeepsTheAddOnRecordAndItsCache) {
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("Serial"), 1234},
               {QStringLiteral("Software"), QStringLiteral("990101:0000000")},
               {QStringLiteral("DX"), -1}});
    sensorKanalFlags().bSensorDualix.set(1234, true);
    // RAISE(ABORT) makes SQLite fail the insert of the reading, after the sensor row was found and
    // its firmware judged too old.
    ASSERT_TRUE(ausfuehren(QStringLiteral("CREATE TRIGGER abweisen BEFORE INSERT ON SensorMW BEGIN "
                                          "SELECT RAISE(ABORT, 'nein'); END")));
    Messblock m;
    m.flags = 0xE0;
    dekodiere(m);

    // A database refusal is reported as message 21, not as the calibration message 10.
    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(21, einschub(QStringLiteral("001234"))).text});
    EXPECT_EQ(zeile(QStringLiteral("SELECT DX FROM Sensoren")).value("DX").toInt(), -1);
    EXPECT_TRUE(sensorKanalFlags().bSensorDualix(1234));
}

// Tries a block that is too short, too long or empty. Profile KLU suppresses the box but not the
// refusal: no case leaves a sensor or a reading.
TEST_F(MessblockTest, BlockOfAnotherLengthShowsTheTransmissionBox) {
    const QString ganz = beispiel().text();
    const struct {
        const char *profil;
        QString block;
        bool box;
    } faelle[] = {
        {"", ganz.left(63), true},     {"", ganz + QStringLiteral("0"), true},
        {"", QString(), true},         {"ZEB", ganz.left(63), true},
        {"KLU", ganz.left(63), false}, {"KLU", ganz + QStringLiteral("00"), false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.profil);
        Programm.KundenProfil = QLatin1String(f.profil);
        ui.clear();
        DekodiereSDU_Typ1(sdu(f.block));
        if (f.box) {
            // EXPECT with continue lets the other cases run, while front() on an empty list is
            // never reached.
            EXPECT_EQ(ui.messages().size(), 1u);
            if (ui.messages().size() != 1u)
                continue;
            const testsupport::UiCall c = ui.messages().front();
            EXPECT_EQ(c.text, QStringLiteral("Unvollständige Messwertübertragung.\r\nTelefon: +") +
                                  sender());
            EXPECT_EQ(c.title, QStringLiteral("Übertragungsfehler"));
            EXPECT_EQ(c.style, 0);
        } else {
            EXPECT_TRUE(ui.messages().empty());
        }
    }
    EXPECT_EQ(anzahl("Sensoren"), 0);
    EXPECT_EQ(anzahl("SensorMW"), 0);
}

// Netz is written, and the sensor tree refreshed, only when a reading brings a change. From 0 the
// flags 80, 80, 00, 00 hex give two changes and so two refreshes.
TEST_F(MessblockTest, MainsStateOfTheSensorFollowsItsReadings) {
    const qint32 id = db.addSensor(1234, sender());  // Netz 0
    struct Schritt {
        int flags;
        QVariant netzDanach;
        // A running total, not the number per step; a repeated state must leave it unchanged.
        int baumAufrufe;  // tree refreshes so far
    };
    const Schritt schritte[] = {
        {0x80, -1, 1},
        {0x80, -1, 1},  // the same again changes nothing
        {0x00, 0, 2},
        {0x00, 0, 2},
    };
    int index = 0;
    for (const Schritt &s : schritte) {
        Messblock m;
        m.flags = s.flags;
        m.mwIndex = ++index;
        dekodiere(m);
        EXPECT_EQ(
            zeile(QStringLiteral("SELECT Netz FROM Sensoren WHERE ID = ?"), {id}).value("Netz"),
            s.netzDanach);
        EXPECT_EQ(dienste.count(QStringLiteral("fillSensorTree")), s.baumAufrufe);
    }

    // A Netz without value stays so.
    ASSERT_TRUE(ausfuehren(QStringLiteral("UPDATE Sensoren SET Netz = NULL")));
    Messblock m;
    m.mwIndex = 99;
    dekodiere(m);
    // NULL is not taken as a state that a reading without mains could change, so nothing is
    // written and the refresh count stays at 2.
    EXPECT_TRUE(zeile(QStringLiteral("SELECT Netz FROM Sensoren")).value("Netz").isNull());
    EXPECT_EQ(dienste.count(QStringLiteral("fillSensorTree")), 2);
    // Four steps and the last block: readings that leave the mains state alone are stored all the
    // same.
    EXPECT_EQ(anzahl("SensorMW"), 5);
}

// There is no check for duplicates, neither by index nor by date. The first block creates the
// sensor and the second finds it.
TEST_F(MessblockTest, TheSameBlockTwiceIsStoredTwice) {
    dekodiere(beispiel());
    dekodiere(beispiel());
    EXPECT_EQ(anzahl("SensorMW"), 2);
    EXPECT_EQ(anzahl("Sensoren"), 1);
}

// Each text has six characters, so the length of the block is right and the serial itself must be
// refused. QString::toInt alone would accept the leading blank and the plus sign and take both for
// 1234.
TEST_F(MessblockTest, SerialThatIsNoDecimalNumberIsReported) {
    for (const char *serial : {"00A234", " 01234", "+01234", "0012.4"}) {
        SCOPED_TRACE(serial);
        ui.clear();
        Messblock m;
        m.serial = QLatin1String(serial);
        dekodiere(m);
        // The message quotes the serial as it was received, since there is no number to show.
        EXPECT_EQ(meldungen(),
                  QStringList{Meldung_Bauen(21, einschub(QLatin1String(serial))).text});
    }
    EXPECT_EQ(anzahl("Sensoren"), 0);
    EXPECT_EQ(anzahl("SensorMW"), 0);
}

TEST_F(MessblockTest, BlockThatCannotBeStoredLeavesNothingBehind) {
    // A reading creates its sensor, inserts the reading and a point value and
    // changes the mains state; each refused step undoes the others.
    // Sensor 4321 exists with a point and mains off; sensor 1234 is new.
    ASSERT_TRUE(schreibeKonsFak(4321));
    // Mains is off in the row and on in the block, so decoding has to update Netz; otherwise the
    // trigger for the mains state would not fire.
    const qint32 id = db.addSensor(4321, sender());
    // The point is needed for the same reason: without it no row would go into MP_MW and that
    // trigger would stay idle.
    punkt(id);
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 4321, QStringLiteral("01711234567")));
    // Both serials have a forwarding entry, so an empty queue is the result of the refusal and not
    // of a missing entry.
    ASSERT_TRUE(Weiterleitung_Schreiben(2, 1234, QStringLiteral("01711234567")));

    // Each row names the step, the trigger event that refuses it and the serial to send; 21 is the
    // message expected. The first function decodes the block, the second adds the checks on
    // forwarding.
    erwarteNichtsGespeichert(
        {
            {"new sensor", "BEFORE INSERT ON Sensoren", "001234"},
            {"reading of a new sensor", "BEFORE INSERT ON SensorMW", "001234"},
            {"reading", "BEFORE INSERT ON SensorMW", "004321"},
            {"point value", "BEFORE INSERT ON MP_MW", "004321"},
            {"mains state", "BEFORE UPDATE OF Netz ON Sensoren", "004321"},
        },
        21,
        [&](const QString &serial) {
            Messblock m = beispiel();
            m.serial = serial;
            dekodiere(m);
        },
        [&] {
            // Forwarding must wait until the reading is stored; a refused one may leave neither a
            // queued record nor a log entry.
            EXPECT_EQ(GSM_SendQueueCount(), 0);
            EXPECT_TRUE(app.readFile(QStringLiteral("GSM_Msg.Log")).isEmpty());
        });

    // Without the triggers both readings are stored and forwarded.
    for (const char *serial : {"004321", "001234"}) {
        Messblock m = beispiel();
        m.serial = QLatin1String(serial);
        dekodiere(m);
    }
    EXPECT_EQ(anzahl("SensorMW"), 2);
    // Only 4321 has a point. The other sensor is created by its block and has no assignment yet,
    // so two readings give one point value.
    EXPECT_EQ(anzahl("MP_MW"), 1);
    EXPECT_EQ(GSM_SendQueueCount(), 2);
}

}  // namespace
