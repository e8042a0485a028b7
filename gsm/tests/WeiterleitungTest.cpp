/*
 * Tests the lookup that turns a sensor serial into the number to forward to. A row is split over
 * two ini sections, serial and number under the same key, so the cases vary one half against the
 * other. The fixture tests write raw bytes, or let the code write a row, and compare what the
 * lookup returns. A test without a folder checks which texts count as numbers, and the last one
 * sets file times by hand because it is about noticing a changed file.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "gsm/Weiterleitung.h"
#include "testsupport/TempAppDir.h"

// Readable texts in failure messages.
static void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A program folder of its own for each test; "Corvane.ini" is written raw.
class WeiterleitungTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // ASSERT in a helper leaves the helper alone: a failed write is reported, but the calling test
    // goes on to its next line.
    void writeIni(const QByteArray &bytes) {
        ASSERT_FALSE(m_dir.writeFile("Corvane.ini", bytes).isEmpty());
    }

    testsupport::TempAppDir m_dir;
};

TEST_F(WeiterleitungTest, FileIsCorvaneIniInTheProgramFolder) {
    EXPECT_EQ(Weiterleitung_Datei(), m_dir.path() + "/Corvane.ini");
}

TEST_F(WeiterleitungTest, LookupFindsTheFirstActiveRowForTheSerial) {
    struct Case {
        const char *what;
        QByteArray ini;
        qint32 serial;
        QString expected;
    };
    // Keys 2 and 3 hold the same serial with different numbers, so the result tells which row was
    // taken: 0170222 is key 2.
    const QByteArray twoActive = "[SMS Sensoren]\r\n1=5\r\n2=123\r\n3=123\r\n"
                                 "[SMS Nummern]\r\n1=0170111\r\n2=0170222\r\n3=0170333\r\n";
    // The mark stands before the number, not the serial. Row 1 matches 123 but is passed over, and
    // the search must go on to row 2.
    const QByteArray marked = "[SMS Sensoren]\r\n1=123\r\n2=123\r\n"
                              "[SMS Nummern]\r\n1=#0170111\r\n2=0170222\r\n";
    // Serial 0 needs care: the text "abc" reads as 0 and matches, while an empty or absent serial
    // does not. For the 16-bit cases, 70000 - 65536 = 4464 is what a cut-off serial would become.
    const std::vector<Case> cases = {
        {"two active rows: the lower key wins", twoActive, 123, "0170222"},
        {"other serial of the same file", twoActive, 5, "0170111"},
        {"no row for the serial", twoActive, 124, ""},
        {"a row marked with # is skipped", marked, 123, "0170222"},
        {"only marked rows", "[SMS Sensoren]\r\n1=123\r\n[SMS Nummern]\r\n1=#0170111\r\n", 123, ""},
        {"serial without number", "[SMS Sensoren]\r\n1=123\r\n[SMS Nummern]\r\n1=\r\n", 123, ""},
        {"number without serial", "[SMS Sensoren]\r\n1=\r\n[SMS Nummern]\r\n1=0170111\r\n", 0, ""},
        {"number without serial key", "[SMS Nummern]\r\n1=0170111\r\n", 0, ""},
        {"serial read by its leading number",
         "[SMS Sensoren]\r\n4=0123abc\r\n[SMS Nummern]\r\n4=0170444\r\n", 123, "0170444"},
        {"serial text without digits reads as 0",
         "[SMS Sensoren]\r\n1=abc\r\n[SMS Nummern]\r\n1=0170111\r\n", 0, "0170111"},
        {"empty row written as 0 and # never matches serial 0",
         "[SMS Sensoren]\r\n1=0\r\n[SMS Nummern]\r\n1=#\r\n", 0, ""},
        {"number returned as stored",
         "[SMS Sensoren]\r\n5=77\r\n[SMS Nummern]\r\n5=+49 170 555\r\n", 77, "+49 170 555"},
        {"sections and keys in any case",
         "[sms sensoren]\r\n1=77\r\n[SMS NUMMERN]\r\n1=0170111\r\n", 77, "0170111"},
        {"row 6 is not part of the table",
         "[SMS Sensoren]\r\n6=77\r\n[SMS Nummern]\r\n6=0170111\r\n", 77, ""},
        // Serials are 32-bit: 70000 is neither 4464 nor -1.
        {"serial above 16 bits", "[SMS Sensoren]\r\n1=70000\r\n[SMS Nummern]\r\n1=0170111\r\n",
         70000, "0170111"},
        {"no 16-bit wrap-around", "[SMS Sensoren]\r\n1=70000\r\n[SMS Nummern]\r\n1=0170111\r\n",
         4464, ""},
        {"largest serial", "[SMS Sensoren]\r\n2=2147483647\r\n[SMS Nummern]\r\n2=0170222\r\n",
         2147483647, "0170222"},
        {"no table", "[Schnittstelle]\r\nCom=2\r\n", 123, ""},
    };
    // The cases overwrite one and the same file in quick succession, so a table kept from the case
    // before would show up as a wrong result here.
    for (const auto &c : cases) {
        writeIni(c.ini);
        EXPECT_EQ(TestIfMsgToSend(c.serial), c.expected) << c.what;
    }
}

TEST_F(WeiterleitungTest, MissingFileMeansNoForwarding) {
    // Serial 0 is asked as well, because an absent serial must not be taken for a 0.
    EXPECT_EQ(TestIfMsgToSend(0), QString());
    EXPECT_EQ(TestIfMsgToSend(123), QString());
    const WeiterleitungZeile z = Weiterleitung_Lesen(1);
    EXPECT_TRUE(z.sSerial.isEmpty());
    EXPECT_TRUE(z.sNummer.isEmpty());
    EXPECT_FALSE(z.aktiv());
}

TEST_F(WeiterleitungTest, StoredValuesAreSeenWithAtMost49Characters) {
    // The file holds all 60 digits; the limit shows in what the lookup hands back, the first 49.
    const QByteArray longNumber(60, '7');
    writeIni("[SMS Sensoren]\r\n1=9\r\n[SMS Nummern]\r\n1=" + longNumber + "\r\n");
    EXPECT_EQ(TestIfMsgToSend(9), QString(49, QLatin1Char('7')));
}

TEST_F(WeiterleitungTest, EveryLookupReadsTheFileAfresh) {
    writeIni("[SMS Sensoren]\r\n1=9\r\n[SMS Nummern]\r\n1=0170111\r\n");
    EXPECT_EQ(TestIfMsgToSend(9), "0170111");
    // Just the mark is added, which makes the file one byte longer and turns the only row off.
    writeIni("[SMS Sensoren]\r\n1=9\r\n[SMS Nummern]\r\n1=#0170111\r\n");
    EXPECT_EQ(TestIfMsgToSend(9), "");
}

TEST_F(WeiterleitungTest, WrittenRowReadsBack) {
    // No ini was written before, so the call has to create the file as well. The serial lies above
    // 16 bits to cover the way out and back.
    ASSERT_TRUE(Weiterleitung_Schreiben(3, 70000, "0170333"));
    const WeiterleitungZeile z = Weiterleitung_Lesen(3);
    EXPECT_EQ(z.sSerial, "70000");
    EXPECT_EQ(z.sNummer, "0170333");
    EXPECT_TRUE(z.aktiv());
    EXPECT_EQ(TestIfMsgToSend(70000), "0170333");
}

// An empty text is valid, blanks alone are not. Blanks may stand before the plus, but a plus after
// a digit, a second plus, a tab or a line break makes the text invalid.
TEST(WeiterleitungNummer, OnlyDigitsWithBlanksAndALeadingPlusAreNumbers) {
    struct Case {
        QString nummer;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"01701234567", true},
        {"+491701234567", true},
        {"+49 170 1234567", true},
        {" +49 170", true},
        {"0170 12 34", true},
        {"+", false},
        {"   ", false},
        {"++49170", false},
        {"49+170", false},
        {"#0170", false},
        {"0170-1234", false},
        {"0170/1234", false},
        {"0170\"\r\nAT+CMGD=1", false},
        {"0170\t123", false},
        {QString::fromUtf8("０１７０"), false},  // full-width digits
        {"abc", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Weiterleitung_NummerGueltig(c.nummer), c.ok) << qPrintable(c.nummer);
}

}  // namespace

namespace {

// Sets the file's modification time `sekunden` seconds into the past.
void altern(const QString &pfad, int sekunden) {
    QFile f(pfad);
    // setFileTime needs an open file, and ReadWrite opens it without cutting its contents.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-sekunden),
                              QFileDevice::FileModificationTime));
}

}  // namespace

// The table is kept while its file stands unchanged: an edit behind the
// program's back (here of the same size) is seen at the next lookup, and so
// is a row the program writes itself.
TEST_F(WeiterleitungTest, ChangedFileIsReadAgain) {
    writeIni("[SMS Sensoren]\r\n1=123\r\n[SMS Nummern]\r\n1=0170111\r\n");
    // The ages 60 and 30 give the two versions clearly different times, however coarse the file
    // system keeps them.
    altern(Weiterleitung_Datei(), 60);
    EXPECT_EQ(TestIfMsgToSend(123), "0170111");
    EXPECT_EQ(TestIfMsgToSend(123), "0170111");

    // 0170999 is as long as 0170111, so the size stays the same and the time is what differs.
    writeIni("[SMS Sensoren]\r\n1=123\r\n[SMS Nummern]\r\n1=0170999\r\n");
    altern(Weiterleitung_Datei(), 30);
    EXPECT_EQ(TestIfMsgToSend(123), "0170999");

    ASSERT_TRUE(Weiterleitung_Schreiben(2, 456, QStringLiteral("0170222")));
    EXPECT_EQ(TestIfMsgToSend(456), "0170222");
    // With the file gone the kept table must go too, or 123 would still give 0170999.
    ASSERT_TRUE(QFile::remove(Weiterleitung_Datei()));
    EXPECT_EQ(TestIfMsgToSend(123), "");
}
