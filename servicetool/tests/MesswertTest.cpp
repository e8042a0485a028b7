// The measurement reply parser, the value texts, the status line and the two
// calibration steps, without widgets.
#include <gtest/gtest.h>

#include <QLocale>
#include <QRandomGenerator>

#include "calibration/KonsFak.h"
#include "servicetool/Kalibrierschritt.h"
#include "servicetool/Messwert.h"

namespace {

// Three six-digit hex fields, each with a blank behind it, 21 characters in all. The parser takes
// the fields by position, so a different length here would shift the offsets the tests below count
// on.
const QString L1 = QStringLiteral("001234 000FA0 000064 ");
const QString L2 = QStringLiteral("FFFF38 000000 000000 ");
const QString L3 = QStringLiteral("000120 000110 000100 ");
const QString L4 = QStringLiteral(" 1000    1FE6    0100");
const QString CRLF = QStringLiteral("\r\n");
// The monitor after "DJD3" of the worked example (serial 003512, both
// channels at 10 V).
const QString kMonitor =
    QStringLiteral("DJD3") + CRLF + L1 + CRLF + L2 + CRLF + L3 + CRLF + L4 + CRLF;
const QString kMessString = QStringLiteral(
    "EE000000  22119800000005001234000064FFFF38000000000120000100000FA00000000001100001003512");

// Runs its tests once per locale name. The default locale belongs to the whole process, so
// TearDown sets it back to C; otherwise later tests without this fixture would format numbers by
// the last parameter.
class LocaleTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // `text` with its decimal commas as the locale writes them.
    static QString lokal(QString text) {
        // Under de_DE the text stays as it is, under C "2,99" becomes "2.99". Every comma is
        // replaced, so an expected text must not hold one that is not a decimal sign.
        return text.replace(QLatin1Char(','), QLocale().decimalPoint());
    }
};

