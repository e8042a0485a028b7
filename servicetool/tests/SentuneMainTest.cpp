// The main window offscreen against simulated sensors: the start with its port
// search, settings and caption, the wake and identification over the cable,
// service mode and the key pass-through, leaving command mode, and the error
// boxes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include "platform/UserSettings.h"
#include "platform/Waiter.h"
#include "servicetool/Fehlermeldung.h"
#include "servicetool/SentuneMain.h"
#include "servicetool/tests/SentuneFixture.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedUserSettings.h"
#include "testsupport/SimCableSensor.h"

namespace {

using namespace sentunetest;

TEST_F(SentuneMainTest, WakesTheSensorAndShowsItsIdentityAndClock) {
    SimCableSensor sim;
    identify(sim);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Sentune COM1  V") + SentuneMain::versionText());
    // The wake "Z" is followed by a line end, but the four queries go out without one, so the raw
    // bytes run together as MS, MP, MV, MUS. Together with the "Z" they are the five commands
    // counted at the end of this test.
    EXPECT_EQ(sim.received(), QByteArray("Z\r\nMSMPMVMUS"));
    EXPECT_EQ(win->state().sSerial, QStringLiteral("003512"));
    // The version text "01.11.07" is read as day, month and two-digit year, giving 1 November
    // 2007, while the label below shows the text as received.
    EXPECT_EQ(win->state().dProgrammDatum, QDate(2007, 11, 1));
    EXPECT_TRUE(win->state().bIsCommandMode);
    EXPECT_EQ(child<QLabel>("LabelData_0")->text(), QStringLiteral("003512"));
    EXPECT_EQ(child<QLabel>("LabelData_1")->text(), QStringLiteral("CPU V2.3"));
    EXPECT_EQ(child<QLabel>("LabelData_2")->text(), QStringLiteral("01.11.07"));
    // The label breaks the line with a line feed, whereas ShowInput::clockText() puts a carriage
    // return there.
    EXPECT_EQ(child<QLabel>("lblRTC")->text(), QStringLiteral("Vantrel Datum\n24.12.08 12:34"));
    EXPECT_EQ(child<QLabel>("lblModus")->text(), QStringLiteral("Parametrierung aktiv"));
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), QStringLiteral("Beenden"));
    EXPECT_EQ(child<QPushButton>("btnStart")->toolTip(),
              QStringLiteral("Vantrel in Normalbetrieb zurücksetzen"));
    for (const char *b : {"btnDCF", "btnFunk", "btnMess", "btnModus"})
        EXPECT_TRUE(child<QPushButton>(b)->isEnabled()) << b;
    EXPECT_FALSE(child<QPushButton>("btnOptionen")->isVisible());
    EXPECT_TRUE(win->monitor()->toPlainText().contains(QStringLiteral("MS003512\n")));
    saveArtifact(win.get(), QStringLiteral("sentune-main-command-mode.png"));

    // Ticks in command mode ask for nothing more.
    for (int i = 0; i < 3; ++i)
        win->tick();
    // A query sent by one of the ticks needs time to reach the simulator. Counting straight after
    // the loop could miss it and pass wrongly.
    QThread::msleep(50);
    platform::pumpEvents();
    EXPECT_EQ(sim.commands().size(), 5);
}

TEST_F(SentuneMainTest, SerialsFrom20000OnHaveNoDcfTest) {
    SimCableSensor sim;
    // The first serial of the range: with 003512 the same button is enabled after identification,
    // see the test above. The enabled btnFunk shows that only the DCF button depends on the
    // serial.
    sim.setSerial("020000");
    identify(sim);
    EXPECT_FALSE(child<QPushButton>("btnDCF")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("btnFunk")->isEnabled());
}

