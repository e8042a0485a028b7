/*
 * Checks how the texts of the measuring and radio time boxes become three records, for measuring
 * times, extra receive times and the send-and-receive time, together with the counts and times to
 * be stored. Kombiniere_Zeiten does the whole step; a refused text shows up in its error lists and
 * leaves the records empty. The last tests cover the list entries themselves, their leading number
 * and the averaging count.
 */
#include <gtest/gtest.h>

#include "programming/records/UpLoad.h"
#include "programming/records/Zeiten.h"
#include "testsupport/QtPrinters.h"

using namespace programmierung;

namespace {

ZeitenEingabe standard() {
    return {QStringLiteral("4x pro Tag"),
            {"02:00", "08:00", "14:00", "20:00"},
            QStringLiteral("3x pro Tag"),
            {"08:15", "10:15", "12:15", "17:15"}};
}

// Each of the three records ends in "0D", so the split gives a fourth, empty piece. This works
// only for times whose records hold no "0D" of their own, as the cut does not look at byte
// borders.
QStringList saetze(const Zeiten &z) {
    QStringList l = z.saetze.split(QStringLiteral("0D"));
    EXPECT_EQ(l.size(), 4) << z.saetze.toStdString();
    EXPECT_TRUE(l.last().isEmpty());
    l.removeLast();
    return l;
}

}  // namespace

// Four times of two bytes and the closing FFFF make 10 data bytes, hence 0A in front. 02:00 is
// sent as 0159, while the stored times keep the text as entered.
TEST(Zeiten, DefaultsOfBothTabs) {
    const Zeiten z = Kombiniere_Zeiten(standard());
    EXPECT_EQ(saetze(z), (QStringList{"0A0240000159075913591959FFFF1E",
                                      "08025000101412141714FFFF33", "040260000814FFFF80"}));
    EXPECT_EQ(z.mZeiten, 4);
    EXPECT_EQ(z.mZeit, (std::array<QString, 4>{"02:00", "08:00", "14:00", "20:00"}));
    EXPECT_EQ(z.fZeiten, 3);
    EXPECT_EQ(z.fZeit, (std::array<QString, 5>{"08:15", "10:15", "12:15", "17:15", ""}));
}

// The send-and-receive time is not part of the count: with "0x pro Tag" 08:15 is still recorded,
// and the record of the extra times holds only FFFF.
TEST(Zeiten, CountsDecideWhichBoxesAreSentAndRecorded) {
    ZeitenEingabe e = standard();
    e.messMode = "1x pro Tag";
    e.messzeiten[0] = "08:00";
    e.funkMode = "0x pro Tag";
    Zeiten z = Kombiniere_Zeiten(e);
    EXPECT_EQ(saetze(z).at(0), "040240000759FFFF5C");
    EXPECT_EQ(saetze(z).at(1), "02025000FFFFAE");
    EXPECT_EQ(z.mZeiten, 1);
    EXPECT_EQ(z.mZeit, (std::array<QString, 4>{"08:00", "", "", ""}));
    EXPECT_EQ(z.fZeiten, 0);
    EXPECT_EQ(z.fZeit, (std::array<QString, 5>{"08:15", "", "", "", ""}));

    // Hidden boxes keep their text; only the first two are sent.
    e.messMode = "2x pro Tag";
    e.funkMode = "2x pro Tag";
    z = Kombiniere_Zeiten(e);
    // Both boxes now read 08:00; equal times are sent twice, not merged.
    EXPECT_EQ(saetze(z).at(0), KombiniereUpLoad("024000", "07590759FFFF"));
    EXPECT_EQ(z.mZeit, (std::array<QString, 4>{"08:00", "08:00", "", ""}));
    EXPECT_EQ(z.fZeit, (std::array<QString, 5>{"08:15", "10:15", "12:15", "", ""}));

    // Counts that are no list entry: 4 measuring times, 3 receive times.
    e.messMode = "";
    // An entry without a number means four measuring times on one tab, but no extra receive time
    // on the other.
    e.funkMode = "( ohne )";
    z = Kombiniere_Zeiten(e);
    EXPECT_EQ(z.mZeiten, 4);
    EXPECT_EQ(z.fZeiten, 0);
    e.funkMode = "7x";
    EXPECT_EQ(Kombiniere_Zeiten(e).fZeiten, 3);
    e.messMode = "9x";
    EXPECT_EQ(Kombiniere_Zeiten(e).mZeiten, 4);
}

TEST(Zeiten, EnteredTimesAreSentOneMinuteEarly) {
    const struct {
        const char *eingabe;
        const char *erfasst;
        const char *gesendet;
    } cases[] = {
        {"00:00", "00:00", "2359"}, {"00:01", "00:01", "0000"}, {"12:30", "12:30", "1229"},
        {"7:30", "07:30", "0729"},  {" 7:30 ", "07:30", "0729"}, {"23:59", "23:59", "2358"},
    };
    for (const auto &c : cases) {
        ZeitenEingabe e = standard();
        e.messMode = "1x pro Tag";
        e.messzeiten[0] = QString::fromUtf8(c.eingabe);
        const Zeiten z = Kombiniere_Zeiten(e);
        EXPECT_TRUE(z.fehlerMesszeiten.isEmpty()) << c.eingabe;
        EXPECT_EQ(z.mZeit[0], QLatin1String(c.erfasst)) << c.eingabe;
        // Skips the two length digits and the six address digits to reach the first time. Midnight
        // wraps to the day before: 00:00 is sent as 2359.
        EXPECT_EQ(z.saetze.mid(8, 4), QLatin1String(c.gesendet)) << c.eingabe;
    }
}

