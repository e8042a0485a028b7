// Whatever a received SMS-DELIVER holds, the line the modem path writes to
// "SMS Receive.txt" gives back, read in again, the very receive record the
// modem path queued; a stray line break neither cuts a line nor makes a
// record of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "decoding/LogImport.h"
#include "gsm/Driver.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "gsm/tests/DriverTestSupport.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

namespace {

QString hex2(int v) {
    return gsmtest::hex2(v);
}

QString zufallsOktette(QRandomGenerator &rng, int anzahl) {
    QString s;
    for (int i = 0; i < anzahl; ++i)
        s += hex2(rng.bounded(256));
    return s;
}

QString zufallsZiffern(QRandomGenerator &rng, int anzahl) {
    QString s;
    for (int i = 0; i < anzahl; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// Data coding schemes by what their user-data length counts.
const int kSeptetCodings[] = {0x00, 0x01, 0x0C, 0x10, 0x13, 0xC0, 0xD1, 0xF0, 0xF3};
const int kOctetCodings[] = {0x04, 0x06, 0x08, 0x0A, 0x14, 0x18, 0x24, 0xE0, 0xF4, 0xF5, 0xF7};

template <size_t N>
int eineVon(QRandomGenerator &rng, const int (&werte)[N]) {
    return werte[rng.bounded(int(N))];
}

// A random SMS-DELIVER without its service-centre part, read whole by any
// decoder: any first octet of the message type 00, a numeric sender (with
// `nummer` among its digits) or an alphanumeric one, any protocol
// identifier, coding and time zone, a time stamp made of `nummer`, and user
// data of any length one SMS takes; with the header indicator set, its
// first octet is a header length within the user data.
QString zufallsDeliver(QRandomGenerator &rng, int nummer) {
    const int erstes = int(rng.bounded(64)) << 2;
    const bool septets = rng.bounded(2) == 0;
    const int coding = septets ? eineVon(rng, kSeptetCodings) : eineVon(rng, kOctetCodings);
    const int udl =
        septets ? rng.bounded(GSM_MAX_TEXT_SEPTETS + 1) : rng.bounded(GSM_MAX_DATA_OCTETS + 1);
    const int oktette = septets ? (udl * 7 + 7) / 8 : udl;

    QString absender;
    if (udl > 0 && rng.bounded(4) == 0) {
        QByteArray name;
        for (int i = 1 + rng.bounded(11); i > 0; --i)
            name.append(char(rng.bounded(128)));
        absender = hex2((name.size() * 7 + 3) / 4) + QStringLiteral("D0") + GSM_PackSeptets(name);
    } else {
        const QString ziffern = zufallsZiffern(rng, 2) +
                                QStringLiteral("%1").arg(nummer, 5, 10, QLatin1Char('0')) +
                                zufallsZiffern(rng, rng.bounded(14));
        const int typen[] = {0x81, 0x91, 0xA1};
        absender = hex2(ziffern.size()) + hex2(eineVon(rng, typen)) +
                   GSM_SwapSemiOctets(ziffern.size() % 2 ? ziffern + QLatin1Char('F') : ziffern);
    }

    QString nutzdaten = zufallsOktette(rng, oktette);
    if ((erstes & 0x40) && oktette > 0)
        nutzdaten.replace(0, 2, hex2(rng.bounded(oktette)));
    const QString stempel =
        GSM_SwapSemiOctets(QStringLiteral("%1").arg(nummer, 12, 10, QLatin1Char('0')));
    return hex2(erstes) + absender + hex2(rng.bounded(256)) + hex2(coding) + stempel +
           hex2(rng.bounded(256)) + hex2(udl) + nutzdaten;
}

QStringList nimmAlle() {
    QStringList out;
    while (GSM_RcvQueueCount() > 0)
        out << GSM_GetRcvMsg();
    return out;
}

QString ramDiskOderTemp() {
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                     : QDir::tempPath();
}

class LogRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        drivertest::resetDriverState();
        GSM_LoadQueues();
        GSM_SetSerialLink(&link);
        gsm::driver().GsmConfig.lModemTyp = 1;
        ASSERT_TRUE(GSM_OpenModem());
    }
    void TearDown() override {
        drivertest::resetDriverState();
        GSM_LoadQueues();
    }

    // The receive queue and the SIM book sync every change to the disk, so
    // the program folder lies on a RAM disk where there is one.
    testsupport::TempAppDir dir{ramDiskOderTemp()};
    testsupport::ScopedFakeMainServices dienste;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    FakeSerialLink link;
};

}  // namespace

