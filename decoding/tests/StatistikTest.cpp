// The statistics block: the SensorStat row field by field, its date, battery
// and temperature conversion, the mode byte and the registration state.
#include "SduTestUtil.h"

#include "sitedb/Meldungen.h"
#include "sitedb/Schema.h"

using namespace sdutest;

namespace {

// Runs the statistics decoder on one block at a time and judges it by the rows it leaves in the
// database and the messages shown to the user. A test changes fields of a default Statistikblock,
// whose serial is 001234, the serial that SetUp writes a calibration file for. Tests using another
// serial either write their own file or depend on there being none.
class StatistikTest : public SduTest {
protected:
    void dekodiere(const Statistikblock &b) { Dekodiere_SDUStatistik(sdu(b.text())); }

    // Takes the row with the highest ID, so a loop that decodes several blocks reads the one
    // stored last. With an empty table the map is empty and toInt() on its values gives 0, which
    // is why expected values other than 0 say more here.
    QVariantMap stat() {
        return zeile(QStringLiteral("SELECT * FROM SensorStat ORDER BY ID DESC LIMIT 1"));
    }
};

TEST_F(StatistikTest, StoresEveryFieldInItsColumn) {
    const qint32 sensor = db.addSensor(1234, sender());
    Statistikblock b;
    // Neighbouring counters get different values, so two swapped columns would show up as a
    // mismatch.
    b.index = 0xA7;
    b.datum = QStringLiteral("150314");
    b.rstPwr = 1, b.rstWd = 2, b.rstClk = 3, b.rstRam = 4;
    b.pwrFunk = 0xFFFF, b.pwrBase = 0x1234, b.pwrMess = 0x0010;
    b.rtc = 0x3C;
    b.dcfKo = 5, b.dcfOk = 0xB;
    // These two fields are text and are read as decimal digits up to the first other character:
    // "1A" gives 1, not 26, and "07" gives 7.
    b.dcfDiffMax = QStringLiteral("1A"), b.dcfDiffMin = QStringLiteral("07");
    b.dcfSxsMed = 0x99;
    b.funkKo = 6, b.funkOk = 0xC;
    b.funkIrMed = 0x42;
    // 4095 is the highest raw value stored without conversion; from 1000 hex on the calibration is
    // applied.
    b.batterie = 0x0FFF;
    // With the default calibration a raw 0 gives (0 x 16 + 6400) x 1000 / 2771 = 2310, less 2732
    // is -422, and cutting to a multiple of 5 toward zero gives -420.
    b.temperatur = 0x00;
    b.modus = 0x38;
    dekodiere(b);

    EXPECT_TRUE(meldungen().isEmpty());
    const QVariantMap r = stat();
    const QVariantMap erwartet = {
        {"Sensor_ID", sensor}, {"Datum", QStringLiteral("2014-03-15 00:00:00")},
        {"RST_PWR", 1},        {"RST_WD", 2},
        {"RST_CLK", 3},        {"RST_RAM", 4},
        {"PWR_Funk", 65535},   {"PWR_Base", 0x1234},
        {"PWR_Mess", 16},      {"RTC", 0x3C},
        {"DCF_KO", 5},         {"DCF_OK", 11},
        {"DCF_DiffMax", 1},    {"DCF_DiffMin", 7},
        {"DCF_SxsMed", 0x99},  {"Funk_KO", 6},
        {"Funk_OK", 12},       {"Funk_IRMed", 0x42},
        {"Batterie", 4095},    {"Temperatur", -420},
        {"TaktModus", 56},     {"Netz", -1},
        {"STIndex", 0xA7},
    };
    // Values are compared as text, so the integer type the database driver returns does not
    // matter. A column that is missing from the row reads as an empty text and fails, because no
    // expected value is empty.
    for (auto it = erwartet.cbegin(); it != erwartet.cend(); ++it)
        EXPECT_EQ(r.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
}

// The stored date depends on today's date as well as on the block. The century is chosen so that
// the year lies between 50 years before and 49 years after the current one: in 2030 year 79 is
// 2079, but 80 is 1980. In the October rows with months 01 to 03 and in the December row the
// result is the month sent plus 8, so 05 in December becomes 13, January of the next year. In the
// September rows the day decides: up to today's 20th it is September, after it August.
TEST_F(StatistikTest, DateYearAndMonthCorrection) {
    struct Fall {
        const char *name;
        QDate heute;
        const char *datum;     // DDMMYY as sent
        const char *erwartet;  // empty: nothing stored
    };
    const Fall faelle[] = {
        {"date 000000", {2024, 3, 20}, "000000", ""},
        {"1 January 2000", {2024, 3, 20}, "010100", "2000-01-01 00:00:00"},
        // The year read around today: in 2024 from 1974 to 2073.
        {"2024: year 80 is 1980", {2024, 3, 20}, "010180", "1980-01-01 00:00:00"},
        {"2024: year 73 is 2073", {2024, 3, 20}, "010173", "2073-01-01 00:00:00"},
        {"2024: year 74 is 1974", {2024, 3, 20}, "010174", "1974-01-01 00:00:00"},
        {"2030: year 30 is 2030", {2030, 3, 20}, "010130", "2030-01-01 00:00:00"},
        {"2030: year 79 is 2079", {2030, 3, 20}, "010179", "2079-01-01 00:00:00"},
        {"2030: year 80 is 1980", {2030, 3, 20}, "010180", "1980-01-01 00:00:00"},
        {"October: month 02 gives October", {2024, 10, 15}, "050224", "2024-10-05 00:00:00"},
        {"October: month 03 gives November", {2024, 10, 15}, "050324", "2024-11-05 00:00:00"},
        {"October: month 01 gives September", {2024, 10, 15}, "050124", "2024-09-05 00:00:00"},
        {"October: month 10 stays", {2024, 10, 15}, "051024", "2024-10-05 00:00:00"},
        {"September, day 20 >= 20: September", {2024, 9, 20}, "200024", "2024-09-20 00:00:00"},
        {"September, day 20 >= 10: September", {2024, 9, 20}, "100224", "2024-09-10 00:00:00"},
        {"September, day 20 < 21: August", {2024, 9, 20}, "210124", "2024-08-21 00:00:00"},
        {"August: month 00 gives August", {2024, 8, 10}, "030024", "2024-08-03 00:00:00"},
        {"August: month 01 gives August", {2024, 8, 10}, "030124", "2024-08-03 00:00:00"},
        {"July: month 00 is December before", {2024, 7, 20}, "050024", "2023-12-05 00:00:00"},
        {"December: month 05 gives January after", {2024, 12, 10}, "050524", "2025-01-05 00:00:00"},
        {"day 00 is the last of the month before", {2024, 3, 20}, "000324", "2024-02-29 00:00:00"},
        {"letters read as far as they are digits", {2024, 3, 20}, "1A03FF", "2000-03-01 00:00:00"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Emptying the table first makes the query below see this row's result alone; otherwise a
        // rejected date would be hidden by the row of an earlier case.
        ASSERT_TRUE(ausfuehren(QStringLiteral("DELETE FROM SensorStat")));
        // The late hour shows that the time of day does not get into the stored date, which is
        // expected at 00:00:00 throughout.
        jetzt.set(QDateTime(f.heute, QTime(23, 0)));
        Statistikblock b;
        b.datum = QLatin1String(f.datum);
        dekodiere(b);
        const QVariantList d = spalte(QStringLiteral("SELECT Datum FROM SensorStat"));
        // Comparing whole lists checks the number of rows too: exactly one for a usable date, none
        // for 000000.
        EXPECT_EQ(d, *f.erwartet ? QVariantList{QLatin1String(f.erwartet)} : QVariantList());
    }
    // The messages are not cleared inside the loop, so this covers all cases: even the rejected
    // date 000000 is dropped without telling the user.
    EXPECT_TRUE(meldungen().isEmpty());
}

// Battery values from 1000 hex on become (raw - offset) x 1000 / factor, rounded with halves to
// even; FFFF is stored as -1 and lower values as they are. Temperatures become (byte x 16 + 6400 -
// offset) x 1000 / factor - 2732, cut to a multiple of 5 toward zero, so 317 gives 315.
TEST_F(StatistikTest, BatteryAndTemperatureConversion) {
    struct Fall {
        const char *name;
        Kalibrierung k;
        quint16 batterie;
        int temperatur;
        int batterieErwartet, temperaturErwartet;
    };
    Kalibrierung standard;
    Kalibrierung offset;
    // Chosen to reach a small negative result: (6400 - 3705) x 1000 / 1000 - 2732 = -37. Rounding
    // down instead of toward zero would give -40.
    offset.temperaturOffset = 3705;
    offset.temperaturFaktor = 1000;
    Kalibrierung batterie;
    batterie.batterieOffset = 1000;
    batterie.batterieFaktor = 2000;
    const Fall faelle[] = {
        {"FFFF is -1, unconverted", standard, 0xFFFF, 0x00, -1, -420},
        {"0FFF is 4095, unconverted", standard, 0x0FFF, 0x00, 4095, -420},
        {"1000 is converted", standard, 0x1000, 0x00, 2990, -420},  // 4096000 / 1370 = 2989.8
        {"battery offset and factor", batterie, 0x2000, 0x00, 3596, -420},  // 7192000 / 2000
        {"half rounds to even", batterie, 0x1001, 0x00, 1548, -420},  // 3097000 / 2000 = 1548.5
        {"temperature byte 80", standard, 0, 0x80, 0,
         315},  // (2048 + 6400) x 1000 / 2771 - 2732 = 317
        {"cut toward zero: -37 gives -35", offset, 0, 0x00, 0, -35},
        {"temperature FF", standard, 0, 0xFF, 0, 1050},  // 10480000 / 2771 = 3782 -> 1050
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Overwrites the file of serial 1234 and clears the table in memory, so the decoder has to
        // load this case's values from the file.
        ASSERT_TRUE(schreibeKonsFak(1234, f.k));
        Statistikblock b;
        b.batterie = f.batterie;
        b.temperatur = f.temperatur;
        dekodiere(b);
        const QVariantMap r = stat();
        EXPECT_EQ(r.value("Batterie").toInt(), f.batterieErwartet);
        EXPECT_EQ(r.value("Temperatur").toInt(), f.temperaturErwartet);
    }
    EXPECT_TRUE(meldungen().isEmpty());
}

TEST_F(StatistikTest, CalibrationOfSerialOneStandsInForAMissingFile) {
    Kalibrierung eins;
    // The offset differs from the one in the file of serial 1234, so the result shows which file
    // was used: 2920 with this one, 2990 with the default values.
    eins.batterieOffset = 96;  // 4000 x 1000 / 1370
    ASSERT_TRUE(schreibeKonsFak(1, eins));
    Statistikblock b;
    b.serial = QStringLiteral("005555");
    b.batterie = 0x1000;
    dekodiere(b);
    EXPECT_EQ(stat().value("Batterie").toInt(), 2920);
    EXPECT_TRUE(meldungen().isEmpty());
}

TEST_F(StatistikTest, WithoutAnyCalibrationNothingIsStoredAsConverted) {
    // With this file gone there is none for serial 1234 and none for serial 1 to stand in for it.
    QFile::remove(KonsFak_Dateipfad(1234, Programm.sKonsfakPfad));
    const struct {
        quint16 batterie;
        // A null value means the column must be null: 1000 hex needs the calibration, while 0FFF
        // and FFFF do not and are stored as usual.
        QVariant erwartet;
    } faelle[] = {{0x0FFF, 4095}, {0x1000, QVariant()}, {0xFFFF, -1}};
    for (const auto &f : faelle) {
        // Each block must report the missing calibration once, so messages of the block before
        // have to go first.
        ui.clear();
        Statistikblock b;
        b.batterie = f.batterie;
        b.modus = 0x08;
        dekodiere(b);
        const QVariantMap r = stat();
        // Null is checked separately because toInt() turns a null into 0 and would hide the
        // difference.
        EXPECT_EQ(r.value("Batterie").isNull(), f.erwartet.isNull());
        if (!f.erwartet.isNull()) {
            EXPECT_EQ(r.value("Batterie").toInt(), f.erwartet.toInt());
        }
        EXPECT_TRUE(r.value("Temperatur").isNull());
        EXPECT_EQ(r.value("Netz").toInt(), -1);  // the rest of the row is stored
        EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(10, QStringLiteral("001234")).text});
    }
}

// The limit is exclusive: 20000 keeps the values sent, while from 20001 on both counters become 1
// and both differences 56, whatever the block holds.
TEST_F(StatistikTest, DcfValuesOfSerialsAbove20000AreReplaced) {
    const struct {
        const char *serial;
        int ok, ko, max, min;
    } faelle[] = {
        {"020001", 1, 1, 56, 56},
        {"999999", 1, 1, 56, 56},
        {"020000", 9, 3, 12, 34},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.serial);
        Statistikblock b;
        b.serial = QLatin1String(f.serial);
        b.dcfOk = 9, b.dcfKo = 3;
        b.dcfDiffMax = QStringLiteral("12"), b.dcfDiffMin = QStringLiteral("34");
        dekodiere(b);
        const QVariantMap r = stat();
        EXPECT_EQ(r.value("DCF_OK").toInt(), f.ok);
        EXPECT_EQ(r.value("DCF_KO").toInt(), f.ko);
        EXPECT_EQ(r.value("DCF_DiffMax").toInt(), f.max);
        EXPECT_EQ(r.value("DCF_DiffMin").toInt(), f.min);
    }
}

