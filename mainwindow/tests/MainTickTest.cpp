// The main timer's tick on a loaded window: counter, modem state in the
// status bar, one received message per tick, intervals, send progress, the
// report of a failed send, the first tick's start-up and command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <iostream>
#include <optional>

#include "TickWindow.h"
#include "WindowFixture.h"
#include "decoding/LogImport.h"
#include "decoding/MainLoop.h"
#include "decoding/Weiterleitungsweg.h"
#include "dialogs/Listen.h"
#include "gsm/DataCall.h"
#include "gsm/Driver.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmState.h"
#include "gsm/RS232.h"
#include "gsm/SerialLink.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "handheld/HandheldState.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/Settings.h"
#include "mainwindow/Splash.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/ViewFlags.h"
#include "platform/Clock.h"
#include "platform/ProgramLock.h"
#include "platform/UserSettings.h"
#include "platform/ui/QtUi.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "testsupport/Anweisungszaehler.h"
#include "testsupport/Artifacts.h"
#include "testsupport/Ausgangszeilen.h"
#include "testsupport/FakeNeighbours.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ModalBox.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SensorMessages.h"
#include "testsupport/SimModem.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/TestViewBuilders.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewTabs.h"
#include <QSqlQuery>

using namespace mainwindow;

TEST(MainTick, NothingHappensWhileTheTimerIsDisabled) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.w.setTimerEnabled(false);
    t.w.Timer1().stop();
    t.w.Timer1_Timer();
    EXPECT_TRUE(MainFlags.bFirstTick);
    EXPECT_EQ(t.w.iTimerCounter, 0);
}

TEST(MainTick, FirstTickFinishesTheStartUp) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.w.iTimerCounter = 40;
    t.w.Timer1_Timer();
    EXPECT_FALSE(MainFlags.bFirstTick);
    EXPECT_EQ(t.w.iTimerCounter, 0);
    EXPECT_FALSE(t.w.splash()->isVisible());
    EXPECT_EQ(t.panel("Status"), "Modem inaktiv");
    EXPECT_EQ(t.icon("Sms"), "Mail");
    EXPECT_EQ(GSM_GetSerialLink(), static_cast<SerialLink *>(t.w.serialLink()));
    EXPECT_FALSE(viewFlags().bModemAktiv);
    EXPECT_TRUE(t.f.ui.calls.empty()) << t.f.ui.messageTexts().join("\n").toStdString();
}

// With the start option ClrDuplicate the first tick removes the repeats
// among the rows added since the last removal: a reading received twice
// goes; a Dualix sensor's channel A and B readings of one second and the two
// statistics of a day stay.
TEST(MainTick, FirstTickRemovesOnlyTrueRepeats) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    iniSettings().bStartClrDuplicate = true;
    auto exec = [](const QString &sql) {
        QSqlQuery q(dbMain());
        return q.exec(sql);
    };
    const QString mw = "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, Modus, MWIndex) VALUES "
                       "(4, '2024-03-01 06:15:00', %1, %2, 9)";
    ASSERT_TRUE(exec(mw.arg(812.5).arg(197)));
    ASSERT_TRUE(exec(mw.arg(640.25).arg(229)));
    ASSERT_TRUE(exec(mw.arg(812.5).arg(197)));
    const QString stat = "INSERT INTO SensorStat (Sensor_ID, Datum, Funk_OK, STIndex) VALUES "
                         "(4, '2024-03-01 00:00:00', %1, %2)";
    ASSERT_TRUE(exec(stat.arg(5).arg(12)));
    ASSERT_TRUE(exec(stat.arg(6).arg(13)));

    t.w.Timer1_Timer();
    auto ids = [](const char *tabelle) {
        QStringList l;
        QSqlQuery q(dbMain());
        q.exec(QString("SELECT ID FROM %1 ORDER BY ID").arg(tabelle));
        while (q.next())
            l << q.value(0).toString();
        return l;
    };
    EXPECT_EQ(ids("SensorMW"), (QStringList{"1", "2"}));
    EXPECT_EQ(ids("SensorStat"), (QStringList{"1", "2"}));
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec("SELECT BisID FROM Duplikat_Stand WHERE Tabelle = 'SensorMW'") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}

TEST(MainTick, CounterWrapsAfter100AndForcesTheSignalIcon) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    for (int i = 1; i <= 100; ++i) {
        t.w.Timer1_Timer();
        ASSERT_EQ(t.w.iTimerCounter, i);
    }
    t.w.Timer1_Timer();
    EXPECT_EQ(t.w.iTimerCounter, 0);
    // An unchanged level is not drawn again, except when the counter reaches 1.
    const int writes = t.w.statusPanels().iconWrites();
    t.w.Timer1_Timer();
    EXPECT_EQ(t.w.iTimerCounter, 1);
    EXPECT_EQ(t.w.statusPanels().iconWrites(), writes + 1);
    t.w.Timer1_Timer();
    EXPECT_EQ(t.w.statusPanels().iconWrites(), writes + 1);
    EXPECT_EQ(t.icon("Signal"), "Signal4");
}

