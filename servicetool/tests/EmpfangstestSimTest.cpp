// The DCF77 and GSM reception tests in the main window against the
// simulated sensor: the commands on the cable, the displays as the status
// lines and modem answers arrive, and every way of closing them.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include "servicetool/EmpfangsDisplays.h"
#include "servicetool/tests/SentuneFixture.h"

namespace {

using namespace sentunetest;

// The line appears twice because the decoder takes nothing from a monitor of 100 characters or
// fewer. A status line has 48 characters, so with its three CR LF pairs this comes to 2 + 48 + 2 +
// 48 + 2 = 102, enough even on an empty monitor.
QByteArray zeilen(char status, char quality) {
    const QByteArray line = SimCableSensor::dcfLine("123456", "241208", status, quality);
    return "\r\n" + line + "\r\n" + line + "\r\n";
}

// A QLabel draws its text in the palette's WindowText role and a QLineEdit in Text, so the role
// has to follow the widget's type. With the wrong role the colour checks would compare a colour
// that is not on the screen.
QColor textFarbe(QWidget *w) {
    return w->palette().color(qobject_cast<QLabel *>(w) ? QPalette::WindowText : QPalette::Text);
}

// The window's port as the program writes to it: each write with the time
// the program made it, passed on to the cable of the simulated sensor.
class MitschreibenderPort : public SerialLink {
public:
    // One entry for each call of write(), so the tests can check how the program split its output
    // as well as what it sent.
    struct Schreiben {
        QByteArray bytes;
        qint64 ns = 0;  // on a steady clock
    };

    // Signals of the inner port are passed on as signals of this object, since the window is
    // connected to the wrapper and not to m_port. Without the two connections nothing the inner
    // port reports would reach the window. The clock starts here, so all times in the list share
    // one origin.
    MitschreibenderPort() : m_port(sensorLineSettings()) {
        connect(&m_port, &SerialLink::commEvent, this, &SerialLink::commEvent);
        connect(&m_port, &SerialLink::linkError, this, &SerialLink::linkError);
        m_uhr.start();
    }
    bool open(int n) override { return m_port.open(n); }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    qint64 outBufferCount() override { return m_port.outBufferCount(); }
    void write(const QByteArray &data) override {
        // The time is taken before the bytes are handed on, so a slow inner write cannot shift the
        // stamp of its own entry.
        geschrieben.append({data, m_uhr.nsecsElapsed()});
        m_port.write(data);
    }
    QByteArray readAll() override { return m_port.readAll(); }
    QString openError() const override { return m_port.openError(); }

    QList<Schreiben> geschrieben;

private:
    QSerialPortLink m_port;
    QElapsedTimer m_uhr;
};

class EmpfangstestSimTest : public SentuneMainTest {
protected:
    void SetUp() override {
        SentuneMainTest::SetUp();
        // The window must write through the recording port, so this is set before identify()
        // starts the exchange with the sensor.
        fensterPort = &port;
        sim.setScript("DJDV", {zeilen('3', 'F')});
        identify(sim);
        sim.clearLog();
        // Set only after the identification, so that pauses holds just the waits of the reception
        // tests, in the order they were asked for. The tests compare the whole list, so one stray
        // entry would fail them.
        win->setTakt({{}, [this](int ms) { pauses.append(ms); }});
    }
    // Needs an open DCF display, as the pointer is used unchecked. The result is null when no
    // child has both this name and the type T.
    template <typename T>
    T *inDcf(const char *name) {
        return win->dcfDisplay()->findChild<T *>(QLatin1String(name));
    }
    // Starts the DCF77 test and waits for the first good line.
    void startDcf() {
        // The wait relies on the lines that SetUp scripted as the answer to DJDV. A failed ASSERT
        // leaves only this helper; the calling test goes on with its next statement.
        QTest::mouseClick(child<QPushButton>("btnDCF"), Qt::LeftButton);
        ASSERT_TRUE(win->dcfDisplay());
        ASSERT_TRUE(waitUntil(
            [&]() { return inDcf<QLineEdit>("txtTime")->text() == QLatin1String("12:34:56"); }));
    }
    QList<QByteArray> zCommands() {
        QList<QByteArray> out;
        for (const QByteArray &c : sim.commands()) {
            if (c != "MUS")
                out.append(c);
        }
        return out;
    }

