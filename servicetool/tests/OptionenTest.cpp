// The options dialog: the cells of its resets, the clock commands, the
// serial number and the battery date as pure functions, and the dialog over
// the cable against a simulated sensor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <functional>

#include "calibration/Kalibrierung.h"
#include "servicetool/Dlg_Optionen.h"
#include "servicetool/Optionen.h"
#include "servicetool/SensorCells.h"
#include "servicetool/tests/SentuneFixture.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedNow.h"

namespace {

using namespace optionen;
using namespace sentunetest;

// Writes a cell list as the text commands that go over the cable, such as "EW0110:00", so a list
// from the pure functions can be compared directly with the log of the simulated sensor.
QStringList befehle(const QList<param::Zelle> &zellen) {
    QStringList out;
    for (const param::Zelle &z : zellen)
        out << QStringLiteral("EW") + cellAddressHex(z.adresse) + QLatin1Char(':') +
                   cellByteHex(z.wert);
    return out;
}

// 1 March 2015 is a Sunday, which tests the upper end of the weekday numbers, and its one-digit
// day, month, minute and second test the leading zeros.
const QDateTime kSonntag(QDate(2015, 3, 1), QTime(14, 5, 9));

// The lists are compared with their order, so a rearranged reset fails here. The battery date goes
// out as decimal digits in hex form: 25 November 2015 becomes the bytes 25, 11 and 15, not 19, 0B
// and 0F.
TEST(Optionen, ResetsWriteTheirCellsInOrder) {
    EXPECT_EQ(befehle(fehlerReset()),
              (QStringList{"EW0110:00", "EW0111:00", "EW0113:00", "EW0114:00", "EW0115:00",
                           "EW0112:00", "EW0270:00"}));
    EXPECT_EQ(befehle(indexReset()),
              (QStringList{"EW02F1:00", "EW02F2:00", "EW02F3:00", "EW02C0:00", "EW02C1:00"}));
    EXPECT_EQ(befehle(verbrauchReset(QDate(2015, 11, 25))),
              (QStringList{"EW02F4:00", "EW02F5:00", "EW02FA:00", "EW02FB:00", "EW02F8:00",
                           "EW02F9:00", "EW02FC:25", "EW02FD:11", "EW02FE:15", "EW011B:00"}));
}

// The first seven commands carry weekday, year, month, day, hour, minute and second, again with
// decimal digits as hex pairs. The weekday runs from Monday as 01 to Sunday as 07, so the day
// after kSonntag starts over at 01.
TEST(Optionen, ClockCommands) {
    EXPECT_EQ(uhrBefehle(kSonntag),
              (QStringList{"MUW27:07", "MUW26:15", "MUW25:03", "MUW24:01", "MUW23:14", "MUW22:05",
                           "MUW21:09", "MUW20:80", "MUW10:DC", "MUW00:00", "MUWF1:00"}));
    EXPECT_EQ(uhrBefehle(kSonntag.addDays(1)).first(), QStringLiteral("MUW27:01"));
}

// Text of one to six decimal digits is filled with zeros on the left and split into pairs: "3500"
// becomes 003500 and so 00 35 00. Signs, blanks, letters and a seventh digit are refused, not cut
// off or skipped.
TEST(Optionen, SerialNumbers) {
    const struct {
        const char *text;
        const char *zellen;  // empty: refused
    } faelle[] = {{"3500", "00 35 00"},
                  {"123456", "12 34 56"},
                  {"003512", "00 35 12"},
                  {"7", "00 00 07"},
                  {"12AB56", ""},
                  {"1234567", ""},
                  {"", ""},
                  {" 3500", ""},
                  {"-12", ""}};
    for (const auto &f : faelle) {
        const auto z = serialZellen(QString::fromLatin1(f.text));
        // A refused text becomes an empty byte array, which equals the empty expectation of its
        // row.
        EXPECT_EQ(z ? z->toHex(' ') : QByteArray(), QByteArray(f.zellen)) << f.text;
    }
    EXPECT_EQ(serialText(0x00, 0x35, 0x12), QStringLiteral("003512"));
}

// Month 0 and day 0 roll back instead of failing: month 0 of 2015 is December 2014, and day 0 of
// March is 28 February. FF FF FF gives 30.11.99, the day that year 00, month 0 and day 0 also
// reach by rolling back.
TEST(Optionen, BatteryDatesAndConsumption) {
    const struct {
        quint8 jahr, monat, tag;
        const char *text;
    } faelle[] = {{0x15, 0x11, 0x05, "05.11.15"}, {0x99, 0x12, 0x31, "31.12.99"},
                  {0x29, 0x01, 0x01, "01.01.29"}, {0x30, 0x01, 0x01, "01.01.30"},
                  {0x15, 0x00, 0x05, "05.12.14"}, {0x15, 0x03, 0x00, "28.02.15"},
                  {0xFF, 0xFF, 0xFF, "30.11.99"}};
    const QDate heute(2026, 6, 1);
    for (const auto &f : faelle)
        EXPECT_EQ(batterieDatum(f.jahr, f.monat, f.tag, heute), QString::fromLatin1(f.text))
            << f.text;
    // The year is read around today: 29 February of "00" is a day in 2000,
    // while in 2080 "00" is 2100, which has none.
    EXPECT_EQ(batterieDatum(0x00, 0x02, 0x29, heute), QStringLiteral("29.02.00"));
    EXPECT_EQ(batterieDatum(0x00, 0x02, 0x29, QDate(2080, 6, 1)), QStringLiteral("01.03.00"));
    QRandomGenerator rng(815);
    // Any three bytes must give a text of the form dd.mm.yy, since the cells of a sensor can hold
    // anything.
    for (int i = 0; i < 2000; ++i) {
        const QString t = batterieDatum(quint8(rng.bounded(256)), quint8(rng.bounded(256)),
                                        quint8(rng.bounded(256)), heute);
        EXPECT_EQ(t.size(), 8) << t.toStdString();
    }
    EXPECT_EQ(mAhText(Berechne_Verbrauch(0x1234, 0, 0)), QStringLiteral("1514 mAh"));
    // The parts are added before the fraction is cut. One count of either kind alone stays below 1
    // mAh and gives 0, while both together reach 1.
    EXPECT_EQ(Berechne_Verbrauch(1, 0, 0), 0);
    EXPECT_EQ(Berechne_Verbrauch(0, 1, 0), 0);
    EXPECT_EQ(Berechne_Verbrauch(1, 1, 0), 1);
}

// A sensor with counters, indexes, consumption and a battery date.
void voreinstellen(SimCableSensor &sim) {
    const struct {
        int adresse;
        int wert;
    } zellen[] = {{0x750, 0x00}, {0x751, 0x35}, {0x752, 0x12}, {0x110, 1},    {0x111, 2},
                  {0x113, 3},    {0x114, 4},    {0x115, 5},    {0x112, 6},    {0x2F1, 0x01},
                  {0x2F2, 0x02}, {0x2F3, 7},    {0x2C0, 0x00}, {0x2C1, 9},    {0x2FA, 0x12},
                  {0x2FB, 0x34}, {0x2F4, 0x00}, {0x2F5, 0x01}, {0x2F8, 0x00}, {0x2F9, 0x00},
                  {0x11B, 0},    {0x2FC, 0x05}, {0x2FD, 0x11}, {0x2FE, 0x15}, {0x131, 200},
                  {0x133, 215}};
    for (const auto &z : zellen)
        sim.setEeprom(z.adresse, quint8(z.wert));
}

class OptionenSimTest : public SentuneMainTest {
protected:
    // Service mode, with or without command mode. Without it, the "Z" the
    // port's opening sends must have come in before the log is cleared, or
    // it lands among the commands the test looks at.
    void bereit(bool kommando) {
        // A failed ASSERT in here leaves only this helper, not the test that called it.
        if (kommando) {
            identify(sim);
        } else {
            setPort(1, sim.slavePath());
            ASSERT_TRUE(startWindow());
            win->show();
            ASSERT_TRUE(sim.waitForCommand("Z", kWaitMs));
        }
        // The double click on the monitor switches to service mode. It goes to the viewport
        // because that is the widget which receives the mouse events of a text edit.
        QTest::mouseDClick(win->monitor()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(win->state().bIsServiceMode);
        sim.clearLog();
    }
    // Clicks "Optionen" and lets `handle` work the loaded dialog; false when
    // the dialog did not show.
    bool optionen(const std::function<void(Dlg_Optionen *)> &handle) {
        return modalBedienen<Dlg_Optionen>("btnOptionen", handle);
    }
    // The writes and clock commands that reached the sensor.
    QStringList schreiben() {
        // Leaves out the reads and the clock query "MUS", which change nothing in the sensor. All
        // other commands stay, in the order they came in, so an unexpected one shows up in the
        // comparison.
        QStringList out;
        for (const QByteArray &c : sim.commands())
            if (!c.startsWith("ER") && c != "MUS")
                out << QString::fromLatin1(c);
        return out;
    }

    SimCableSensor sim;
};

TEST_F(OptionenSimTest, ShowsTheSensorsCounters) {
    voreinstellen(sim);
    bereit(true);
    ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
        EXPECT_EQ(d->txtSerial->text(), QStringLiteral("003512"));
        EXPECT_FALSE(d->serialGeaendert());
        const char *fehler[6] = {"1", "2", "3", "4", "5", "6"};
        // The sixth counter is cell 0x112, which voreinstellen sets to 6, although its address
        // lies between those of the second and the third.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d->lblErr[i]->text(), QString::fromLatin1(fehler[i]));
        EXPECT_EQ(d->lblIndex[0]->text(), QStringLiteral("258"));
        EXPECT_EQ(d->lblIndex[1]->text(), QStringLiteral("7"));
        EXPECT_EQ(d->lblIndex[2]->text(), QStringLiteral("9"));
        EXPECT_EQ(d->lblPwr[0]->text(), QStringLiteral("1514 mAh"));
        EXPECT_EQ(d->lblPwr[1]->text(), QStringLiteral("0 mAh"));
        // The total is computed from the raw counts and not from the labels above: 1514 and 0 are
        // both cut, but their fractions together make one more mAh.
        EXPECT_EQ(d->lblPwr[3]->text(), QStringLiteral("1515 mAh"));
        EXPECT_EQ(d->lblPwr[4]->text(), QStringLiteral("05.11.15"));
        EXPECT_EQ(d->lblRTCFix->text(), QStringLiteral("200"));
        EXPECT_EQ(d->lblRTCKorr->text(), QStringLiteral("215"));
        EXPECT_EQ(d->txtDir->text(), win->state().sKonsfakPfad);
        EXPECT_FALSE(d->chkColorExtra->isChecked());
        for (QPushButton *b : {d->btnErrRst, d->btnIdxRst, d->btnPwrRst, d->btnPCSync})
            EXPECT_TRUE(b->isEnabled());
        saveArtifact(d, QStringLiteral("optionen"));
    }));
    // Opening the dialog only reads.
    EXPECT_TRUE(schreiben().isEmpty());
    EXPECT_FALSE(win->state().bIsButtonActiv);

    // With 1 in this cell the battery label shows "Neu" in place of the date, even though the date
    // cells are still filled. The battery reset writes 0 here, which brings the date back.
    sim.setEeprom(0x11B, 1);
    ASSERT_TRUE(
        optionen([&](Dlg_Optionen *d) { EXPECT_EQ(d->lblPwr[4]->text(), QStringLiteral("Neu")); }));
}