TEST(Dekodiere_Mess, WorkedExampleGivesTheMeasurementLineAndRawValues) {
    const auto a = Dekodiere_Mess(kMonitor, 5, QStringLiteral("003512"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sMessString, kMessString);
    EXPECT_EQ(a->sMessString.size(), 88);
    EXPECT_EQ(a->roh.lMessBereich, 5);
    EXPECT_EQ(a->roh.lRohDC1E, 0x1234);
    EXPECT_EQ(a->roh.lRohAC1, 0x64);
    EXPECT_EQ(a->roh.lRohDC2E, 0xFFFF38);  // no sign rule for DC
    EXPECT_EQ(a->roh.lRohAC2, 0);
    EXPECT_EQ(a->roh.lRohMikE, 0x120);
    EXPECT_EQ(a->roh.lRohMikZ, 0x100);
    EXPECT_TRUE(a->zeile4Komplett());
    EXPECT_EQ(a->sZeile4, L4 + CRLF);
}

TEST(Dekodiere_Mess, SignRuleOnlyForTheAcFields) {
    const QString t = QStringLiteral("DJD3") + CRLF + QStringLiteral("F00010 000000 F00010 ") +
                      CRLF + L2 + CRLF + L3 + CRLF + L4 + CRLF;
    const auto a = Dekodiere_Mess(t, 0, QStringLiteral("003512"));
    ASSERT_TRUE(a);
    // For this AC field 0xFFFFFF is subtracted: 15728656 - 16777215 = -1048559, one above the
    // two's complement value. The same digits in the DC field stay positive.
    EXPECT_EQ(a->roh.lRohAC1, -1048559);
    EXPECT_EQ(a->roh.lRohDC1E, 15728656);
    // A one-digit range byte gets its leading zero.
    EXPECT_EQ(a->sMessString.mid(22, 2), QStringLiteral("00"));
}

TEST(Dekodiere_Mess, WhereTheReplyIsFoundAndWhenNot) {
    const QString reply = CRLF + L1 + CRLF + L2 + CRLF + L3 + CRLF;  // 71 characters
    const QString badL3 = QStringLiteral("000120-000110 000100 ");
    const struct {
        const char *what;
        QString text;
        bool found;
        QString line4;
    } cases[] = {
        {"75 characters", QStringLiteral("xxxx") + reply, false, {}},
        {"76 characters", QStringLiteral("xxxxx") + reply, true, {}},
        {"line 3 without its blank at 7",
         QStringLiteral("xxxxx") + CRLF + L1 + CRLF + L2 + CRLF + badL3 + CRLF,
         false,
         {}},
        {"lines 1 and 2 are not checked for blanks",
         QStringLiteral("xxxxx") + CRLF + QStringLiteral("001234-000FA0-000064-") + CRLF + L2 +
             CRLF + L3 + CRLF,
         true,
         {}},
        {"several 21-character lines: the first after a line end starts",
         QStringLiteral("junk") + reply + L4 + CRLF + L1 + CRLF, true, L4 + CRLF},
        {"one character before the first line, no line end in front",
         QStringLiteral("Z") + L1 + CRLF + L2 + QStringLiteral("--") + L3 + QStringLiteral("--") +
             L4,
         true, L4},
        {"no 21-character line", QString(100, QLatin1Char('A')), false, {}},
        {"line 3 cut short",
         QStringLiteral("x").repeated(20) + CRLF + L1 + CRLF + L2 + CRLF + L3.left(19),
         false,
         {}},
    };
    for (const auto &c : cases) {
        const auto a = Dekodiere_Mess(c.text, 5, QStringLiteral("003512"));
        ASSERT_EQ(a.has_value(), c.found) << c.what;
        if (!a)
            continue;
        EXPECT_EQ(a->roh.lRohDC1E, 0x1234) << c.what;
        EXPECT_EQ(a->roh.lRohMikZ, 0x100) << c.what;
        EXPECT_EQ(a->sZeile4, c.line4) << c.what;
    }
}

TEST(Dekodiere_Mess, RandomAndTruncatedTextsGiveNoValuesFromAPartialReply) {
    const auto ganz = Dekodiere_Mess(kMonitor, 5, QStringLiteral("003512"));
    ASSERT_TRUE(ganz);
    // Every prefix: nothing until line 3 is whole (and the text longer than
    // 75 characters), then the same values.
    const int ende3 = kMonitor.indexOf(L3) + 20;
    for (int n = 0; n <= kMonitor.size(); ++n) {
        const auto a = Dekodiere_Mess(kMonitor.left(n), 5, QStringLiteral("003512"));
        if (n < ende3 || n <= 75) {
            EXPECT_FALSE(a) << n;
            continue;
        }
        ASSERT_TRUE(a) << n;
        EXPECT_EQ(a->sMessString, ganz->sMessString) << n;
        EXPECT_EQ(a->zeile4Komplett(), n == kMonitor.size()) << n;
    }
    // The fixed seed gives the same 3000 texts in each run, so a failure can be repeated.
    QRandomGenerator rnd(4711);
    const QString zeichen = QStringLiteral("0123456789ABCDEF \r\nZx");
    for (int i = 0; i < 3000; ++i) {
        QString t;
        if (i % 2 == 0) {
            const int len = static_cast<int>(rnd.bounded(300));
            for (int k = 0; k < len; ++k)
                t += zeichen.at(static_cast<int>(rnd.bounded(zeichen.size())));
        } else {
            // A whole reply with a few characters changed, dropped or cut.
            t = kMonitor;
            for (int k = 0; k < 3; ++k) {
                // At most three of the 98 characters are removed, so bounded() is not called with
                // 0 here.
                const int at = static_cast<int>(rnd.bounded(t.size()));
                if (rnd.bounded(2))
                    t[at] = zeichen.at(static_cast<int>(rnd.bounded(zeichen.size())));
                else
                    t.remove(at, 1);
            }
            t.truncate(static_cast<int>(rnd.bounded(t.size() + 1)));
        }
        const auto a = Dekodiere_Mess(t, 5, QStringLiteral("003512"));
        if (a) {
            EXPECT_EQ(a->sMessString.size(), 88) << qPrintable(t);
            EXPECT_LE(a->sZeile4.size(), 23);
        }
    }
}

// For kinds 3 to 8 a value of 100000 is 1 V, so 466001 shows as "4,660 V". In the rows of kinds 3
// to 6 the last digit goes with the form: 0 gives mV, 1 gives V with three decimals, 2 gives V
// with two, or one once 70 V is passed. A last digit of 3 gives an empty text. Kinds 9 and 10 show
// the whole number as µV, and their "Over" has no trailing blank.
TEST_P(LocaleTest, ValueTextsByKindAndRange) {
    const struct {
        int kind;
        double value;
        const char *text;
    } cases[] = {
        {3, 99990, "999,9 mV"},   {3, 100000, "Over "},
        {4, 999991, "10,000 V"},  {5, 1000001, "Over "},
        {6, 6999992, "70,00 V"},  {3, 7000002, "70,0 V"},
        {7, 7000002, "70,0 V"},   {7, 6999992, "70,0 V"},
        {8, 11281, "0,11 V"},     {3, 466001, "4,660 V"},
        {5, -19901, "-0,199 V"},  {6, 1, "0,000 V"},
        {3, -5000, "-50,0 mV"},   {3, 3, ""},
        {9, 100000, "100000 µV"}, {9, 100001, "Over"},
        {10, -100001, "Over"},    {10, 18, "18 µV"},
        {2, 466001, ""},          {11, 466001, ""},
        {3, 999999990, "Over "},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Format_Messwert(c.kind, c.value), lokal(QString::fromUtf8(c.text)))
            << c.kind << " " << c.value;
    }
}

