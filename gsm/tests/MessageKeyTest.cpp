// Message keys of the receive queue: which records are one message, how a
// message the queue or the receipts know already is taken from the modem,
// and that keys survive the mirror file.
#include <gtest/gtest.h>

#include <QStringList>

#include "GsmTestSupport.h"
#include "gsm/Driver.h"
#include "sitedb/Globals.h"

using namespace gsmtest;

namespace {

TEST(MessageKey, SenderUserDataAndTimeStampMakeTheMessage) {
    const QString basis = QStringLiteral("491711234567,02AB,140315133000,text");
    struct Fall {
        const char *record;
        bool gleich;
    } faelle[] = {
        {"491711234567,02AB,140315133000,text", true},
        {"491711234567,02ab,140315133000,text", true},
        {"491711234567,02AB,140315133000,other, text", true},
        {"491711234567,02AB,140315133000", true},
        {"491711234568,02AB,140315133000,text", false},
        {"491711234567,02AC,140315133000,text", false},
        {"491711234567,02AB,140315133001,text", false},
        {"491711234567,02AB,,text", false},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(GSM_MessageKey(QLatin1String(f.record)) == GSM_MessageKey(basis), f.gleich)
            << f.record;
    const QString wieder = GSM_ReadAgainKey(basis);
    EXPECT_TRUE(wieder.startsWith(GSM_MessageKey(basis)));
    EXPECT_NE(wieder, GSM_MessageKey(basis));
    EXPECT_NE(wieder, GSM_ReadAgainKey(basis));
}

// The same message listed from two slots (a copy the network delivered
// twice, or one taken before a restart) is queued once; both slots go. A
// message the receipts know is not queued at all, and its slot goes too.
TEST(MessageKey, KnownMessageIsNotQueuedAgainButItsSlotIsFreed) {
    GsmQueueState &Queues = gsm::driver().Queues;
    GsmFixture f;
    const QString a = dataPdu(QStringLiteral("4930"), QStringLiteral("020A"));
    const QString b = dataPdu(QStringLiteral("4931"), QStringLiteral("020B"));
    QStringList gefragt;
    GSM_SetReceiptCheck([&](const QString &key) {
        gefragt << key;
        return key == GSM_MessageKey(QStringLiteral("4931,020B,240315143000"));
    });

    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("1,0,26"), a, false), PduDecodeResult::Queued);
    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("2,0,26"), a, false), PduDecodeResult::AlreadyReceived);
    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("3,0,26"), b, false), PduDecodeResult::AlreadyReceived);
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_TRUE(Queues.bSimDelete[1]);
    EXPECT_TRUE(Queues.bSimDelete[2]);
    EXPECT_TRUE(Queues.bSimDelete[3]);
    // Waiting in the queue is enough: the receipts are asked only otherwise.
    EXPECT_EQ(gefragt.size(), 2);

    // Read in again from the log, a message is queued whatever is known.
    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("3,0,26"), b, true), PduDecodeResult::Queued);
    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("3,0,26"), b, true), PduDecodeResult::Queued);
    EXPECT_EQ(GSM_RcvQueueCount(), 3);
    GSM_SetReceiptCheck({});
}

// Each record keeps its key across a restart: a message from the modem the
// key of its content, one read in again its own.
TEST(MessageKey, KeysSurviveTheMirrorFile) {
    GsmFixture f;
    const QString record = QStringLiteral("4930,020A,240315143000,\\ a\rb");
    const QString eigener = GSM_ReadAgainKey(record);
    ASSERT_TRUE(GSM_PutRcvQueue(record));
    ASSERT_TRUE(GSM_PutRcvQueue(record, eigener));
    ASSERT_TRUE(GSM_PutRcvQueue(record, GSM_MessageKey(record)));

    GSM_LoadQueues();
    ASSERT_EQ(GSM_RcvQueueCount(), 3);
    struct {
        QString key;
        bool readAgain;
    } erwartet[] = {
        {GSM_MessageKey(record), false}, {eigener, true}, {GSM_MessageKey(record), false}};
    for (const auto &e : erwartet) {
        const GsmRcvEntry kopf = GSM_PeekRcvMsg();
        EXPECT_EQ(kopf.record, record);
        EXPECT_EQ(kopf.key, e.key);
        EXPECT_EQ(kopf.readAgain, e.readAgain);
        // Only the oldest record leaves, and only under its own key.
        EXPECT_FALSE(GSM_DropRcvMsg(QStringLiteral("anderer")));
        EXPECT_TRUE(GSM_DropRcvMsg(e.key));
    }
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_FALSE(GSM_DropRcvMsg(GSM_MessageKey(record)));
}

}  // namespace
