// A log written by the modem driver against the simulated modem, read in
// again, gives the receive records and, decoded, the database rows of the
// live run; it deletes nothing on the SIM.
#include "SduTestUtil.h"

#include "decoding/LogImport.h"
#include "gsm/Driver.h"
#include "gsm/tests/DriverTestSupport.h"

using testsupport::Messblock;
using testsupport::sensorNachricht;
using testsupport::SimModem;
using testsupport::Statistikblock;

namespace {

const QString kSender = QStringLiteral("491711234567");

// The user data of a sensor message with `bloecke`, as the SMS carries it.
QByteArray nutzdaten(std::initializer_list<QString> bloecke) {
    const QString text = sensorNachricht(kSender, bloecke);
    return QByteArray::fromHex(text.mid(text.indexOf(QLatin1Char(',')) + 1).toLatin1());
}

Messblock messblock(int index, int minute) {
    Messblock m;
    m.mwIndex = index;
    m.minute = minute;
    m.dc1E = 0x0100 + quint16(index);
    m.dc2E = 0x0200;
    m.ac1 = 0x0020;
    return m;
}

// What the main loop does with a receive record: the text up to its second
// comma goes to the decoder.
void dekodiere(const QString &satz) {
    const int k1 = satz.indexOf(QLatin1Char(','));
    const int k2 = k1 < 0 ? -1 : satz.indexOf(QLatin1Char(','), k1 + 1);
    Dekodiere_SDU(k2 < 0 ? satz : satz.left(k2));
}

class LogImportPty : public drivertest::DriverPty {
protected:
    void SetUp() override {
        DriverPty::SetUp();
        ASSERT_TRUE(db.ok());
        Programm.KundenProfil.clear();
        ASSERT_TRUE(sdutest::schreibeKonsFak(1234));
        const qint32 sensor = db.addSensor(1234, kSender);
        const qint32 mp = db.addMesspunkt(
            db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1")),
            QStringLiteral("7"));
        ASSERT_TRUE(db.addZuordnung(sensor, mp));
    }
    void TearDown() override {
        sensorKanalFlags().leeren();
        DriverPty::TearDown();
    }

    // Empties the tables the decoder writes, numbering from 1 again.
    void leereDekodierteTabellen() {
        for (const char *t : {"SensorMW", "SensorStat", "VL_PGM", "MP_MW"}) {
            ASSERT_TRUE(
                sdutest::ausfuehren(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
            ASSERT_TRUE(
                sdutest::ausfuehren(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'")
                                        .arg(QLatin1String(t))));
        }
        ASSERT_TRUE(
            sdutest::ausfuehren(QStringLiteral("UPDATE Sensoren SET Netz = 0, Modus = NULL")));
    }

    FixtureDb db;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedNow jetzt{QDateTime(QDate(2014, 3, 20), QTime(10, 0))};
};

}  // namespace

TEST_F(LogImportPty, ReimportedLogGivesTheRecordsAndRowsOfTheLiveRun) {
    const QString stat = Statistikblock().mitAnhang();
    const QByteArray sms[] = {
        nutzdaten({messblock(1, 0).text(), messblock(2, 15).text()}),
        nutzdaten({messblock(3, 30).text(), stat}),
        nutzdaten({messblock(4, 45).text()}),
    };
    sim.storeSms(1, SimModem::deliverPdu(kSender, sms[0], QStringLiteral("140315120000")));
    sim.storeSms(2, SimModem::deliverPdu(kSender, sms[1], QStringLiteral("140315123000")));
    sim.storeSms(12, SimModem::deliverPdu(kSender, sms[2], QStringLiteral("140315124500")), true);

    // The live run: the driver reads, logs, queues and deletes; the main
    // loop decodes.
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(
        tickUntil([this] { return sim.storedIndexes().isEmpty() && GSM_NextSimDeleteSlot() < 0; }));
    ASSERT_EQ(sim.deletedIndexes(), (QList<int>{1, 2, 12}));
    const QStringList live = drivertest::rcvQueue();
    ASSERT_EQ(live.size(), 3);
    for (const QString &s : live)
        dekodiere(s);
    const QStringList liveInhalt = sdutest::inhalt();
    ASSERT_EQ(sdutest::spalte(QStringLiteral("SELECT MWIndex FROM SensorMW ORDER BY ID")),
              (QVariantList{1, 2, 3, 4}));
    ASSERT_EQ(sdutest::spalte(QStringLiteral("SELECT count(*) FROM MP_MW")), QVariantList{4});
    ASSERT_EQ(sdutest::spalte(QStringLiteral("SELECT count(*) FROM SensorStat")), QVariantList{1});
    ASSERT_TRUE(ui.calls.empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();

    // New messages wait on the SIM, in the slots the log names.
    const QByteArray neu[] = {nutzdaten({messblock(5, 0).text()}),
                              nutzdaten({messblock(6, 0).text()})};
    sim.storeSms(1, SimModem::deliverPdu(kSender, neu[0], QStringLiteral("140316080000")));
    sim.storeSms(12, SimModem::deliverPdu(kSender, neu[1], QStringLiteral("140316090000")));
    sim.clearLog();
    leereDekodierteTabellen();
    // Slot 12 of the live run asked for waiting SMS; the import must not.
    gsm::driver().Gsm.bGetNewSMS = false;

    Dekodiere_LogDatei(dir.filePath(QStringLiteral("SMS Receive.txt")));

    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(gsm::driver().Queues.bSimDelete[i]) << i;
    EXPECT_FALSE(gsm::driver().Gsm.bGetNewSMS);
    EXPECT_TRUE(sim.commands().isEmpty());
    EXPECT_TRUE(ui.calls.empty());
    const QStringList wieder = drivertest::rcvQueue();
    EXPECT_EQ(wieder, live);
    for (const QString &s : wieder)
        dekodiere(s);
    EXPECT_EQ(sdutest::inhalt(), liveInhalt);

    // The driver goes on: each waiting message is queued before its slot is
    // cleared.
    ASSERT_TRUE(tickUntil([this] { return sim.storedIndexes().isEmpty(); }));
    EXPECT_EQ(sim.deletedIndexes(), (QList<int>{1, 12}));
    const QStringList danach = drivertest::rcvQueue();
    ASSERT_EQ(danach.size(), 2);
    EXPECT_TRUE(danach[0].startsWith(
        drivertest::rcvRecordPrefix(kSender, neu[0], QStringLiteral("140316080000"))));
    EXPECT_TRUE(danach[1].startsWith(
        drivertest::rcvRecordPrefix(kSender, neu[1], QStringLiteral("140316090000"))));
}