TEST_F(StatistikTest, ModeByteGivesMainsRegistrationAndSensorMode) {
    // Modus must start with a value, here 0, because the decoder leaves a null Modus alone.
    const qint32 id = db.insert(QStringLiteral("Sensoren"),
                                {{QStringLiteral("Serial"), 1234}, {QStringLiteral("Modus"), 0}});
    // Bit 08 gives Netz -1, otherwise 0. For RegMode the rows fit this pattern: bit 40 counts 1,
    // bit 20 counts 2, and bit 10 adds 4 only together with bit 20. So 38 gives 2 + 4 = 6, 58
    // gives 1, 10 gives 0 and 70 gives 7. Bit 80 and the low three bits of 87 change neither
    // value, but TaktModus and Modus keep the whole byte.
    const struct {
        int modus;
        int netz, regMode;
    } faelle[] = {
        {0x38, -1, 6}, {0x58, -1, 1}, {0x70, 0, 7}, {0x10, 0, 0},
        {0x20, 0, 2},  {0x60, 0, 3},  {0x87, 0, 0},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.modus);
        Statistikblock b;
        b.modus = f.modus;
        dekodiere(b);
        const QVariantMap r = stat();
        EXPECT_EQ(r.value("TaktModus").toInt(), f.modus);
        EXPECT_EQ(r.value("Netz").toInt(), f.netz);
        EXPECT_EQ(zeile(QStringLiteral("SELECT Modus FROM Sensoren WHERE ID = ?"), {id})
                      .value("Modus")
                      .toInt(),
                  f.modus);
        // A list with one element also proves that the later blocks update the sensor's
        // programming record instead of adding another.
        EXPECT_EQ(spalte(QStringLiteral("SELECT RegMode FROM VL_PGM WHERE VL_ID = ?"), {id}),
                  QVariantList{f.regMode});
    }
}