TEST(MainTick, StatusTextAndSignalIconFollowTheDriver) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        const char *name;
        GsmModemState modem;
        GsmRegState reg;
        bool dataCall;
        int signal;
        int counterAfter;  // iTimerCounter during the tick
        const char *text;
        const char *icon;  // "-": none; "=": unchanged (Signal5 before)
    };
    const Case cases[] = {
        {"testing", GSM_MODEM_TESTING, GSM_REG_HOME, false, 10, 4, "Teste Modem", "="},
        {"no modem", GSM_MODEM_MISSING, GSM_REG_HOME, false, 10, 4, "Kein Modem", "-"},
        {"registration unknown", GSM_MODEM_READY, GSM_REG_UNKNOWN, false, 10, 4, "GSM = ?", "="},
        {"searching, odd tick", GSM_MODEM_READY, GSM_REG_NOT_REGISTERED, false, 10, 5, "GSM testen",
         "-"},
        {"searching, even tick", GSM_MODEM_READY, GSM_REG_NOT_REGISTERED, false, 10, 6,
         "GSM testen", "Signal1"},
        {"home, level -1", GSM_MODEM_READY, GSM_REG_HOME, false, -1, 4, "GSM registriert",
         "Signal1"},
        {"home, level 0", GSM_MODEM_READY, GSM_REG_HOME, false, 0, 4, "GSM registriert", "Signal2"},
        {"home, level 5", GSM_MODEM_READY, GSM_REG_HOME, false, 5, 4, "GSM registriert", "Signal3"},
        {"home, level 6", GSM_MODEM_READY, GSM_REG_HOME, false, 6, 4, "GSM registriert", "Signal4"},
        {"roaming, level 21", GSM_MODEM_READY, GSM_REG_ROAMING, false, 21, 4, "GSM Roaming",
         "Signal7"},
        {"roaming, same level", GSM_MODEM_READY, GSM_REG_ROAMING, false, 14, 4, "GSM Roaming", "="},
        {"data call", GSM_MODEM_READY, GSM_REG_HOME, true, 31, 4, "Datentransfer", "Signal7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TickWindow t;
        ASSERT_TRUE(t.loaded);
        t.startReady(14);
        t.w.Timer1_Timer();
        ASSERT_EQ(t.icon("Signal"), "Signal5");
        Gsm.ModemState = c.modem;
        Gsm.RegState = c.reg;
        Gsm.bDataCall = c.dataCall;
        Gsm.iSignal = qint16(c.signal);
        t.w.iTimerCounter = qint16(c.counterAfter - 1);
        t.w.Timer1_Timer();
        EXPECT_EQ(t.panel("Status"), c.text);
        const QString icon = QString::fromLatin1(c.icon);
        EXPECT_EQ(t.icon("Signal"), icon == "=" ? "Signal5" : icon == "-" ? "" : icon);
        EXPECT_TRUE(t.w.statusPanels().isVisible("Signal"));
        EXPECT_TRUE(t.w.statusPanels().isVisible("Sms"));
        EXPECT_EQ(t.w.tools().isEnabled("miGetNewSMS"), c.modem == GSM_MODEM_READY);
        Gsm.bDataCall = false;
    }
}

TEST(MainTick, WaitDotsFollowTheWaitTicks) {
    const std::pair<int, const char *> cases[] = {
        {5, ""},       {6, " ."},         {15, " .."},       {25, " .."},
        {35, " ...."}, {90, " ........"}, {200, " ........"}};
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    for (const auto &[ticks, dots] : cases) {
        SCOPED_TRACE(ticks);
        gsm::driver().Gsm.ModemState = GSM_MODEM_TESTING;
        gsm::driver().Gsm.iWaitTicks = qint16(ticks);
        t.w.Timer1_Timer();
        EXPECT_EQ(t.panel("Status"), QStringLiteral("Teste Modem") + dots);
        EXPECT_EQ(waitDots(ticks), QString::fromLatin1(dots));
    }
}

TEST(MainTick, StatusTextIsWrittenOnlyWhenItChanges) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    t.w.Timer1_Timer();
    const int writes = t.w.statusPanels().textWrites();
    t.w.Timer1_Timer();
    t.w.Timer1_Timer();
    EXPECT_EQ(t.w.statusPanels().textWrites(), writes);
    gsm::driver().Gsm.RegState = GSM_REG_ROAMING;
    t.w.Timer1_Timer();
    EXPECT_EQ(t.w.statusPanels().textWrites(), writes + 1);
}

TEST(MainTick, ModemOffHidesSignalAndSms) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    t.w.Timer1_Timer();
    EXPECT_TRUE(t.w.statusPanels().isVisible("Signal"));
    viewFlags().bModemAktiv = false;
    t.w.Timer1_Timer();
    EXPECT_EQ(t.panel("Status"), "Modem inaktiv");
    EXPECT_FALSE(t.w.statusPanels().isVisible("Signal"));
    EXPECT_FALSE(t.w.statusPanels().isVisible("Sms"));
    EXPECT_FALSE(t.w.tools().isEnabled("miGetNewSMS"));
    EXPECT_EQ(t.w.Timer1().interval(), 1100);
}

