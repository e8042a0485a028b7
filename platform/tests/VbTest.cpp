/*
 * Pins down number parsing, rounding, date arithmetic and number formatting in the vb functions
 * with tables of inputs and expected results. Parsing must ignore the default locale, while
 * formatting must follow it, so some tests switch to German through a guard object. One more guard
 * changes the process's time zone for the daylight saving test. Both settings are global to the
 * process, so these tests cannot run side by side in threads.
 */
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include <QLocale>

#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/Vb.h"

namespace {

// Switches the default locale for one test and back to C afterwards.
class GermanLocale {
public:
    // The destructor sets C and does not bring back an earlier default, so a guard nested in
    // another one would end the outer one's effect too.
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
};

// Runs the test in a time zone with daylight saving time.
class BerlinTime {
public:
    // The old value is read before TZ is overwritten. The flag is needed as well, because qgetenv
    // returns an empty array both for an unset variable and for an empty one.
    BerlinTime() : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    ~BerlinTime() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // The C library keeps its own copy of the zone data; without this call it could go on
        // using Berlin time.
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

}  // namespace

TEST(Vb, ValReadsTheLeadingNumber) {
    struct Case {
        const char *text;
        double expected;
    };
    // Hexadecimal values that fit 16 bits are read as signed 16-bit numbers, so FFFF is -1 and
    // 8000 is -32768. Larger ones that fit 32 bits are read as signed 32-bit numbers: 10000 is
    // 65536, FFFFFFFF is -1. Beyond that the value stays positive. Parsing stops at the first
    // character that does not fit, as the G in &H1G or the 8 in &O8, and keeps what it has so far.
    const std::vector<Case> cases = {
        {"", 0},
        {"abc", 0},
        {".", 0},
        {"-", 0},
        {"+", 0},
        {"--5", 0},
        {"42", 42},
        {" 12abc", 12},
        {"-3.75", -3.75},
        {"+4", 4},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1.", 1},
        // Blanks, tabs and line feeds are skipped wherever they stand; CR is not.
        {"1 2 3", 123},
        {"\t\n42", 42},
        {" - 5", -5},
        {"1 . 5", 1.5},
        {"\r42", 0},
        {"4\r2", 4},
        // At most one decimal point; the comma is no decimal separator here.
        {"1.2.3", 1.2},
        {"1,5", 1},
        // An exponent counts only when complete.
        {"1.5e", 1.5},
        {"1.5e3", 1500},
        {"1.5E+3", 1500},
        {"2e-2", 0.02},
        {"1.5D2", 150},
        {"1e+", 1},
        {"1e-x", 1},
        {"1 e 2", 100},
        // Phone numbers as the sensor table holds them.
        {"+49 171 1234567", 491711234567.0},
        {"0049 171 1234567", 491711234567.0},
        {"0171 1234567", 1711234567.0},
        {"  ", 0},
        // Hexadecimal and octal prefixes.
        {"&H1F", 31},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H80000000", -2147483648.0},
        {"&H100000000", 4294967296.0},
        {"&H1G", 1},
        {"&H", 0},
        {"&Hxyz", 0},
        {"&O17", 15},
        {"&O8", 0},
        {"&", 0},
        {"& H 1F", 31},
        // Non-ASCII stops the number.
        {"12\u00b0C", 12},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(Vb, ValIgnoresTheLocaleAndSurvivesExtremes) {
    GermanLocale de;
    EXPECT_DOUBLE_EQ(vb::Val(QStringLiteral("1,5")), 1.0);
    EXPECT_DOUBLE_EQ(vb::Val(QStringLiteral("1.5")), 1.5);
    // Too large a number becomes infinity and too small a one 0; neither is an error.
    EXPECT_TRUE(std::isinf(vb::Val(QStringLiteral("1e999"))));
    EXPECT_DOUBLE_EQ(vb::Val(QStringLiteral("1e-999")), 0.0);
    EXPECT_TRUE(std::isinf(vb::Val(QString(400, QLatin1Char('9')))));
    // The number of digits alone must not decide about overflow: 400 leading zeros add nothing to
    // the value, while 400 nines exceed the range of a double.
    EXPECT_DOUBLE_EQ(vb::Val(QString(400, QLatin1Char('0')) + QLatin1String("12.5")), 12.5);
}

TEST(Vb, IntegerConversionRoundsHalvesToEven) {
    struct Case {
        double v;
        qint32 expected;
    };
    // A half goes to the even neighbour: 1127.5 and 1128.5 both give 1128. Other fractions go to
    // the nearest integer, so 2.5000001 gives 3.
    const std::vector<Case> cases = {
        {0.5, 0},       {1.5, 2},       {2.5, 2},    {3.5, 4},       {-0.5, 0},
        {-1.5, -2},     {-2.5, -2},     {0.4999, 0}, {2.5000001, 3}, {-2.6, -3},
        {1127.5, 1128}, {1128.5, 1128}, {0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vb::CLng(c.v), c.expected) << c.v;
        EXPECT_EQ(vb::CInt(c.v), c.expected) << c.v;
        // 99 is no expected result in the table, so a call that returned true without writing its
        // output would be noticed.
        qint32 l = 99;
        EXPECT_TRUE(vb::toCLng(c.v, &l));
        EXPECT_EQ(l, c.expected);
    }
}

TEST(Vb, IntegerConversionReportsOverflow) {
    struct Case {
        double v;
        bool intOk;
        qint16 intValue;
        bool lngOk;
        qint32 lngValue;
    };
    // The range is checked after rounding. 32767.5 rounds to the even 32768 and overflows 16 bits,
    // while -32768.5 rounds to -32768 and still fits. On overflow CInt and CLng give the nearer
    // limit of their type, and 0 for NaN.
    const std::vector<Case> cases = {
        {32767.0, true, 32767, true, 32767},
        {32767.5, false, 32767, true, 32768},
        {-32768.5, true, -32768, true, -32768},  // the half goes to the even end
        {-32769.0, false, -32768, true, -32769},
        {2147483647.4, false, 32767, true, 2147483647},
        {2147483647.5, false, 32767, false, 2147483647},
        {-2147483648.5, false, -32768, true, -2147483647 - 1},
        {-2147483649.0, false, -32768, false, -2147483647 - 1},
        {1e300, false, 32767, false, 2147483647},
        {std::numeric_limits<double>::quiet_NaN(), false, 0, false, 0},
    };
    for (const auto &c : cases) {
        // 7 appears nowhere in the table, so it proves below that a failed conversion did not
        // write to its output.
        qint16 i = 7;
        qint32 l = 7;
        EXPECT_EQ(vb::toCInt(c.v, &i), c.intOk) << c.v;
        EXPECT_EQ(vb::toCLng(c.v, &l), c.lngOk) << c.v;
        if (!c.intOk) {
            EXPECT_EQ(i, 7) << "output untouched on overflow";
        }
        if (!c.lngOk) {
            EXPECT_EQ(l, 7) << "output untouched on overflow";
        }
        EXPECT_EQ(vb::CInt(c.v), c.intValue) << c.v;
        EXPECT_EQ(vb::CLng(c.v), c.lngValue) << c.v;
    }
}

TEST(Vb, IntFloorsAndFixTruncates) {
    struct Case {
        double v, intV, fixV;
    };
    // The two differ only for negative fractions: -2.5 floors to -3 and truncates to -2. The
    // comparison treats -0.0 and 0 as equal, so the sign of a zero is not checked.
    const std::vector<Case> cases = {
        {2.5, 2, 2}, {-2.5, -3, -2}, {-0.1, -1, -0}, {7, 7, 7}, {-7, -7, -7}, {0.999, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vb::Int(c.v), c.intV) << c.v;
        EXPECT_EQ(vb::Fix(c.v), c.fixV) << c.v;
    }
}

TEST(Vb, DateSerialCarriesOver) {
    struct Case {
        int y, m, d;
        QDate expected;
    };
    // The month is carried into the year first, then the day is counted from the start of that
    // month, with day 0 as the last day of the month before. For 2024, 0, 0 that means December
    // 2023 and then 30 November 2023. Day 366 stays within 2024 because it is a leap year.
    const std::vector<Case> cases = {
        {2024, 5, 17, {2024, 5, 17}}, {2024, 0, 15, {2023, 12, 15}}, {2024, 13, 1, {2025, 1, 1}},
        {2024, 25, 1, {2026, 1, 1}},  {2024, -1, 1, {2023, 11, 1}},  {2024, -12, 1, {2022, 12, 1}},
        {2024, 3, 0, {2024, 2, 29}},  {2023, 3, 0, {2023, 2, 28}},   {2024, 4, 31, {2024, 5, 1}},
        {2024, 2, 30, {2024, 3, 1}},  {2024, 1, -1, {2023, 12, 30}}, {2024, 1, 366, {2024, 12, 31}},
        {2024, 0, 0, {2023, 11, 30}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vb::DateSerial(c.y, c.m, c.d), c.expected) << c.y << '-' << c.m << '-' << c.d;
}

TEST(Vb, DateTimeSerialCarriesTimeIntoTheDay) {
    struct Case {
        int y, mo, d, h, mi, s;
        QDateTime expected;
    };
    // Whole days in the time part move the date: 31 hours on 31 May are one day and 7 hours, hence
    // 1 June. In the last case month 13 and day 0 give 31 December 2024, and 48 hours lead on to 2
    // January 2025.
    const std::vector<Case> cases = {
        {2024, 5, 17, 13, 45, 30, {{2024, 5, 17}, {13, 45, 30}}},
        {2024, 5, 17, 24, 0, 0, {{2024, 5, 18}, {0, 0, 0}}},
        {2024, 5, 31, 31, 10, 0, {{2024, 6, 1}, {7, 10, 0}}},
        {2024, 12, 31, 23, 59, 60, {{2025, 1, 1}, {0, 0, 0}}},
        {2024, 5, 17, 0, 0, -1, {{2024, 5, 16}, {23, 59, 59}}},
        {2024, 1, 1, -1, 0, 0, {{2023, 12, 31}, {23, 0, 0}}},
        {2024, 5, 17, 12, 75, 0, {{2024, 5, 17}, {13, 15, 0}}},
        {2024, 13, 0, 48, 0, 0, {{2025, 1, 2}, {0, 0, 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vb::DateTimeSerial(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected)
            << c.y << '-' << c.mo << '-' << c.d << ' ' << c.h << ':' << c.mi << ':' << c.s;
}

TEST(Vb, DateTimeSerialKeepsWallTimesDaylightSavingTimeSkips) {
    BerlinTime tz;
    // Berlin clocks jumped from 02:00 to 03:00 that night, so 02:30 does not exist as a local
    // time. It must still come back as given, neither invalid nor moved by an hour.
    const QDateTime gap = vb::DateTimeSerial(2024, 3, 31, 2, 30, 0);
    ASSERT_TRUE(gap.isValid());
    EXPECT_EQ(gap.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-03-31 02:30:00"));
    const QDateTime normal = vb::DateTimeSerial(2024, 3, 31, 1, 30, 0);
    EXPECT_EQ(normal.timeSpec(), Qt::LocalTime);
    // Winter time in Berlin is 3600 seconds ahead of UTC. Under a zone without the March gap, the
    // check above would pass without testing anything.
    ASSERT_EQ(normal.offsetFromUtc(), 3600) << "time zone not switched";
    EXPECT_EQ(normal.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-03-31 01:30:00"));
    // The hour repeated in autumn is an ordinary local time.
    EXPECT_EQ(
        vb::DateTimeSerial(2024, 10, 27, 2, 30, 0).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QStringLiteral("2024-10-27 02:30:00"));
}

namespace {
// One number and pattern with the text expected under the C locale and under the German one. The
// pattern is written with point and comma in their C roles in both cases.
struct FormatCase {
    double v;
    const char *pattern;
    const char *c;
    const char *de;
};
// Format rounds halves away from zero, unlike CInt and CLng: 2.5 gives 3 here and 2 there. It
// works on the decimal digits, so 1.005 gives 1.01 although the nearest double lies slightly below
// it. A negative number rounded to zero keeps its sign, as in -0.00. A # shows no zero of its own,
// so 0.75 with #.00 has nothing before the point.
const std::vector<FormatCase> kFormatCases = {
    {0, "0", "0", "0"},
    {2.5, "0", "3", "3"},
    {-2.5, "0", "-3", "-3"},
    {0.5, "0", "1", "1"},
    {7, "0000", "0007", "0007"},
    {12345, "0000", "12345", "12345"},
    {3, "00", "03", "03"},
    {1.25, "0.0", "1.3", "1,3"},
    {-1.25, "0.0", "-1.3", "-1,3"},
    {1.005, "0.00", "1.01", "1,01"},
    {0.125, "#0.00", "0.13", "0,13"},
    {0.12345, "#0.00", "0.12", "0,12"},
    {-0.12345, "#0.00", "-0.12", "-0,12"},
    {-0.001, "#0.00", "-0.00", "-0,00"},
    {0.0005, "0.000", "0.001", "0,001"},
    {0.0004999, "0.000", "0.000", "0,000"},
    {9.995, "#0.00", "10.00", "10,00"},
    {99.96, "#0.0", "100.0", "100,0"},
    {1234567.891, "#0.00", "1234567.89", "1234567,89"},
    {0.75, "#.00", ".75", ",75"},
    {0, "#", "", ""},
    {0.4, "0.0#", "0.4", "0,4"},
    {0.456, "0.0#", "0.46", "0,46"},
    {5, "0.0#", "5.0", "5,0"},
    {1.5, "0 V", "2 V", "2 V"},
    {1e20, "0", "100000000000000000000", "100000000000000000000"},
    {1.5e-7, "0.00", "0.00", "0,00"},
    {0.000006, "0.00000", "0.00001", "0,00001"},
    // Grouping: only a "," between digit placeholders of the integer part.
    {1500, "###,##0  ", "1,500  ", "1.500  "},
    {999.5, "###,##0  ", "1,000  ", "1.000  "},
    {-1234567.25, "#,##0.0", "-1,234,567.3", "-1.234.567,3"},
    {12, "###,##0", "12", "12"},
    {0, "###,##0", "0", "0"},
    {1500, ",0", ",1500", ",1500"},
    {1500, "0,", "1500,", "1500,"},
    {1500.25, "0.0,0", "1500.25", "1500,25"},
};
}  // namespace

TEST(Vb, FormatPatterns) {
    for (const auto &c : kFormatCases)
        EXPECT_EQ(vb::Format(c.v, QLatin1String(c.pattern)), QLatin1String(c.c))
            << c.v << " with " << c.pattern;
    // Stands after the first loop because it lasts to the end of the test; the loop above needs
    // the C locale's separators.
    GermanLocale de;
    for (const auto &c : kFormatCases)
        EXPECT_EQ(vb::Format(c.v, QLatin1String(c.pattern)), QLatin1String(c.de))
            << c.v << " with " << c.pattern << " (German)";
}

TEST(Vb, FormatGeneral) {
    struct Case {
        double v;
        const char *c;
        const char *de;
    };
    // Up to 15 significant digits are shown, which turns 0.1 + 0.2 into 0.3. A 15-digit integer is
    // still written out, while 1e15 switches to an exponent, as does 0.00001 on the small side.
    // The exponent has at least two digits, and a negative zero loses its sign.
    const std::vector<Case> cases = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1, "1", "1"},
        {-1.5, "-1.5", "-1,5"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E+15", "1E+15"},
        {1234567.5, "1234567.5", "1234567,5"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-05", "1E-05"},
        {-2.5e-7, "-2.5E-07", "-2,5E-07"},
        {1.23456789012345678e17, "1.23456789012346E+17", "1,23456789012346E+17"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vb::FormatGeneral(c.v), QLatin1String(c.c)) << c.v;
    // Only the decimal separator changes with the locale; general format has no thousands
    // separators in either.
    GermanLocale de;
    for (const auto &c : cases)
        EXPECT_EQ(vb::FormatGeneral(c.v), QLatin1String(c.de)) << c.v << " (German)";
}
