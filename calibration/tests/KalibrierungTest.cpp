/*
 * Checks the conversions from raw sensor readings to calibrated values. The first tests run case
 * tables straight against single functions; those whose function reads constants empty the global
 * table with KonsFak_Clear and set the rows they need. The last group goes the whole way:
 * Kalibriere_SDU takes a measurement line, loads the calibration file of the serial in it from the
 * test folder and leaves its results in KonsFak_Werte. Table, status and results are global and
 * outlive a test, so whatever a test relies on has to be set up again beforehand.
 */
#include "calibration/Kalibrierung.h"

#include "KonsFakTestUtil.h"

#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Kalibriere_Kanal

struct KanalFall {
    const char *name;
    int kanal;
    // Added to the first row of an offset or factor group to pick the row, and also the last digit
    // of the result.
    int bereich;
    qint32 roh;
    // Rows not listed hold 999999 after KonsFak_Clear, so a conversion that reads a row the case
    // did not mean usually gives a visibly wrong value.
    std::vector<std::pair<int, qint32>> zeilen;  // rows of column 1 set before
    // The rounded magnitude times 10 plus the range code, with the sign put on the whole: 30 in
    // range 1 gives 301, -30 gives -301.
    double erwartet;
    bool ok;
};

class KalibriereKanal : public ::testing::TestWithParam<KanalFall> {};

TEST_P(KalibriereKanal, Converts) {
    const KanalFall &f = GetParam();
    // The table is global and still holds the rows of the case before.
    KonsFak_Clear();
    for (const auto &z : f.zeilen)
        KonsFakDaten.KonsFak_Tab.setze(z.first, z.second);
    // Starts as the opposite of what is expected, so a call that never writes the flag fails the
    // test.
    bool ok = !f.ok;
    const double v = Kalibriere_Kanal(f.kanal, f.bereich, f.roh, &ok);
    EXPECT_EQ(v, f.erwartet);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit needs a check of its own.
    EXPECT_FALSE(std::signbit(v) && v == 0.0) << "negative zero";
    EXPECT_EQ(ok, f.ok);
}

