// The modem's files on a disk that refuses a write: the receive queue's
// mirror, the list of SIM slots taken, and a recording of a data call. A
// message is taken from the SIM only when its record is on the disk; a file
// that cannot be written stays as it was, and the user is told once, naming
// it, not at every tick.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DataCallTestSupport.h"
#include "GsmTestSupport.h"
#include "gsm/DriverInternal.h"
#include "platform/Schreibmeldung.h"
#include "platform/TextLog.h"
#include "testsupport/FakeUi.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/SimModem.h"
#include "testsupport/Schreibprobe.h"

using namespace gsmtest;
using testsupport::UiCall;

namespace {

// The notices that name `pfad`, and all of them.
int hinweiseAuf(const testsupport::FakeUi &ui, const QString &pfad) {
    int n = 0;
    for (const UiCall &c : ui.calls)
        n += c.kind == UiCall::Notice && c.text.contains(pfad);
    return n;
}

const QString kAlt = QStringLiteral("4930,41,240315143005,A");
const QString kNeu = QStringLiteral("4931,42,240315143006,B");

QString pduNeu() {
    return dataPdu(QStringLiteral("4932"), QStringLiteral("0C"));
}

// The modem lists `pdu` in `slot`; the driver takes what it will.
void nimm(int slot, const QString &pdu) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.iPendingCmd = GSM_PENDING_CMGL0;
    Gsm.sRxText = QStringLiteral("\r\n+CMGL: %1,0,,%2\r\n%3\r\n\r\nOK\r\n")
                      .arg(slot)
                      .arg(testsupport::SimModem::tpduLength(pdu))
                      .arg(pdu);
    for (int i = 0; i < 3 && Gsm.iPendingCmd != 0; ++i)
        GSM_OnCMGL();
}

}  // namespace

// Fault: the one writer's seam at every system call of the mirror's write,
// for a mirror written whole and for one the change is appended to (whose
// failed append is followed by a write of the whole file).
TEST(ModemFiles, AMessageLeavesTheSimOnlyOnceItsRecordIsOnTheDisk) {
    for (const bool anhaengen : {false, true}) {
        SCOPED_TRACE(anhaengen ? "appended" : "written whole");
        testsupport::ScopedFakeUi ui;
        GsmFixture f;
        const QString mirror = GSM_RcvQueueFile();
        QByteArray alt;
        int vorherAnzahl = 0;
        testsupport::jedenAufrufStoeren({
            [&] {
                resetModuleState();
                f.dir.writeFile(QFileInfo(mirror).fileName(), kAlt.toLatin1() + "\r\n");
                GSM_LoadQueues();
                // Appending needs a mirror this run has written.
                if (anhaengen)
                    ASSERT_TRUE(GSM_PutRcvQueue(kNeu));
                alt = testsupport::dateiInhalt(mirror);
                vorherAnzahl = GSM_RcvQueueCount();
                platform::vergissGemeldete();
                ui.clear();
            },
            [&] {
                return GSM_DecodePdu(QStringLiteral("3,0,26"), pduNeu(), false) ==
                       PduDecodeResult::Queued;
            },
            [&](bool ok, int, int) {
                EXPECT_EQ(testsupport::dateienIn(f.dir.path()),
                          QStringList{QFileInfo(mirror).fileName()});
                if (ok) {
                    // A failed append that writing the file whole made good.
                    ASSERT_TRUE(anhaengen);
                    GSM_LoadRcvQueue();
                    EXPECT_EQ(GSM_RcvQueueCount(), vorherAnzahl + 1);
                    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[3]);
                    EXPECT_EQ(hinweiseAuf(ui, mirror), 0);
                    return;
                }
                EXPECT_EQ(testsupport::dateiInhalt(mirror), alt);
                EXPECT_EQ(GSM_RcvQueueCount(), vorherAnzahl);
                EXPECT_FALSE(gsm::driver().Queues.bSimDelete[3]) << "the SIM keeps the message";
                EXPECT_EQ(hinweiseAuf(ui, mirror), 1);
                EXPECT_EQ(ui.calls.size(), 1u);
            },
        });
    }
}