TEST_F(LogRoundTrip, EveryListedMessageComesBackAsTheSameRecord) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    QRandomGenerator rng(71);
    const QString log = Programm.sAppPath + QStringLiteral("SMS Receive.txt");
    constexpr int kRunden = 100;
    constexpr int kJeRunde = 100;
    for (int runde = 0; runde < kRunden; ++runde) {
        QStringList pdus;
        for (int i = 0; i < kJeRunde; ++i) {
            const int nummer = runde * kJeRunde + i;
            const QString pdu = zufallsDeliver(rng, nummer);
            pdus << pdu;
            // As the modem lists it: with a service-centre part of any length.
            const int zentrale = rng.bounded(12);
            Gsm.iPendingCmd = GSM_PENDING_CMGL0;
            Gsm.sRxText = QStringLiteral("\r\n+CMGL: %1,%2,,%3\r\n")
                              .arg(1 + nummer % 20)
                              .arg(rng.bounded(2))
                              .arg(pdu.size() / 2) +
                          hex2(zentrale) + zufallsOktette(rng, zentrale) + pdu +
                          QStringLiteral("\r\n\r\nOK\r\n");
            GSM_OnCMGL();
            GSM_OnCMGL();
            ASSERT_EQ(Gsm.iPendingCmd, 0) << qPrintable(pdu);
            ASSERT_EQ(GSM_RcvQueueCount(), i + 1) << "not queued: " << qPrintable(pdu);
        }
        const QStringList live = nimmAlle();

        Dekodiere_LogDatei(log);
        const QStringList wieder = nimmAlle();
        ASSERT_EQ(wieder.size(), live.size());
        for (int i = 0; i < live.size(); ++i)
            ASSERT_EQ(wieder.at(i), live.at(i)) << qPrintable(pdus.at(i));
        ASSERT_TRUE(QFile::remove(log));
    }
}

namespace {

// A stray line break (CR, LF or both) at a random place of `text`; with
// `amEnde` false not at its very end, where in a raw line it is no other
// than the line's own end.
QString mitUmbruch(QRandomGenerator &rng, const QString &text, bool amEnde) {
    static const char *const umbrueche[] = {"\n", "\r", "\r\n"};
    QString s = text;
    s.insert(rng.bounded(qMax(1, int(s.size()) + (amEnde ? 1 : 0))),
             QLatin1String(umbrueche[rng.bounded(3)]));
    return s;
}

}  // namespace

// Lines with stray line breaks, as a modem's line may carry one: written by
// the modem path every record stays one line of the log, and read back (or
// read from an older log that has them raw) a record is made only of what
// the modem path took; the rest of a cut line never passes for a message.
TEST_F(LogRoundTrip, StrayLineBreaksNeitherCutALineNorMakeARecordOfTheirOwn) {
    const QString log = Programm.sAppPath + QStringLiteral("SMS Receive.txt");
    QRandomGenerator rng(20240320);
    constexpr int kRunden = 100;
    constexpr int kJeRunde = 200;  // 20 000 lines in all
    for (const bool roh : {false, true}) {
        SCOPED_TRACE(roh ? "an older log with raw breaks" : "written by the modem path");
        for (int runde = 0; runde < kRunden; ++runde) {
            QStringList erwartet;
            QFile f(log);
            if (roh)
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            int geschrieben = 0;
            for (int i = 0; i < kJeRunde; ++i) {
                const int nummer = runde * kJeRunde + i;
                // Mostly messages, now and then hex of any kind.
                QString pdu = rng.bounded(4) ? zufallsDeliver(rng, nummer)
                                             : zufallsOktette(rng, rng.bounded(60));
                QString kopf = QStringLiteral("%1,%2,%3")
                                   .arg(1 + nummer % 20)
                                   .arg(rng.bounded(2))
                                   .arg(pdu.size() / 2);
                switch (rng.bounded(6)) {
                case 0: pdu = mitUmbruch(rng, pdu, !roh); break;
                case 1: kopf = mitUmbruch(rng, kopf, true); break;
                default: break;
                }
                if (roh) {
                    f.write(QByteArray("20.03.2024 10:00:00 ") + kopf.toLatin1() + ',' +
                            pdu.toLatin1() + "\r\n");
                } else {
                    // As the modem delivers it: an empty service-centre part.
                    QString p = QStringLiteral("00") + pdu;
                    ASSERT_TRUE(GSM_LogReceived(kopf, p));
                    pdu = p;
                }
                ++geschrieben;
                QString record;
                if (GSM_BuildRcvRecord(pdu, false, &record))
                    erwartet << record;
            }
            f.close();
            if (!roh) {
                // One whole line per record.
                QFile gelesen(log);
                ASSERT_TRUE(gelesen.open(QIODevice::ReadOnly));
                QList<QByteArray> zeilen = gelesen.readAll().split('\n');
                ASSERT_TRUE(zeilen.takeLast().isEmpty());
                ASSERT_EQ(zeilen.size(), geschrieben);
                for (const QByteArray &z : zeilen) {
                    ASSERT_TRUE(z.endsWith('\r')) << z.constData();
                    ASSERT_FALSE(z.chopped(1).contains('\r')) << z.constData();
                }
            }
            Dekodiere_LogDatei(log);
            ASSERT_EQ(nimmAlle(), erwartet);
            ASSERT_TRUE(QFile::remove(log));
        }
    }
}