    MitschreibenderPort port;
    SimCableSensor sim;
    QList<int> pauses;
};

TEST_F(EmpfangstestSimTest, DcfLinesShowTimeStatusAndQualityThenAbbruchSendsZTwice) {
    startDcf();
    EXPECT_EQ(sim.commands().mid(0, 2), (QList<QByteArray>{"DJD0", "DJDV"}));
    // The wait of 2000 ms between DJD0 and DJDV is made in four steps of 500.
    EXPECT_EQ(pauses, (QList<int>{500, 500, 500, 500}));
    EXPECT_TRUE(win->state().bIsDCFDlg);
    EXPECT_TRUE(win->state().bIsButtonActiv);
    EXPECT_EQ(inDcf<QLineEdit>("txtDate")->text(), QStringLiteral("24.12.08"));
    EXPECT_EQ(inDcf<QLabel>("txtStatus")->text(), QStringLiteral("Empfang erfolgreich !"));
    for (const char *name : {"txtTime", "txtDate", "txtStatus"})
        EXPECT_EQ(textFarbe(inDcf<QWidget>(name)), QColor(0, 128, 0)) << name;
    EXPECT_TRUE(inDcf<QPushButton>("btnSync")->isEnabled());
    // Quality 'F' fills the bar to 4; the '8' sent below brings it down to 1.
    EXPECT_EQ(inDcf<QProgressBar>("ProgressBar1")->value(), 4);
    saveArtifact(win->dcfDisplay(), QStringLiteral("sentune-dcf-erfolgreich"));

    // Status '0' is an attempt still running: the texts turn black, and the button for
    // synchronising must be locked again after the good line had released it.
    sim.sendRaw(zeilen('0', '8'));
    ASSERT_TRUE(waitUntil([&]() {
        return inDcf<QLabel>("txtStatus")->text() == QLatin1String("Empfangsversuch ...");
    }));
    for (const char *name : {"txtTime", "txtDate", "txtStatus"})
        EXPECT_EQ(textFarbe(inDcf<QWidget>(name)), QColor(0, 0, 0)) << name;
    EXPECT_FALSE(inDcf<QPushButton>("btnSync")->isEnabled());
    EXPECT_EQ(inDcf<QProgressBar>("ProgressBar1")->value(), 1);

    // Status '4' differs from '0' in text and colour, so this step also shows that the display
    // follows each new line and does not keep the first result.
    sim.sendRaw(zeilen('4', 'C'));
    ASSERT_TRUE(waitUntil([&]() {
        return inDcf<QLabel>("txtStatus")->text() == QLatin1String("Empfang abgebrochen !");
    }));
    EXPECT_EQ(textFarbe(inDcf<QWidget>("txtTime")), QColor(255, 0, 0));
    saveArtifact(win->dcfDisplay(), QStringLiteral("sentune-dcf-abgebrochen"));

    // A cut-off line changes nothing.
    sim.sendRaw(SimCableSensor::dcfLine("000000", "010100", '3', 'F').left(30));
    // The piece is 30 characters, ten groups of two digits and a space, so it ends in a space
    // where the monitor ended in a line end before. Waiting for that space proves that the piece
    // has arrived; otherwise the next check would pass simply because nothing had come yet. Had
    // the piece been taken, the time would read 00:00:00.
    ASSERT_TRUE(waitUntil([&]() { return win->monitor()->toPlainText().endsWith(u' '); }));
    EXPECT_EQ(inDcf<QLineEdit>("txtTime")->text(), QStringLiteral("12:34:56"));

    sim.clearLog();
    QTest::mouseClick(inDcf<QPushButton>("btnCancel"), Qt::LeftButton);
    ASSERT_TRUE(sim.waitForEntries(2, kWaitMs));
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"Z", "Z"}));
    EXPECT_FALSE(win->dcfDisplay());
    EXPECT_FALSE(win->state().bIsDCFDlg);
    EXPECT_FALSE(win->state().bIsButtonActiv);
    // Both flags stay set after the test is closed, so that the clock is queried anew on a later
    // tick.
    EXPECT_TRUE(win->state().bWaitMUS);
    EXPECT_TRUE(win->state().bSendMUS);
}