TEST(MainTick, IntervalOfEachTick) {
    struct Case {
        const char *name;
        bool modem;
        bool dataCall;
        int driverAsks;  // 0: nothing
        bool message;
        int interval;
    };
    const Case cases[] = {
        {"modem off", false, false, 0, false, 1100},
        {"modem on", true, false, 0, false, 1100},
        {"data call", true, true, 0, false, 280},
        {"driver's slow step", true, false, 25000, false, 25000},
        {"message decoded", true, true, 15000, true, 140},
        {"message with the modem off", false, false, 0, true, 140},
    };
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewFlags().bModemAktiv = c.modem;
        gsm::driver().Gsm.bDataCall = c.dataCall;
        t.w.mainLoop().setDriverStep([&] {
            if (c.driverAsks)
                t.w.setTimerInterval(c.driverAsks);
        });
        t.w.Timer1().setInterval(7);
        if (c.message) {
            ASSERT_TRUE(
                GSM_PutRcvQueue(QStringLiteral("491711234567,0100,1403151330%1,").arg(++n)));
        }
        t.w.Timer1_Timer();
        EXPECT_EQ(t.w.Timer1().interval(), c.interval);
        gsm::driver().Gsm.bDataCall = false;
    }
}

// Three records are decoded on three ticks; the panel counts them and goes
// back to 0 after the refresh, which waits for nine idle ticks and for the
// cell edit to end.
TEST(MainTick, OneMessagePerTickAndRefreshAfterTheIdleTicks) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,0100,14031513300%1,").arg(i)));
    Gsm.iIdleTicks = 0;
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        t.w.Timer1_Timer();
        EXPECT_EQ(GSM_RcvQueueCount(), qMax(0, 2 - i));
        EXPECT_EQ(t.w.Timer1().interval(), i < 3 ? 140 : 1100);
        shown << t.panel("Sms");
    }
    EXPECT_EQ(shown, QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(t.w.Timer1().interval(), 1100);
    EXPECT_TRUE(MainFlags.bNeueDaten);

    Gsm.iIdleTicks = 8;
    t.w.Timer1_Timer();
    EXPECT_TRUE(MainFlags.bNeueDaten);
    Gsm.iIdleTicks = 9;
    t.w.engine().state().GridEditAktiv = true;
    t.w.Timer1_Timer();
    EXPECT_TRUE(MainFlags.bNeueDaten);
    t.w.engine().state().GridEditAktiv = false;
    t.w.Timer1_Timer();
    EXPECT_FALSE(MainFlags.bNeueDaten);
    t.w.Timer1_Timer();
    EXPECT_EQ(t.panel("Sms"), "0");
}

namespace {

// A sensor row of serial 4711 added straight to the database; its tree
// node's key, empty when the row could not be added.
QString sensorMitSerial4711() {
    QSqlQuery q(dbMain());
    if (!q.exec("INSERT INTO Sensoren (Serial, Telefon) VALUES (4711, '')"))
        return QString();
    return QStringLiteral("VL%1").arg(q.lastInsertId().toInt());
}

}  // namespace

// A stored message that added a sensor or changed its mains state only
// reports it; the window fills the sensor tree at the end of its tick, and
// only then.
TEST(MainTick, SensorTreeFollowsTheReportOfTheDecoder) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    const QString key = sensorMitSerial4711();
    ASSERT_FALSE(key.isEmpty());
    for (const bool gemeldet : {false, true}) {
        SCOPED_TRACE(gemeldet);
        MainFlags.bSensorbaumNeu = gemeldet;
        t.w.Timer1_Timer();
        EXPECT_EQ(t.w.TreeView1()->node(key) != nullptr, gemeldet);
        EXPECT_FALSE(MainFlags.bSensorbaumNeu);
    }
}

// While dbMain is lent to a commit's thread the tick waits: it runs no
// statement on dbMain and leaves what it was to do (a received message, the
// sensor tree) to the first tick after the commit.
TEST(MainTick, WaitsWhileDbMainIsLentToACommit) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    const QString key = sensorMitSerial4711();
    ASSERT_FALSE(key.isEmpty());
    testsupport::Statistikblock stat;
    stat.serial = testsupport::dezText(4712, 6);
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,02") + stat.mitAnhang()));
    MainFlags.bSensorbaumNeu = true;
    testsupport::LogCapture log("corvane.sitedb");
    {
        testsupport::Anweisungszaehler zaehler(dbMain());
        DbLeihe leihe(dbMain());
        t.w.Timer1_Timer();
        EXPECT_EQ(zaehler.anzahl(), 0) << zaehler.texte().join('|').toStdString();
        EXPECT_TRUE(MainFlags.bSensorbaumNeu);
        EXPECT_EQ(GSM_RcvQueueCount(), 1);
        EXPECT_EQ(t.w.TreeView1()->node(key), nullptr);
    }
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    t.w.Timer1_Timer();
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_NE(t.w.TreeView1()->node(key), nullptr);
}

