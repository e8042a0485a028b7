// The reply parser fed with byte groups: the wake echo, the identification
// chain, the clock, "PWR Off", the monitor's line ends and trimming, the
// search of a pending EEPROM read and the display decoders.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "servicetool/ShowInput.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ZweistelligeJahre.h"

namespace {

class ShowInputTest : public ::testing::Test {
protected:
    // Declared before the parser, because members are built in this order and the parser works on
    // this state.
    SentuneState state;
    ShowInput input{state};
};

TEST_F(ShowInputTest, EchoStartsTheIdentificationChainAndEachReplyArmsTheNext) {
    state.bIsWaitEcho = true;
    // The echo counts even after other bytes of the same group. It arms the first step of the
    // chain: bSendMS marks the query as due, bWaitMS its reply as expected.
    EXPECT_EQ(input.feed("xyZ"), int(ShowInput::EchoSeen));
    EXPECT_FALSE(state.bIsWaitEcho);
    EXPECT_TRUE(state.bSendMS && state.bWaitMS);

    // The query's echo and the first digits: fewer than seven characters
    // after the "M" take nothing.
    EXPECT_EQ(input.feed("\r\nMS00351"), 0);
    EXPECT_TRUE(state.bWaitMS);
    // With the "2" the text after the "M" is "S003512", seven characters, so the serial is
    // complete. The group before ended at "S00351", one short.
    EXPECT_EQ(input.feed("2"), int(ShowInput::SerialFound));
    EXPECT_EQ(state.sSerial, QStringLiteral("003512"));
    EXPECT_FALSE(state.bWaitMS || state.bSendMS);
    EXPECT_TRUE(state.bWaitMP && state.bSendMP);

    // MP and MV need a character after their eight; one group may complete
    // two replies at once.
    EXPECT_EQ(input.feed("\r\nMPCPU V2.3"), 0);
    // The leading carriage return is the character that "CPU V2.3" was still waiting for, and the
    // line end after the date completes the MV reply in the same call. The return value joins both
    // as bits.
    EXPECT_EQ(input.feed("\r\nMV01.11.07\r\n"), int(ShowInput::CpuFound | ShowInput::RamFound));
    EXPECT_EQ(state.sCpuVersion, QStringLiteral("CPU V2.3"));
    EXPECT_EQ(state.sRamVersion, QStringLiteral("01.11.07"));
    EXPECT_EQ(state.dProgrammDatum, QDate(2007, 11, 1));
    EXPECT_TRUE(state.bIsCommandMode);
    EXPECT_TRUE(state.bWaitMUS && state.bSendMUS);

    EXPECT_EQ(input.feed("MUS24.12.08 03 12:34:56"), 0);
    EXPECT_EQ(input.feed("\r\n"), int(ShowInput::ClockFound));
    // The clock text leaves out the "03" between date and time and the seconds.
    EXPECT_EQ(input.clockText(), QStringLiteral("Vantrel Datum\r24.12.08 12:34"));
    EXPECT_FALSE(state.bWaitMUS || state.bSendMUS);
}

TEST_F(ShowInputTest, ProgramDateFromTheRamVersion) {
    // Days and months beyond the calendar run over: 31.02.05 is three days past 28 February, so 3
    // March 2005, and month 13 of 2007 is January 2008. With 2026 as the current year the two
    // digits fall into 1976 to 2075, hence 75 gives 2075 and 76 gives 1976.
    const struct {
        const char *text;
        QDate date;
    } cases[] = {
        {"01.11.07", QDate(2007, 11, 1)}, {"31.02.05", QDate(2005, 3, 3)},
        {"08.06.01", QDate(2001, 6, 8)},  {"15.06.99", QDate(1999, 6, 15)},
        {"01.01.30", QDate(2030, 1, 1)},  {"31.12.29", QDate(2029, 12, 31)},
        {"01.13.07", QDate(2008, 1, 1)},  {"31.12.75", QDate(2075, 12, 31)},
        {"01.01.76", QDate(1976, 1, 1)},  {"29.02.00", QDate(2000, 2, 29)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShowInput::programDate(QString::fromLatin1(c.text), QDate(2026, 6, 1)), c.date)
            << c.text;
}

// The "MV" reply as it comes over the cable: the program's two-digit year
// is read around the program's today.
TEST_F(ShowInputTest, ProgramYearOfTheReplyIsReadAroundToday) {
    for (const testsupport::ZweistelligesJahr &j : testsupport::zweistelligeJahre()) {
        SCOPED_TRACE(j.name());
        // The fixed clock must be in place before the feed, since the parser takes the current
        // date when it reads the reply.
        const testsupport::ScopedNow jetzt(QDateTime(j.heute, QTime(12, 0)));
        SentuneState st;
        ShowInput in{st};
        // Waiting for MV is enough for the reply to be taken; the earlier steps of the chain need
        // not have run.
        st.bWaitMV = true;
        const QByteArray antwort = "\r\nMV15.03." + j.ziffern().toLatin1() + "\r\n";
        EXPECT_EQ(in.feed(antwort), int(ShowInput::RamFound));
        EXPECT_EQ(st.sRamVersion, QStringLiteral("15.03.") + j.ziffern());
        EXPECT_EQ(st.dProgrammDatum, QDate(j.erwartet, 3, 15));
    }
}

TEST_F(ShowInputTest, PowerOffResetsOnlyInCommandMode) {
    EXPECT_EQ(input.feed("PWR Off\r\n"), 0);

    state.bIsCommandMode = true;
    state.bIsServiceMode = true;
    state.bIsMessDlg = true;
    // The echo of "MO" stands directly before the message, so the text has to be found inside a
    // line as well.
    EXPECT_EQ(input.feed("MOPWR Off\r\n"), int(ShowInput::PowerOff));
    EXPECT_FALSE(state.bIsCommandMode || state.bIsServiceMode || state.bIsMessDlg);
}

TEST_F(ShowInputTest, ByteZeroIsDroppedAloneAndTheRestOfItsGroupCounts) {
    state.bIsWaitEcho = true;
    // The length is given because a QByteArray built from the literal alone would end at the zero
    // byte.
    EXPECT_EQ(input.feed(QByteArray("Z\0", 2)), int(ShowInput::EchoSeen));
    EXPECT_EQ(input.monitor(), QStringLiteral("Z"));

    // The literal is split after the zero, since "\03512" would be read as the octal escape \035
    // followed by "12". The length 13 is 2 for the line end, 4 for "MS00", 1 for the zero, 4 for
    // "3512" and 2 for the last line end.
    const int changes = input.feed(QByteArray("\r\nMS00\0"
                                              "3512\r\n",
                                              13));
    EXPECT_EQ(changes, int(ShowInput::SerialFound));
    EXPECT_EQ(state.sSerial, QStringLiteral("003512"));
    EXPECT_FALSE(input.monitor().contains(QChar(0)));
}

TEST_F(ShowInputTest, LineFeedsDroppedAndEveryCarriageReturnGetsOne) {
    input.feed("a\nb\r");
    // The line feed that starts this group belongs to the carriage return of the last one. As that
    // return already got its own, a line end split over two groups still counts once.
    input.feed("\nc\r\r\nd");
    EXPECT_EQ(input.monitor(), QStringLiteral("ab\r\nc\r\n\r\nd"));
}

TEST_F(ShowInputTest, MonitorIsTrimmedToItsLast4096BeforeAnAppendOnceFull) {
    input.feed(QByteArray(8191, 'a'));
    input.feed("b");
    EXPECT_EQ(input.monitor().size(), 8192);

    input.feed("cd");
    EXPECT_EQ(input.monitor().size(), 4096 + 2);
    EXPECT_TRUE(input.monitor().endsWith(QStringLiteral("abcd")));
    // The end position counts everything ever appended, 8191 + 1 + 2, and is not lowered by the
    // trim, so places noted earlier stay comparable.
    EXPECT_EQ(input.endPosition(), 8194);
}

TEST_F(ShowInputTest, ReadReplyIsFoundWhereverItStandsAfterTheRead) {
    // A reply of an earlier read of the same cell is not taken.
    input.feed("ER0110:11\r\n");
    input.beginRead(QStringLiteral("0110"));
    EXPECT_TRUE(state.bIsEpromRead);
    input.feed("ER0110:3");
    EXPECT_TRUE(state.bIsEpromRead);
    // Two digits alone are not enough; bytes after the line end in the same
    // group do not hide the reply.
    input.feed("A");
    EXPECT_TRUE(state.bIsEpromRead);
    // The carriage return after "3A" completes the reply whose two digits came in separate groups.
    EXPECT_EQ(input.feed("\r\nMUS24.12.08 03 12:34:56\r\nmore bytes"),
              int(ShowInput::ReadAnswered));
    EXPECT_FALSE(state.bIsEpromRead);
    ASSERT_TRUE(input.readValue().has_value());
    EXPECT_EQ(*input.readValue(), 0x3A);
}

TEST_F(ShowInputTest, ReadReplySurvivesTheMonitorTrim) {
    // A stale reply that the trim keeps, then the read starts just before the
    // monitor is full; its reply arrives after the trim.
    input.feed(QByteArray(6000, 'x'));
    input.feed("ER02C2:11\r\n");
    input.feed(QByteArray(8190 - int(input.monitor().size()), 'x'));
    // The read starts at 8190. The trim then drops 4096 characters, so that place becomes 4094 in
    // a monitor of 4107 characters, and the stale "11" from 6000 moves to 1904. An uncorrected
    // start would lie past the end, and a search from the beginning would take the stale value.
    input.beginRead(QStringLiteral("02C2"));
    input.feed("ab");
    ASSERT_EQ(input.monitor().size(), 8192);
    input.feed("ER02C2:0F\r\n");
    ASSERT_LT(input.monitor().size(), 8192);
    EXPECT_FALSE(state.bIsEpromRead);
    // The substitute 0xEE differs from both replies, so a missing value fails the test too.
    EXPECT_EQ(input.readValue().value_or(0xEE), 0x0F);
}

TEST_F(ShowInputTest, ReadReplyWithoutHexDigitsIsNotTaken) {
    input.beginRead(QStringLiteral("0110"));
    input.feed("ER0110:G1\r\n");
    EXPECT_TRUE(state.bIsEpromRead);
    EXPECT_FALSE(input.readValue().has_value());
    input.feed("ER0110:ff\r\n");
    EXPECT_EQ(input.readValue().value_or(0), 0xFF);
}

TEST_F(ShowInputTest, DecodersRunWhileActiveInOrderBeforeTheRead) {
    QStringList ran;
    bool first = true;
    input.addDecoder({[&]() { return first; },
                      [&](ShowInput &in) { ran << QStringLiteral("a:") + in.monitor(); }});
    // Records whether the read is still pending when the decoder runs: "b:1" shows that it ran
    // before the reply of the same group was taken, "b:0" that the read was over by the next
    // group.
    input.addDecoder({[]() { return true; },
                      [&](ShowInput &) { ran << QStringLiteral("b:%1").arg(state.bIsEpromRead); }});
    input.beginRead(QStringLiteral("0001"));
    input.feed("ER0001:01\r\n");
    first = false;
    input.feed("x");
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a:ER0001:01\r\n"), QStringLiteral("b:1"),
                                QStringLiteral("b:0")}));
}

