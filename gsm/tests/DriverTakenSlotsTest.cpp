// Messages taken from the SIM whose deletion the modem has not confirmed:
// they are kept in a file next to the receive queue's, so that after the
// modem is switched on again (in the same run or after a restart) the same
// message listed in its slot is deleted and not taken a second time, while
// another message in that slot is taken as usual.
#include <gtest/gtest.h>

#include <QFile>

#include "DriverTestSupport.h"
#include "gsm/Driver.h"

using namespace drivertest;
using testsupport::SimModem;

namespace {

const QString kPduA = SimModem::deliverPdu("491701111111", QByteArray("\x02\x01", 2));
const QString kPduB = SimModem::deliverPdu("491702222222", QByteArray("\x02\x02", 2));

QString listing(int slot, const QString &pdu, int stat) {
    return QStringLiteral("\r\n+CMGL: %1,%2,,%3\r\n%4\r\n\r\nOK\r\n")
        .arg(slot)
        .arg(stat)
        .arg(SimModem::tpduLength(pdu))
        .arg(pdu);
}

// Lists `pdu` in `slot` and lets the driver take what it will.
void liste(int slot, const QString &pdu, int stat) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.iPendingCmd = GSM_PENDING_CMGL0;
    Gsm.sRxText = listing(slot, pdu, stat);
    for (int i = 0; i < 3 && Gsm.iPendingCmd != 0; ++i)
        GSM_OnCMGL();
}

QByteArray datei() {
    QFile f(GSM_SimDeleteFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray eintrag(int slot, const QString &pdu) {
    QString ohneZentrale = pdu;
    GSM_StripServiceCentre(ohneZentrale);
    return QByteArray::number(slot) + ',' + ohneZentrale.toLatin1() + "\r\n";
}

}  // namespace

TEST_F(DriverFake, MessageTakenBeforeSwitchingOnIsDeletedNotTakenAgain) {
    GsmQueueState &Queues = gsm::driver().Queues;
    struct Fall {
        const char *name;
        QString danach;  // what the slot holds when listed again
        bool genommen;   // queued again
    };
    const Fall faelle[] = {
        {"the same message", kPduA, false},
        {"another message", kPduB, true},
    };
    for (const int slot : {3, 150, SIM_SLOT_COUNT - 1})
        for (const Fall &f : faelle) {
            SCOPED_TRACE(f.name);
            SCOPED_TRACE(slot);
            (void)rcvQueue();
            QFile::remove(GSM_SimDeleteFile());
            EXPECT_TRUE(GSM_OpenModem());

            liste(slot, kPduA, 0);
            EXPECT_EQ(GSM_RcvQueueCount(), 1);
            EXPECT_TRUE(Queues.bSimDelete[slot]);
            EXPECT_EQ(datei(), eintrag(slot, kPduA));

            // Switched off before the deletion, and on again.
            EXPECT_TRUE(GSM_OpenModem());
            EXPECT_FALSE(Queues.bSimDelete[slot]);
            liste(slot, f.danach, 1);
            EXPECT_EQ(GSM_RcvQueueCount(), f.genommen ? 2 : 1);
            EXPECT_TRUE(Queues.bSimDelete[slot]) << "the slot is deleted in any case";
            EXPECT_EQ(datei(), eintrag(slot, f.danach));

            // Listed once more before its deletion: still not taken again.
            liste(slot, f.danach, 1);
            EXPECT_EQ(GSM_RcvQueueCount(), f.genommen ? 2 : 1);

            // The modem confirms the deletion: nothing is left to remember.
            GSM_CmdCMGD(slot);
            gsm::driver().Gsm.sRxText = QStringLiteral("\r\nOK\r\n");
            GSM_OnCMGD();
            EXPECT_FALSE(Queues.bSimDelete[slot]);
            EXPECT_FALSE(QFile::exists(GSM_SimDeleteFile()));
        }
}

TEST_F(DriverFake, UnreadableFileOfTakenSlotsIsPassedOver) {
    for (const QByteArray &inhalt : {QByteArray("x,1234\r\n"), QByteArray("100,ABCD\r\n"),
                                     QByteArray(",\r\n3\r\n"), QByteArray("\xFF\xFE\x00", 3)}) {
        SCOPED_TRACE(inhalt.toStdString());
        (void)rcvQueue();
        QFile f(GSM_SimDeleteFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        f.close();
        ASSERT_TRUE(GSM_OpenModem());
        liste(3, kPduA, 0);
        EXPECT_EQ(GSM_RcvQueueCount(), 1);
        EXPECT_TRUE(gsm::driver().Queues.bSimDelete[3]);
    }
}

// The modem deleted a message but the program stopped before it heard so:
// after the restart the file still names the slot, which the SIM no longer
// holds. Once both listings of one cycle have been answered whole without
// it, or a single read finds it empty, the slot leaves the file; a slot
// still listed keeps its line until its deletion is confirmed.
TEST_F(DriverFake, SlotsTheSimNoLongerHoldsLeaveTheFile) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Fall {
        const char *name;
        QString unreadReply;  // answer to "AT+CMGL=0"
        bool forgotten;
    };
    const Fall faelle[] = {
        {"both listings whole", QStringLiteral("\r\nOK\r\n"), true},
        {"the unread listing refused", QStringLiteral("\r\nERROR\r\n"), false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QFile::remove(GSM_SimDeleteFile());
        ASSERT_TRUE(GSM_OpenModem());
        liste(3, kPduA, 0);
        liste(5, kPduB, 0);
        ASSERT_EQ(datei(), eintrag(3, kPduA) + eintrag(5, kPduB));

        // Switched on again; the SIM holds only the message of slot 5, read.
        ASSERT_TRUE(GSM_OpenModem());
        Gsm.iPendingCmd = 0;
        Gsm.iInitStep = 12;
        GSM_Poll();
        ASSERT_EQ(Gsm.iPendingCmd, GSM_PENDING_CMGL0);
        answer(f.unreadReply);
        ASSERT_EQ(Gsm.iPendingCmd, 0);
        GSM_Poll();  // step 13: nothing flagged for deletion yet
        GSM_Poll();  // step 14
        ASSERT_EQ(Gsm.iPendingCmd, GSM_PENDING_CMGL1);
        answer(listing(5, kPduB, 1));
        answer(QString());
        ASSERT_EQ(Gsm.iPendingCmd, 0);
        EXPECT_TRUE(gsm::driver().Queues.bSimDelete[5]);
        EXPECT_EQ(datei(), f.forgotten ? eintrag(5, kPduB) : eintrag(3, kPduA) + eintrag(5, kPduB));

        // The deletion of slot 5 is confirmed.
        GSM_CmdCMGD(5);
        answer(QStringLiteral("\r\nOK\r\n"));
        EXPECT_EQ(datei(), f.forgotten ? QByteArray() : eintrag(3, kPduA));
    }

    // Single reads (modem type 4): the read of slot 3 finds it empty.
    gsm::driver().GsmConfig.lModemTyp = 4;
    Gsm.bCmgrFallback = true;
    Gsm.iCmgrIndex = 3;
    GSM_CmdCMGR(Gsm.iCmgrIndex++);
    answer(QStringLiteral("\r\nOK\r\n"));
    EXPECT_EQ(Gsm.iPendingCmd, 0);
    EXPECT_FALSE(QFile::exists(GSM_SimDeleteFile()));
}