TEST(MainTick, FailedSendIsReportedWithoutWaiting) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    gsm::driver().Gsm.SendState = GSM_SEND_FAILED;
    t.w.Timer1_Timer();
    EXPECT_EQ(t.f.ui.count(testsupport::UiCall::Notice), 1);
    EXPECT_TRUE(t.f.ui.messages().empty());
    EXPECT_EQ(GSM_GetSendState(), GSM_SEND_IDLE);
    t.w.Timer1_Timer();
    EXPECT_EQ(t.f.ui.count(testsupport::UiCall::Notice), 1);
}

// The site database's disk full (SQLite's writes failing as on a full
// disk): the ticks go on, the received messages wait in the queue, the user
// gets one notice that does not wait (not one per tick), and with room
// again every message is stored. The notice as the program shows it is
// kept as a picture.
TEST(MainTick, FullDatabaseDiskKeepsTheMessagesAndSaysSoOnce) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    std::optional<testsupport::SqliteStoerung> voll;
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    voll.emplace(Programm.sDBPath);
    ASSERT_TRUE(voll->bereit());
    std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art() << std::endl;
    // Opened again, so that the connection writes through the layer.
    DB_Schliessen();
    ASSERT_TRUE(Oeffne_Datenbank());
    t.startReady();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,0100,14031513300%1,").arg(i)));
    voll->stoereAb(1);
    for (int i = 0; i < 25; ++i)
        t.w.Timer1_Timer();
    EXPECT_EQ(GSM_RcvQueueCount(), 3);
    EXPECT_EQ(t.f.ui.count(testsupport::UiCall::Notice), 1);
    EXPECT_TRUE(t.f.ui.messages().empty()) << t.f.ui.messageTexts().join('|').toStdString();
    ASSERT_FALSE(t.f.ui.calls.empty());
    const testsupport::UiCall hinweis = t.f.ui.calls.back();
    EXPECT_TRUE(hinweis.text.contains("Der Datenträger der Datenbank ist voll."))
        << hinweis.text.toStdString();
    EXPECT_FALSE(hinweis.text.contains("disk is full")) << hinweis.text.toStdString();

    voll->aufheben();
    for (int i = 0; i < 40 && GSM_RcvQueueCount() > 0; ++i)
        t.w.Timer1_Timer();
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec("SELECT count(*) FROM SMS_Empfang") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_EQ(t.f.ui.count(testsupport::UiCall::Notice), 1);
    q.finish();
    DB_Schliessen();

    QString bild;
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        bild = testsupport::saveWidgetPng(box, "receive-full-disk-notice");
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::QtUi(&t.w).msgBox(hinweis.text, hinweis.style, hinweis.title);
    EXPECT_FALSE(bild.isEmpty());
}

// The progress window shows the queued SMS only while the window is the
// active one, and goes when the queue is empty.
TEST(MainTick, SendProgressWhileTheWindowIsActive) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.startReady();
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711234567,0102")));
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711234567,0103")));

    t.w.Timer1_Timer();  // not shown, not active
    EXPECT_FALSE(t.progress.isVisible());

    t.w.show();
    t.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.w));
    t.w.Timer1_Timer();
    EXPECT_TRUE(t.progress.isVisible());
    EXPECT_EQ(t.progress.text(), "Sendevorgang !   Verbleibende SMS : 2");
    EXPECT_FALSE(t.progress.barVisible());
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                             : Qt::ArrowCursor,
              Qt::WaitCursor);

    ASSERT_TRUE(GSM_RemoveSendSlot(1));
    t.w.Timer1_Timer();
    EXPECT_EQ(t.progress.text(), "Sendevorgang !   Verbleibende SMS : 1");
    ASSERT_TRUE(GSM_RemoveSendSlot(1));
    t.w.Timer1_Timer();
    EXPECT_FALSE(t.progress.isVisible());
    EXPECT_EQ(t.progress.text(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A progress window shown for something else stays.
    t.progress.setText("Datenbank wird komprimiert");
    t.progress.show();
    t.w.Timer1_Timer();
    EXPECT_TRUE(t.progress.isVisible());
}

// Qt does not run a timer's slot again while it still runs, not even when
// the slot lets events run: the reason the failed-send report must not wait.
TEST(MainTick, QtTimerSlotIsNotReentered) {
    QTimer timer;
    timer.setInterval(0);
    QTimer probe;
    probe.setInterval(0);
    int entries = 0;
    int depth = 0;
    int maxDepth = 0;
    int probes = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++probes; });
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++entries;
        maxDepth = qMax(maxDepth, ++depth);
        if (entries == 1) {
            // Other timers fire meanwhile; this one does not come again.
            EXPECT_TRUE(testsupport::waitUntil([&] { return probes >= 5; }, 5000));
        }
        --depth;
    });
    probe.start();
    timer.start();
    EXPECT_TRUE(testsupport::waitUntil([&] { return entries >= 2; }, 5000));
    EXPECT_EQ(maxDepth, 1);
}