// Fault: a real tmpfs filled until nothing is free. Tick after tick the
// messages stay on the SIM and the user is told once; with room again the
// next message is stored, and a later full disk is told anew.
TEST(ModemFiles, OnAFullDiskMessagesStayOnTheSimAndTheUserIsToldOnce) {
    testsupport::KleinesDateisystem fs(64);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the mirror";
    SCOPED_TRACE(testsupport::KleinesDateisystem::art());
    testsupport::ScopedFakeUi ui;
    CleanDriver sauber;
    testsupport::TempAppDir app(fs.pfad());
    // A mirror that fills its last page: a change needs a new one.
    const QString mirror = GSM_RcvQueueFile();
    const QByteArray alt = (kAlt + QString(4096 - kAlt.size() - 2, QLatin1Char('A'))).toLatin1() + "\r\n";
    app.writeFile(QFileInfo(mirror).fileName(), alt);
    GSM_LoadQueues();
    platform::vergissGemeldete();
    ASSERT_TRUE(fs.fuelle(0));

    for (int slot = 3; slot < 8; ++slot) {
        const QString pdu = dataPdu(QStringLiteral("4932"), QStringLiteral("0C"),
                                    QStringLiteral("24031514300%1").arg(slot));
        EXPECT_EQ(GSM_DecodePdu(QStringLiteral("%1,0,26").arg(slot), pdu, false),
                  PduDecodeResult::NotQueued);
        EXPECT_FALSE(gsm::driver().Queues.bSimDelete[slot]);
    }
    EXPECT_EQ(testsupport::dateiInhalt(mirror), alt);
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(hinweiseAuf(ui, mirror), 1);
    EXPECT_TRUE(ui.calls[0].text.startsWith(QStringLiteral("Der Datenträger ist voll")))
        << ui.calls[0].text.toStdString();

    fs.leere();
    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("3,0,26"), pduNeu(), false), PduDecodeResult::Queued);
    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[3]);
    GSM_LoadRcvQueue();
    EXPECT_EQ(GSM_RcvQueueCount(), 2);
    // Full again, for a record longer than what is left of the last page.
    ASSERT_TRUE(fs.fuelle(0));
    const QByteArray vorher = testsupport::dateiInhalt(mirror);
    EXPECT_FALSE(GSM_PutRcvQueue(kNeu + QString(5000, QLatin1Char('B'))));
    EXPECT_EQ(testsupport::dateiInhalt(mirror), vorher);
    EXPECT_EQ(hinweiseAuf(ui, mirror), 2);
}

namespace drivertest {

// Fault: the seam, at every call of the rewrite of the list of SIM slots
// taken once the modem confirmed a deletion. The list stays as it was (the
// messages are in the receive queue's file already) and the user is told.
TEST_F(DriverFake, TheListOfTakenSlotsStaysWholeWhenItCannotBeRewritten) {
    testsupport::ScopedFakeUi ui;
    const QString liste = GSM_SimDeleteFile();
    QByteArray alt;
    testsupport::jedenAufrufStoeren({
        [&] {
            QFile::remove(liste);
            QFile::remove(GSM_RcvQueueFile());
            ASSERT_TRUE(GSM_OpenModem());
            nimm(3, testsupport::SimModem::deliverPdu("491701111111", QByteArray("\x02\x01", 2)));
            nimm(4, testsupport::SimModem::deliverPdu("491702222222", QByteArray("\x02\x02", 2)));
            alt = testsupport::dateiInhalt(liste);
            ASSERT_EQ(alt.count("\r\n"), 2);
            platform::vergissGemeldete();
            ui.clear();
        },
        [&] {
            GSM_CmdCMGD(3);
            gsm::driver().Gsm.sRxText = QStringLiteral("\r\nOK\r\n");
            GSM_OnCMGD();
            return testsupport::dateiInhalt(liste) != alt;
        },
        [&](bool ok, int, int) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(testsupport::dateiInhalt(liste), alt);
            EXPECT_FALSE(testsupport::dateienIn(dir.path()).join(' ').contains(
                QFileInfo(liste).fileName() + QLatin1Char('.')));
            EXPECT_EQ(hinweiseAuf(ui, liste), 1);
            EXPECT_FALSE(gsm::driver().Queues.bSimDelete[3]) << "the modem deleted it";
            EXPECT_EQ(GSM_RcvQueueCount(), 2) << "both records stay queued";
        },
    });
}

// Fault: the system refuses the receive log (a folder stands in its
// place). A log that cannot be written stops nothing: the messages are taken
// all the same, and the user is told once.
TEST_F(DriverFake, AReceiveLogThatCannotBeWrittenStopsNothing) {
    testsupport::ScopedFakeUi ui;
    LogFailureMessages meldungen;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("SMS Receive.txt")));
    nimm(3, testsupport::SimModem::deliverPdu("491701111111", QByteArray("\x02\x01", 2)));
    nimm(4, testsupport::SimModem::deliverPdu("491702222222", QByteArray("\x02\x02", 2)));
    EXPECT_EQ(GSM_RcvQueueCount(), 2);
    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[3]);
    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[4]);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(dir.filePath(QStringLiteral("SMS Receive.txt"))));
}

}  // namespace drivertest

namespace datacalltest {

// Fault: the seam, at every call of the write of a data call's recording:
// no file, nothing handed on for decoding, one message naming the file.
TEST_F(DataCallFake, ARecordingThatCannotBeWrittenIsToldAndNothingIsDecoded) {
    const QString pfad = downloadDir() + QStringLiteral("/12345-1.txt");
    testsupport::jedenAufrufStoeren({
        [&] {
            clearCallState();
            GSM_InstallDataCall();
            QDir(downloadDir()).removeRecursively();
            decoded.clear();
            platform::vergissGemeldete();
            ui.clear();
        },
        [&] {
            startRecording();
            feed(recordingBytes(100));
            tick();
            feed("\r\nNO CARRIER\r\n");
            QCoreApplication::processEvents();
            return !gsm::driver().DataCall.sDownloadFile.isEmpty();
        },
        [&](bool ok, int, int) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(downloadFiles().isEmpty()) << downloadFiles().join(' ').toStdString();
            EXPECT_TRUE(decoded.isEmpty());
            EXPECT_EQ(hinweiseAuf(ui, pfad), 1);
            EXPECT_FALSE(GSM_IsDataCall());
        },
    });
}

}  // namespace datacalltest
