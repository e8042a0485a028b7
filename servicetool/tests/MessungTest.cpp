// The measurement display and the calibration dialog offscreen against the
// simulated sensor: the worked example end to end, the calibration steps and
// the calibration file they write, the checks of the calibration file, and
// leaving command mode with both windows open.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "calibration/Kalibrierung.h"
#include "calibration/KonsFak.h"
#include "platform/ScreenMetrics.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "servicetool/Dlg_Kalibrierung.h"
#include "servicetool/Fehlermeldung.h"
#include "servicetool/MessDisplay.h"
#include "servicetool/tests/SentuneFixture.h"
#include "testsupport/ScopedReadOnlyFolder.h"

namespace {

using namespace sentunetest;

// A value box shows this from the start of a measurement until its value arrives.
const QString kPlatzhalter = QStringLiteral("........");

// Display, calibration dialog and file functions all work on the one global KonsFakDaten. A test
// that wants to prove something was read from the file or the sensor therefore changes that table
// first.
class MessungTest : public SentuneMainTest {
protected:
    void SetUp() override {
        SentuneMainTest::SetUp();
        // A fixed ratio gives the same window positions in pixels on every screen.
        platform::setTwipsPerPixelOverride(15);
        // As the program installs it: the reader's box through the dialogs.
        setKonsFakErrorSink([](const QString &text, const QString &title) {
            platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, title);
        });
    }
    // Sink, scaling and default locale are global to the process, so they are put back for the
    // next test. The sink goes after the base class has torn down its part.
    void TearDown() override {
        SentuneMainTest::TearDown();
        setKonsFakErrorSink(nullptr);
        platform::setTwipsPerPixelOverride(0);
        QLocale::setDefault(QLocale::c());
    }

    // Identified sensor, its calibration folder made, no add-on, both
    // channels at 10 V.
    void verbinde(SimCableSensor &s) {
        // The low two bits are the range of channel A, the next two that of channel B: 0 is 1000
        // mV, 1 is 10 V, 2 is 200 V. 0x05 is binary 0101, so both are at 10 V.
        s.setEeprom(0x121, 0x05);
        s.setEeprom(0x126, 0x00);
        identify(s);
        // The folder is known only once the sensor has been identified, so schreibeDatei() and
        // datei() need this helper to run first.
        ordner = win->state().sKonsfakPfad;
        ASSERT_TRUE(QDir().mkpath(ordner));
    }
    // The file of the worked example: offsets 0, DC factors 100000, micro-volt
    // factor 50000, battery 0/1370, temperature 0/2771.
    void schreibeDatei(qint32 serial) {
        // The values stay in the global table after writing, so the file and the memory agree when
        // this returns.
        KonsFak_Clear();
        for (int row = 1; row <= 30; ++row)
            KonsFakDaten.KonsFak_Tab.setze(row, 0);
        // Four groups of three factors, one factor for each range. The three rows before each
        // group hold the matching offsets.
        for (int row : {4, 5, 6, 10, 11, 12, 16, 17, 18, 22, 23, 24})
            KonsFakDaten.KonsFak_Tab.setze(row, 100000);
        KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, 50000);
        KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Faktor, 1370);
        KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Faktor, 2771);
        ASSERT_TRUE(Schreibe_KonsFak(serial, ordner, false));
    }
    QString datei(qint32 serial = 3512) const { return KonsFak_Dateipfad(serial, ordner); }
    // A file that cannot be opened gives an empty array.
    QByteArray inhalt(qint32 serial = 3512) const {
        QFile f(datei(serial));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Both are null while their window is closed, so the tests check them before use.
    MessDisplay *display() const { return win->messDisplay(); }
    Dlg_Kalibrierung *kalib() const { return win->kalibDialog(); }
    // Needs an open display, as the boxes are looked up among its children by name.
    QLineEdit *wert(int i) const {
        return display()->findChild<QLineEdit *>(QStringLiteral("txtMess_%1").arg(i));
    }
    template <typename T>
    T *in(QWidget *w, const QString &name) const {
        return w->findChild<T *>(name);
    }
    // A missing button fails here by name, but the ASSERT ends only this helper and the test runs
    // on.
    void klick(QWidget *w, const char *button) {
        QPushButton *b = w->findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Looks at the first box only. A test that needs the whole reply also waits for box 8.
    bool wertGezeigt() const { return display() && wert(0)->text() != kPlatzhalter; }
    // The calibration tests call this before they click "btnKalibri".
    void serviceModus() {
        QTest::mouseDClick(win->monitor()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(win->state().bIsServiceMode);
    }
    // The commands the sensor got from the first one equal to `from` on.
    static QList<QByteArray> ab(const SimCableSensor &s, const QByteArray &from) {
        QList<QByteArray> c = s.commands();
        const int i = c.indexOf(from);
        return i < 0 ? QList<QByteArray>() : c.mid(i);
    }

    // Set by verbinde(), or by a test that identifies the sensor itself, and used for every
    // calibration file path.
    QString ordner;
};

// Runs its tests once for each locale, because the value texts carry the decimal sign of the
// default locale.
class MessungLocaleTest : public MessungTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        MessungTest::SetUp();
        // Set after the base class, whose TearDown puts the C locale back.
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    }
    // Expected texts are written with a comma. Under de_DE they stay as they are, under C "4,660
    // V" becomes "4.660 V".
    static QString lokal(QString text) {
        return text.replace(QLatin1Char(','), QLocale().decimalPoint());
    }
};