// The modem options of the command line and the start option "Modem" on the
// first tick; the port's device comes from the per-user store.
TEST(MainTickFirst, ModemSwitchOfTheCommandLine) {
    struct Case {
        const char *name;
        QStringList args;
        bool startOption;
        bool simulatedModem;  // else a device that does not exist
        bool modemOn;
    };
    const Case cases[] = {
        {"nothing", {}, false, true, false},
        {"start option, /MODEM=0", {"/MODEM=0"}, true, true, false},
        {"/MODEM=1", {"/MODEM=1"}, false, true, true},
        {"start option", {}, true, true, true},
        {"/MODEM=1, no such device", {"/MODEM=1"}, false, false, false},
        {"start option, no such device", {}, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SimModem sim;
        ASSERT_TRUE(sim.isOpen());
        TickWindow t(c.args, c.startOption);
        ASSERT_TRUE(t.loaded);
        platform::SaveSetting(QCoreApplication::applicationName(), "Ports", "COM1",
                              c.simulatedModem ? sim.slavePath() : t.f.app.filePath("kein-geraet"));
        t.w.Timer1_Timer();
        EXPECT_EQ(viewFlags().bModemAktiv, c.modemOn);
        EXPECT_EQ(t.w.tools().isChecked("tlModem"), c.modemOn);
        EXPECT_EQ(t.w.tools().isEnabled("miCom"), !c.modemOn);
        EXPECT_EQ(t.w.serialLink()->isOpen(), c.modemOn);
        if (c.args.contains("/MODEM=0")) {
            EXPECT_FALSE(iniSettings().bStartModem);
        }
        EXPECT_TRUE(t.f.ui.calls.empty()) << t.f.ui.messageTexts().join("\n").toStdString();
        t.w.Timer1_Timer();
        EXPECT_EQ(t.panel("Status"), c.modemOn ? "Teste Modem" : "Modem inaktiv");
    }
}

// A second Corvane from the program folder of one that runs (the test holds
// the folder's program lock, as the first program does): told so at its
// start, it runs without the modem whatever the command line and the start
// option say, leaves the folder's start option as it is, reads nothing from
// the queues' files, and answers the modem switch with the same words. The
// box over the window (1024×768) is kept as a picture.
TEST(MainTickFirst, ASecondCorvaneFromTheSameFolderRunsWithoutTheModem) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    testsupport::SimModem sim;
    ASSERT_TRUE(sim.isOpen());
    TickWindow t({"/MODEM=1"}, true);
    ASSERT_TRUE(t.loaded);
    platform::SaveSetting(QCoreApplication::applicationName(), "Ports", "COM1", sim.slavePath());
    t.f.app.writeFile("SMS Send.tmp", "4930,wartet\r\n");
    GSM_LoadQueues();
    platform::ProgramLock erster(t.f.folder(), "corvane");
    ASSERT_TRUE(erster.tryLock());
    platform::ProgramLock zweiter(t.f.folder(), "corvane");
    const auto wieder = qScopeGuard([&] {
        erster.unlock();
        platform::ProgramLock allein(t.f.folder(), "corvane");
        GSM_TakeProgramFolder(allein);
    });
    EXPECT_FALSE(GSM_TakeProgramFolder(zweiter));
    EXPECT_TRUE(GSM_FolderElsewhere());
    ASSERT_EQ(t.f.ui.messages().size(), 1u);
    const testsupport::UiCall meldung = t.f.ui.messages()[0];
    EXPECT_TRUE(meldung.text.startsWith(
        QStringLiteral("Corvane läuft bereits aus diesem Ordner:\r\n%1\r\n").arg(t.f.folder())))
        << meldung.text.toStdString();
    EXPECT_EQ(meldung.title, "Corvane");

    t.w.Timer1_Timer();
    EXPECT_FALSE(viewFlags().bModemAktiv);
    EXPECT_FALSE(t.w.tools().isChecked("tlModem"));
    EXPECT_FALSE(t.w.serialLink()->isOpen());
    EXPECT_TRUE(iniSettings().bStartModem) << "the folder's start option stays";
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    t.w.Timer1_Timer();
    EXPECT_EQ(t.panel("Status"), "Modem inaktiv");

    t.f.ui.clear();
    t.w.tools().tool("tlModem")->trigger();
    EXPECT_FALSE(viewFlags().bModemAktiv);
    EXPECT_FALSE(t.w.tools().isChecked("tlModem"));
    EXPECT_FALSE(t.w.serialLink()->isOpen());
    ASSERT_EQ(t.f.ui.messages().size(), 1u);
    EXPECT_EQ(t.f.ui.messages()[0].text, meldung.text);
    EXPECT_EQ(testsupport::dateiInhalt(t.f.app.filePath("SMS Send.tmp")),
              QByteArray("4930,wartet\r\n"));
    EXPECT_TRUE(sim.commands().isEmpty());

    t.w.resize(1024, 768);
    t.w.show();
    QApplication::processEvents();
    QString bild;
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        QApplication::processEvents();
        QImage schirm = t.w.grab().toImage();
        const QPoint ecke = box->mapToGlobal(QPoint()) - t.w.mapToGlobal(QPoint());
        QPainter p(&schirm);
        p.fillRect(QRect(ecke - QPoint(1, 1), box->size() + QSize(2, 2)), Qt::black);
        p.drawPixmap(ecke, box->grab());
        p.end();
        EXPECT_TRUE(QRect(QPoint(), schirm.size()).contains(QRect(ecke, box->size())));
        bild = testsupport::saveImagePng(schirm, "second-corvane-from-the-same-folder");
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::QtUi(&t.w).msgBox(meldung.text, meldung.style, meldung.title);
    EXPECT_FALSE(bild.isEmpty());
}