TEST_F(OptionenSimTest, ResetsWriteAtOnce) {
    voreinstellen(sim);
    bereit(true);
    // The battery reset stores the current date, so the clock is held still; otherwise the label
    // and the three date cells would depend on the day of the run.
    testsupport::ScopedNow jetzt(kSonntag);
    // The answers are used up in this order, so they must be queued before the dialog opens: the
    // first click on the battery reset gets No, the second Yes.
    ui.answer(platform::ID_NO).answer(platform::ID_YES);
    ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
        d->btnErrRst->click();
        EXPECT_EQ(d->lblErr[5]->text(), QStringLiteral("0"));
        d->btnIdxRst->click();
        EXPECT_EQ(d->lblIndex[0]->text(), QStringLiteral("0"));
        d->btnPwrRst->click();  // No
        EXPECT_EQ(d->lblPwr[0]->text(), QStringLiteral("1514 mAh"));
        d->btnPwrRst->click();  // Yes
        // After a reset the label is a bare "0", while a count of zero read from the sensor shows
        // as "0 mAh".
        EXPECT_EQ(d->lblPwr[0]->text(), QStringLiteral("0"));
        EXPECT_EQ(d->lblPwr[4]->text(), QStringLiteral("01.03.15"));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    }));
    // Cancel takes nothing back, since each reset was sent at its click. The battery cells appear
    // once, which shows that the answer No wrote nothing.
    EXPECT_EQ(schreiben(), befehle(fehlerReset()) + befehle(indexReset()) +
                               befehle(verbrauchReset(kSonntag.date())));
    // Both messages come from the battery reset; the error and index resets do not ask.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages().front().title, QStringLiteral("Batteriewechsel"));
    EXPECT_EQ(ui.messages().front().text,
              QStringLiteral("Hinweis:\r\nDer Verbrauchszähler sollte nur\r\nzurückgesetzt werden, "
                             "wenn eine\r\nneue Batterie eingesetzt wird.\r\n\nVerbrauchszähler "
                             "wirklich zurücksetzen ?"));
    EXPECT_EQ(sim.eeprom(0x11B), 0);
}