TEST_P(MessungLocaleTest, WorkedExampleEndToEnd) {
    SimCableSensor sim;
    verbinde(sim);
    schreibeDatei(3512);
    sim.clearLog();
    klick(win.get(), "btnMess");
    ASSERT_TRUE(display());
    ASSERT_TRUE(waitUntil([&]() { return wertGezeigt(); }));
    // The range and add-on cells are read first, then the ranges are written back, and only then
    // is the measurement started.
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"ER0121", "ER0126", "EW0121:05", "DJD3"}));

    // Index 0 is a filler, as the values count from 1. Voltages are in steps of 10 µV: raw 1234
    // hex is 4660, which the factor 100000 turns into 466001, or 4,660 V.
    const double werte[10] = {0, 466001, -19901, 400001, 1, 11281, 1, 38, 18, 256};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(KonsFakDaten.KonsFak_Werte[static_cast<size_t>(i)], werte[i]) << i;
    // The boxes do not follow the order of the values: box 1 shows value 5 (11281 as 0,11 V), box
    // 4 value 7 (38 µV), box 5 value 3 (400001 as 4,000 V) and box 7 value 8 (18 µV).
    const char *texte[8] = {"4,660 V", "0,11 V",  "-0,199 V", "0,00 V",
                            "38 µV",   "4,000 V", "0,000 V",  "18 µV"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(wert(i)->text(), lokal(QString::fromUtf8(texte[i]))) << i;
    EXPECT_EQ(wert(8)->text(), lokal(QStringLiteral("Batt: 2,99   Temp: 21,5 °C     Netzbetrieb")));
    // The raw reading and the corrected value are both kept in the window's state, where the
    // calibration dialog gets them from.
    EXPECT_EQ(win->state().messung.lRohDC1E, 0x1234);
    EXPECT_EQ(win->state().messung.dMessDC1E, 466001);

    EXPECT_EQ(display()->windowTitle(), QStringLiteral("Messwert-Kontrolle"));
    EXPECT_EQ(display()->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(in<QPushButton>(display(), QStringLiteral("btnNewMess"))->isVisible());
    EXPECT_TRUE(in<QLabel>(display(), QStringLiteral("Label2_1"))->isVisible());
    EXPECT_FALSE(in<QLabel>(display(), QStringLiteral("lblDX"))->isVisible());
    EXPECT_EQ(display()->x(), win->x());
    // The display sits 60 pixels above the main window's top, but never above the top of the
    // screen.
    EXPECT_EQ(display()->y(), std::max(0, win->y() - 60));
    EXPECT_EQ(display()->width(), win->width());
    EXPECT_TRUE(win->state().bIsButtonActiv) << "a modal display keeps the guard";
    saveArtifact(display(), QStringLiteral("sentune-messdisplay-%1").arg(GetParam()));

    // Closing ends the test on the sensor and asks for the clock again.
    sim.clearLog();
    klick(display(), "btnCancel");
    EXPECT_FALSE(display());
    EXPECT_FALSE(win->state().bIsMessDlg);
    EXPECT_FALSE(win->state().bIsButtonActiv);
    ASSERT_TRUE(sim.waitForCommand("Z", kWaitMs));
    // The request for the clock comes with a tick, which the test runs by hand after "Z" has
    // arrived.
    win->tick();
    ASSERT_TRUE(sim.waitForCommand("MUS", kWaitMs));
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"Z", "MUS"}));
}