TEST(MainTick, StatusBarPicture) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.w.resize(900, 500);
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    t.startReady(18);
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491711234567,0100,140315133000,")));
    t.w.Timer1_Timer();
    t.w.Timer1_Timer();
    EXPECT_EQ(t.panel("Status"), "GSM registriert");
    EXPECT_EQ(t.panel("Sms"), "1");
    EXPECT_EQ(t.icon("Signal"), "Signal6");
    EXPECT_EQ(t.w.statusPanels().panel("Signal")->parentWidget()->toolTip(), "GSM-Signal");
    EXPECT_EQ(t.w.statusPanels().panel("Status")->parentWidget()->toolTip(), "Modemzustand");
    EXPECT_EQ(t.w.statusPanels().panel("Sms")->parentWidget()->toolTip(), "Gelesene SMS");
    // Beside the table's panel on the left, the modem's panels are shown.
    for (const char *k : {"Status", "Sms"})
        EXPECT_TRUE(t.w.statusPanels().panel(QString::fromLatin1(k))->isVisible()) << k;
    EXPECT_FALSE(testsupport::saveWidgetPng(&t.w, "main_window_status_bar").isEmpty());
}

namespace {

// The object's series view shows its series in cboGrid; loading one is noted.
struct SeriesBuilders : testsupport::ScopedTestViewBuilders {
    views::ViewDef Grid_ShowMesswerte(qint32 objektId) override {
        views::ViewDef v = TestViewBuilders::Grid_ShowMesswerte(objektId);
        v.shownControls = {views::GridControl::cboGrid};
        Fill_Messreihen(objektId, mainServices()->cboGrid());
        return v;
    }
};

qint32 add(const QString &sql, const QVariantList &values) {
    QSqlQuery q(dbMain());
    EXPECT_TRUE(SqlAusfuehren(q, sql, values)) << sql.toStdString();
    return q.lastInsertId().toInt();
}

// Area "Nord" with object "L1" and one point; the series "Alt" (12.03.06)
// and "Zweite" (01.04.06) hold a value at that point.
void siteWithSeries(MainWindow &w) {
    const qint32 e = add("INSERT INTO Eigentuemer (Name) VALUES (?)", {"Nord"});
    const qint32 so = add("INSERT INTO Schutzobjekte (E_ID, Name, Skrit, SortCrit) "
                          "VALUES (?, ?, 850, 0)",
                          {e, "L1"});
    const qint32 mp = add("INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Meter) VALUES (?, ?, ?, 0)",
                          {so, "10", "P"});
    for (const auto &[titel, datum] :
         {std::pair<const char *, const char *>{"Alt", "2006-03-12 00:00:00"},
          {"Zweite", "2006-04-01 00:00:00"}}) {
        const qint32 reihe =
            add("INSERT INTO Messreihen (Titel, Datum) VALUES (?, ?)", {titel, datum});
        add("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp) VALUES (?, ?, ?, 1)",
            {mp, reihe, datum});
    }
    w.TreeView1_Build();
}

}  // namespace

