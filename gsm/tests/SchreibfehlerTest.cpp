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
#include "testsupport/LogCapture.h"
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

// Fault: the seam at every system call of the send queue's write, for a file
// written whole and for one the change is appended to (whose failed append
// is followed by a write of the whole file). The record is queued all the
// same and the file stays as it was; while the disk refuses, the send step
// sends nothing (it tries the file first); the next tick writes the file,
// and the record goes after that. The user is told once, that the SMS wait.
TEST(ModemFiles, NothingIsSentUntilTheSendQueuesFileHoldsTheQueue) {
    for (const bool anhaengen : {false, true}) {
        SCOPED_TRACE(anhaengen ? "appended" : "written whole");
        testsupport::ScopedFakeUi ui;
        GsmFixture f;
        const QString datei = GSM_SendQueueFile();
        const QString schluessel = QStringLiteral("W1/0123456789abcdef/0123456789abcdef");
        QByteArray alt;
        QStringList vorher;
        testsupport::jedenAufrufStoeren({
            [&] {
                resetModuleState();
                RS232_Open(&f.link, 1);
                f.link.clearWritten();
                f.dir.writeFile(QFileInfo(datei).fileName(), "4930,alt\r\n");
                GSM_LoadQueues();
                // Appending needs a file this run has written.
                if (anhaengen)
                    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4931,zwei")));
                alt = testsupport::dateiInhalt(datei);
                vorher = sendRecords();
                platform::vergissGemeldete();
                ui.clear();
            },
            [&] {
                EXPECT_TRUE(GSM_SendSMS(QStringLiteral("4932,neu"), schluessel));
                return GSM_SendQueueInFile();
            },
            [&](bool ok, int, int fehlernummer) {
                EXPECT_EQ(sendRecords(), vorher + QStringList{QStringLiteral("4932,neu")});
                gsm::driver().Gsm.RegState = GSM_REG_HOME;
                if (ok) {
                    // A failed append that writing the file whole made good.
                    ASSERT_TRUE(anhaengen);
                    EXPECT_EQ(hinweiseAuf(ui, datei), 0);
                } else {
                    EXPECT_EQ(testsupport::dateiInhalt(datei), alt);
                    ASSERT_EQ(hinweiseAuf(ui, datei), 1);
                    const QString text = ui.calls.back().text;
                    EXPECT_TRUE(text.contains("Die bisherige Datei ist unverändert."));
                    EXPECT_TRUE(text.contains("warten, bis die Datei wieder geschrieben werden"));
                    EXPECT_FALSE(text.contains("noch einmal gesendet"));
                    // The disk still refuses: nothing reaches the modem.
                    platform::schreibpruefung::stoere(1, fehlernummer);
                    EXPECT_FALSE(GSM_SendNextFromQueue());
                    platform::schreibpruefung::stoere(0, 0);
                    EXPECT_TRUE(f.link.writes.isEmpty());
                    EXPECT_EQ(hinweiseAuf(ui, datei), 1);
                    // The next tick.
                    EXPECT_TRUE(GSM_SaveSendQueue());
                }
                EXPECT_TRUE(GSM_SendQueueInFile());
                GSM_LoadSendQueue();
                EXPECT_EQ(sendRecords(), vorher + QStringList{QStringLiteral("4932,neu")});
                EXPECT_EQ(GSM_SendKeys().waiting, QStringList{schluessel});
                EXPECT_TRUE(GSM_SendNextFromQueue());
                EXPECT_FALSE(f.link.writes.isEmpty());
            },
        });
    }
}

// Fault: a real tmpfs with room for part of an append to the send queue's
// file, and the seam at each system call of the writes from there on (the
// cut-back of the failed append among them). However far the append got,
// reading the file gives no cut record: a last line without its end is
// passed over, and logged. The notice says the old file is unchanged only
// where it is. With room again, the next tick writes the file whole,
// without the cut line.
TEST(ModemFiles, ACutLineOfTheSendQueuesFileIsNoRecord) {
    testsupport::KleinesDateisystem fs(64);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the send queue";
    SCOPED_TRACE(testsupport::KleinesDateisystem::art());
    testsupport::ScopedFakeUi ui;
    testsupport::LogCapture log("corvane.gsm");
    CleanDriver sauber;
    testsupport::TempAppDir app(fs.pfad());
    const QString datei = GSM_SendQueueFile();
    // 24 records of 167 bytes: 88 bytes of the file's page are left, and
    // the first change takes 11 of them.
    QByteArray inhalt;
    QStringList alt;
    for (int i = 0; i < 24; ++i) {
        alt << QStringLiteral("4930,%1").arg(i, 160, 10, QLatin1Char('x'));
        inhalt += alt.back().toLatin1() + "\r\n";
    }
    alt << QStringLiteral("4931,eins");
    const QString neu = QStringLiteral("491701234567,F2 Sensor ") + QString(80, QLatin1Char('y'));
    int geschnitten = 0;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(testing::Message() << testsupport::kNaht << ": call " << k << ", EIO");
        fs.leere();
        testsupport::legeDatei(datei, inhalt);
        GSM_LoadQueues();
        ASSERT_TRUE(GSM_SendSMS(alt.back()));
        ASSERT_TRUE(fs.fuelle(0));
        const QByteArray vorher = testsupport::dateiInhalt(datei);
        platform::vergissGemeldete();
        ui.clear();
        log.lines.clear();

        platform::schreibpruefung::stoere(k, EIO);
        EXPECT_TRUE(GSM_SendSMS(neu));
        platform::schreibpruefung::stoere(0, 0);
        EXPECT_FALSE(GSM_SendQueueInFile());
        const QByteArray nachher = testsupport::dateiInhalt(datei);
        const bool veraendert = nachher != vorher;
        geschnitten += veraendert ? 1 : 0;
        if (veraendert)
            EXPECT_FALSE(nachher.endsWith("\r\n"));
        ASSERT_EQ(hinweiseAuf(ui, datei), 1);
        EXPECT_EQ(ui.calls.back().text.contains("unverändert"), !veraendert)
            << ui.calls.back().text.toStdString();

        // Room again: the next tick writes the file whole.
        fs.leere();
        EXPECT_TRUE(GSM_SaveSendQueue());
        EXPECT_EQ(testsupport::dateiInhalt(datei),
                  inhalt + "4931,eins\r\n" + neu.toLatin1() + "\r\n");

        // The file as the failed append left it, read by a new run.
        testsupport::legeDatei(datei, nachher);
        log.lines.clear();
        GSM_LoadSendQueue();
        EXPECT_EQ(sendRecords(), alt);
        EXPECT_EQ(log.lines.filter(QStringLiteral("last line cut short")).size(),
                  veraendert ? 1 : 0)
            << log.lines.join('\n').toStdString();
    }
    EXPECT_GT(geschnitten, 0) << "no append was left cut";
    fs.leere();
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