TEST_P(MessungLocaleTest, CalibrationEndToEnd) {
    SimCableSensor sim;
    verbinde(sim);
    // Overrides the 10 V ranges set by verbinde(). This works after identifying, as the cell is
    // read again when the measurement starts.
    sim.setEeprom(0x121, 0x00);  // both channels at 1000 mV
    schreibeDatei(3512);
    SimCableSensor::Measurement m;
    m.dc1On = 123;
    m.dc2On = 5;
    m.ac1 = -25;
    sim.setMeasurement(m);
    serviceModus();

    klick(win.get(), "btnKalibri");
    ASSERT_TRUE(kalib());
    EXPECT_EQ(kalib()->windowTitle(), QStringLiteral("Konsfak 003512"));
    EXPECT_EQ(kalib()->x(), win->x() + win->frameGeometry().width());
    EXPECT_EQ(kalib()->box(4)->text(), QStringLiteral("100000"));
    // Without a measurement there is nothing to calculate or repeat, so the three buttons start
    // hidden.
    for (const char *b : {"btnKons", "btnFak", "btnMess"})
        EXPECT_FALSE(in<QPushButton>(kalib(), QLatin1String(b))->isVisible()) << b;

    sim.clearLog();
    klick(win.get(), "btnMess");
    ASSERT_TRUE(display());
    // With the calibration dialog open the display must leave the other windows usable, so it is
    // not modal and the button guard is released.
    EXPECT_EQ(display()->windowModality(), Qt::NonModal);
    EXPECT_FALSE(win->state().bIsButtonActiv);
    // The same button starts a different measurement while calibrating: DJD9 in place of DJD3.
    ASSERT_TRUE(sim.waitForCommand("DJD9", kWaitMs));
    EXPECT_FALSE(sim.commands().contains("DJD3"));
    EXPECT_FALSE(in<QLabel>(display(), QStringLiteral("Label2_1"))->isVisible());
    EXPECT_FALSE(wert(5)->isVisible());
    EXPECT_TRUE(in<QPushButton>(kalib(), QStringLiteral("btnMess"))->isVisible());
    auto *nullpunkt = in<QPushButton>(kalib(), QStringLiteral("btnKons"));
    // The zero point button depends on the measured values, so it appears only with the reply,
    // while "btnMess" is there as soon as the display is open.
    ASSERT_TRUE(waitUntil([&]() { return nullpunkt->isVisible(); }));
    EXPECT_EQ(wert(0)->text(), lokal(QStringLiteral("12,3 mV")));
    EXPECT_FALSE(in<QPushButton>(kalib(), QStringLiteral("btnFak"))->isVisible());

    QTest::mouseClick(nullpunkt, Qt::LeftButton);
    EXPECT_FALSE(nullpunkt->isVisible());
    // The offset has the opposite sign of the reading and counts in tenths of a millivolt: 12,3 mV
    // leads to -120, which is -12,0 mV.
    EXPECT_EQ(kalib()->box(1)->text(), QStringLiteral("-120"));
    EXPECT_EQ(kalib()->box(13)->text(), QStringLiteral("50"));
    EXPECT_EQ(kalib()->box(7)->text(), QStringLiteral("0"));
    EXPECT_EQ(kalib()->box(25)->text(), QStringLiteral("0")) << "1000 mV: micro-volt untouched";
    // Only boxes of the measured range are marked as calculated. Box 2 belongs to another range
    // and stays unmarked.
    EXPECT_TRUE(kalib()->berechnet(1));
    EXPECT_FALSE(kalib()->berechnet(2));
    saveArtifact(kalib(), QStringLiteral("sentune-kalibrierung-%1").arg(GetParam()));
    saveArtifact(display(), QStringLiteral("sentune-messdisplay-kalibrierung-%1").arg(GetParam()));

    klick(kalib(), "btnOK");
    EXPECT_TRUE(ui.messages().empty());
    // Reading the file back replaces the table in memory, so the checks below see what was really
    // written.
    EXPECT_EQ(Lese_KonsFak(3512, ordner, true), KonsFakLesen::Gelesen);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(1), -120);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(13), 50);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(4), 100000);

    // "Messung" writes again and measures with the new zero point.
    sim.clearLog();
    klick(kalib(), "btnMess");
    ASSERT_TRUE(sim.waitForCommand("DJD9", kWaitMs));
    // The raw reading is still 123. With the new offset 12,3 mV - 12,0 mV leaves 0,3 mV.
    ASSERT_TRUE(waitUntil([&]() { return wert(0)->text() == lokal(QStringLiteral("0,3 mV")); }));
}