// /OBJECT= shows the object named (any letter case) on its second tab;
// /DATUM= then chooses the series of that date; /DATUM= alone does nothing.
TEST(MainTickFirst, ObjectAndDateOfTheCommandLine) {
    struct Case {
        const char *name;
        QStringList args;
        const char *node;    // selected node's text afterwards ("" for none chosen)
        const char *series;  // cboGrid's text begins with it ("!": does not)
    };
    const Case cases[] = {
        {"object and date", {"/OBJECT=\"l1\"", "/DATUM=\"01.04.06\""}, "L1", "01.04.2006"},
        {"four-digit year", {"/OBJECT=\"L1\"", "/DATUM=\"01.04.2006\""}, "L1", "01.04.2006"},
        {"object only", {"/OBJECT=\"L1\""}, "L1", "!01.04.2006"},
        {"date only", {"/DATUM=\"01.04.06\""}, "", ""},
        {"no such object", {"/OBJECT=\"L9\"", "/DATUM=\"01.04.06\""}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString oldFormat = Programm.sDateFormat;
        SeriesBuilders builders;
        TickWindow t(c.args);
        ASSERT_TRUE(t.loaded);
        siteWithSeries(t.w);
        Programm.sDateFormat = "dd.MM.yy";
        t.w.Timer1_Timer();
        QTreeWidgetItem *sel = t.w.TreeView1()->selectedNode();
        if (*c.node) {
            ASSERT_NE(sel, nullptr);
            ASSERT_NE(sel->parent(), nullptr);
            EXPECT_EQ(sel->text(0), c.node);
            EXPECT_TRUE(sel->parent()->isExpanded());
            EXPECT_EQ(t.w.engine().state().GridTyp, 7);
            EXPECT_EQ(t.w.tabs()->selectedCaption(), "MESS");
        } else {
            EXPECT_TRUE(sel == nullptr || sel->text(0) != "L1");
            EXPECT_NE(t.w.engine().state().GridTyp, 7);
        }
        const QString series = QString::fromUtf8(c.series);
        if (series.startsWith('!')) {
            EXPECT_FALSE(t.w.cboGrid()->currentText().startsWith(series.mid(1)));
        } else if (!series.isEmpty()) {
            EXPECT_TRUE(t.w.cboGrid()->currentText().startsWith(series))
                << t.w.cboGrid()->currentText().toStdString();
        }
        Programm.sDateFormat = oldFormat;
    }
}

// /OBJECT= naming a point: opening its object refills the object's points,
// and the point selected and shown is the one in the tree afterwards.
TEST(MainTickFirst, ObjectNamingAPoint) {
    TickWindow t({"/OBJECT=\"10\""});
    ASSERT_TRUE(t.loaded);
    siteWithSeries(t.w);
    t.w.Timer1_Timer();
    QTreeWidgetItem *sel = t.w.TreeView1()->selectedNode();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->text(0), "10");
    EXPECT_TRUE(NavTree::key(sel).startsWith("MP"));
    ASSERT_NE(sel->parent(), nullptr);
    EXPECT_TRUE(sel->parent()->isExpanded());
    EXPECT_EQ(t.w.TreeView1()->node(NavTree::key(sel)), sel);
    EXPECT_EQ(auswahl().MPNummer, "10");
}

// The window on the simulated modem behind a pty as COM1, switched on by
// /MODEM=1: the real driver registers, reads the three messages from the
// SIM, deletes each there once, and their statistics land in the database.
TEST(MainTickRoad, MessagesFromTheSimReachTheDatabase) {
    testsupport::SimModem sim;
    ASSERT_TRUE(sim.isOpen());
    TickWindow t({"/MODEM=1"});
    ASSERT_TRUE(t.loaded);
    t.w.mainLoop().setDriverStep({});
    platform::SaveSetting(QCoreApplication::applicationName(), "Ports", "COM1", sim.slavePath());
    platform::SaveSetting(QCoreApplication::applicationName(), "Settings", "SimPin", "1234");
    sim.setSimPin("1234");
    for (int i = 0; i < 3; ++i) {
        testsupport::Statistikblock stat;
        stat.serial = testsupport::dezText(4711 + i, 6);
        stat.batterie = 0x0300;
        sim.storeSms(i + 1,
                     testsupport::SimModem::deliverPdu(
                         "491711234567", QByteArray::fromHex(("02" + stat.mitAnhang()).toLatin1()),
                         "240315143000"),
                     false);
    }
    t.w.Timer1_Timer();
    ASSERT_TRUE(viewFlags().bModemAktiv);
    qint64 received = 0;
    GSM_SetInputHandler([&](const QByteArray &bytes) {
        received += bytes.size();
        GSM_ParseInput(bytes);
    });
    QStringList shown;
    QStringList counted;
    for (int i = 0; i < 400 && !(sim.storedIndexes().isEmpty() && !MainFlags.bNeueDaten &&
                                 shown.contains("GSM registriert"));
         ++i) {
        t.w.Timer1_Timer();
        sim.service(0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return received >= sim.bytesSent(); }, 5000));
        if (shown.isEmpty() || shown.last() != t.panel("Status"))
            shown << t.panel("Status");
        if (counted.isEmpty() || counted.last() != t.panel("Sms"))
            counted << t.panel("Sms");
    }
    EXPECT_TRUE(shown.contains("GSM registriert")) << shown.join("|").toStdString();
    EXPECT_TRUE(sim.storedIndexes().isEmpty()) << sim.commands().join(QByteArray(" ")).toStdString()
                                               << " / " << shown.join("|").toStdString();
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlAusfuehren(q, "SELECT COUNT(*) FROM SensorStat"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(sim.commands().count("AT+CMGD=" + QByteArray::number(slot)), 1) << slot;
    EXPECT_EQ(counted, QStringList({"0", "1", "2", "3", "0"}));
    // The refresh after the idle ticks shows the new sensor's group.
    EXPECT_FALSE(
        t.w.TreeView1()->findItems("4700-4799", Qt::MatchContains | Qt::MatchRecursive).isEmpty());
    EXPECT_EQ(t.panel("Sms"), "0");
    EXPECT_FALSE(testsupport::saveWidgetPng(&t.w, "main_window_after_sim_message").isEmpty());
}