TEST_F(EmpfangstestSimTest, SynchronisierenSendsDjdsThenZAndTheCloseBoxOneZ) {
    startDcf();
    sim.clearLog();
    QTest::mouseClick(inDcf<QPushButton>("btnSync"), Qt::LeftButton);
    ASSERT_TRUE(sim.waitForEntries(2, kWaitMs));
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"DJDS", "Z"}));
    EXPECT_FALSE(win->dcfDisplay());

    // The reply is awaited too, so the second test starts with no clock query open.
    win->tick();  // the clock is read again
    ASSERT_TRUE(sim.waitForCommand("MUS", kWaitMs));
    ASSERT_TRUE(waitUntil([&]() { return !win->state().bWaitMUS; }));
    startDcf();
    sim.clearLog();
    // Closing the window sends a single "Z", where btnCancel sends two. The comparison is of the
    // whole log, so a second one that had already arrived would show.
    win->dcfDisplay()->close();
    ASSERT_TRUE(sim.waitForEntries(1, kWaitMs));
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"Z"}));
}

TEST_F(EmpfangstestSimTest, DcfStartWaitsTwoSecondsBetweenItsCommands) {
    ScopedPauses on;
    startDcf();
    const auto log = sim.log();
    ASSERT_GE(log.size(), 2);
    ASSERT_EQ(log.at(0).command, QByteArray("DJD0"));
    ASSERT_EQ(log.at(1).command, QByteArray("DJDV"));
    // The times are those at which the sensor read the commands. If it reads the first one late,
    // the gap looks shorter than the 2000 ms the program waited, so 200 ms are allowed for that.
    EXPECT_GE(log.at(1).us - log.at(0).us, 1800 * 1000);
    win->dcfDisplay()->close();
}

TEST_F(EmpfangstestSimTest, GsmAnswersFillTheDisplayAndNineNineNineEndsIt) {
    QList<QByteArray> dialog = SimCableSensor::gsmDialogue(false, "TESTNET");
    // The closing answer is held back and sent by hand further down, so the filled display can be
    // checked before it ends.
    const QByteArray ende = dialog.takeLast();
    sim.setScript("DJD2", dialog);
    QTest::mouseClick(child<QPushButton>("btnFunk"), Qt::LeftButton);
    FunkDisplay *d = win->funkDisplay();
    ASSERT_TRUE(d);
    auto *label = d->findChild<QLabel *>(QStringLiteral("Label1"));
    auto *bar = d->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    ASSERT_TRUE(sim.waitForCommand("DJD2", kWaitMs));
    ASSERT_TRUE(waitUntil([&]() { return bar->isVisible() && bar->value() == 17; }));
    EXPECT_EQ(label->text(), QStringLiteral("Registriert : TESTNET"));
    EXPECT_EQ(bar->maximum(), 33);
    saveArtifact(d, QStringLiteral("sentune-funk-registriert"));

    // A first value of 99 is shown as the full bar, 33. The label must stay as it is, because the
    // network name is taken only once.
    sim.sendRaw("\r\n+CSQ: 99,99\r\n\r\nOK\r\n");
    ASSERT_TRUE(waitUntil([&]() { return bar->value() == 33; }));
    EXPECT_EQ(label->text(), QStringLiteral("Registriert : TESTNET"));

    // The sequence of "Z" starts only after the receive handling returned.
    int zBeimSchliessen = -1;
    // The count of "Z" is captured at the moment the dialog finishes. The start value -1 would
    // remain if the signal never came, so the 0 expected below proves both that it fired and that
    // no "Z" had been sent by then.
    QObject::connect(d, &QDialog::finished, [&]() { zBeimSchliessen = win->zGesendet(); });
    sim.clearLog();
    sim.sendRaw(ende);
    ASSERT_TRUE(waitUntil([&]() { return !win->funkDisplay(); }));
    EXPECT_EQ(zBeimSchliessen, 0);
    EXPECT_FALSE(win->state().bIsFunkDlg);
    // The display is gone before the sequence is over, so its end needs a wait of its own, and the
    // sensor may read the last "Z" later still.
    ASSERT_TRUE(waitUntil([&]() { return !win->zFolgeLaeuft(); }));
    ASSERT_TRUE(sim.waitForEntries(9, kWaitMs));
    EXPECT_EQ(sim.commands(), QList<QByteArray>(9, "Z"));
    EXPECT_FALSE(win->state().bIsButtonActiv);
    EXPECT_FALSE(win->state().bWaitMUS) << "no clock query after the GSM test";
}