// One locale with a decimal comma and one with a point. The name also goes into the saved
// pictures, so the two runs do not overwrite each other.
INSTANTIATE_TEST_SUITE_P(Locales, MessungLocaleTest, ::testing::Values("de_DE", "C"));

TEST_F(MessungTest, ReplyIsShownHoweverItArrives) {
    SimCableSensor sim;
    verbinde(sim);
    schreibeDatei(3512);
    serviceModus();
    klick(win.get(), "btnKalibri");  // a modeless display can be measured again
    const struct {
        const char *what;
        SimCableSensor::Delivery delivery;
        int delayMs;
    } cases[] = {
        {"at once", SimCableSensor::Delivery::Whole, 0},
        {"byte by byte", SimCableSensor::Delivery::ByteByByte, 0},
        {"late", SimCableSensor::Delivery::Whole, 300},
    };
    klick(win.get(), "btnMess");
    ASSERT_TRUE(display());
    for (const auto &c : cases) {
        sim.setDelivery(c.delivery);
        sim.setMeasurementDelayMs(c.delayMs);
        // The whole reply is in (a rest of it after the next start would be
        // taken for the start of a reply).
        ASSERT_TRUE(waitUntil([&]() { return wertGezeigt() && !wert(8)->text().isEmpty(); }));
        // Wiping the value makes sure that the 466001 checked below comes from the new reply and
        // not from the round before.
        KonsFakDaten.KonsFak_Werte[1] = 0;
        display()->btnNewMess_Click();
        // Only a delayed reply leaves time to see the placeholder. In the other cases the values
        // may already be there.
        if (c.delayMs > 0) {
            EXPECT_EQ(wert(0)->text(), kPlatzhalter) << c.what;
        }
        ASSERT_TRUE(waitUntil([&]() { return wertGezeigt(); })) << c.what;
        // This test runs under the C locale, hence the point.
        EXPECT_EQ(wert(2)->text(), QStringLiteral("-0.199 V")) << c.what;
        EXPECT_EQ(KonsFakDaten.KonsFak_Werte[1], 466001) << c.what;
    }
    // The worked example's channel 1 (raw 1234 hex, 4,66 V) offers neither step.
    EXPECT_FALSE(in<QPushButton>(kalib(), QStringLiteral("btnKons"))->isVisible());
    EXPECT_FALSE(in<QPushButton>(kalib(), QStringLiteral("btnFak"))->isVisible());
}