// A sensor whose Modus is null keeps it so even when the block brings a mode; only a value already
// there is replaced.
TEST_F(StatistikTest, ModusWithoutValueStaysSo) {
    const qint32 id = db.addSensor(1234, sender());
    Statistikblock b;
    b.modus = 0x38;
    dekodiere(b);
    EXPECT_TRUE(zeile(QStringLiteral("SELECT Modus FROM Sensoren WHERE ID = ?"), {id})
                    .value("Modus")
                    .isNull());
}

TEST_F(StatistikTest, RegistrationStateGoesIntoTheProgrammingRecord) {
    // A sensor without a programming record gets one holding only VL_ID and
    // RegMode; an existing one keeps everything else.
    Statistikblock b;
    b.modus = 0x38;
    dekodiere(b);
    const QVariantMap neu = zeile(QStringLiteral("SELECT * FROM VL_PGM"));
    // Every other column has to be null, except that columns declared as kJaNein may hold 0.
    for (auto it = neu.cbegin(); it != neu.cend(); ++it) {
        if (it.key() == QLatin1String("ID") || it.key() == QLatin1String("VL_ID") ||
            it.key() == QLatin1String("RegMode"))
            continue;
        const bool jaNein =
            schema::columnDeclaration(QStringLiteral("VL_PGM"), it.key()) == schema::kJaNein;
        EXPECT_TRUE(it.value().isNull() || (jaNein && it.value().toInt() == 0))
            << it.key().toStdString();
    }
    EXPECT_EQ(neu.value("RegMode").toInt(), 6);

    // Fills two columns the decoder has no value for, so that the second block would reveal a
    // record that was rewritten as a whole.
    ASSERT_TRUE(
        ausfuehren(QStringLiteral("UPDATE VL_PGM SET PgmDatum = '2024-01-02 02:01:01', MR1 = 3")));
    b.modus = 0x58;
    dekodiere(b);
    const QVariantMap alt = zeile(QStringLiteral("SELECT * FROM VL_PGM"));
    // The same ID shows that the record was updated in place, not deleted and inserted again.
    EXPECT_EQ(alt.value("ID"), neu.value("ID"));
    EXPECT_EQ(alt.value("RegMode").toInt(), 1);
    EXPECT_EQ(alt.value("MR1").toInt(), 3);
    EXPECT_EQ(alt.value("PgmDatum").toString(), QStringLiteral("2024-01-02 02:01:01"));
    EXPECT_EQ(anzahl("VL_PGM"), 1);
}