TEST_F(OptionenSimTest, ClockTransferSetsTheSensorClock) {
    bereit(true);
    testsupport::ScopedNow jetzt(kSonntag);
    ASSERT_TRUE(optionen([&](Dlg_Optionen *d) { d->btnPCSync->click(); }));
    // The last command of the transfer is awaited first, so the log is complete when it is
    // compared. DC hex is 220.
    ASSERT_TRUE(sim.waitForCommand("EW0133:DC", kWaitMs));
    EXPECT_EQ(schreiben(), uhrBefehle(kSonntag) + QStringList({"EW0132:00", "EW0133:DC"}));
    // The button only requests the clock query. The next tick sends "MUS", and bWaitMUS drops once
    // the answer has been handled, so the label may be read only after that wait.
    EXPECT_TRUE(win->state().bSendMUS);
    win->tick();
    ASSERT_TRUE(sim.waitForCommand("MUS", kWaitMs));
    ASSERT_TRUE(waitUntil([&] { return !win->state().bWaitMUS; }));
    EXPECT_EQ(child<QLabel>("lblRTC")->text(), QStringLiteral("Vantrel Datum\n01.03.15 14:05"));
}

TEST_F(OptionenSimTest, EditedSerialIsWrittenOnOk) {
    voreinstellen(sim);
    bereit(true);
    // The four rows are a valid number, a refused one, an emptied field and an untouched one. A
    // null text means the field is not edited, which differs from clearing it.
    const struct {
        const char *text;
        QStringList schreibt;
        bool abgelehnt;
    } faelle[] = {{"3500", {"EW0750:00", "EW0751:35", "EW0752:00"}, false},
                  {"12AB56", {}, true},
                  {"", {}, false},
                  {nullptr, {}, false}};
    for (const auto &f : faelle) {
        sim.clearLog();
        ui.clear();
        ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
            if (f.text)
                d->txtSerial->setText(QString::fromLatin1(f.text));
            QTest::mouseClick(d->btnSend, Qt::LeftButton);
            // A refused number keeps the dialog open so that it can be corrected. An emptied field
            // closes it like an unedited one, without a message and without a write.
            EXPECT_EQ(d->isVisible(), f.abgelehnt);
        }));
        if (!f.schreibt.isEmpty()) {
            ASSERT_TRUE(sim.waitForCommand(f.schreibt.last().toLatin1(), kWaitMs));
        }
        EXPECT_EQ(schreiben(), f.schreibt) << (f.text ? f.text : "unedited");
        EXPECT_EQ(ui.messages().size(), f.abgelehnt ? 1u : 0u);
    }
    EXPECT_EQ(sim.eeprom(0x751), 0x35);
}