TEST_F(SentuneMainTest, KeysPassOnlyInServiceMode) {
    SimCableSensor sim;
    identify(sim);
    QPlainTextEdit *monitor = win->monitor();
    // The monitor text is compared with this copy both outside and inside service mode, because a
    // typed key must not be inserted into it in either case.
    const QString before = monitor->toPlainText();
    QTest::keyClick(monitor, Qt::Key_X);
    EXPECT_EQ(monitor->toPlainText(), before);
    QThread::msleep(50);
    platform::pumpEvents();
    EXPECT_FALSE(sim.commands().contains("x"));

    // The double click goes to the viewport because a QPlainTextEdit is a scroll area and gets its
    // mouse events there, not on the outer widget. It toggles: the first one enters service mode,
    // the same click further down leaves it.
    QTest::mouseDClick(monitor->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(win->state().bIsServiceMode);
    for (const char *b : {"btnOptionen", "btnKalibri", "btnUpload"}) {
        EXPECT_TRUE(child<QPushButton>(b)->isVisible()) << b;
        EXPECT_TRUE(child<QPushButton>(b)->isEnabled()) << b;
    }
    saveArtifact(win.get(), QStringLiteral("sentune-main-service-mode.png"));
    QTest::keyClick(monitor, Qt::Key_X);
    // In service mode the key goes out on the line and is not written into the text by the widget,
    // so the monitor is still unchanged right after the click while the simulator receives the
    // "x".
    EXPECT_EQ(monitor->toPlainText(), before);
    EXPECT_TRUE(sim.waitForCommand("x", kWaitMs));

    QTest::mouseDClick(monitor->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(win->state().bIsServiceMode);
    EXPECT_FALSE(child<QPushButton>("btnOptionen")->isVisible());
}

TEST_F(SentuneMainTest, LeavingCommandModeClosesDisplaysFirstAndNothingWakesTheSensorAgain) {
    SimCableSensor sim;
    identify(sim);
    // An open display: its closing sends "Z" and asks for the clock again.
    bool displayOpen = true;
    // The flag lets the closer act once, however often the window calls it. The two MUS flags it
    // sets are the trap of this test: if they outlived the end of command mode, a later tick would
    // send the clock query to a sensor that has just been switched off.
    win->addDisplayCloser([&]() {
        if (!displayOpen)
            return;
        displayOpen = false;
        win->link().sendSingle("Z");
        win->state().bWaitMUS = win->state().bSendMUS = true;
    });
    // Drops the wake and the identification queries from the log, so that the exact command list
    // compared below starts with the click.
    sim.clearLog();
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    EXPECT_FALSE(displayOpen);
    EXPECT_FALSE(win->state().bIsCommandMode);
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), QStringLiteral("Start"));
    ASSERT_TRUE(sim.waitForCommand("MO", kWaitMs));
    // Several ticks with time in between give a left-over clock query or a new wake the chance to
    // go out and show up in the log.
    for (int i = 0; i < 4; ++i) {
        win->tick();
        QThread::msleep(20);
        platform::pumpEvents();
    }
    // "Z" comes from the closer and must stand before "MO", since the display has to end while the
    // sensor still takes commands. A "MUS" or a second "Z" here would mean that a tick had
    // addressed the sensor again.
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"Z", "MO"}));
    EXPECT_FALSE(sim.commandMode());
    // Checked a second time because bytes received during the ticks could have switched the mode
    // back on.
    EXPECT_FALSE(win->state().bIsCommandMode);
    EXPECT_FALSE(child<QLabel>("lblRTC")->isVisible());
    EXPECT_FALSE(child<QPushButton>("btnFunk")->isEnabled());
    EXPECT_EQ(child<QPushButton>("btnStart")->toolTip(),
              QStringLiteral("Vantrel in Parametriermodus setzen"));
}

TEST_F(SentuneMainTest, PowerOffFromTheSensorEndsCommandMode) {
    SimCableSensor sim;
    identify(sim);
    // This bypasses btnStart, so the window has to learn of the end from what the sensor sends
    // back. ShowInput clears the flag when it reads "PWR Off" in command mode.
    win->link().sendSingle("MO");  // as if typed in service mode
    ASSERT_TRUE(waitUntil([&]() { return !win->state().bIsCommandMode; }));
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), QStringLiteral("Start"));
    EXPECT_FALSE(child<QGroupBox>("frmVersion")->isVisible());
}

TEST_F(SentuneMainTest, ConfiguredPortOpensAndNoOtherIsTouched) {
    // Both ports could be opened. The one on COM1 is there to prove that a usable configured port
    // ends the matter without a search from 1 upwards.
    SimCableSensor one, three;
    setPort(1, one.slavePath());
    setPort(3, three.slavePath());
    configure(QStringLiteral("3"));
    ASSERT_TRUE(startWindow());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Sentune COM3  V") + SentuneMain::versionText());
    EXPECT_TRUE(three.waitForCommand("Z", kWaitMs));
    // Status 0 together with the empty receive buffer shows that COM1 was neither opened nor
    // written to.
    EXPECT_EQ(win->comStatus(1), 0);
    EXPECT_TRUE(one.received().isEmpty());
}

TEST_F(SentuneMainTest, MissingConfiguredPortAndBusyPortOneLeadToPortTwo) {
    SimCableSensor one, two;
    setPort(1, one.slavePath());
    setPort(2, two.slavePath());
    configure(QStringLiteral("7"));
    // Keeps the device behind COM1 open for the whole test, so the window finds that port busy.
    // COM7 has no simulated device at all, which leaves COM2 as the first port that opens.
    QSerialPortLink holder(sensorLineSettings());
    holder.setDeviceOverride(1, one.slavePath());
    ASSERT_TRUE(holder.open(1));

    ASSERT_TRUE(startWindow());
    EXPECT_EQ(win->comPort(), 2);
    EXPECT_TRUE(win->windowTitle().startsWith(QStringLiteral("Sentune COM2  V")));
    EXPECT_TRUE(two.waitForCommand("Z", kWaitMs));
    EXPECT_NE(win->comStatus(7), int(SensorLink::PortOpened));
    EXPECT_NE(win->comStatus(1), int(SensorLink::PortOpened));
    EXPECT_TRUE(ui.messages().empty());
    // The port found by the search is not stored. The setting stays at 7, so the next start tries
    // the configured port first again.
    EXPECT_EQ(setting(QStringLiteral("Ports"), QStringLiteral("Com")), QStringLiteral("7"));
}