TEST_F(StatistikTest, UnknownSerialCreatesTheSensorFirst) {
    Statistikblock b;
    b.serial = QStringLiteral("004711");
    dekodiere(b);
    const QVariantMap s =
        zeile(QStringLiteral("SELECT ID, Telefon FROM Sensoren WHERE Serial = 4711"));
    // An empty map means no sensor was created; the comparisons below would then have nothing to
    // compare.
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s.value("Telefon").toString(), sender());
    EXPECT_EQ(stat().value("Sensor_ID"), s.value("ID"));
}

// A block must have exactly 54 characters after the sender and comma. Any other length is ignored
// silently, whereas a block of the right length with a serial that is not a number is reported
// with message 21. Neither kind may create a sensor or a statistics row.
TEST_F(StatistikTest, ShortBlocksAndBadSerials) {
    const QString ganz = Statistikblock().text();
    Statistikblock buchstabe;
    buchstabe.serial = QStringLiteral("0012B4");
    const struct {
        const char *name;
        QString block;
        QStringList meldungen;
    } faelle[] = {
        {"53 characters", ganz.left(53), {}},
        {"55 characters", ganz + QStringLiteral("0"), {}},
        {"empty", QString(), {}},
        {"serial with a letter",
         buchstabe.text(),
         {Meldung_Bauen(21, einschub(QStringLiteral("0012B4"))).text}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        ui.clear();
        Dekodiere_SDUStatistik(sdu(f.block));
        EXPECT_EQ(meldungen(), f.meldungen);
    }
    EXPECT_EQ(anzahl("SensorStat"), 0);
    EXPECT_EQ(anzahl("Sensoren"), 0);
}

TEST_F(StatistikTest, OverflowingConversionIsReported) {
    Kalibrierung k;
    // The difference 8192 + 2147000000 = 2147008192 still fits into 32 bits; it is the
    // multiplication by 1000 that overflows.
    k.batterieOffset = -2147000000;  // (raw - offset) x 1000 leaves 32 bits
    ASSERT_TRUE(schreibeKonsFak(1234, k));
    Statistikblock b;
    b.batterie = 0x2000;
    dekodiere(b);
    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(21, einschub(QStringLiteral("001234"))).text});
    EXPECT_EQ(anzahl("SensorStat"), 0);
    // The serial was unknown, so this also checks that no sensor is left behind for a block that
    // failed.
    EXPECT_EQ(anzahl("Sensoren"), 0);
}

