// The receive road from the SIM to the database, ticked by the main loop:
// sensor messages stored on the simulated modem's SIM are listed, queued,
// decoded one per tick, deleted from the SIM once, forwarded to the mobile
// through "AT+CMGS", and the views are refreshed once the modem is idle. A
// modem that falls silent on the way loses nothing.
#include "EndToEndSupport.h"

#include "decoding/LKS.h"
#include "gsm/Driver.h"

using namespace e2e;

namespace {

QList<int> slotsVon(const std::vector<SimSms> &nachrichten) {
    QList<int> s;
    for (const SimSms &n : nachrichten)
        s << n.slot;
    return sortiert(s);
}

// Each slot got exactly one "AT+CMGD=" that the modem carried out.
void pruefeLoeschungen(const Strecke &s, const std::vector<SimSms> &nachrichten) {
    EXPECT_EQ(sortiert(s.sim.deletedIndexes()), slotsVon(nachrichten));
    EXPECT_TRUE(s.sim.storedIndexes().isEmpty());
    for (bool f : gsm::driver().Queues.bSimDelete)
        EXPECT_FALSE(f);
}

}  // namespace

TEST(EndToEndRoad, StoredSensorMessagesAreStoredDeletedAndForwardedOnce) {
    const std::vector<SimSms> nachrichten = standardNachrichten();
    const Referenz ref = referenz(nachrichten);
    // What the messages hold: four readings (three of them at the point of
    // the known sensor), two statistics, the office information of the new
    // sensor, and a forward SMS for each reading of the known sensor.
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("Sensoren")), 2);
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("SensorMW")), 4);
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("MP_MW")), 3);
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("SensorStat")), 2);
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("VL_PGM")), 2);
    ASSERT_EQ(ref.weiterleitungen.size(), 3);
    for (const QString &w : ref.weiterleitungen)
        ASSERT_TRUE(w.startsWith(QStringLiteral("491717654321,Nr=1234\n"))) << w.toStdString();

    // Modem types 4 and 5 read single slots when their modem rejects the
    // listing of read messages.
    for (int typ = 1; typ <= 5; ++typ) {
        SCOPED_TRACE(typ);
        Strecke s(typ);
        ASSERT_TRUE(s.ok);
        s.sim.setRejectReadList(typ >= 4);
        s.speichere(nachrichten);
        ASSERT_TRUE(s.einschalten());
        ASSERT_TRUE(s.bisAllesErledigt()) << s.sim.commands().join(' ').toStdString();

        EXPECT_EQ(bestand(), ref.bestand);
        pruefeLoeschungen(s, nachrichten);
        EXPECT_EQ(sortiert(s.sim.sentPdus()), weiterleitungsPdus(ref.weiterleitungen, typ));
        EXPECT_EQ(s.befehleMit("AT+CMGS="), 3);
        EXPECT_TRUE(s.ui.messageTexts().isEmpty())
            << s.ui.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFile::exists(GSM_RcvQueueFile()));

        // One message per tick, each followed by the short interval; the
        // views are shown again once, after the last message.
        const auto &calls = s.dienste.calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringLiteral("setTimerInterval(140)")),
                  qsizetype(nachrichten.size()));
        const auto letzteNachricht =
            std::find(calls.rbegin(), calls.rend(), QStringLiteral("setTimerInterval(140)"));
        const auto letzteAnzeige =
            std::find(calls.rbegin(), calls.rend(), QStringLiteral("refreshData()"));
        ASSERT_NE(letzteAnzeige, calls.rend());
        EXPECT_LT(letzteAnzeige - calls.rbegin(), letzteNachricht - calls.rbegin());
        EXPECT_TRUE(MainFlags.bSensorbaumNeu);
        EXPECT_EQ(s.loop.smsCount(), 0);
    }
}

