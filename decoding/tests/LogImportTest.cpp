// Reading an SMS receive log in again: the line rule, the progress window and
// a full receive queue.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTimer>

#include "decoding/LogImport.h"
#include "gsm/Driver.h"
#include "gsm/GsmState.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/SimModem.h"
#include "testsupport/TempAppDir.h"

using testsupport::SimModem;
using testsupport::UiCall;

namespace {

// A logged PDU (without service-centre part) of an 8-bit SMS from `sender`.
QString logPdu(const QString &sender, const QByteArray &daten,
               const QString &stempel = QStringLiteral("130507142405")) {
    QString pdu = SimModem::deliverPdu(sender, daten, stempel);
    EXPECT_TRUE(GSM_StripServiceCentre(pdu));
    return pdu;
}

// The receive record the decoder makes of a logged PDU.
QString satz(const QString &pdu) {
    QString r;
    EXPECT_TRUE(GSM_BuildRcvRecord(pdu, true, &r)) << pdu.toStdString();
    return r;
}

QStringList nimmAlle() {
    QStringList out;
    while (GSM_RcvQueueCount() > 0)
        out << GSM_GetRcvMsg();
    return out;
}

class LogImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.isValid());
        for (bool &f : gsm::driver().Queues.bSimDelete)
            f = false;
        gsm::driver().Gsm.bGetNewSMS = false;
        gsm::driver().GsmConfig.lModemTyp = 1;
        GSM_SetMirrorCommitHook({});
        GSM_LoadQueues();
        ASSERT_EQ(GSM_RcvQueueCount(), 0);
        dienste.calls.clear();
    }
    void TearDown() override {
        GSM_SetMirrorCommitHook({});
        GSM_LoadQueues();
    }

    // Writes the log `name` in the program folder from `zeilen` (CR LF after
    // each) and returns its path.
    QString log(const QStringList &zeilen,
                const QString &name = QStringLiteral("SMS Receive.txt")) {
        QByteArray b;
        for (const QString &z : zeilen)
            b += z.toLatin1() + "\r\n";
        return app.writeFile(name, b);
    }
    // Fills the receive queue with `n` records (through its mirror file).
    void fuelleQueue(int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b += QStringLiteral("4917000,02%1,130101000000,\r\n")
                     .arg(i, 4, 16, QLatin1Char('0'))
                     .toLatin1();
        QFile f(GSM_RcvQueueFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        f.close();
        GSM_LoadRcvQueue();
        ASSERT_EQ(GSM_RcvQueueCount(), n);
    }
    QStringList lines(int n, int start = 0) {
        QStringList l;
        for (int i = start; i < start + n; ++i)
            l << QStringLiteral("07.05.2013 14:24:05 %1,1,24,").arg(i + 1) + pdu(i);
        return l;
    }
    static QString pdu(int i) {
        return logPdu(QStringLiteral("49171%1").arg(1000000 + i), QByteArray(1, char(2)) + char(i));
    }

    testsupport::TempAppDir app;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    testsupport::FakeProgress fortschritt;
};

}  // namespace

// ---------------------------------------------------------------------------
// Reading the log