TEST_F(OptionenSimTest, OutsideCommandModeNothingIsReadOrWritten) {
    voreinstellen(sim);
    bereit(false);
    ASSERT_FALSE(win->state().bIsCommandMode);
    // Without command mode the labels keep their defaults, such as 220 for lblRTCFix, where the
    // sensor would have given 200.
    ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
        EXPECT_EQ(d->lblErr[0]->text(), QStringLiteral("0"));
        EXPECT_EQ(d->lblRTCFix->text(), QStringLiteral("220"));
        EXPECT_TRUE(d->txtSerial->text().isEmpty());
        for (QWidget *w : std::initializer_list<QWidget *>{d->btnErrRst, d->btnIdxRst, d->btnPwrRst,
                                                           d->btnPCSync, d->txtSerial})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // setText also works on a disabled field, so OK meets a changed and valid number here and
        // must still not write it.
        d->txtSerial->setText(QStringLiteral("3500"));
        QTest::mouseClick(d->btnSend, Qt::LeftButton);
    }));
    // The line keeps the order: once a "Z" sent now has come in, so has
    // anything the dialog wrote.
    win->link().sendSingle(QByteArrayLiteral("Z"));
    ASSERT_TRUE(sim.waitForCommand("Z", kWaitMs));
    // The unfiltered log is compared, so this rules out reads as well as writes.
    EXPECT_EQ(sim.commands(), QList<QByteArray>{"Z"});
}