// The table is global, so it is cleared and its four rows are set first. The run for the second
// locale thus does not see the factor 0 the first one leaves behind.
TEST_P(LocaleTest, StatusLine) {
    KonsFak_Clear();
    KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Offset, 0);
    KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Faktor, 1370);
    KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Offset, 0);
    KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Faktor, 2771);
    EXPECT_EQ(Messstatus_Zeile(L4 + CRLF, KonsFakDaten.KonsFak_Tab),
              lokal(QStringLiteral("Batt: 2,99   Temp: 21,5 °C     Netzbetrieb")));
    // Mains at FF hex is no mains; half-degree steps cut towards zero.
    EXPECT_EQ(
        Messstatus_Zeile(QStringLiteral(" 1000    1D94    00FF") + CRLF, KonsFakDaten.KonsFak_Tab),
        lokal(QStringLiteral("Batt: 2,99   Temp: 0,0 °C     ")));
    EXPECT_EQ(Messstatus_Zeile(L4, KonsFakDaten.KonsFak_Tab), QString());
    // A battery factor of 0 empties the whole line, the temperature included.
    KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Faktor, 0);
    EXPECT_EQ(Messstatus_Zeile(L4 + CRLF, KonsFakDaten.KonsFak_Tab), QString());
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest, ::testing::Values("de_DE", "C"));

// The range holds two bits per channel: 5 is 1 for channel 1 plus 1 << 2 for channel 2. The dMess
// readings are not set here; the Faktor test assigns the ones it needs.
KalibMessung messung(int bereich, qint32 dc1, qint32 ac1, qint32 dc2, qint32 ac2) {
    KalibMessung m;
    m.lMessBereich = bereich;
    m.lRohDC1E = dc1;
    m.lRohAC1 = ac1;
    m.lRohDC2E = dc2;
    m.lRohAC2 = ac2;
    m.lRohMikE = 300;
    m.lRohMikZ = 256;
    return m;
}

// Raw values are rounded down to a ten and negated: 123 gives -120, 599 gives -590 and -17 gives
// 20. The AC rows add 20 at 1000 mV and 130 in the higher ranges, so -25 gives 30 + 20 = 50 or 30
// + 130 = 160. Row 25 is not rounded: 256 - 300 = -44.
TEST(Nullpunkt, OffsetsOfTheMeasuredRangesOnly) {
    const struct {
        const char *what;
        KalibMessung m;
        KalibAenderungen expected;
    } cases[] = {
        {"1000 mV both", messung(0, 123, -25, 5, 7), {{1, -120}, {13, 50}, {7, 0}, {19, 20}}},
        {"10 V both, micro-volt too",
         messung(5, 123, -25, -17, 0),
         {{2, -120}, {14, 160}, {25, -44}, {8, 20}, {20, 130}}},
        {"channel 1 at 200 V, channel 2 without a range",
         messung(2 | 12, 599, 0, 599, 0),
         {{3, -590}, {15, 130}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Nullpunkt(c.m), c.expected) << c.what;
}

TEST(Faktor, EachChannelOnlyWhenItsOwnReadingIsInItsWindow) {
    const auto faktor = [](int row) { return row == KF_Mikro_Faktor ? 50000.0 : 1000.0; };
    KalibMessung m = messung(5, 6000, 0, 6000, 0);
    m.dMessDC1E = 649001;
    m.dMessDC2E = 0;  // nothing on channel 2: never divides
    m.dMessMikE = 31000;
    // The new factor is the old one times nominal value over reading, rounded: 1000 * 650000 /
    // 649001 = 1001.5 gives 1002, and 50000 * 30000 / 31000 = 48387.1 gives 48387.
    EXPECT_EQ(Faktor(m, faktor), (KalibAenderungen{{5, 1002}, {26, 48387}}));

    m.dMessDC1E = 600000;  // the window is open on both ends
    m.dMessDC2E = 650001;
    m.dMessMikE = 35000;
    // Row 11 is listed although its factor stays 1000: being inside the window decides, not
    // whether the rounded factor differs.
    EXPECT_EQ(Faktor(m, faktor), (KalibAenderungen{{11, 1000}}));

    // A reading in the window of another range than its own changes nothing.
    m.lMessBereich = 0;
    m.dMessDC1E = 650000;
    m.dMessDC2E = 64990;
    EXPECT_EQ(Faktor(m, faktor), (KalibAenderungen{{10, 1000}}));
    m.lMessBereich = 2 | 8;
    m.dMessDC1E = 6499992;
    // Both channels are now at 200 V. Channel 2 still carries 64990 from the step before, which
    // does not fit that range, so row 12 is absent.
    EXPECT_EQ(Faktor(m, faktor), (KalibAenderungen{{6, 1000}}));
}

}  // namespace