// A box text that is no time "H:mm" is refused by its field, on whichever
// tab it stands; a box beyond the count is not read.
TEST(Zeiten, ATextThatIsNoTimeIsRefusedByItsField) {
    // The hour may have one digit, the minutes need two, and the colon is required. The last entry
    // starts with a full-width 7, a digit to Unicode but not accepted here; it is also why the
    // texts are read as UTF-8.
    const char *keineZeiten[] = {"",         "abc",        "12.30",         "8",
                                 "0800",     "1230",       "24:00",         "12:60",
                                 "7:3",      "07:30:40",   "12.03.2024 07:30", "2024-03-12 07:30",
                                 "12.03.24", "+7:30",      "-1:00",         "７:30"};
    for (const char *t : keineZeiten) {
        ZeitenEingabe e = standard();
        e.messzeiten[2] = QString::fromUtf8(t);
        Zeiten z = Kombiniere_Zeiten(e);
        EXPECT_EQ(z.fehlerMesszeiten, QStringList{"3. Messzeit"}) << t;
        EXPECT_TRUE(z.fehlerFunkzeiten.isEmpty()) << t;
        EXPECT_TRUE(z.saetze.isEmpty()) << t;

        e = standard();
        e.funkzeiten[0] = QString::fromUtf8(t);
        e.funkzeiten[2] = QString::fromUtf8(t);
        z = Kombiniere_Zeiten(e);
        // Box 0 is the send-and-receive time, so box 2 is the second extra time. The extra times
        // are reported first, whatever the order of the boxes.
        EXPECT_EQ(z.fehlerFunkzeiten, (QStringList{"2. Empfangszeit", "Sende- und Empfangszeit"}))
            << t;
        EXPECT_TRUE(z.saetze.isEmpty()) << t;
    }
    // With two measuring times only boxes 0 and 1 are read, and with one extra receive time
    // likewise boxes 0 and 1, so the text in box 3 does no harm.
    ZeitenEingabe e = standard();
    e.messMode = "2x pro Tag";
    e.messzeiten[3] = "abc";
    e.funkMode = "1x pro Tag";
    e.funkzeiten[3] = "abc";
    const Zeiten z = Kombiniere_Zeiten(e);
    EXPECT_TRUE(z.fehlerMesszeiten.isEmpty());
    EXPECT_TRUE(z.fehlerFunkzeiten.isEmpty());
    EXPECT_FALSE(z.saetze.isEmpty());
}

// The number must stand at the very start: the leading blank of " 2x" already makes it 0.
TEST(Zeiten, NumberOfAListEntry) {
    const struct {
        const char *text;
        int zahl;
    } cases[] = {{"( ohne )", 0}, {"1 Minute", 1}, {"8 Minuten", 8}, {"3x pro Tag", 3},
                 {"", 0},         {" 2x", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(eintragsZahl(QString::fromUtf8(c.text)), c.zahl) << c.text;
}

// The averaging entry of the minutes a record holds and the count it sends
// with the cycle "12 / 3" (15 s periods): the rows for their minutes, an
// entry of its own in seconds for any other length, sent as that many
// seconds of periods; a length beyond 255 periods is refused, however many
// digits it has.
TEST(Zeiten, AHeldLengthIsItsOwnEntryInSeconds) {
    // 63 minutes are 3780 s, or 252 periods of 15 s, and still fit the byte; 64 minutes would need
    // 256. The seconds of the last row exceed 32 bits, so a narrower product would give a wrong
    // entry.
    const struct {
        int minuten;
        const char *eintrag;
        int zahl;  // -1: refused
    } faelle[] = {{0, "( ohne )", 0},
                  {-3, "( ohne )", 0},
                  {1, "1 Minute", 4},
                  {2, "2 Minuten", 8},
                  {4, "4 Minuten", 16},
                  {8, "8 Minuten", 32},
                  {3, "180 s", 12},
                  {16, "960 s", 64},
                  {63, "3780 s", 252},
                  {64, "3840 s", -1},
                  {2000, "120000 s", -1},
                  {32767, "1966020 s", -1},
                  {2147483, "128848980 s", -1},
                  {2147483647, "128849018820 s", -1}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.minuten);
        const QString eintrag = mittelwertEintragMinuten(f.minuten);
        EXPECT_EQ(eintrag, QLatin1String(f.eintrag));
        const std::optional<quint8> zahl = mittelwertZahl(eintrag, {12, 3});
        // -1 lies outside the byte's range and keeps a refusal apart from 0, which means no
        // averaging.
        EXPECT_EQ(zahl ? int(*zahl) : -1, f.zahl);
    }
}