// The table factor counts 1, 10 or 100 times for range codes 0, 1 and 2, and the product is
// divided by 100000: Ch4Offset is (100 - 50) x 10 = 500, with code 1 added 5001. Channels 5 and 6
// have offset rows of their own but take the DC factor rows 4-6 and 10-12, times 1.128: Ch6Offset
// is 200 x 1.128 = 225.6, rounded 226, so 2260. Rows 16 and 22 are filled to show that they have
// no influence.
INSTANTIATE_TEST_SUITE_P(
    Faelle, KalibriereKanal,
    ::testing::Values(
        // F = 100 x 12, floor(11.988 + 0.5) = 12
        KanalFall{"Ch1Range2", 1, 2, 999, {{6, 12}, {3, 0}}, 122, true},
        // F = 10000, floor(30 + 0.5) = 30, negative: -30 -> -301
        KanalFall{"Ch1Range1Negative", 1, 1, -300, {{5, 1000}, {2, 0}}, -301, true},
        // AC: F = 11280, floor(56.4 + 0.5) = 56
        KanalFall{"Ch5Range0", 5, 0, 500, {{4, 10000}, {13, 0}, {16, 99999}}, 560, true},
        KanalFall{"Ch5NegativeIsCut", 5, 0, -500, {{4, 10000}, {13, 0}}, 0, true},
        KanalFall{"Ch6NegativeIsCutRange2", 6, 2, -500, {{12, 10000}, {21, 0}}, 2, true},
        // raw + offset = 0 gives the range code alone
        KanalFall{"ZeroRange0", 2, 0, 250, {{7, -250}, {10, 100000}}, 0, true},
        KanalFall{"ZeroRange1", 2, 1, 250, {{8, -250}, {11, 100000}}, 1, true},
        KanalFall{"ZeroRange2", 4, 2, -9, {{9, 9}, {12, 100000}}, 2, true},
        // offsets by channel: 3 uses rows 1-3, 4 rows 7-9, 6 rows 19-21 with factor rows 10-12
        KanalFall{"Ch3Offset", 3, 0, 100, {{1, 50}, {4, 100000}}, 1500, true},
        KanalFall{"Ch4Offset", 4, 1, 100, {{8, -50}, {11, 100000}}, 5001, true},
        KanalFall{"Ch6Offset", 6, 0, 100, {{19, 100}, {10, 100000}, {22, 1}}, 2260, true},
        // halves of the magnitude round up, the sign follows: 0.5 -> 1, -0.5 -> -1
        KanalFall{"HalfUp", 1, 0, 1, {{1, 0}, {4, 50000}}, 10, true},
        KanalFall{"HalfUpNegative", 1, 0, -1, {{1, 0}, {4, 50000}}, -10, true},
        KanalFall{"BelowHalf", 1, 0, 1, {{1, 0}, {4, 49999}}, 0, true},
        // a negative value that rounds to 0 counts as 0 and gets the range code added
        KanalFall{"BelowHalfNegative", 1, 1, -1, {{2, 0}, {5, 4999}}, 1, true},
        // range code 3 reaches into the next group and does not fail
        KanalFall{"Range3", 1, 3, 10, {{4, 90}, {7, 100000}}, 1003, true},
        // factor x 100 beyond 32 bits: computed in 64 bits, reported as failure
        KanalFall{"FactorLimit", 1, 2, 1, {{3, 0}, {6, 21474836}}, 214752, true},
        KanalFall{"FactorOverflow", 1, 2, 1, {{3, 0}, {6, 21474837}}, 214752, false},
        KanalFall{"FactorOverflowRange1", 2, 1, 1, {{8, 0}, {11, 214748365}}, 214751, false},
        // the AC factor x 1.128 beyond 32 bits
        KanalFall{"AcFactorOverflow", 5, 0, 0, {{13, 0}, {4, 2000000000}}, 0, false},
        // raw + offset beyond 32 bits
        KanalFall{"OffsetOverflow", 1, 0, 524288, {{1, 2147483647}, {4, 0}}, 0, false},
        // outside the channels and range codes
        KanalFall{"Channel0", 0, 0, 5, {}, 0, false}, KanalFall{"Channel7", 7, 0, 5, {}, 0, false},
        KanalFall{"Range4", 1, 4, 5, {}, 0, false},
        KanalFall{"RangeNegative", 1, -1, 5, {}, 0, false}),
    [](const ::testing::TestParamInfo<KanalFall> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Micro-volt

TEST(KorrigiereMikro, StepTable) {
    struct Fall {
        double wert;
        double erwartet;
    };
    // Both sides of each step are covered. The value is rounded down and gets +1 from 10, +2 from
    // 15, +3 from 19, +4 from 21, +5 from 25, +6 from 30, +5 from 80, +3 from 130 and nothing from
    // 200 on. Below 10 only the rounding acts, so -5.5 gives -6.
    const Fall faelle[] = {
        {9.7, 9}, {10, 11},     {11, 12},   {14, 15},   {15, 17},   {18, 20},         {19, 22},
        {20, 23}, {21, 25},     {24, 28},   {25, 30},   {29, 34},   {30, 36},         {79, 85},
        {80, 85}, {129, 134},   {130, 133}, {199, 202}, {200, 200}, {100000, 100000}, {-5.5, -6},
        {0, 0},   {-100, -100}, {9.99, 9},  {10.5, 11},
    };
    for (const Fall &f : faelle) {
        bool ok = false;
        EXPECT_EQ(Korrigiere_Mikro(f.wert, &ok), f.erwartet) << f.wert;
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    // Beyond 32 bits the value comes back unchanged and only the flag tells of the failure.
    EXPECT_EQ(Korrigiere_Mikro(3e9, &ok), 3e9);
    EXPECT_FALSE(ok);
    ok = true;
    // NaN equals nothing, not even itself, so only the flag is checked.
    Korrigiere_Mikro(std::nan(""), &ok);
    EXPECT_FALSE(ok);
}

TEST(KalibriereMikrovolt, OffsetZeroFactorAndCorrection) {
    struct Fall {
        qint32 offset, faktor, roh, null;
        double erwartet;
        bool ok;
    };
    // The value is (raw + offset - zero) x 2 x factor / 100000, rounded down and then corrected by
    // the step table: 278 + 10 - 256 = 32, and 32 + 6 = 38.
    const Fall faelle[] = {
        {0, 50000, 288, 256, 38, true},   // (32 x 2 x 50000) / 100000 = 32, +6
        {0, 50000, 272, 256, 18, true},   // 16, +2
        {0, 0, 288, 256, 0, true},        // factor 0 gives 0
        {10, 50000, 278, 256, 38, true},  // offset added
        {0, 50000, 200, 256, -56, true},  // below zero: no correction
        {0, 1, -1, 0, -1, true},          // floor of -0.00002
        {0, 1, 1, 0, 0, true},
        {0, 50000, 524288, -2147483647, 0, false},  // raw + offset - zero beyond 32 bits
        {0, 2000000000, 524288, 0, 0, false},       // the value beyond 32 bits
    };
    for (const Fall &f : faelle) {
        KonsFak_Clear();
        KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Offset, f.offset);
        KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, f.faktor);
        bool ok = !f.ok;
        const double v = Kalibriere_Mikrovolt(f.roh, f.null, &ok);
        EXPECT_EQ(ok, f.ok) << f.roh << " " << f.faktor;
        // On failure only the flag counts; the 0 in those cases is a filler.
        if (f.ok) {
            EXPECT_EQ(v, f.erwartet) << f.roh << " " << f.faktor;
        }
    }
}

TEST(KompensiereMikro, AddsByRangeInOrder) {
    struct Fall {
        double d1;
        int r1;
        double d2;
        int r2;
        double m;
        double summe;
        double erwartet;
    };
    // Range 2 adds 3 and range 3 adds 4 for each million of the channel value, with its sign:
    // 500000 in range 2 adds 1.5, -1000000 takes 3 away.
    const Fall faelle[] = {
        {1000000, 3, 500000, 2, 10, 15.5, 15},  // 10 + 4 + 1.5
        {1000000, 1, 500000, 1, 10, 10, 10},    // range 1 adds nothing
        {1000000, 3, 1000000, 3, 0, 8, 8},     {-1000000, 2, 0, 2, -1, -4, -4},
        {-500000, 2, 0, 1, 0, -1.5, -2},  // floor, not truncation
    };
    for (const Fall &f : faelle) {
        // The call changes its last argument, so it works on a copy: m receives the unrounded sum,
        // while the return value is that sum rounded down.
        double m = f.m;
        EXPECT_EQ(Kompensiere_Mikro(f.d1, f.r1, f.d2, f.r2, m), f.erwartet);
        EXPECT_DOUBLE_EQ(m, f.summe);
    }
}

TEST(BerechneVerbrauch, Formula) {
    struct Fall {
        qint32 b, f, m, erwartet;
        bool ok;
    };
    // The result is 0.325 x b + 0.9 x f + 5 x m without its fraction: 325 + 90 + 50 = 465. The
    // product m x 5 must fit 32 bits by itself, and so must the sum.
    const Fall faelle[] = {
        {1000, 100, 10, 465, true},
        {0x1234, 0, 0, 1514, true},  // 1514.5
        {1, 1, 0, 1, true},          // 1.225
        {0, 0, 0, 0, true},
        {65535, 65535, 65535, 407955, true},
        {0, 0, 429496729, 2147483645, true},    // m x 5 just inside 32 bits
        {0, 0, 500000000, 0, false},            // m x 5 beyond 32 bits
        {2147483647, 2147483647, 0, 0, false},  // result beyond 32 bits
    };
    for (const Fall &f : faelle) {
        bool ok = !f.ok;
        EXPECT_EQ(Berechne_Verbrauch(f.b, f.f, f.m, &ok), f.erwartet)
            << f.b << " " << f.f << " " << f.m;
        EXPECT_EQ(ok, f.ok);
    }
}

// ---------------------------------------------------------------------------
// Kalibriere_SDU

class KalibriereSDU : public KonsFakOrdner {
protected:
    // Calibration of sensor 3512: offsets 0, DC factors 100000, micro-volt
    // factor 50000, battery 0/1370, temperature 0/2771.
    void SetUp() override {
        KonsFakOrdner::SetUp();
        const QStringList z = konsFakZeilen(QStringLiteral("3512"), [](int r) -> qint32 {
            switch (r) {
            case 4:
            case 5:
            case 6:
            case 10:
            case 11:
            case 12:
            case 16:
            case 17:
            case 18:
            case 22:
            case 23:
            case 24: return 100000;
            case 26: return 50000;
            case 28: return 1370;
            case 30: return 2771;
            default: return 0;
            }
        });
        schreibe(QStringLiteral("VLKF3512.txt"), crlf(z));
        // No expected result is -7, so an element that still holds it was not written.
        KonsFakDaten.KonsFak_Werte.fill(-7);
    }
};

// The fields are hex: 001234 is 4660, times 10 for range 1 is 46600, with the code 466001. FFFF38
// lies in the upper half of the 20-bit scale and counts as -199, giving -19901. 000064 is 100 on
// channel 5, 100 x 11.28 = 1128, so 11281. The micro-volt readings 288 and 272 less the zero 256
// leave 32 and 16, corrected to 38 and 18.
TEST_F(KalibriereSDU, FillsTheValues) {
    // range byte 05: both channels in range code 1 ("10 V")
    const QString sdu = QStringLiteral(
        "EE000000  22119800000005001234000064FFFF38000000000120000100000FA00000000001100001003512");
    // Fields are found by position, so a miscounted literal would shift all that follow.
    ASSERT_EQ(sdu.size(), 88);
    EXPECT_TRUE(Kalibriere_SDU(sdu, ordner()));
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
    const double erwartet[10] = {-7, 466001, -19901, 400001, 1, 11281, 1, 38, 18, 256};
    for (int i = 0; i <= 9; ++i)
        EXPECT_EQ(KonsFakDaten.KonsFak_Werte[static_cast<size_t>(i)], erwartet[i])
            << "element " << i;
    for (int i = 10; i <= 15; ++i)
        EXPECT_EQ(KonsFakDaten.KonsFak_Werte[static_cast<size_t>(i)], -7);
}

// The low two bits of 09 hex give 1 and the next two give 2. Channels 3 and 5 follow the range of
// channel 1, channels 4 and 6 that of channel 2.
TEST_F(KalibriereSDU, RangeCodesPerChannel) {
    // range byte 09: channel 1 range 1, channel 2 range 2; every raw value 1
    QString sdu = QStringLiteral("EE000000  22119800000009");
    for (int i = 0; i < 9; ++i)
        sdu += QStringLiteral("000001");
    sdu += QStringLiteral("00013512");
    EXPECT_TRUE(Kalibriere_SDU(sdu, ordner()));
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[1], 101);   // 1 x 1000000 / 100000 = 10
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[2], 1002);  // 1 x 10000000 / 100000 = 100
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[3], 101);
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[4], 1002);
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[5], 111);   // 11.28 -> 11
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[6], 1132);  // 112.8 -> 113
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[9], 1);
    // Reading and zero are both 1, so nothing is left to convert.
    EXPECT_EQ(KonsFakDaten.KonsFak_Werte[7], 0);
}