// PDU lines with a stray comma, as a modem's line may carry one (before the
// message, after a piece of it, in its middle, with digits or hex before it;
// with a name holding a comma in the header): the modem path logs such a line
// and takes no record of it (a comma is no hex), and read back the line
// makes none either, while every line the modem path took comes back as the
// same record.
TEST_F(LogRoundTrip, AStrayCommaInAPduLineMakesNoRecordReadBack) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    const QString log = Programm.sAppPath + QStringLiteral("SMS Receive.txt");
    QRandomGenerator rng(20240321);
    const char *const vorKomma[] = {"", "1", "12", "123", "1234", "0791", "AB", "4", "07"};
    constexpr int kRunden = 20;
    constexpr int kJeRunde = 100;
    int verweigert = 0;
    for (int runde = 0; runde < kRunden; ++runde) {
        for (int i = 0; i < kJeRunde; ++i) {
            const int nummer = runde * kJeRunde + i;
            const QString pdu = zufallsDeliver(rng, nummer);
            QString zeile = pdu;
            switch (rng.bounded(5)) {
            case 0:  // a piece before the message, then the comma
                zeile = QLatin1String(vorKomma[rng.bounded(int(std::size(vorKomma)))]) +
                        QLatin1Char(',') + pdu;
                break;
            case 1:  // a comma within the message
                zeile.insert(1 + rng.bounded(int(pdu.size()) - 1), QLatin1Char(','));
                break;
            case 2:  // a comma and digits after the message
                zeile += QLatin1Char(',') + zufallsZiffern(rng, 1 + rng.bounded(3));
                break;
            default: break;
            }
            // A name in the header now and then, a comma in it.
            const QString name =
                rng.bounded(4) == 0 ? QStringLiteral("\"Nord, %1\"").arg(nummer % 100) : QString();
            Gsm.iPendingCmd = GSM_PENDING_CMGL0;
            Gsm.sRxText = QStringLiteral("\r\n+CMGL: %1,%2,%3,%4\r\n")
                              .arg(1 + nummer % 20)
                              .arg(rng.bounded(2))
                              .arg(name)
                              .arg(pdu.size() / 2) +
                          QStringLiteral("00") + zeile + QStringLiteral("\r\n\r\nOK\r\n");
            GSM_OnCMGL();
            GSM_OnCMGL();
            ASSERT_EQ(Gsm.iPendingCmd, 0) << qPrintable(zeile);
        }
        const QStringList live = nimmAlle();
        verweigert += kJeRunde - int(live.size());

        Dekodiere_LogDatei(log);
        ASSERT_EQ(nimmAlle(), live) << "round " << runde;
        ASSERT_TRUE(QFile::remove(log));
    }
    // The lines with a comma before or within the message.
    EXPECT_GT(verweigert, kRunden * kJeRunde / 3);
}