TEST_F(MessungTest, CalibrationFileCheckedOncePerMeasurement) {
    SimCableSensor sim;
    verbinde(sim);

    // Missing: message 1 with the serial as a number, no display.
    klick(win.get(), "btnMess");
    EXPECT_FALSE(display());
    ASSERT_EQ(ui.messages().size(), 1u);
    // The check before a measurement names the serial as the number 3512. The check on a reply,
    // further down, names it with its leading zeros.
    EXPECT_EQ(ui.last().text, fehlermeldungText(1, QStringLiteral("3512")));
    // After the refusal the button guard must be free again, or the main window would take no
    // further clicks.
    EXPECT_FALSE(win->state().bIsButtonActiv);
    EXPECT_FALSE(win->state().bIsMessDlg);

    // Removed while the display is open and the sensor keeps sending: one
    // message, the values stay as they were.
    ui.clear();
    schreibeDatei(3512);
    serviceModus();
    klick(win.get(), "btnKalibri");
    klick(win.get(), "btnMess");
    ASSERT_TRUE(waitUntil([&]() { return wertGezeigt(); }));
    ASSERT_TRUE(QFile::remove(datei()));
    // With the first reply this makes four. Each of the three new ones finds the file gone, but
    // only the first may report it.
    for (int i = 0; i < 3; ++i)
        sim.repeatMeasurement();
    ASSERT_TRUE(waitUntil([&]() { return !ui.messages().empty(); }));
    // Waiting until the monitor shows all four replies gives a second message the chance to appear
    // before the count is checked.
    ASSERT_TRUE(waitUntil([&]() {
        return win->input().monitor().count(QStringLiteral(" 1000    1FE6    0100")) >= 4;
    }));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.last().text, fehlermeldungText(1, QStringLiteral("003512")));
    EXPECT_EQ(wert(0)->text(), QStringLiteral("4.660 V"));

    // A file of another serial: its own box once, no values.
    ui.clear();
    KonsFak_Clear();
    // The file is written for 9999 and then renamed, so its name says 3512 while its content names
    // the other serial. The rename works because 3512's file was removed above; it would not
    // replace an existing one.
    ASSERT_TRUE(Schreibe_KonsFak(9999, ordner, false));
    ASSERT_TRUE(QFile::rename(datei(9999), datei()));
    display()->btnNewMess_Click();
    ASSERT_TRUE(waitUntil([&]() {
        return win->input().monitor().contains(QStringLiteral(" 1000    1FE6    0100"));
    }));
    // A second reply to the same bad file must not bring up the box again.
    sim.repeatMeasurement();
    ASSERT_TRUE(waitUntil([&]() {
        return win->input().monitor().count(QStringLiteral(" 1000    1FE6    0100")) >= 2;
    }));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.last().title, QStringLiteral("Dateifehler"));
    // The new start had put the placeholder back, and a refused file fills in nothing.
    EXPECT_EQ(wert(0)->text(), kPlatzhalter);
}

TEST_F(MessungTest, LeavingCommandModeClosesBothWindowsAndTheSensorStaysAsleep) {
    SimCableSensor sim;
    verbinde(sim);
    schreibeDatei(3512);
    serviceModus();
    klick(win.get(), "btnKalibri");
    klick(win.get(), "btnMess");
    ASSERT_TRUE(waitUntil([&]() { return wertGezeigt(); }));
    // A second "Messung" shows the open display again and measures nothing.
    MessDisplay *offen = display();
    offen->move(offen->pos() + QPoint(30, 30));
    // Cleared before the second "Messung", so the comparison of commands below also proves that
    // this click sent nothing.
    sim.clearLog();
    klick(win.get(), "btnMess");
    EXPECT_EQ(display(), offen);
    EXPECT_EQ(display()->x(), win->x());
    EXPECT_EQ(win->findChildren<MessDisplay *>().size(), 1);
    klick(win.get(), "btnStart");
    ASSERT_TRUE(sim.waitForCommand("MO", kWaitMs));
    // The ticks give the window the chance to ask for the clock, as it does after a normal close.
    // That would wake the sensor.
    for (int i = 0; i < 4; ++i) {
        win->tick();
        platform::pumpEvents();
    }
    ASSERT_TRUE(waitUntil([&]() { return !display() && !kalib(); }));
    // "Z" ends the running measurement, "MO" leaves command mode, and no "MUS" follows.
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"Z", "MO"}));
    EXPECT_FALSE(win->state().bIsMessDlg);
    EXPECT_FALSE(win->state().bIsKalibDlg);
    EXPECT_FALSE(win->state().bIsCommandMode);
}

