// Forwarding of readings to mobiles: the forward text, the log entry and the
// queued SMS, byte for byte.
#include "SduTestUtil.h"

#include <QLocale>

#include <optional>

#include "decoding/Weiterleitungsweg.h"

using namespace sdutest;

namespace {

// Fixture for the forwarding tests; it adds only the locale clean-up, because the forward text
// follows Qt's default locale, which belongs to the whole process.
class WeiterleitenTest : public SduTest {
protected:
    // Runs after a failed assertion too, so a German or Finnish default set by one case cannot
    // change the decimal or time separators a later test expects. It sets the C locale, not
    // whatever was the default before.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        SduTest::TearDown();
    }
};

// The readings in the order GSM_Weiterleittext takes them. The first six are printed divided by
// 100000 with two decimals (40961 gives 0.41, -5201912 gives -52.02); the last two are printed
// unscaled (3840, or 1.5 with its decimal).
struct Werte {
    double e1, a1, e2, a2, ac1, ac2, mikE, mikA;
};

// Compares the whole text, so line breaks, the closing carriage return and the missing final
// newline count as well. The serial loses its leading zeros, the date is read as day/month/year,
// and seconds are dropped.
TEST_F(WeiterleitenTest, ForwardTextLineByLine) {
    struct Fall {
        const char *name;
        QLocale locale;
        const char *serial, *datum, *zeit;
        Werte w;
        bool netz;
        const char *text;
    };
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale fi(QLocale::Finnish, QLocale::Finland);
    // Two results are easy to misread: -3 prints as -0.00 because the sign survives rounding, and
    // day 31 of month 13 in 2014 is 31 January 2015, which hour 24 moves on to 01.02.15, 00:10.
    const Fall faelle[] = {
        {"plain",
         c,
         "001234",
         "#15/3/2014#",
         "12:30:0",
         {40961, 20481, 81922, -5201912, 5781, 8662, 3840, 512},
         true,
         "Nr=1234\n15.03.14\n12:30\nDC1=0.41/0.20\nDC2=0.82/-52.02\nAC1=0.06\nAC2=0.09\nMik=3840/"
         "512\nNetz\r"},
        {"leading zeros, values 0, 3 and -85000",
         c,
         "000815",
         "#1/12/2005#",
         "8:5:0",
         {-85000, 0, 3, -3, 0, 100000, 0, -7},
         false,
         "Nr=815\n01.12.05\n08:05\nDC1=-0.85/0.00\nDC2=0.00/-0.00\nAC1=0.00\nAC2=1.00\nMik=0/"
         "-7\nBatt\r"},
        {"midnight reading shows 00:00",
         c,
         "001234",
         "#15/3/2014#",
         "0:0:1",
         {0, 0, 0, 0, 0, 0, 0, 0},
         true,
         "Nr=1234\n15.03.14\n00:00\nDC1=0.00/0.00\nDC2=0.00/0.00\nAC1=0.00\nAC2=0.00\nMik=0/"
         "0\nNetz\r"},
        {"decimal comma",
         de,
         "001234",
         "#15/3/2014#",
         "23:59:0",
         {-85000, 123456, 0, 0, 50, 0, 1.5, 2},
         true,
         "Nr=1234\n15.03.14\n23:59\nDC1=-0,85/1,23\nDC2=0,00/0,00\nAC1=0,00\nAC2=0,00\nMik=1,5/"
         "2\nNetz\r"},
        {"time separator of the system",
         fi,
         "001234",
         "#15/3/2014#",
         "7:05:0",
         {0, 0, 0, 0, 0, 0, 0, 0},
         true,
         "Nr=1234\n15.03.14\n07.05\nDC1=0,00/0,00\nDC2=0,00/0,00\nAC1=0,00\nAC2=0,00\nMik=0/"
         "0\nNetz\r"},
        {"month 13 and hour 24 carry over",
         c,
         "020000",
         "#31/13/2014#",
         "24:10:0",
         {0, 0, 0, 0, 1, 2, 0, 0},
         true,
         "Nr=20000\n01.02.15\n00:10\nDC1=0.00/0.00\nDC2=0.00/0.00\nAC1=0.00\nAC2=0.00\nMik=0/"
         "0\nNetz\r"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The function gets no locale as an argument, so the default is the only way to choose the
        // separators. The date keeps its dots in each case.
        QLocale::setDefault(f.locale);
        EXPECT_EQ(GSM_Weiterleittext(QLatin1String(f.serial), QLatin1String(f.datum),
                                     QLatin1String(f.zeit), f.w.e1, f.w.a1, f.w.e2, f.w.a2, f.w.ac1,
                                     f.w.ac2, f.w.mikE, f.w.mikA, f.netz),
                  QLatin1String(f.text));
    }
}

// Takes the whole path from a telegram through the decoder to log and queue. The forwarding row
// has to exist before the telegram is decoded, as decoding itself triggers the forward.
TEST_F(WeiterleitenTest, DecodedReadingIsLoggedAndQueuedByteForByte) {
    ASSERT_TRUE(Weiterleitung_Schreiben(3, 1234, QStringLiteral("+49 171 7654321")));
    Messblock m;
    m.tag = 15, m.monat = 3, m.jahrCode = 24, m.stunde = 0, m.minute = 0;
    m.flags = 0x05;  // no mains, ranges 1 and 1
    // 0x0100 is 256, times 16 gives 4096 counts, printed as 0.41; the -256 counts of the next
    // value print as -0.03.
    m.dc1E = 0x0100;
    m.dc1A = 0xFFF0;  // -16 x 16 counts
    m.mikE = 0x00400;
    // This value is subtracted from the microphone reading: 0x400 less 0x100 is 1024 - 256 = 768,
    // the first figure of the Mik line.
    m.mikZ = 0x00100;
    DekodiereSDU_Typ1(sdu(m.text()));

    const QString text = QStringLiteral("Nr=1234\n15.03.14\n00:00\nDC1=0.41/-0.03\nDC2=0.00/"
                                        "0.00\nAC1=0.00\nAC2=0.00\nMik=768/-256\nBatt\r");
    // The log keeps the number as the table holds it; the queue its digits.
    EXPECT_EQ(app.readFile(QStringLiteral("GSM_Msg.Log")),
              (QStringLiteral("+49 171 7654321,") + text + QStringLiteral("\r\n")).toLatin1());
    // Asserted, not just expected, because slot 1 is read next; slots count from 1.
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_EQ(GSM_SendSlot(1), QStringLiteral("491717654321,") + text);
}

// The serial is passed as "001234" and still matches the row for 1234. A leading # makes a row
// inactive. Return value, queue and log must agree: without a match not even a log file appears.
TEST_F(WeiterleitenTest, OnlyAnActiveRowForTheSensorForwards) {
    const struct {
        const char *name;
        qint64 serial;
        const char *nummer;
        bool weiter;
    } faelle[] = {
        {"another sensor", 4321, "01711234567", false},
        {"inactive row", 1234, "#01711234567", false},
        {"no number", 1234, "", false},
        {"active row", 1234, "01711234567", true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(Weiterleitung_Schreiben(1, f.serial, QLatin1String(f.nummer)));
        // The cases share one fixture, so log and queue are emptied first; a case placed after an
        // active one would otherwise find that one's traces.
        QFile::remove(app.filePath(QStringLiteral("GSM_Msg.Log")));
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);

        const bool ergebnis =
            GSM_WriteMsgLog(QStringLiteral("001234"), QStringLiteral("#15/3/2014#"),
                            QStringLiteral("12:30:0"), 0, 0, 0, 0, 0, 0, 0, 0, true);

        EXPECT_EQ(ergebnis, f.weiter);
        EXPECT_EQ(GSM_SendQueueCount(), f.weiter ? 1 : 0);
        EXPECT_EQ(QFile::exists(app.filePath(QStringLiteral("GSM_Msg.Log"))), f.weiter);
    }
}

// Two identical readings are two forwards: nothing is filtered as a duplicate, and the log is
// appended to, not overwritten.
TEST_F(WeiterleitenTest, EveryCallStandsAlone) {
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    for (int i = 0; i < 2; ++i)
        GSM_WriteMsgLog(QStringLiteral("1234"), QStringLiteral("#15/3/2014#"),
                        QStringLiteral("12:30:0"), 0, 0, 0, 0, 0, 0, 0, 0, false);
    // The text ends in its own carriage return and the log adds CR LF, hence the doubled \r before
    // the newline.
    const QByteArray eintrag = "01711234567,Nr=1234\n15.03.14\n12:30\nDC1=0.00/0.00\nDC2=0.00/"
                               "0.00\nAC1=0.00\nAC2=0.00\nMik=0/0\nBatt\r\r\n";
    EXPECT_EQ(app.readFile(QStringLiteral("GSM_Msg.Log")), eintrag + eintrag);
    EXPECT_EQ(GSM_SendQueueCount(), 2);
}

TEST_F(WeiterleitenTest, AFullSendQueueDropsTheRecordAfterTheLogEntry) {
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    // The assertion also ends the loop if the queue refuses a record before reaching its capacity;
    // the count would then never get there.
    while (GSM_SendQueueCount() < SMS_QUEUE_CAPACITY)
        ASSERT_TRUE(GSM_SendSMS(QStringLiteral("01711234567,x")));
    // False means not queued, although the log entry was written: the log comes first and does not
    // depend on room in the queue.
    EXPECT_FALSE(GSM_WriteMsgLog(QStringLiteral("1234"), QStringLiteral("#15/3/2014#"),
                                 QStringLiteral("12:30:0"), 0, 0, 0, 0, 0, 0, 0, 0, true));
    EXPECT_FALSE(app.readFile(QStringLiteral("GSM_Msg.Log")).isEmpty());
    // The last slot still holds the filler, so the new record did not push out a waiting one.
    EXPECT_EQ(GSM_SendSlot(SMS_QUEUE_CAPACITY), QStringLiteral("01711234567,x"));
}

// Readings far beyond any sensor's range make a text longer than one SMS:
// it is logged, but goes neither into the send queue nor into the outbox.
TEST_F(WeiterleitenTest, AForwardLongerThanOneSmsIsRefused) {
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    // 1e30 / 100000 is 1e25, 29 characters with two decimals; the six such values alone take 174,
    // more than the 160 of a single SMS.
    const double riesig = 1e30;
    for (bool ausgang : {false, true}) {
        SCOPED_TRACE(ausgang);
        std::optional<AusgangDerNachricht> nachricht;
        // Only the second pass has this object alive during the call, which makes the outbox the
        // destination instead of the send queue.
        if (ausgang)
            nachricht.emplace();
        EXPECT_FALSE(GSM_WriteMsgLog(QStringLiteral("1234"), QStringLiteral("#15/3/2014#"),
                                     QStringLiteral("12:30:0"), riesig, riesig, riesig, riesig,
                                     riesig, riesig, 0, 0, true));
        // A text that is too long counts neither as entered nor as refused by the outbox.
        if (nachricht) {
            const WeiterleitungenDerNachricht w = nachricht->ende();
            EXPECT_EQ(w.imAusgang, 0);
            EXPECT_FALSE(w.verweigert);
        }
        EXPECT_EQ(GSM_SendQueueCount(), 0);
    }
    EXPECT_FALSE(app.readFile(QStringLiteral("GSM_Msg.Log")).isEmpty());
}

// The return value tells whether the SMS was queued, not whether it was logged, so it stays true
// here.
TEST_F(WeiterleitenTest, AnUnwritableLogDoesNotStopTheSms) {
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    ASSERT_TRUE(QDir(app.path()).mkdir(QStringLiteral("GSM_Msg.Log")));  // a folder in its place
    EXPECT_TRUE(GSM_WriteMsgLog(QStringLiteral("1234"), QStringLiteral("#15/3/2014#"),
                                QStringLiteral("12:30:0"), 0, 0, 0, 0, 0, 0, 0, 0, true));
    EXPECT_EQ(GSM_SendQueueCount(), 1);
}

}  // namespace