// Storing a block touches up to three tables, and a refusal at any step must undo the steps before
// it. Serial 1234 has no sensor and so takes the insert path; it stays unknown from case to case
// only because each failure leaves nothing behind. Serial 4321 has a sensor with a Modus and a
// programming record, so its block reaches the two updates.
TEST_F(StatistikTest, BlockThatCannotBeStoredLeavesNothingBehind) {
    const qint32 id = db.insert(QStringLiteral("Sensoren"),
                                {{QStringLiteral("Serial"), 4321}, {QStringLiteral("Modus"), 0}});
    // Without its own file, serial 4321 would bring up the message about missing calibration as
    // well, and exactly one message is expected.
    ASSERT_TRUE(schreibeKonsFak(4321));
    db.insert(QStringLiteral("VL_PGM"),
              {{QStringLiteral("VL_ID"), id}, {QStringLiteral("RegMode"), 0}});
    erwarteNichtsGespeichert(
        {
            {"new sensor", "BEFORE INSERT ON Sensoren", "001234"},
            {"statistics row of a new sensor", "BEFORE INSERT ON SensorStat", "001234"},
            {"programming record of a new sensor", "BEFORE INSERT ON VL_PGM", "001234"},
            {"statistics row", "BEFORE INSERT ON SensorStat", "004321"},
            {"sensor mode", "BEFORE UPDATE OF Modus ON Sensoren", "004321"},
            {"registration state", "BEFORE UPDATE OF RegMode ON VL_PGM", "004321"},
        },
        23,
        [&](const QString &serial) {
            Statistikblock b;
            b.serial = serial;
            // Mode 38 hex means Modus 56 and RegMode 6, both different from the 0 stored before,
            // so an update that was not undone would show in the table comparison.
            b.modus = 0x38;
            dekodiere(b);
        },
        [] {});
}

}  // namespace