TEST_F(SentuneMainTest, NoFreePortShowsMessageFiveAndTheProgramEnds) {
    // No simulated port is set up here, so the search runs through without success and the start
    // reports false.
    EXPECT_FALSE(startWindow());
    ASSERT_EQ(ui.messages().size(), 1u);
    const auto m = ui.messages().front();
    EXPECT_EQ(m.title, QStringLiteral("Sentune Schnittstellen-Warnung"));
    // Only the choice of message 5 and its insert are checked here; its wording is compared
    // literally in the Fehlermeldung test at the end.
    EXPECT_EQ(m.text, fehlermeldungText(5, QStringLiteral("5")));
    EXPECT_EQ(m.style, platform::MB_OK | platform::MB_ICONSTOP);
    EXPECT_FALSE(win->timer()->isActive());
}

TEST_F(SentuneMainTest, StoredPortOutsideOneToTenIsTakenAsOne) {
    SimCableSensor sim;
    setPort(1, sim.slavePath());
    // "0" and "11" lie just outside the range on either side, "abc" and "2.5" are not whole
    // numbers, and the empty text stands for a key without a value.
    for (const char *stored : {"0", "11", "-3", "abc", "2.5", ""}) {
        configure(QString::fromLatin1(stored));
        ASSERT_TRUE(startWindow()) << stored;
        EXPECT_EQ(win->comPort(), 1) << stored;
        // The fallback to port 1 applies to the running program only; the unusable text stays in
        // the settings as it was.
        EXPECT_EQ(setting(QStringLiteral("Ports"), QStringLiteral("Com")),
                  QString::fromLatin1(stored));
        // The old window has to go before the next pass, because the next one opens the same port
        // 1.
        win.reset();
    }
}

TEST_F(SentuneMainTest, FastOptionInAnyCaseAnywhereOnTheCommandLine) {
    SimCableSensor sim;
    setPort(1, sim.slavePath());
    const struct {
        QStringList args;
        bool fast;
    } cases[] = {
        {{"sentune", "/fast"}, true},    {{"sentune", "-x", "/FaSt"}, true},
        {{"sentune", "x/FASTer"}, true}, {{"sentune"}, false},
        {{"sentune", "/fas"}, false},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(startWindow(c.args));
        EXPECT_EQ(win->state().bIsFast, c.fast) << c.args.join(' ').toStdString();
        EXPECT_EQ(win->windowTitle().endsWith(QStringLiteral("      Fast & Furios")), c.fast);
        win.reset();
    }
}

TEST_F(SentuneMainTest, FoldersAndColoursFromTheSettings) {
    SimCableSensor sim;
    setPort(1, sim.slavePath());
    const QString section = QStringLiteral("Folders");

    // Nothing stored: the calibration folder below the program folder, a blue
    // monitor, and the keys exist afterwards.
    ASSERT_TRUE(startWindow());
    EXPECT_EQ(win->state().sKonsfakPfad, m_folder + QStringLiteral("/Konsfak"));
    // The state keeps the program folder with a trailing slash, while the stored value "Sentune"
    // has none.
    EXPECT_EQ(win->state().sPath_App, m_folder + QLatin1Char('/'));
    EXPECT_EQ(setting(section, QStringLiteral("KonsFak")), m_folder + QStringLiteral("/Konsfak"));
    EXPECT_EQ(setting(section, QStringLiteral("Sentune")), m_folder);
    EXPECT_EQ(setting(QStringLiteral("Extras"), QStringLiteral("Color")), QStringLiteral("0"));
    EXPECT_FALSE(win->monitorIsBlack());
    win->close();
    EXPECT_EQ(setting(QStringLiteral("Extras"), QStringLiteral("Color")), QStringLiteral("0"));
    win.reset();

    // An empty calibration folder stays empty; an empty colour value is
    // blue and stays as it was until the window closes.
    platform::SaveSetting(App, section, QStringLiteral("KonsFak"), QString());
    platform::SaveSetting(App, QStringLiteral("Extras"), QStringLiteral("Color"), QString());
    ASSERT_TRUE(startWindow());
    EXPECT_TRUE(win->state().sKonsfakPfad.isEmpty());
    // QString compares null and empty as equal, so this holds for a key that exists without a
    // value.
    EXPECT_EQ(setting(section, QStringLiteral("KonsFak")), QString());
    EXPECT_EQ(setting(QStringLiteral("Extras"), QStringLiteral("Color")), QString());
    EXPECT_FALSE(win->monitorIsBlack());
    win.reset();

    platform::SaveSetting(App, section, QStringLiteral("KonsFak"), QStringLiteral("/data/Kons"));
    platform::SaveSetting(App, QStringLiteral("Extras"), QStringLiteral("Color"),
                          QStringLiteral("1"));
    ASSERT_TRUE(startWindow());
    EXPECT_EQ(win->state().sKonsfakPfad, QStringLiteral("/data/Kons"));
    EXPECT_TRUE(win->monitorIsBlack());
    saveArtifact(win.get(), QStringLiteral("sentune-main-black-monitor.png"));
    win->close();
    EXPECT_EQ(setting(QStringLiteral("Extras"), QStringLiteral("Color")), QStringLiteral("1"));
}