// Differs from the line in FillsTheValues only in characters 10 to 15, which are zeros here. That
// alone leaves the results untouched, though the file is still loaded.
TEST_F(KalibriereSDU, NoMeasurementKeepsTheValuesButLoadsTheFile) {
    const QString sdu = QStringLiteral(
        "EE000000  00000000000005001234000064FFFF38000000000120000100000FA00000000001100001003512");
    EXPECT_TRUE(Kalibriere_SDU(sdu, ordner()));
    for (double w : KonsFakDaten.KonsFak_Werte)
        EXPECT_EQ(w, -7);
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor), 50000);
}

TEST_F(KalibriereSDU, ShortOrMissingFileDoesNotFail) {
    // Without a file the table is empty (999999) and the values are meaningless,
    // but nothing fails; a short text reads its missing fields as 0.
    for (const QString &sdu : {QStringLiteral("EE000000  221198000000"), QString(),
                               QStringLiteral("EE000000  2211980000000500123400006")}) {
        // The serial is missing from these texts and reads as 0, while SetUp wrote a file for 3512
        // only; hence status 1.
        Kalibriere_SDU(sdu, ordner());
        EXPECT_EQ(KonsFakDaten.KonsFak_Status, 1);
    }
    // A file that is not there is no reason for an error box.
    EXPECT_TRUE(meldungen.empty());
}

}  // namespace