// The PDU is the last field of a line, whatever number of fields the
// modem's header had; a line without a comma is a PDU on its own.
TEST_F(LogImportTest, ThePduIsTheLastFieldOfALine) {
    const QString a = pdu(1);
    const QString b = pdu(2);
    const QStringList zeilen = {
        QStringLiteral("07.05.2013 14:24:05 1,0,24,") + a,           // one-digit slot
        QStringLiteral("07.05.2013 14:24:05 12,1,24,") + b,          // two-digit slot
        QStringLiteral("07.05.2013 14:24:05 3,0,,24,") + a,          // an empty field left in
        QStringLiteral("07.05.2013 14:24:05 0,24,") + b,             // a single read's two fields
        QStringLiteral("07.05.2013 14:24:05 ,0,24,") + a,            // delivered directly
        QStringLiteral("07.05.2013 14:24:05 150,1,24,") + b,         // three-digit slot
        a,                                                           // no comma: the whole line
        QStringLiteral("Kopf,") + b,                                 // one comma: the text after it
        QString(),                                                   // empty line
        QStringLiteral("07.05.2013 14:24:05 4,0,24,ZZ00"),           // no PDU
        QStringLiteral("07.05.2013 14:24:05 5,0,24,") + a.left(20),  // cut short
        QStringLiteral("07.05.2013 14:24:05 6,0,24,") + a + QStringLiteral(",x"),  // not hex
    };
    gsm::driver().GsmConfig.lModemTyp = 1;

    Dekodiere_LogDatei(log(zeilen));

    EXPECT_EQ(nimmAlle(), (QStringList{satz(a), satz(b), satz(a), satz(b), satz(a), satz(b),
                                       satz(a), satz(b)}));
    // The slots of an old log mark nothing on the SIM and ask for nothing.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(gsm::driver().Queues.bSimDelete[i]) << i;
    EXPECT_FALSE(gsm::driver().Gsm.bGetNewSMS);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(LogImportTest, ProgressWindowHourglassAndTimer) {
    // 50000 bytes: 500 lines of 98 characters and CR LF.
    QStringList zeilen;
    for (int i = 0; i < 500; ++i)
        zeilen << QString(98, QLatin1Char('A'));
    const QString pfad = log(zeilen);
    ASSERT_EQ(QFile(pfad).size(), 50000);

    int gesehen = 0;
    int hoechsterWert = 0;
    QTimer beobachter;
    QObject::connect(&beobachter, &QTimer::timeout, [&] {
        ++gesehen;
        hoechsterWert = std::max(hoechsterWert, fortschritt.value());
        EXPECT_TRUE(fortschritt.isVisible());
    });
    beobachter.start(0);

    Dekodiere_LogDatei(pfad);
    beobachter.stop();

    EXPECT_EQ(fortschritt.maximum(), 5000);
    EXPECT_EQ(fortschritt.minimum(), 0);
    EXPECT_EQ(fortschritt.text(), QStringLiteral("Messwerte in Datenbank einordnen ..."));
    // Events ran after the opening and after every ninth line (55 times).
    EXPECT_GE(gesehen, 56);
    // The last update: after line 495, 495 * 98 characters.
    EXPECT_EQ(hoechsterWert, 495 * 98 / 10);
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_EQ(dienste.calls, (std::vector<QString>{QStringLiteral("setBusyCursor(1)"),
                                                   QStringLiteral("setTimerEnabled(1)"),
                                                   QStringLiteral("setBusyCursor(0)")}));
}

TEST_F(LogImportTest, AFileThatCannotBeOpenedDoesNothing) {
    fortschritt.hide();
    Dekodiere_LogDatei(app.filePath(QStringLiteral("fehlt.txt")));
    EXPECT_TRUE(dienste.calls.empty());
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_TRUE(ui.calls.empty());
}

// A full receive queue: the import waits while the main loop takes records.
TEST_F(LogImportTest, AFullQueueIsWaitedForAndNothingIsLost) {
    fuelleQueue(SMS_QUEUE_CAPACITY);
    // The main loop, one record per tick; the timer runs only once switched on.
    QStringList genommen;
    QTimer hauptschleife;
    QObject::connect(&hauptschleife, &QTimer::timeout, [&] {
        if (dienste.called(QStringLiteral("setTimerEnabled(1)")) && GSM_RcvQueueCount() > 0)
            genommen << GSM_GetRcvMsg();
    });
    hauptschleife.start(0);

    Dekodiere_LogDatei(log(lines(20)));
    hauptschleife.stop();

    EXPECT_TRUE(ui.calls.empty());
    QStringList alle = genommen + nimmAlle();
    ASSERT_EQ(alle.size(), SMS_QUEUE_CAPACITY + 20);
    QStringList erwartet;
    for (int i = 0; i < 20; ++i)
        erwartet << satz(pdu(i));
    EXPECT_EQ(alle.mid(SMS_QUEUE_CAPACITY), erwartet);
}

// Nothing takes records: the import stops and tells what it did not read.
TEST_F(LogImportTest, AQueueThatStaysFullStopsTheImportWithACount) {
    fuelleQueue(SMS_QUEUE_CAPACITY - 2);
    const QString pfad = log(lines(7));

    Dekodiere_LogDatei(pfad);

    EXPECT_EQ(GSM_RcvQueueCount(), SMS_QUEUE_CAPACITY);
    const QStringList alle = nimmAlle();
    EXPECT_EQ(alle.mid(SMS_QUEUE_CAPACITY - 2), (QStringList{satz(pdu(0)), satz(pdu(1))}));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(
        ui.messages()[0].text,
        QStringLiteral(
            "Die Empfangswarteschlange ist voll: ab Zeile 3 wurden 5 Zeilen der Logdatei\r\n") +
            pfad + QStringLiteral("\r\nnicht eingelesen."));
    EXPECT_EQ(ui.messages()[0].style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Datenbankverwaltung"));
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_TRUE(dienste.called(QStringLiteral("setTimerEnabled(1)")));
}

// The queue's file cannot be written: no record is held that a restart
// would lose, and the import says so.
TEST_F(LogImportTest, AQueueFileThatCannotBeWrittenStopsTheImport) {
    const QString pfad = log(lines(4));
    int schreibversuche = 0;
    GSM_SetMirrorCommitHook([&](const QString &) { return ++schreibversuche <= 1; });

    Dekodiere_LogDatei(pfad);

    GSM_SetMirrorCommitHook({});
    EXPECT_EQ(nimmAlle(), QStringList{satz(pdu(0))});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral(
        "Die Empfangswarteschlange konnte nicht gespeichert werden: ab Zeile 2 wurden 3 Zeilen")));
}