TEST_F(SentuneMainTest, ClosingInCommandModeSendsMoAndClosesThePort) {
    SimCableSensor sim;
    identify(sim);
    sim.clearLog();
    // "MO" has to leave before the port is closed, otherwise the sensor would stay in command
    // mode; the two checks below cover both halves of that order.
    win->close();
    EXPECT_TRUE(sim.waitForCommand("MO", kWaitMs));
    EXPECT_FALSE(win->link().port().isOpen());
}

TEST(Fehlermeldung, TextsTitlesAndIcons) {
    testsupport::ScopedFakeUi ui;
    // Sentune is shared by the whole test process, so the folder is saved here and put back at the
    // end.
    const QString saved = Sentune.sKonsfakPfad;
    // Written in mixed case on purpose: message 1 shows the folder in lower case, as
    // '/daten/konsfak'.
    Sentune.sKonsfakPfad = QStringLiteral("/Daten/KonsFak");
    const struct {
        int n;
        // The text inserted into the message. In case 1 it appears twice, as the serial and within
        // the file name vlkf003512.txt; message 4 does not use it, which is why "ignored" is
        // missing from its expected text.
        const char *zusatz;
        QString text;
        QString title;
        int icon;
    } cases[] = {
        {1, "003512",
         QStringLiteral("Sentune kann die Kalibrierungsdatei für den Funksensor\r\nmit der "
                        "Seriennummer 003512 nicht finden !\r\n\nAbhilfe: Kopieren Sie die Datei "
                        "vlkf003512.txt in das\r\nVerzeichnis ' /daten/konsfak '."),
         QStringLiteral("Fehlermeldung"), platform::MB_ICONSTOP},
        {2, "COM4",
         QStringLiteral("Sentune kann die serielle\r\nSchnittstelle COM4 nicht finden !"),
         QStringLiteral("Fehlermeldung"), platform::MB_ICONSTOP},
        {3, "COM2",
         QStringLiteral("COM2 ist bereits belegt.\r\n\r\n\nAbhilfe:\r\n\r\nBeenden Sie die andere "
                        "Anwendung\r\nund starten Sie Sentune erneut.\r\n"),
         QStringLiteral("Fehlermeldung"), platform::MB_ICONSTOP},
        {4, "ignored",
         QStringLiteral("Die Firmware:  vl990629_070108.obj\r\ndarf nicht für Vantrel Sensoren "
                        "mit\r\nSeriennummern < 3500 verwendet werden.\r\n\nAbhilfe:\rWählen Sie "
                        "eine aktuellere Firmware!\r\n\r\n"),
         QStringLiteral("Fehlermeldung"), platform::MB_ICONEXCLAMATION},
        {5, "5",
         QStringLiteral("Die COM-Ports 1 bis 5 sind alle belegt.\r\n\r\nBeenden Sie eine andere "
                        "COM Anwendung\r\nund starten Sie Sentune erneut.\r\n"),
         QStringLiteral("Sentune Schnittstellen-Warnung"), platform::MB_ICONSTOP},
    };
    for (const auto &c : cases) {
        ui.clear();
        EXPECT_EQ(Fehlermeldung(c.n, QString::fromLatin1(c.zusatz)), platform::ID_OK);
        ASSERT_EQ(ui.messages().size(), 1u) << c.n;
        EXPECT_EQ(ui.last().text, c.text) << c.n;
        EXPECT_EQ(ui.last().title, c.title) << c.n;
        EXPECT_EQ(ui.last().style, platform::MB_OK | c.icon) << c.n;
    }
    ui.clear();
    // An unknown number returns 0 instead of ID_OK and opens no box.
    EXPECT_EQ(Fehlermeldung(6, QStringLiteral("x")), 0);
    EXPECT_TRUE(ui.calls.empty());
    Sentune.sKonsfakPfad = saved;
}

}  // namespace