TEST_F(MessungTest, SerialsFrom20000OnShowNoAcAndMicroVolt) {
    // Above 32767 too: the serial is not cut to 16 bits anywhere.
    SimCableSensor sim;
    // Cut to 16 bits with a sign, 40000 would become -25536, and both the file name and the check
    // against 20000 would go wrong.
    sim.setSerial("040000");
    verbinde(sim);
    schreibeDatei(40000);
    klick(win.get(), "btnMess");
    ASSERT_TRUE(waitUntil([&]() { return wertGezeigt(); }));
    // Boxes 1 and 3 hold AC values, 4 and 7 micro-volts. They are empty, without even the
    // placeholder, while the DC boxes below are filled.
    for (int i : {1, 3, 4, 7})
        EXPECT_EQ(wert(i)->text(), QString()) << i;
    for (int i : {0, 2, 5, 6})
        EXPECT_FALSE(wert(i)->text().isEmpty()) << i;
}

TEST_F(MessungTest, RangesAndAddOnFromTheSensorCells) {
    // 0x0B is binary 1011: channel B has range 2, channel A the unused code 3, which becomes 1, so
    // 0x09 is written back. The add-on is offered from program 08.06.01 on, and only when cell
    // 0x126 is not 0.
    const struct {
        const char *ram;
        quint8 bereiche, dualix, gruppe;
        const char *kanA, *kanB;
        bool angeboten;
        QList<QByteArray> befehle;
    } cases[] = {
        {"07.06.01", 0x0B, 2, 1, "optKanA_1", "optKanB_2", false, {"EW0121:09", "DJD3"}},
        {"08.06.01",
         0x06,
         2,
         1,
         "optKanA_2",
         "optKanB_1",
         true,
         {"EW012A:01", "MW0180:01", "EW0121:06", "DJD3"}},
        {"08.06.01", 0x00, 0, 1, "optKanA_0", "optKanB_0", false, {"EW0121:00", "DJD3"}},
    };
    for (const auto &c : cases) {
        SimCableSensor sim;
        sim.setRamVersion(c.ram);
        // The group in 0x12A is set before identifying, while the range and add-on cells can
        // follow, as the click on "btnMess" reads them again.
        sim.setEeprom(0x12A, c.gruppe);
        identify(sim);
        sim.setEeprom(0x121, c.bereiche);
        sim.setEeprom(0x126, c.dualix);
        ordner = win->state().sKonsfakPfad;
        QDir().mkpath(ordner);
        schreibeDatei(3512);
        sim.clearLog();
        klick(win.get(), "btnMess");
        ASSERT_TRUE(display()) << c.ram;
        ASSERT_TRUE(sim.waitForCommand("DJD3", kWaitMs)) << c.ram;
        // The reads are left out, so each case lists only its writes and the start of the
        // measurement.
        QList<QByteArray> gesendet;
        for (const QByteArray &b : sim.commands())
            if (!b.startsWith("ER"))
                gesendet << b;
        EXPECT_EQ(gesendet, c.befehle) << c.ram;
        EXPECT_TRUE(in<QRadioButton>(display(), QLatin1String(c.kanA))->isChecked()) << c.ram;
        EXPECT_TRUE(in<QRadioButton>(display(), QLatin1String(c.kanB))->isChecked()) << c.ram;
        EXPECT_EQ(in<QLabel>(display(), QStringLiteral("lblDX"))->isVisible(), c.angeboten);
        if (c.angeboten) {
            EXPECT_TRUE(in<QRadioButton>(display(), QStringLiteral("optDX_1"))->isChecked());
            // Micro-volt values corrected by the channels at 200 V and 10 V.
            ASSERT_TRUE(waitUntil([&]() { return wertGezeigt(); }));
            // The raw reply is that of the worked example, where both channels at 10 V gave 38 and
            // 18 µV.
            EXPECT_EQ(wert(4)->text(), QStringLiteral("56 µV"));
            EXPECT_EQ(wert(7)->text(), QStringLiteral("34 µV"));
            saveArtifact(display(), QStringLiteral("sentune-messdisplay-dualix"));
        }
        klick(display(), "btnCancel");
        // The window has to go before this round's sim does, and the next round needs one that
        // identifies its own sensor.
        win.reset();
    }
}

