// Random and cut modem answers fed to the driver's reply handlers: no crash,
// no out-of-range state, and only whole messages reach the receive queue.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

#include "DriverTestSupport.h"
#include "gsm/Driver.h"

using namespace drivertest;
using testsupport::SimModem;

// Each round puts random receive text and random driver state straight into the driver, bypassing
// the port, then runs the reply handler and the poll by turns. Afterwards the state fields must
// lie in their ranges, and the records drained from the receive queue must be well formed. Queues
// and the fields a round does not set carry over from one round to the next.
TEST_F(DriverFake, RandomRepliesKeepTheDriverInRange) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    const QString pdu = SimModem::deliverPdu("491701111111", QByteArray("\x02\x10\x20", 3));
    // The fragments include edge values: 4294967296 is one more than 32 unsigned bits hold, and
    // pdu.left(17) and pdu.mid(9) split a hex pair, leaving half a byte.
    const QStringList tokens = {
        "+CMGL: ",
        "+CMGR: ",
        "+CMT: ",
        "+CSQ: ",
        "+CREG: ",
        "+CMTI: \"SM\",",
        "+CMS ERROR: 322",
        "+CMS ERROR: 321",
        "CMGL",
        "CMGR",
        "OK",
        "ERROR",
        "\r",
        "\n",
        "\r\n",
        ",",
        ",,",
        "\"",
        "0",
        "1",
        "5",
        "9",
        "12",
        "99",
        "100",
        "-3",
        "4294967296",
        pdu,
        pdu.left(17),
        pdu.mid(9),
        "FF",
        "0A",
        "\x1A",
        "> ",
        QString(QChar(0xFF)),
        QString(QChar(0)),
        " ",
        "NO CARRIER",
        "RING",
    };
    const qint32 kinds[] = {GSM_PENDING_CSQ,  GSM_PENDING_CREG,  GSM_PENDING_CPIN,
                            GSM_PENDING_AT,   GSM_PENDING_CMGL0, GSM_PENDING_CMGL1,
                            GSM_PENDING_CMGR, GSM_PENDING_CMGS,  GSM_PENDING_CMGF,
                            GSM_PENDING_CMGD, GSM_PENDING_CLIP};
    // The fixed seed gives the same draws in every run, so a failing round can be repeated. Adding
    // or removing a draw changes all the input after it.
    std::mt19937 rng(20240315);
    int whole = 0;
    for (int round = 0; round < 3000; ++round) {
        // The listing index runs from -10 to 109, so negative and three-digit slots occur too.
        const QString frames[] = {
            QStringLiteral("+CMGL: %1,0,,22\r\n%2\r\n").arg(int(rng() % 120) - 10).arg(pdu),
            QStringLiteral("+CMGR: 0,,22\r\n%1\r\n").arg(pdu),
            QStringLiteral("+CMT: ,22\r\n%1\r\n").arg(pdu),
        };
        auto noise = [&] {
            QString t;
            const int n = int(rng() % 6);
            for (int i = 0; i < n; ++i)
                t += tokens.at(int(rng() % tokens.size()));
            return t;
        };
        QString text = noise();
        // Two rounds in three carry a frame; the others are noise alone.
        if (rng() % 3 != 0) {
            const QString &frame = frames[rng() % 3];
            // Whole, cut short, or with noise inside.
            const int cut = int(rng() % (frame.size() + 1));
            switch (rng() % 3) {
            case 0: text += frame; break;
            case 1: text += frame.left(cut); break;
            default: text += frame.left(cut) + noise() + frame.mid(cut); break;
            }
        }
        text += noise();
        GSM_SetModemTyp(int(rng() % 5) + 1);
        Gsm.bCmgrFallback = rng() % 2;
        // This index runs from -2 to 42 and the deletion index below from -2 to 101, so both also
        // start out negative.
        Gsm.iCmgrIndex = qint16(int(rng() % 45) - 2);
        Gsm.iCmgdIndex = qint16(int(rng() % 104) - 2);
        Gsm.iPendingCmd = kinds[rng() % (sizeof kinds / sizeof kinds[0])];
        Gsm.iWaitTicks = qint16(rng() % 70);
        Gsm.iInitStep = qint16(rng() % 18);
        Gsm.sRxText = text;
        // The state is set once per round, so the later passes work on whatever the earlier ones
        // left behind.
        for (int t = 0; t < 4; ++t) {
            GSM_OnCMT();
            GSM_Poll();
        }
        ASSERT_GE(Gsm.iSignal, 0);
        ASSERT_LT(Gsm.iSignal, 32);
        ASSERT_TRUE(Gsm.RegState == 0 || Gsm.RegState == 2 || Gsm.RegState == 3 ||
                    Gsm.RegState == 4)
            << Gsm.RegState;
        ASSERT_GE(Gsm.iInitStep, 0);
        ASSERT_LE(Gsm.iInitStep, 17);
        ASSERT_GE(Gsm.SendState, 0);
        ASSERT_LE(Gsm.SendState, 3);
        // Emptying the queue ties a bad record to the round that produced it.
        while (GSM_RcvQueueCount() > 0) {
            const QString record = GSM_GetRcvMsg();
            // Sender, payload hex, time stamp and text; or sender, "00" and a
            // blank for a message without data. (Semi-octet fields of a
            // mangled PDU may hold hex letters.)
            static const QRegularExpression form(
                QStringLiteral("^[0-9A-F]*,(([0-9A-F][0-9A-F])+,[0-9A-F]{12},.*|00, )$"),
                QRegularExpression::DotMatchesEverythingOption);
            ASSERT_TRUE(form.match(record).hasMatch()) << record.toStdString();
            // Counts records that kept sender, payload and time stamp intact; without them the
            // checks above could pass on an empty queue.
            whole += record.startsWith(QStringLiteral("491701111111,021020,240315143000,")) ? 1 : 0;
        }
        link.clearWritten();
    }
    EXPECT_GT(whole, 0) << "no message made it through: the input is too random";
}