TEST_F(ShowInputTest, RandomGroupsNeverCrashAndTheMonitorStaysBounded) {
    // The fixed seed repeats the same groups on every run, so a failure can be reproduced.
    QRandomGenerator rng(4711);
    const char alphabet[] = "ZMSPVUOWER0123456789ABCDEF:.\r\n \0PWR Off";
    input.addDecoder({[]() { return true; }, [](ShowInput &in) { in.findInLast("x", 30); }});
    int largest = 0;
    for (int i = 0; i < 20000; ++i) {
        if (i % 97 == 0)
            state.bIsWaitEcho = true;
        if (i % 53 == 0)
            input.beginRead(
                QStringLiteral("%1").arg(rng.bounded(0x800), 4, 16, QLatin1Char('0')).toUpper());
        QByteArray group;
        const int n = rng.bounded(1, 40);
        for (int k = 0; k < n; ++k)
            group.append(rng.bounded(5) == 0 ? char(rng.bounded(256))
                                             : alphabet[rng.bounded(int(sizeof alphabet) - 1)]);
        input.feed(group);
        largest = qMax(largest, int(input.monitor().size()));
        // An append can start with at most MonitorLimit - 1 characters untrimmed, and each byte
        // adds two at most, a carriage return with its line feed. A group of 39 bytes may
        // therefore add up to 78.
        ASSERT_LE(input.monitor().size(), ShowInput::MonitorLimit - 1 + 2 * group.size());
    }
    // Without reaching the limit the loop would never have exercised the trim.
    EXPECT_GE(largest, ShowInput::MonitorLimit);
}

}  // namespace