TEST_F(MessungTest, TableValuesSurviveLoadAndTransferUnchanged) {
    SimCableSensor sim;
    verbinde(sim);
    KonsFak_Clear();
    // Empty and filled rows take turns, so a row that slips by one place would change the file.
    for (int row = 1; row <= 30; ++row)
        KonsFakDaten.KonsFak_Tab.setze(row, row % 2 ? KonsFakLeer : 100000);
    // Close to the lower end of 32 bits, to show that the number goes through the box text and
    // back without loss.
    KonsFakDaten.KonsFak_Tab.setze(KF_Kanal1_Offset, -2147483647);
    ASSERT_TRUE(Schreibe_KonsFak(3512, ordner, false));
    const QByteArray vorher = inhalt();
    serviceModus();
    klick(win.get(), "btnKalibri");
    ASSERT_TRUE(kalib());
    // An empty row appears in its box as 999999.
    EXPECT_EQ(kalib()->box(3)->text(), QStringLiteral("999999"));
    EXPECT_EQ(kalib()->box(4)->text(), QStringLiteral("100000"));
    // With the table in memory emptied, the values written by "btnOK" can only come from the
    // boxes.
    KonsFak_Clear();
    klick(kalib(), "btnOK");
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(inhalt(), vorher);

    // The up/down buttons: a loaded number outside their range never jumps
    // into it, and a step from inside never leaves it.
    KalibBox *f = kalib()->kalibBox(4);  // factor: 1, 0..9999
    // 100000 already lies above 9999, so up does nothing, while down still takes one step towards
    // the range.
    QTest::mouseClick(f->up(), Qt::LeftButton);
    EXPECT_EQ(f->edit()->text(), QStringLiteral("100000"));
    QTest::mouseClick(f->down(), Qt::LeftButton);
    EXPECT_EQ(f->edit()->text(), QStringLiteral("99999"));
    KalibBox *o = kalib()->kalibBox(2);  // offset: 5, -2000..2000
    o->edit()->setText(QStringLiteral("1998"));
    // 1998 + 5 would be 2003, so the step ends at the limit of 2000. The next step down counts
    // from there.
    QTest::mouseClick(o->up(), Qt::LeftButton);
    EXPECT_EQ(o->edit()->text(), QStringLiteral("2000"));
    QTest::mouseClick(o->up(), Qt::LeftButton);
    EXPECT_EQ(o->edit()->text(), QStringLiteral("2000"));
    QTest::mouseClick(o->down(), Qt::LeftButton);
    EXPECT_EQ(o->edit()->text(), QStringLiteral("1995"));

    // Box texts: a decimal comma ends the number, an empty box is 0, a number
    // beyond 32 bits is refused.
    kalib()->box(1)->setText(QStringLiteral("12,5"));
    kalib()->box(2)->clear();
    klick(kalib(), "btnOK");
    ASSERT_EQ(Lese_KonsFak(3512, ordner, true), KonsFakLesen::Gelesen);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(1), 12);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(2), 0);
    const QByteArray gut = inhalt();
    // 3000000000 is above 2147483647. One bad box stops the whole write, so the file keeps its old
    // content.
    kalib()->box(5)->setText(QStringLiteral("3000000000"));
    klick(kalib(), "btnOK");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("3000000000")));
    EXPECT_EQ(inhalt(), gut);
}