// The modem stops answering at a point of its work, is reported missing,
// and answers again; a message that arrived meanwhile is taken as well.
// Every message is stored, deleted and forwarded exactly once.
TEST(EndToEndRoad, ModemFallingSilentOnTheWayLosesNothing) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    std::vector<SimSms> nachrichten = standardNachrichten();
    const SimSms waehrendDerStille{6,
                                   false,
                                   kSenderA,
                                   {messung(kSerialMitPunkt, 4, 17, 9, 0x0220).text()},
                                   QStringLiteral("140317093000")};
    std::vector<SimSms> alle = nachrichten;
    alle.push_back(waehrendDerStille);
    const Referenz ref = referenz(alle);
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("SensorMW")), 5);
    ASSERT_EQ(ref.weiterleitungen.size(), 4);

    struct Fall {
        const char *name;
        int stueckelung;  // bytes per piece of the modem's output (0: whole)
        std::function<bool(const Strecke &)> jetzt;
    };
    const Fall faelle[] = {
        {"in the middle of the listing of unread messages", 48,
         [&Gsm](const Strecke &s) {
             return Gsm.iPendingCmd == GSM_PENDING_CMGL0 && s.loop.smsCount() >= 1;
         }},
        {"while a deletion waits for its answer", 0,
         [&Gsm](const Strecke &) { return Gsm.iPendingCmd == GSM_PENDING_CMGD; }},
        {"while the listing of read messages runs", 0,
         [&Gsm](const Strecke &) { return Gsm.iPendingCmd == GSM_PENDING_CMGL1; }},
        {"while a forward SMS waits for its answer", 0,
         [&Gsm](const Strecke &) { return Gsm.iPendingCmd == GSM_PENDING_CMGS; }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        Strecke s;
        ASSERT_TRUE(s.ok);
        s.sim.setChunkSize(f.stueckelung);
        s.speichere(nachrichten);
        bool still = false;
        s.nachDemTick = [&] {
            if (!still && f.jetzt(s)) {
                still = true;
                s.sim.setSilent(true);
                s.sim.storeSms(waehrendDerStille.slot, waehrendDerStille.pdu());
            }
        };
        ASSERT_TRUE(s.einschalten());
        ASSERT_TRUE(s.tickeBis([&] { return still; })) << s.sim.commands().join(' ').toStdString();
        ASSERT_TRUE(s.tickeBis([] { return GSM_GetModemState() == 1; }, 100));
        for (int i = 0; i < 5; ++i)
            s.tick();
        s.sim.setSilent(false);
        ASSERT_TRUE(s.bisAllesErledigt()) << s.sim.commands().join(' ').toStdString();

        EXPECT_EQ(bestand(), ref.bestand);
        pruefeLoeschungen(s, alle);
        EXPECT_EQ(sortiert(s.sim.sentPdus()), weiterleitungsPdus(ref.weiterleitungen, 1));
        EXPECT_TRUE(s.ui.messageTexts().isEmpty())
            << s.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    }
}

// For the profile ZEB the refresh after new data runs the LKS supervision: a
// station watching the point whose new reading is above its limit is opened
// with the switching SMS "D", which leaves through the modem like the forward
// SMS.
TEST(EndToEndRoad, ForTheProfileZebTheSwitchingSmsOfTheLksSupervisionGoesOut) {
    const std::vector<SimSms> nachrichten = standardNachrichten();
    const Referenz ref = referenz(nachrichten);

    Strecke s;
    ASSERT_TRUE(s.ok);
    Programm.KundenProfil = QStringLiteral("ZEB");
    const qint32 station = s.db.addMesspunkt(s.objekt, QStringLiteral("LKS 1"));
    const qint32 stationsSensor = s.db.addSensor(4711, QStringLiteral("+49 171 1112223"));
    ASSERT_TRUE(s.db.addZuordnung(stationsSensor, station));
    ASSERT_GT(s.db.insert(QStringLiteral("VL_PGM"), {{QStringLiteral("VL_ID"), stationsSensor},
                                                     {QStringLiteral("TaktMode"), 1}}),
              0);
    ASSERT_GT(s.db.addWatchdog(station, s.punkt), 0);
    ASSERT_GT(s.db.insert(QStringLiteral("MP_GRENZ"), {{QStringLiteral("MP_ID"), s.punkt},
                                                       {QStringLiteral("Kan1E_G"), 1000.0},
                                                       {QStringLiteral("Kan1E_GUD"), 2}}),
              0);
    s.speichere(nachrichten);
    ASSERT_TRUE(s.einschalten());
    ASSERT_TRUE(s.bisAllesErledigt()) << s.sim.commands().join(' ').toStdString();

    EXPECT_EQ(
        sortiert(s.sim.sentPdus()),
        weiterleitungsPdus(ref.weiterleitungen + QStringList{QStringLiteral("491711112223,D")}, 1));
    EXPECT_EQ(sdutest::spalte(QStringLiteral("SELECT TaktMode FROM VL_PGM WHERE VL_ID = ?"),
                              {stationsSensor}),
              QVariantList{3});
    EXPECT_TRUE(
        s.app.readFile(QFileInfo(LKS_LogbuchDatei()).fileName()).contains("VL4711: SMS Offen"));
    EXPECT_TRUE(s.ui.messageTexts().isEmpty())
        << s.ui.messageTexts().join(QLatin1Char('|')).toStdString();
}
