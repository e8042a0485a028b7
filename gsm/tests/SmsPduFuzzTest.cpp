// Random and truncated PDUs and headers: the decoder never crashes, never
// reads past its input and never queues part of a record.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "GsmTestSupport.h"
#include "gsm/Driver.h"

using namespace gsmtest;

namespace {

bool anySimFlag() {
    for (bool f : gsm::driver().Queues.bSimDelete) {
        if (f)
            return true;
    }
    return false;
}

QString randomText(QRandomGenerator &rng, int maxLen, const QString &alphabet) {
    QString s;
    // bounded excludes its upper limit, so the + 1 lets the full maxLen occur; 0 gives an empty
    // text.
    const int n = rng.bounded(maxLen + 1);
    for (int i = 0; i < n; ++i)
        s.append(alphabet.at(rng.bounded(alphabet.size())));
    return s;
}

// A record has the sender, the payload, the time stamp (twelve characters)
// and the text; or, for an empty message, the sender and ",00, ".
bool wellFormedRecord(const QString &record) {
    if (record.endsWith(QLatin1String(",00, ")) && record.count(QLatin1Char(',')) == 2)
        return true;
    const QStringList f = record.split(QLatin1Char(','));
    // At least four, not exactly four, since the text may hold commas of its own.
    return f.size() >= 4 && !f.at(1).isEmpty() && f.at(2).size() == 12;
}

// Decodes one PDU and holds the queue to all or nothing: a Queued result adds exactly one record,
// which is taken off again and examined, and any other result leaves the count as it was. ASSERT
// ends just this function, so callers must ask HasFatalFailure before going on.
void checkOne(const QString &header, const QString &pdu, bool fromLog) {
    const qint16 before = GSM_RcvQueueCount();
    const PduDecodeResult r = GSM_DecodePdu(header, pdu, fromLog);
    if (r == PduDecodeResult::Queued) {
        ASSERT_EQ(GSM_RcvQueueCount(), before + 1) << qPrintable(pdu);
        const QString record = GSM_GetRcvMsg();
        ASSERT_TRUE(wellFormedRecord(record)) << qPrintable(pdu) << " -> " << qPrintable(record);
    } else {
        ASSERT_EQ(GSM_RcvQueueCount(), before) << qPrintable(pdu);
    }
}

TEST(PduFuzz, EveryTruncationOfAPduIsRefusedWhole) {
    GsmFixture f;
    const QString stamp = QStringLiteral("240315143005");
    // Between them these cover 8-bit data, first octet 24 with a ten-digit sender, 7-bit text (hex
    // 10 is 16 septets in 14 octets) and an empty message.
    const QString pdus[] = {
        dataPdu(QStringLiteral("491711234567"), QStringLiteral("0102030405060708090A0B0C")),
        dataPdu(QStringLiteral("4917112345"), QStringLiteral("AB"), stamp, QStringLiteral("24")),
        deliverPdu(QStringLiteral("04"), QStringLiteral("4930"), QStringLiteral("00"), stamp,
                   QStringLiteral("10") + GSM_Pack7Bit(QStringLiteral("sixteen chars ok"))),
        deliverPdu(QStringLiteral("04"), QStringLiteral("4930"), QStringLiteral("F5"), stamp,
                   QStringLiteral("00")),
    };
    for (const QString &pdu : pdus) {
        for (bool fromLog : {false, true}) {
            // Lengths run from 0 to one character short of the whole and include odd ones, which
            // cut an octet in half.
            for (int len = 0; len < pdu.size(); ++len) {
                EXPECT_EQ(GSM_DecodePdu(QStringLiteral("4,0,30"), pdu.left(len), fromLog),
                          PduDecodeResult::Malformed)
                    << qPrintable(pdu.left(len));
            }
            EXPECT_EQ(GSM_DecodePdu(QStringLiteral("4,0,30"), pdu, fromLog),
                      PduDecodeResult::Queued);
            // Takes the good record off, so that the final count of 0 covers the refused prefixes
            // too.
            GSM_GetRcvMsg();
        }
    }
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    // The 4 is the first field of the header "4,0,30"; no other slot may be marked.
    for (int slot = 0; slot < 100; ++slot)
        EXPECT_EQ(gsm::driver().Queues.bSimDelete[slot], slot == 4) << slot;
}

TEST(PduFuzz, RandomInputNeverQueuesAPartialRecord) {
    GsmFixture f;
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    QRandomGenerator rng(20240315);
    const QString hex = QStringLiteral("0123456789ABCDEF");
    const QString hexAndMore = hex + QStringLiteral("abcdefGZ ,\r\n\"+-\x1A");
    const QString headerChars = QStringLiteral("0123456789,\" ");
    const QString base = dataPdu(QStringLiteral("491711234567"), QStringLiteral("0102030405"));

    for (int i = 0; i < 3000; ++i) {
        QString pdu;
        switch (i % 4) {
        case 0:  // random hex of any length
            pdu = randomText(rng, 120, hex);
            break;
        case 1:  // random characters
            pdu = randomText(rng, 80, hexAndMore);
            break;
        case 2: {  // a valid PDU with one octet changed (lengths included)
            pdu = base;
            // Half the size times two keeps the index even, so a whole octet is exchanged and
            // never the halves of two neighbours.
            const int at = rng.bounded(pdu.size() / 2) * 2;
            pdu.replace(at, 2, hex2(rng.bounded(256)));
            break;
        }
        default:  // a valid PDU cut and with random tail
            pdu = base.left(rng.bounded(base.size() + 1)) + randomText(rng, 20, hex);
            break;
        }
        const QString header = randomText(rng, 12, headerChars);
        checkOne(header, pdu, rng.bounded(2) == 1);
        if (::testing::Test::HasFatalFailure())
            return;

        // GSM_LogReceived changes both arguments, so it works on copies; on refusal the PDU must
        // come back as it went in. The pair is then decoded whatever the answer was.
        QString h = header;
        QString p = pdu;
        if (!GSM_LogReceived(h, p)) {
            ASSERT_EQ(p, pdu);
        }
        checkOne(h, p, false);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(PduFuzz, SenderLengthBeyondTheEnd) {
    GsmFixture f;
    // A length of FF asks for 255 digits and hex 14 for 20, where the input holds far fewer. Read
    // as decimal, the first octet 19 of the last entry asks for 19 octets, and ten follow.
    const QStringList pdus{
        QStringLiteral("04FF91"),
        QStringLiteral("04FF91") + QString(40, QLatin1Char('1')),
        QStringLiteral("0414911111"),
        QStringLiteral("0400"),
        QStringLiteral("04"),
        QStringLiteral("14"),  // a logged PDU whose "service-centre part" runs past the end
        QStringLiteral("19") + QString(20, QLatin1Char('0')),
    };
    for (const QString &pdu : pdus) {
        EXPECT_EQ(GSM_DecodePdu(QStringLiteral("1,0,1"), pdu, true), PduDecodeResult::Malformed)
            << qPrintable(pdu);
        EXPECT_EQ(GSM_DecodePdu(QStringLiteral("1,0,1"), pdu, false), PduDecodeResult::Malformed)
            << qPrintable(pdu);
    }
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    // The header names slot 1, yet a refused PDU must not mark it for deletion.
    EXPECT_FALSE(anySimFlag());
}

}  // namespace
