/*
 * Checks how parameter values turn into stored bytes and back: BCD numbers, times, clocking lists,
 * averaging counts, range bytes, mode codes, phone numbers and Dualix cells. The tests call the
 * conversion functions directly and compare with literal bytes, so the tables below also document
 * the storage layout. Where both directions exist, the encoded bytes are usually decoded again and
 * must give the starting value. Decoders are also given erased or damaged bytes and must then
 * return a defined fallback. The tests share nothing but the byte helper and can run in any order.
 */
#include <gtest/gtest.h>

#include "servicetool/ParamZellen.h"

using namespace param;

namespace {
// Takes int so that a table can list values above 0x7F, which brace initialisation would reject as
// narrowing to a signed char.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b)
        out.append(static_cast<char>(v));
    return out;
}
}  // namespace

// Decoding stops at the first nibble that is no decimal digit: 0x3A gives 3, while 0xA3 gives 0
// because its 3 is never reached.
TEST(ParamZellen, BcdDecodeTakesLeadingDecimalDigits) {
    const struct {
        int byte;
        int value;
    } cases[] = {{0x45, 45}, {0x05, 5}, {0x3A, 3},  {0xA3, 0},
                 {0xFF, 0},  {0x00, 0}, {0x59, 59}, {0x0A, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(bcdDecode(static_cast<quint8>(c.byte)), c.value) << std::hex << c.byte;
    for (int v = 0; v <= 99; ++v)
        EXPECT_EQ(bcdDecode(bcdEncode(v)), v);
}

// Times are minutes since midnight. 08:00 is 480, is stored as 479 and so becomes 07 59; 00:00
// wraps round to 23 59. Decoding adds the minute again.
TEST(ParamZellen, TimesAreStoredOneMinuteEarly) {
    const struct {
        const char *text;
        QByteArray stored;
    } cases[] = {{"08:00", bytes({0x07, 0x59})}, {"00:00", bytes({0x23, 0x59})},
                 {"07:30", bytes({0x07, 0x29})}, {"7:30", bytes({0x07, 0x29})},
                 {"12:30", bytes({0x12, 0x29})}, {"08:01", bytes({0x08, 0x00})},
                 {"07:00", bytes({0x06, 0x59})}};
    for (const auto &c : cases) {
        const auto t = parseTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(encodeTime(*t), c.stored) << c.text;
        EXPECT_EQ(decodeTime(quint8(c.stored[0]), quint8(c.stored[1])), *t) << c.text;
    }
    EXPECT_EQ(decodeTime(0xFF, 0xFF), 1);  // erased: 00:01
}

// The hour may have one digit, as "7:30" above, but the minutes need two, so "12:3" is refused.
TEST(ParamZellen, TypedTimesOtherThanHoursAndMinutesAreRefused) {
    for (const char *text : {"abc", "", "24:00", "12:60", "1230", "12:3", "123:00", "-1:00"})
        EXPECT_FALSE(parseTime(QString::fromLatin1(text))) << text;
}

TEST(ParamZellen, TimeListsEndOnlyAtTheEndMarker) {
    EXPECT_EQ(decodeTimeList(bytes({0x07, 0x59, 0x11, 0x59, 0xFF, 0xFF, 0x01, 0x01}), 4),
              (QList<int>{8 * 60, 12 * 60}));
    // 08:01 is stored with minute byte 00 and must not end the list.
    const QList<int> withFullHourPlusOne{8 * 60 + 1, 14 * 60};
    const QByteArray stored = encodeTimeList(withFullHourPlusOne);
    EXPECT_EQ(stored, bytes({0x08, 0x00, 0x13, 0x59, 0xFF, 0xFF}));
    EXPECT_EQ(decodeTimeList(stored, 4), withFullHourPlusOne);
    EXPECT_TRUE(decodeTimeList(bytes({0xFF, 0xFF, 0x07, 0x59}), 4).isEmpty());
    // The second argument limits how many times are read: of four stored times three come back.
    EXPECT_EQ(decodeTimeList(encodeTimeList({60, 120, 180, 240}), 3).size(), 3);
    // Four times of two bytes each, plus the two bytes of the end marker.
    EXPECT_EQ(encodeTimeList({60, 120, 180, 240}).size(), 10);
}

// The switch-off seconds start at 0 and the switch-on seconds at the off time; both advance by on
// plus off. "12 / 3" has period 15, giving 0, 15, 30, 45 and 3, 18, 33, 48 in BCD, closed by 0xFF.
// "57 / 3" fills the minute, so each list has one entry.
TEST(ParamZellen, ClockingListsAndTheirReadBack) {
    const struct {
        const char *text;
        QByteArray aus;
        QByteArray ein;
    } cases[] = {
        {"12 / 3", bytes({0x00, 0x15, 0x30, 0x45, 0xFF}), bytes({0x03, 0x18, 0x33, 0x48, 0xFF})},
        {" 4 / 2", bytes({0x00, 0x06, 0x12, 0x18, 0x24, 0x30, 0x36, 0x42, 0x48, 0x54, 0xFF}),
         bytes({0x02, 0x08, 0x14, 0x20, 0x26, 0x32, 0x38, 0x44, 0x50, 0x56, 0xFF})},
        {"57 / 3", bytes({0x00, 0xFF}), bytes({0x03, 0xFF})},
    };
    for (const auto &c : cases) {
        const auto t = parseTakt(QString::fromLatin1(c.text));
        ASSERT_TRUE(t) << c.text;
        const int p = t->an + t->aus;
        EXPECT_EQ(secondsList(0, p), c.aus) << c.text;
        EXPECT_EQ(secondsList(t->aus, p), c.ein) << c.text;
        // Three bytes are enough: the first two switch-offs give the period, and the first
        // switch-on less the first switch-off gives the off time.
        const TaktLage back = decodeTakt(quint8(c.aus[0]), quint8(c.aus[1]), quint8(c.ein[0]));
        EXPECT_EQ(back, (TaktLage{*t, 0})) << c.text;
        EXPECT_EQ(taktText(back.takt), QString::fromLatin1(c.text));
    }
    for (const QString &e : taktEintraege()) {
        const auto t = parseTakt(e);
        ASSERT_TRUE(t) << e.toStdString();
        EXPECT_EQ(taktText(*t), e);
        // In the sensor image the lists start at 0x200 and 0x220, so one longer than 32 bytes
        // would run from the first into the second.
        EXPECT_LE(secondsList(0, t->an + t->aus).size(), 32);
    }
    // Period 10 less off time 2 leaves 8 seconds on.
    EXPECT_EQ(decodeTakt(0x00, 0x10, 0x02).takt, (Takt{8, 2}));
    EXPECT_EQ(taktText(Takt{8, 2}), QStringLiteral(" 8 / 2"));
    // When the first switch-off is no valid second, decoding falls back to 12 / 3 starting at 0.
    EXPECT_EQ(decodeTakt(0xFF, 0x00, 0x00), (TaktLage{{12, 3}, 0}));
    EXPECT_EQ(decodeTakt(0x6A, 0x00, 0x00), (TaktLage{{12, 3}, 0}));
    // Seconds from 40 on are seconds all the same: one switch-off at 40,
    // one switch-on at 43 within the minute.
    EXPECT_EQ(decodeTakt(0x40, 0xFF, 0x43), (TaktLage{{57, 3}, 40}));
    EXPECT_EQ(decodeTakt(0x40, 0x55, 0x43), (TaktLage{{12, 3}, 40}));
}

// Both parts must be at least 1 and their sum at most 60: "59 / 1" just fits, "59 / 2" does not.
TEST(ParamZellen, ClockingTextsOutsideOnAndOffAreRefused) {
    for (const char *text :
         {"0 / 5", "5 / 0", "0 / 0", "59 / 2", "abc", "12 3", "12 / ", "1 / 1 / 1"})
        EXPECT_FALSE(parseTakt(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(parseTakt(QStringLiteral("1 / 1")));
    EXPECT_TRUE(parseTakt(QStringLiteral("59 / 1")));
}

// The count is the averaging time divided by the period, brought down to an even number. One
// minute at 12 s would be 5 and becomes 4; at 60 s it would be 1 and becomes 0. The 6 s clock 4 /
// 2 counts with a period of 12 s.
TEST(ParamZellen, AveragingCountFollowsTheClockPeriod) {
    const struct {
        Takt takt;
        int period;
        int counts[4];
    } cases[] = {{{4, 2}, 12, {4, 10, 20, 40}},
                 {{12, 3}, 15, {4, 8, 16, 32}},
                 {{27, 3}, 30, {2, 4, 8, 16}},
                 {{57, 3}, 60, {0, 2, 4, 8}}};
    const int minutes[4] = {1, 2, 4, 8};
    for (const auto &c : cases) {
        EXPECT_EQ(mittelPeriode(c.takt), c.period);
        for (int i = 0; i < 4; ++i) {
            const quint8 count = mittelwertCount(minutes[i], c.takt);
            EXPECT_EQ(count, c.counts[i]) << c.period << " " << minutes[i];
            const int back = mittelwertMinutes(count, c.takt);
            // A count of 4 at 12 s is 48 s and rounds back to 1 minute, but the 0 stored for one
            // minute at 60 s can only read back as 0.
            EXPECT_EQ(back, c.period == 60 && i == 0 ? 0 : minutes[i]);
        }
    }
    EXPECT_EQ(mittelwertCount(0, Takt{12, 3}), 0);
    // Half to even: 2 x 15 s = 0.5 min -> 0; 6 x 15 s = 1.5 min -> 2.
    EXPECT_EQ(mittelwertMinutes(2, Takt{12, 3}), 0);
    EXPECT_EQ(mittelwertMinutes(6, Takt{12, 3}), 2);
    // 255 x 300 s is 1275 minutes, so the result must not be cut to a byte.
    EXPECT_EQ(mittelwertMinutes(255, Takt{200, 100}), 1275);
}

// Channel 1 sits in bits 0 and 1, channel 2 in bits 2 and 3: (2, 1) is binary 01 10, that is 0x06.
// The value 3 reads as 0, and the upper nibble is ignored, so 0xF5 gives 1 and 1.
TEST(ParamZellen, RangeBytes) {
    EXPECT_EQ(encodeBereiche(2, 1), 0x06);
    EXPECT_EQ(encodeBereiche(1, 2), 0x09);
    const struct {
        int byte, k1, k2;
    } cases[] = {{0x09, 1, 2}, {0x0F, 0, 0}, {0x06, 2, 1}, {0x00, 0, 0}, {0xF5, 1, 1}};
    for (const auto &c : cases) {
        int k1 = -1, k2 = -1;
        decodeBereiche(quint8(c.byte), &k1, &k2);
        EXPECT_EQ(k1, c.k1) << c.byte;
        EXPECT_EQ(k2, c.k2) << c.byte;
    }
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            int k1, k2;
            decodeBereiche(encodeBereiche(a, b), &k1, &k2);
            EXPECT_EQ(k1, a);
            EXPECT_EQ(k2, b);
        }
}

// The results are option indexes, not codes: 0x05 is option 3. An unknown operating mode gives -1,
// which must be caught before it is used as an index.
TEST(ParamZellen, OperatingModeAndClockingMode) {
    EXPECT_EQ(diagOption(0x08), -1);
    EXPECT_EQ(diagOption(0xFF), -1);
    EXPECT_EQ(diagOption(0x05), 3);
    EXPECT_EQ(diagOption(0x0E), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(diagOption(kDiagCodes[i]), i);
    EXPECT_EQ(taktOption(0x06), 3);
    EXPECT_EQ(taktOption(0x02), 2);
    EXPECT_EQ(taktOption(0x01), 1);
    EXPECT_EQ(taktOption(0x00), 0);
}

// The first byte holds the digit count in its low nibble and the flag in its high one: "12345"
// with the flag is 0x15. Digits follow two to a byte, an odd last one padded with F, then 0xFF
// once, or twice for Mobil. An empty number is all 0xFF.
TEST(ParamZellen, NumberCells) {
    struct Fall {
        Nummer nummer;
        NummerArt art;
        QByteArray zellen;
    };
    const std::vector<Fall> faelle = {
        {{"491711234567", false},
         NummerArt::Office,
         bytes({0x0C, 0x49, 0x17, 0x11, 0x23, 0x45, 0x67, 0xFF})},
        {{"12345", true}, NummerArt::Office, bytes({0x15, 0x12, 0x34, 0x5F, 0xFF})},
        {{"4917", false}, NummerArt::Mobil, bytes({0x04, 0x49, 0x17, 0xFF, 0xFF})},
        {{"1", false}, NummerArt::Servicezentrale, bytes({0x01, 0x1F, 0xFF})},
        {{"", true}, NummerArt::Office, bytes({0xFF, 0xFF, 0xFF})},
        {{"", false}, NummerArt::Servicezentrale, bytes({0xFF, 0xFF, 0xFF})},
        {{"", false}, NummerArt::Mobil, bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {{"123456789012345", false},
         NummerArt::Mobil,
         bytes({0x0F, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x5F, 0xFF, 0xFF})},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.nummer.ziffern.toStdString());
        const auto z = encodeNummer(f.nummer, f.art);
        ASSERT_TRUE(z.has_value());
        EXPECT_EQ(z->toHex(' '), f.zellen.toHex(' '));
        // Read back from the cell's 16 bytes as the sensor holds them.
        QByteArray zelle = *z;
        // The zero bytes behind the number would read as digits 0, so decoding has to stop at the
        // stored count.
        zelle.append(QByteArray(16 - zelle.size(), char(0x00)));
        EXPECT_EQ(decodeNummer(zelle, f.art), f.nummer);
    }
    // Nothing is stripped or converted: a sign, a blank, a letter or a 16th digit refuses the
    // whole number.
    for (const char *falsch : {"+4917", "0171 1", "1234567890123456", "12a"})
        EXPECT_FALSE(encodeNummer({falsch, false}, NummerArt::Mobil).has_value()) << falsch;
    // A damaged cell: the digits end at the first nibble that is no digit.
    EXPECT_EQ(decodeNummer(bytes({0x05, 0x12, 0xA4, 0x56}), NummerArt::Office).ziffern, "12");
}

TEST(ParamZellen, DualixCellsInTheirWriteOrder) {
    // The first member picks the kind of write, true being the one logged as "MW" in the dialog
    // tests. Cell 0x182 takes the inverse of 0x180.
    EXPECT_EQ(
        encodeDualix(true, true),
        (QList<Zelle>{{false, 0x126, 1}, {false, 0x12A, 1}, {true, 0x180, 1}, {true, 0x182, 0}}));
    EXPECT_EQ(
        encodeDualix(false, false),
        (QList<Zelle>{{false, 0x126, 0}, {false, 0x12A, 0}, {true, 0x180, 0}, {true, 0x182, 1}}));
}