TEST_F(MessungTest, FailedWriteAndTableOfAnotherSensorAreReported) {
    SimCableSensor sim;
    verbinde(sim);
    schreibeDatei(3512);
    const QByteArray vorher = inhalt();
    serviceModus();
    klick(win.get(), "btnKalibri");
    ASSERT_TRUE(kalib());
    kalib()->box(1)->setText(QStringLiteral("-40"));
    {
        // The folder is writable again at the closing brace, which the file changes further down
        // rely on.
        testsupport::ScopedReadOnlyFolder schutz(ordner);
        // Called directly rather than clicked, because the return value is part of what is
        // checked.
        EXPECT_FALSE(kalib()->btnOK_Click());
    }
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.last().title, QStringLiteral("Dateifehler"));
    EXPECT_EQ(inhalt(), vorher);
    kalib()->close();

    // A file naming another serial: the boxes show the empty table and
    // "Übertragen" leaves the file alone.
    ui.clear();
    KonsFak_Clear();
    ASSERT_TRUE(Schreibe_KonsFak(9999, ordner, false));
    // QFile::rename does not replace an existing file, so the good one has to go first.
    ASSERT_TRUE(QFile::remove(datei()));
    ASSERT_TRUE(QFile::rename(datei(9999), datei()));
    const QByteArray fremd = inhalt();
    klick(win.get(), "btnKalibri");
    ASSERT_TRUE(kalib());
    ASSERT_EQ(ui.messages().size(), 1u) << "the reader's box, once";
    EXPECT_EQ(kalib()->box(1)->text(), QStringLiteral("999999"));
    // Writing the empty table here would destroy the other sensor's data, so the dialog refuses
    // and says so.
    klick(kalib(), "btnOK");
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("nicht übertragen")));
    EXPECT_EQ(inhalt(), fremd);
}

TEST_F(MessungTest, FactorStepAndSecondOpeningOfTheDialog) {
    SimCableSensor sim;
    verbinde(sim);
    schreibeDatei(3512);
    serviceModus();
    klick(win.get(), "btnKalibri");
    ASSERT_TRUE(kalib());
    const QPoint beside = kalib()->pos();
    // Boxes 5 and 11 are the 10 V factors of channels 1 and 2.
    kalib()->box(5)->setText(QStringLiteral("1000"));
    kalib()->box(11)->setText(QStringLiteral("1000"));
    // Channel 1 at 6,49 V in the 10 V range, nothing on channel 2.
    KalibMessung &m = win->state().messung;
    // The values are put in by hand, without the sensor: 5 is both channels at 10 V, and 649001 is
    // 6,49 V.
    m.lMessBereich = 5;
    m.lRohDC1E = 64900;
    m.lRohDC2E = 700;
    m.dMessDC1E = 649001;
    m.dMessDC2E = 0;
    m.dMessMikE = 0;
    // The dialog decides from these values which step to offer: a reading this high offers the
    // factor, not the zero point.
    kalib()->nachMessung(m);
    auto *faktor = in<QPushButton>(kalib(), QStringLiteral("btnFak"));
    EXPECT_TRUE(faktor->isVisible());
    EXPECT_FALSE(in<QPushButton>(kalib(), QStringLiteral("btnKons"))->isVisible());
    QTest::mouseClick(faktor, Qt::LeftButton);
    // The factor grows by 0,2 %, which lifts 6,49 V to about 6,50 V. Channel 2 read 0, so its
    // factor stays and is not marked as calculated.
    EXPECT_EQ(kalib()->box(5)->text(), QStringLiteral("1002"));
    EXPECT_EQ(kalib()->box(11)->text(), QStringLiteral("1000"));
    EXPECT_TRUE(kalib()->berechnet(5));
    EXPECT_FALSE(kalib()->berechnet(11));
    EXPECT_FALSE(faktor->isVisible());
    // Exactly 600000 offers nothing; the button keeps its state.
    m.dMessDC1E = 600000;
    kalib()->nachMessung(m);
    EXPECT_FALSE(faktor->isVisible());

    // A second "Kalibrieren" moves the dialog back; the boxes keep their text.
    Dlg_Kalibrierung *vorher = kalib();
    kalib()->move(beside + QPoint(40, 40));
    klick(win.get(), "btnKalibri");
    // It has to be the same dialog. A new one would load the file again and lose the 1002 that has
    // not been written yet.
    EXPECT_EQ(kalib(), vorher);
    EXPECT_EQ(kalib()->pos(), beside);
    EXPECT_EQ(kalib()->box(5)->text(), QStringLiteral("1002"));
}

}  // namespace