TEST_F(OptionenSimTest, FolderAndMonitorColours) {
    bereit(true);
    const QString vorher = win->state().sKonsfakPfad;
    // The empty second text stands for a cancelled folder choice.
    ui.answerText(QStringLiteral("/srv/konsfak")).answerText(QString());
    ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
        d->btnDir->click();
        EXPECT_EQ(d->txtDir->text(), QStringLiteral("/srv/konsfak"));
        d->btnDir->click();  // cancelled: unchanged
        EXPECT_EQ(d->txtDir->text(), QStringLiteral("/srv/konsfak"));
        EXPECT_EQ(ui.last().title,
                  QStringLiteral("Wählen Sie den aktuellen Ordner für die KonsFak-Dateien."));
        d->chkColorExtra->click();
        EXPECT_TRUE(win->monitorIsBlack());
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    }));
    // The folder is taken over only with OK, while the monitor colour changes at the click and
    // survives Cancel. The next opening therefore finds the box still checked.
    EXPECT_EQ(win->state().sKonsfakPfad, vorher);
    ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
        EXPECT_TRUE(d->chkColorExtra->isChecked());
        d->chkColorExtra->click();
        d->txtDir->setText(QStringLiteral("/srv/neu"));
        QTest::mouseClick(d->btnSend, Qt::LeftButton);
    }));
    EXPECT_FALSE(win->monitorIsBlack());
    EXPECT_EQ(win->state().sKonsfakPfad, QStringLiteral("/srv/neu"));
}

// Random bytes may be no decimal digits, so the checks ask only for texts of the right kind. Cell
// 0x11B is among them, and the battery label may then be "Neu" or a date; it just must not be
// empty.
TEST_F(OptionenSimTest, RandomImagesAndASilentSensor) {
    bereit(true);
    QRandomGenerator rng(2718);
    for (int round = 0; round < 5; ++round) {
        for (int a = 0x110; a < 0x300; ++a)
            sim.setEeprom(a, quint8(rng.bounded(256)));
        for (int a = 0x750; a < 0x753; ++a)
            sim.setEeprom(a, quint8(rng.bounded(256)));
        ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
            EXPECT_FALSE(d->txtSerial->text().isEmpty());
            EXPECT_LE(d->txtSerial->text().size(), 6);
            EXPECT_TRUE(d->lblPwr[3]->text().endsWith(QLatin1String(" mAh")));
            EXPECT_FALSE(d->lblPwr[4]->text().isEmpty());
        }));
    }
    EXPECT_TRUE(ui.messages().empty());
    // A read without answer: one message, the rest is not asked for.
    sim.clearLog();
    // Only one answer is dropped, and it belongs to the first read, the serial number at 0750
    // named in the message. The field then stays empty and locked, so no number can be typed over
    // one that was not read.
    sim.dropAnswers(1);
    ASSERT_TRUE(optionen([&](Dlg_Optionen *d) {
        EXPECT_TRUE(d->txtSerial->text().isEmpty());
        EXPECT_FALSE(d->txtSerial->isEnabled());
    }));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("0750")));
}

}  // namespace