// With the modem off, a receive log read in is decoded one record per tick,
// and the table is refreshed once the queue is worked off.
TEST(MainTick, LogReadInWithTheModemOffIsDecodedAndShown) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    t.w.Timer1_Timer();
    gsm::driver().GsmConfig.lModemTyp = 1;
    QByteArray log;
    for (int i = 0; i < 2; ++i) {
        testsupport::Statistikblock stat;
        stat.serial = testsupport::dezText(4711 + i, 6);
        QString pdu = testsupport::SimModem::deliverPdu(
            "491711234567", QByteArray::fromHex(("02" + stat.mitAnhang()).toLatin1()),
            "240315143000");
        ASSERT_TRUE(GSM_StripServiceCentre(pdu));
        log +=
            "07.05.2013 14:24:05 " + QByteArray::number(i + 1) + ",0,24," + pdu.toLatin1() + "\r\n";
    }
    Dekodiere_LogDatei(t.f.app.writeFile("SMS Receive.txt", log));
    t.w.Timer1().stop();
    ASSERT_EQ(GSM_RcvQueueCount(), 2);
    ASSERT_FALSE(viewFlags().bModemAktiv);

    t.w.Timer1_Timer();
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_TRUE(MainFlags.bNeueDaten);
    t.w.Timer1_Timer();
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_TRUE(MainFlags.bNeueDaten);
    t.w.Timer1_Timer();
    EXPECT_FALSE(MainFlags.bNeueDaten);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlAusfuehren(q, "SELECT COUNT(*) FROM SensorStat"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_FALSE(
        t.w.TreeView1()->findItems("4700-4799", Qt::MatchContains | Qt::MatchRecursive).isEmpty());
}

// The window's ticks with the modem off (/MODEM=0), or switched on but not
// answering, leave the outbox to a program that can send: a row of no
// program (the earlier version's) and one of an office gone for 15 days
// stay as they are, and nothing is queued. With the modem ready, the same
// ticks take both and queue each once.
TEST(MainTick, WithoutARunningModemTheOutboxIsLeftToAProgramThatCanSend) {
    const struct {
        const char *fall;
        QStringList args;
        bool eingeschaltet;
        GsmModemState zustand;
        bool genommen;
    } faelle[] = {
        {"/MODEM=0", {"/MODEM=0"}, false, GSM_MODEM_TESTING, false},
        {"switched on, not answering", {}, true, GSM_MODEM_TESTING, false},
        {"switched on, silent", {}, true, GSM_MODEM_MISSING, false},
        {"ready", {}, true, GSM_MODEM_READY, true},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        TickWindow t(c.args);
        ASSERT_TRUE(t.loaded);
        t.w.Timer1_Timer();
        viewFlags().bModemAktiv = c.eingeschaltet;
        gsm::driver().Gsm.ModemState = c.zustand;
        const QString gegangen = QStringLiteral("BUERO-NORD:C:\\Corvane");
        const QString vor15Tagen = testsupport::ausgangsZeit(platform::now().addDays(-15));
        ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4930,von keinem"),
                                                          QVariant(), QVariant()));
        ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4931,gegangen"), gegangen,
                                                          vor15Tagen));
        const QStringList vorher = testsupport::ausgangMitAnspruechen();
        for (int i = 0; i < 3 * kAusgangPause; ++i)
            t.w.Timer1_Timer();
        if (c.genommen) {
            EXPECT_TRUE(testsupport::ausgangMitAnspruechen().isEmpty());
            ASSERT_EQ(GSM_SendQueueCount(), 2);
            EXPECT_EQ(GSM_SendSlot(1), QStringLiteral("4930,von keinem"));
            EXPECT_EQ(GSM_SendSlot(2), QStringLiteral("4931,gegangen"));
        } else {
            EXPECT_EQ(testsupport::ausgangMitAnspruechen(), vorher);
            EXPECT_EQ(GSM_SendQueueCount(), 0);
        }
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);
    }
}

// A visible progress window is brought to the front each tick; while the
// window is minimised the handheld dialog is hidden instead.
TEST(MainTick, ProgressWindowRaisedAndHandheldDialogHiddenWhileMinimised) {
    TickWindow t;
    ASSERT_TRUE(t.loaded);
    testsupport::FakeHandheld handheld;
    t.w.setHandheld(&handheld);
    t.w.Timer1_Timer();
    t.progress.show();
    t.w.Timer1_Timer();
    EXPECT_EQ(t.progress.raises, 1);

    handheldState().bIsKartexDlg = true;
    t.w.show();
    t.w.showMinimized();
    ASSERT_TRUE(testsupport::waitUntil([&] { return t.w.isMinimized(); }, 5000));
    handheld.calls.clear();
    t.w.Timer1_Timer();
    EXPECT_EQ(t.progress.raises, 1);
    EXPECT_TRUE(handheld.called("setDialogVisible(0)"));
    handheldState().bIsKartexDlg = false;
    t.w.setHandheld(nullptr);
}
