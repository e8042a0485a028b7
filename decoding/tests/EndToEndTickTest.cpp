// One tick of the main loop on its own: the timer interval it asks for, one
// receive record per tick cut for the decoder, the report of a failed send,
// and when the views are refreshed after new data.
#include "EndToEndSupport.h"

#include "decoding/LKS.h"
#include "gsm/Driver.h"

using namespace e2e;

namespace {

class TickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(anlage.ok);
        resetModem();
        anlage.dienste.clear();
    }
    void TearDown() override {
        resetModem();
        Programm.KundenProfil.clear();
    }

    // The intervals asked for since the last clear.
    QStringList intervalle() const {
        QStringList l;
        for (const QString &c : anlage.dienste.calls) {
            if (c.startsWith(QLatin1String("setTimerInterval(")))
                l << c.mid(17).chopped(1);
        }
        return l;
    }

    Anlage anlage;
    FakeSerialLink port;
    MainLoop loop;
};

TEST(MainLoopText, DecoderGetsTheRecordUpToItsSecondComma) {
    const struct {
        const char *record, *text;
    } faelle[] = {
        {"491711234567,0201AB,140315133000,Text, mit Komma", "491711234567,0201AB"},
        {"491711234567,0201AB", "491711234567,0201AB"},
        {"491711234567,,140315133000,", "491711234567,"},
        {"491711234567", "491711234567"},
        {"", ""},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(MainLoop::decoderText(QLatin1String(f.record)), QLatin1String(f.text))
            << f.record;
}

// A record whose fields after the user data would spoil it: the office
// information is decoded only when nothing follows it in the message.
TEST_F(TickTest, OneRecordPerTickReachesTheDecoderWithoutItsTimeStampAndText) {
    const std::vector<SimSms> n = standardNachrichten();
    const SimSms &office = n[2];
    const SimSms &messung = n[1];
    ASSERT_TRUE(GSM_PutRcvQueue(office.sdu() + QStringLiteral(",140315143100,")));
    ASSERT_TRUE(GSM_PutRcvQueue(messung.sdu() + QStringLiteral(",140315143000,Text, mit Komma")));

    loop.tick();
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_EQ(anlage.db.count(QStringLiteral("VL_PGM")), 1);
    EXPECT_EQ(anlage.db.count(QStringLiteral("SensorMW")), 0);
    EXPECT_TRUE(MainFlags.bNeueDaten);
    EXPECT_EQ(loop.smsCount(), 1);
    EXPECT_EQ(intervalle(), (QStringList{"1100", "140"}));

    anlage.dienste.clear();
    loop.tick();
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_EQ(anlage.db.count(QStringLiteral("SensorMW")), 1);
    EXPECT_EQ(loop.smsCount(), 2);
    EXPECT_EQ(intervalle(), (QStringList{"1100", "140"}));

    anlage.dienste.clear();
    loop.tick();
    EXPECT_EQ(intervalle(), QStringList{"1100"});
    EXPECT_TRUE(anlage.ui.messageTexts().isEmpty());
}

// The loop sets its interval before the driver's step, so an interval the
// driver asks for lasts one tick; a data call ticks faster; a decoded message
// shortens the next wait whatever came before.
TEST_F(TickTest, IntervalOfEachTick) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Fall {
        const char *name;
        bool modem;
        bool datenanruf;
        int initSchritt;  // driver step before the tick
        int modemTyp;
        bool nachricht;  // a record waits in the receive queue
        QStringList erwartet;
    };
    const Fall faelle[] = {
        {"modem off", false, false, 0, 1, false, {"1100"}},
        {"modem off, a message", false, false, 0, 1, true, {"1100", "140"}},
        {"modem on", true, false, 0, 1, false, {"1100"}},
        {"data call", true, true, 0, 1, false, {"280"}},
        {"data call and a message", true, true, 0, 1, true, {"280", "140"}},
        {"slow SIM step of modem type 2", true, false, 2, 2, false, {"1100", "15000"}},
        {"slow SIM step and a message", true, false, 2, 2, true, {"1100", "15000", "140"}},
    };
    int nummer = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        resetModem();
        GSM_SetSerialLink(&port);
        ASSERT_TRUE(GSM_OpenModem());
        Gsm.iPendingCmd = 0;
        GSM_SetModemTyp(f.modemTyp);
        Gsm.iInitStep = qint16(f.initSchritt);
        Gsm.bDataCall = f.datenanruf;
        if (f.nachricht) {
            // A message of its own each time: one already stored is not
            // decoded again.
            ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,0100,1403151330%1,")
                                            .arg(++nummer, 2, 10, QLatin1Char('0'))));
        }
        loop.setModemActive(f.modem);
        anlage.dienste.clear();

        loop.tick();
        EXPECT_EQ(intervalle(), f.erwartet);

        // The next tick sets the normal interval again.
        Gsm.bDataCall = false;
        Gsm.iPendingCmd = 0;
        anlage.dienste.clear();
        loop.tick();
        EXPECT_EQ(intervalle().value(0), QStringLiteral("1100"));
    }
}