// The "Z" are timed by what the program wrote and when it wrote it, not by
// when the simulated sensor got to read them (on a busy machine its reads
// can come late and close together).
TEST_F(EmpfangstestSimTest, GsmEndSendsNineZTwoHundredMsApartWhileTimersRun) {
    ScopedPauses on;
    sim.setScript("DJD2", {"\r\n+CREG: 000,005\r\n\r\nOK\r\n"});
    QTest::mouseClick(child<QPushButton>("btnFunk"), Qt::LeftButton);
    ASSERT_TRUE(win->funkDisplay());
    auto *label = win->funkDisplay()->findChild<QLabel *>(QStringLiteral("Label1"));
    // The name stays empty because the script holds no +COPS answer. The status 005 means roaming
    // just as 5 does, and its width sets bIsDreistellig.
    ASSERT_TRUE(waitUntil([&]() { return label->text() == QLatin1String("Roaming : "); }));
    EXPECT_TRUE(win->funkZustand().bIsDreistellig);
    saveArtifact(win->funkDisplay(), QStringLiteral("sentune-funk-roaming"));

    sim.clearLog();
    pauses.clear();
    // All three records are emptied right before the closing answer, since the checks below count
    // exactly nine entries in each.
    port.geschrieben.clear();
    // Another timer of the window thread, due long before each next "Z":
    // it fires between every two when the window's event loop runs between
    // them.
    QList<int> zBeimTakt;
    QTimer takt;
    takt.setTimerType(Qt::PreciseTimer);
    takt.setInterval(20);
    // Each firing notes how many "Z" have gone out so far. At 20 ms against 200 ms there is room
    // for about ten firings in every gap.
    QObject::connect(&takt, &QTimer::timeout, [&]() { zBeimTakt.append(win->zGesendet()); });
    takt.start();
    sim.sendRaw("\r\n999\r\n");
    ASSERT_TRUE(waitUntil([&]() { return !win->funkDisplay(); }));
    ASSERT_TRUE(waitUntil([&]() { return !win->zFolgeLaeuft(); }));
    takt.stop();
    // One pause for each "Z", which is one more than the eight gaps measured below.
    EXPECT_EQ(pauses, QList<int>(9, 200));
    const QList<MitschreibenderPort::Schreiben> &w = port.geschrieben;
    ASSERT_EQ(w.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(w.at(i).bytes, QByteArray("Z")) << i;
        // The window's timer of 200 ms, give or take the clock's rounding.
        if (i > 0) {
            // Only a lower bound is checked, 195 ms in nanoseconds, since a busy machine can
            // stretch a gap but must not shorten it.
            EXPECT_GE(w.at(i).ns - w.at(i - 1).ns, 195 * 1000 * 1000LL) << i;
        }
    }
    // The value n is seen only between the n-th "Z" and the next, so 1 to 8 cover all the gaps. A
    // sequence that blocked the event loop would leave them out.
    for (int n = 1; n < 9; ++n)
        EXPECT_TRUE(zBeimTakt.contains(n)) << "no timer ran after the " << n << ". Z";
    ASSERT_TRUE(sim.waitForEntries(9, kWaitMs));
    EXPECT_EQ(sim.commands(), QList<QByteArray>(9, "Z"));
}

TEST_F(EmpfangstestSimTest, LeavingCommandModeEndsBothTestsBeforeMo) {
    // The empty script leaves DJD2 unanswered, so the display is still waiting when the command
    // mode is left.
    sim.setScript("DJD2", {});
    QTest::mouseClick(child<QPushButton>("btnFunk"), Qt::LeftButton);
    ASSERT_TRUE(win->funkDisplay());
    ASSERT_TRUE(sim.waitForCommand("DJD2", kWaitMs));
    sim.clearLog();
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    ASSERT_TRUE(sim.waitForCommand("MO", kWaitMs));
    EXPECT_FALSE(win->funkDisplay());
    EXPECT_FALSE(win->zFolgeLaeuft());
    // Here the test is ended by one "Z" and not by the sequence of nine, and it must come before
    // MO, after which the sensor answers nothing but the wake.
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"Z", "MO"}));
    EXPECT_FALSE(win->state().bIsButtonActiv);
}

}  // namespace