TEST_F(TickTest, FailedSendIsReportedOnceWithMessage11) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.SendState = GSM_SEND_FAILED;
    Gsm.iSendRetries = 2;
    loop.tick();
    // Shown without waiting for the user, so the next ticks keep serving the modem.
    EXPECT_TRUE(anlage.ui.messages().empty());
    ASSERT_EQ(anlage.ui.count(testsupport::UiCall::Notice), 1);
    EXPECT_EQ(anlage.ui.last().title, QStringLiteral("GSM Sendefehler"));
    EXPECT_EQ(GSM_GetSendState(), 0);
    EXPECT_EQ(Gsm.iSendRetries, 0);
    loop.tick();
    EXPECT_EQ(anlage.ui.count(testsupport::UiCall::Notice), 1);

    for (GsmSendState state : {GSM_SEND_IDLE, GSM_SEND_BUSY, GSM_SEND_SENT}) {
        Gsm.SendState = state;
        loop.tick();
        EXPECT_EQ(GSM_GetSendState(), state);
    }
    EXPECT_EQ(anlage.ui.count(testsupport::UiCall::Notice), 1);
}

// New data is shown once the driver has been idle for nine ticks (with the
// modem off, which counts no idle ticks: at once) and no cell is being
// edited; the LKS supervision follows for the profile ZEB only (its log tells
// that it ran).
TEST_F(TickTest, RefreshAfterNewDataWhenTheModemIsIdle) {
    struct Fall {
        const char *name;
        bool neueDaten;
        int leerlauf;
        bool zellBearbeitung;
        bool modem;
        const char *profil;
        bool anzeige;
        bool lks;
    };
    const Fall faelle[] = {
        {"new data, idle 9 ticks", true, 9, false, true, "", true, false},
        {"idle 100 ticks", true, 100, false, true, "", true, false},
        {"idle 8 ticks", true, 8, false, true, "", false, false},
        {"no new data", false, 50, false, true, "", false, false},
        {"a cell is being edited", true, 50, true, true, "", false, false},
        {"profile ZEB", true, 9, false, true, "ZEB", true, true},
        {"profile zeb", true, 9, false, true, "zeb", true, false},
        {"profile ZEB, idle 8 ticks", true, 8, false, true, "ZEB", false, false},
        {"profile ZEB, a cell is being edited", true, 9, true, true, "ZEB", false, false},
        {"modem off, no idle ticks", true, 0, false, false, "", true, false},
        {"modem off, a cell is being edited", true, 0, true, false, "", false, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QFile::remove(LKS_LogbuchDatei());
        Programm.KundenProfil = QLatin1String(f.profil);
        MainFlags.bNeueDaten = f.neueDaten;
        gsm::driver().Gsm.iIdleTicks = qint16(f.leerlauf);
        anlage.dienste.gridEditActive = f.zellBearbeitung;
        anlage.dienste.clear();
        MainFlags.bSensorbaumNeu = false;
        loop.setModemActive(f.modem);

        loop.refreshStep();
        QStringList aufrufe;
        for (const QString &c : anlage.dienste.calls) {
            if (c == QLatin1String("refreshData()") || c.startsWith(QLatin1String("fill")))
                aufrufe << c;
        }
        // The table is shown again; the sensor tree is left to the window.
        EXPECT_EQ(aufrufe, f.anzeige ? QStringList{"refreshData()"} : QStringList());
        EXPECT_EQ(MainFlags.bSensorbaumNeu, f.anzeige);
        EXPECT_EQ(MainFlags.bNeueDaten, f.neueDaten && !f.anzeige);
        EXPECT_EQ(QFile::exists(LKS_LogbuchDatei()), f.lks);
    }
}

TEST_F(TickTest, MessageCounterRunsUntilTheRefresh) {
    // Three messages (equal ones would be one).
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,0100,14031513300%1,").arg(i)));
    gsm::driver().Gsm.iIdleTicks = 0;
    for (int i = 1; i <= 3; ++i) {
        loop.tick();
        EXPECT_EQ(loop.smsCount(), i);
    }
    gsm::driver().Gsm.iIdleTicks = 9;
    loop.tick();
    EXPECT_EQ(loop.smsCount(), 0);
    EXPECT_FALSE(MainFlags.bNeueDaten);
}

}  // namespace
