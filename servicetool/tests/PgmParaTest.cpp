/*
 * Drives the parameter dialog along its whole path: read the sensor's cells, fill the controls,
 * and turn the controls back into an ordered list of writes. The first group works on an in-memory
 * cell store that logs each command as text, and the second goes through the main window and a
 * simulated sensor on the cable. A typical case fills the 2008 image, opens the dialog for a
 * program date, works some controls, transfers and compares the logged commands. The program date
 * decides which cells are read and which controls are offered, so one image gives different
 * results by date. On the cable that date comes from the sensor's version, which has to be set
 * before it is identified.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/ui/QtUi.h"
#include "programming/records/tests/RegistrierungsFaelle.h"
#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/Registrierung.h"
#include "servicetool/SensorCells.h"
#include "servicetool/SentuneState.h"
#include "servicetool/tests/PgmParaFixture.h"
#include "servicetool/tests/SentuneFixture.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ModalBox.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"

namespace {

using namespace pgmparatest;

TEST_F(PgmParaTest, ImageOf2008LoadsAndTransfersUnchanged) {
    image2008(cells);
    // The bytes are copied before the dialog opens because the transfer changes `cells` in place.
    const QByteArray before = [&] {
        QByteArray b;
        for (int a = 0; a < MemorySensorCells::EepromSize; ++a)
            b.append(char(cells.eeprom(a)));
        return b;
    }();
    auto d = open(QDate(2008, 3, 1));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(d->optBereich1[1]->isChecked());
    EXPECT_TRUE(d->optBereich2[2]->isChecked());
    EXPECT_TRUE(d->chkDX->isChecked());
    EXPECT_TRUE(d->optDX[1]->isChecked());
    EXPECT_TRUE(d->optTakt[2]->isChecked());
    EXPECT_TRUE(d->chkNachtabschaltung->isChecked());
    EXPECT_TRUE(d->chkNachtabschaltung->isEnabled());
    EXPECT_EQ(d->cboTakt->currentText(), QStringLiteral("12 / 3"));
    EXPECT_EQ(d->cboMessMW->currentText(), QStringLiteral("4 Minuten"));
    EXPECT_EQ(d->cboMessMode->currentText(), QStringLiteral("2x pro Tag"));
    EXPECT_EQ(d->cboMesszeit[0]->currentText(), QStringLiteral("08:00"));
    EXPECT_EQ(d->cboMesszeit[1]->currentText(), QStringLiteral("12:00"));
    // isHidden tells whether the widget itself was hidden, so it can be asked before the dialog is
    // shown; isVisible would be false for all children until then. Two measurements a day use
    // boxes 0 and 1 and hide box 2.
    EXPECT_FALSE(d->cboMesszeit[1]->isHidden());
    EXPECT_TRUE(d->cboMesszeit[2]->isHidden());
    EXPECT_TRUE(d->optFunk[0]->isChecked());
    EXPECT_TRUE(d->chkFunk->isChecked());
    EXPECT_EQ(d->cboFunk[0]->currentText(), QStringLiteral("08:15"));
    EXPECT_EQ(d->cboFunkMode->currentText(), QStringLiteral("2x pro Tag"));
    // The second radio time is expected in box 2, so the indexes here do not run like those of
    // cboMesszeit, where the second time is in box 1.
    EXPECT_EQ(d->cboFunk[2]->currentText(), QStringLiteral("12:15"));
    EXPECT_TRUE(d->cboFunk[3]->isHidden());
    EXPECT_FALSE(d->lblGSMFixTimes->isHidden());
    EXPECT_TRUE(d->chkGSMInformOffice->isChecked());
    EXPECT_TRUE(d->chkMobilInformOffice->isChecked());

    const char *names[4] = {"pgmpara_messbereiche", "pgmpara_messzeiten", "pgmpara_funkzeiten",
                            "pgmpara_taktmodus"};
    d->show();
    // The names are in the order of the tabs, since `i` picks both.
    for (int i = 0; i < 4; ++i) {
        d->TabStrip1->setCurrentIndex(i);
        testsupport::saveWidgetPng(d.get(), QString::fromLatin1(names[i]));
    }
    transfer(*d);
    EXPECT_EQ(writes(cells), golden2008());
    // An unchanged transfer may rewrite cells but must leave their values alone. The one exception
    // is 0x118, which ends at 1 whatever it held before.
    for (int a = 0; a < MemorySensorCells::EepromSize; ++a)
        EXPECT_EQ(cells.eeprom(a), a == 0x118 ? 1 : quint8(before.at(a))) << std::hex << a;
    EXPECT_TRUE(Sentune.bWaitMUS);
    EXPECT_TRUE(Sentune.bSendMUS);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PgmParaTest, ProgramBeforeJune2001LeavesDualixAlone) {
    image2008(cells);
    auto d = open(QDate(2001, 6, 7));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(cells.log.contains(QStringLiteral("ER0126")));
    EXPECT_FALSE(cells.log.contains(QStringLiteral("ER012A")));
    EXPECT_TRUE(cells.log.contains(QStringLiteral("ER0122")));
    EXPECT_TRUE(d->chkDX->isHidden());
    EXPECT_TRUE(d->fraDX->isHidden());
    EXPECT_TRUE(d->lblGSMFixTimes->isHidden());
    // Mode from 0x122; the night switch-off needs newer programs.
    EXPECT_TRUE(d->optTakt[2]->isChecked());
    EXPECT_FALSE(d->chkNachtabschaltung->isEnabled());
    transfer(*d);
    // Cells that this program is not asked for are still written, in their off state: 0x126, 0x12A
    // and RAM 0x180 at 00 and RAM 0x182 at 01. The Dualix settings of the image are thus not
    // carried over.
    const QStringList w = writes(cells);
    for (const char *e : {"EW0126:00", "EW012A:00", "MW0180:00", "MW0182:01"})
        EXPECT_TRUE(w.contains(QString::fromLatin1(e))) << e;
}

TEST_F(PgmParaTest, ProgramOf2005ShowsFixedReceptionLabel) {
    image2008(cells);
    // The unchanged image selects option 2, so finding option 1 below shows that for this program
    // the mode comes from 0x122.
    put(cells, 0x122, {0x01});
    auto d = open(QDate(2005, 3, 3));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(d->chkDX->isHidden());
    EXPECT_FALSE(d->lblGSMFixTimes->isHidden());
    EXPECT_TRUE(d->optTakt[1]->isChecked());
    EXPECT_FALSE(d->chkNachtabschaltung->isEnabled());
    EXPECT_FALSE(d->chkNachtabschaltung->isChecked());
    d->show();
    d->TabStrip1->setCurrentIndex(3);
    d->optTakt[2]->click();
    ASSERT_TRUE(d->optTakt[2]->isChecked());
    EXPECT_FALSE(d->chkNachtabschaltung->isEnabled());
    EXPECT_TRUE(d->optTakt[2]->toolTip().contains(QStringLiteral("neuer Firmware")));
}

TEST_F(PgmParaTest, NightSwitchOffFromNovember2007On) {
    image2008(cells);
    // Loading on option 1 gives the click on option 2 something to change; a radio button that is
    // already checked emits no toggle.
    put(cells, 0x12C, {0x01});
    auto d = open(QDate(2007, 11, 1));
    ASSERT_TRUE(loaded);
    d->show();
    d->TabStrip1->setCurrentIndex(3);
    d->optTakt[2]->click();
    ASSERT_TRUE(d->optTakt[2]->isChecked());
    ASSERT_TRUE(d->chkNachtabschaltung->isEnabled());
    d->chkNachtabschaltung->click();
    EXPECT_EQ(d->optTakt[2]->toolTip(), QStringLiteral("Relais taktet ständig"));
    transfer(*d);
    EXPECT_TRUE(writes(cells).contains(QStringLiteral("EW012B:11")));
}

TEST_F(PgmParaTest, DiagnosticModeClearsCell116First) {
    image2008(cells);
    // 0x0E and 0x06 lead to the same diagnostic option: the load accepts 0E, but the transfer
    // writes 06. An untouched dialog therefore need not put back the byte it read.
    put(cells, 0x120, {0x0E});
    auto d = open(QDate(2008, 3, 1));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(d->optFunk[1]->isChecked());
    EXPECT_TRUE(d->optDiag[4]->isChecked());
    EXPECT_EQ(d->optDiag[4]->text(), QStringLiteral("alle 120 Min messen/senden"));
    EXPECT_TRUE(d->cboMessMode->isHidden());
    EXPECT_FALSE(d->lblMesszeit[3]->isHidden());
    for (QComboBox *c : d->cboMesszeit)
        EXPECT_TRUE(c->isHidden());
    transfer(*d);
    const QStringList w = writes(cells);
    ASSERT_GE(w.size(), 3);
    // Position matters here: 0x116 has to be zeroed directly before the mode goes to 0x120, both
    // right after the first write. The size check above makes sure these entries exist.
    EXPECT_EQ(w.mid(1, 2), (QStringList{"EW0116:00", "EW0120:06"}));
}

TEST_F(PgmParaTest, BackToNormalModeShowsTheMeasuringTimesAgain) {
    image2008(cells);
    put(cells, 0x120, {0x05});
    auto d = open(QDate(2008, 3, 1));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(d->optDiag[3]->isChecked());
    d->show();
    d->TabStrip1->setCurrentIndex(2);
    // Leaving the diagnostic mode must not simply show all the time boxes. The image still says
    // twice a day, so box 1 comes back and box 2 stays hidden.
    d->optFunk[0]->click();
    EXPECT_FALSE(d->cboMesszeit[1]->isHidden());
    EXPECT_TRUE(d->cboMesszeit[2]->isHidden());
    EXPECT_FALSE(d->cboMessMode->isHidden());
}

TEST_F(PgmParaTest, TimeOnePastTheHourSurvivesLoadAndTransfer) {
    image2008(cells);
    // Three times of two bytes, hour then minute, in decimal digits; FF FF is an unused one, which
    // leaves two a day. A stored time is one minute before the shown one: 08 00 appears as 08:01
    // and must go back as 08 00. For 13 59 the subtraction crosses the hour, so the hour byte has
    // to return as 13, not 14.
    put(cells, 0x240, {0x08, 0x00, 0x13, 0x59, 0xFF, 0xFF});
    auto d = open(QDate(2008, 3, 1));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(d->cboMessMode->currentText(), QStringLiteral("2x pro Tag"));
    EXPECT_EQ(d->cboMesszeit[0]->currentText(), QStringLiteral("08:01"));
    transfer(*d);
    const QStringList w = writes(cells);
    EXPECT_TRUE(w.contains(QStringLiteral("EW0241:00")));
    EXPECT_TRUE(w.contains(QStringLiteral("EW0242:13")));
}

TEST_F(PgmParaTest, BadTextsAreRefusedAndNothingIsWritten) {
    // abc, 12-3 and 8.15 fail on their form. 24:00, 0 / 5 and 40 / 30 have the right form and must
    // be refused for their values.
    const struct {
        int field;  // 0 measuring time, 1 clocking, 2 radio time
        const char *text;
    } cases[] = {{0, "abc"}, {0, "24:00"}, {1, "0 / 5"}, {1, "40 / 30"}, {1, "12-3"}, {2, "8.15"}};
    for (const auto &c : cases) {
        image2008(cells);
        auto d = open(QDate(2008, 3, 1));
        ASSERT_TRUE(loaded);
        QComboBox *box = c.field == 0   ? d->cboMesszeit[0]
                         : c.field == 1 ? d->cboTakt
                                        : d->cboFunk[0];
        box->setEditText(QString::fromLatin1(c.text));
        // Messages pile up over the rounds of the loop, so each round counts from here and expects
        // exactly one more.
        const size_t shown = ui.messages().size();
        transfer(*d);
        // Not a single write is allowed, so all fields have to be checked before the first cell
        // goes out. Otherwise a bad radio time would leave the sensor with half of the new
        // settings.
        EXPECT_TRUE(writes(cells).isEmpty()) << c.text;
        EXPECT_EQ(ui.messages().size(), shown + 1) << c.text;
        EXPECT_TRUE(d->isVisible()) << c.text;
    }
}

TEST_F(PgmParaTest, TypedShortHourIsStoredAsTyped) {
    image2008(cells);
    auto d = open(QDate(2008, 3, 1));
    // The hour may lack its leading zero. 7:30 less the one minute is 07:29, written as the bytes
    // 07 and 29.
    d->cboMesszeit[0]->setEditText(QStringLiteral("7:30"));
    transfer(*d);
    const QStringList w = writes(cells);
    EXPECT_TRUE(w.contains(QStringLiteral("EW0240:07")));
    EXPECT_TRUE(w.contains(QStringLiteral("EW0241:29")));
}

TEST_F(PgmParaTest, ReadWithoutAnswerStopsTheLoading) {
    image2008(cells);
    // A read of a silent cell is logged but gives no value, which the dialog has to tell apart
    // from any byte, FF included.
    cells.silent.insert(0x123);
    auto d = open(QDate(2008, 3, 1));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(d->fehlendeZelle(), 0x123);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("0123")));
    EXPECT_FALSE(d->btnOK->isEnabled());
    // Nothing after the silent cell was asked for.
    EXPECT_EQ(cells.log.last(), QStringLiteral("ER0123"));
    // Even when a transfer is tried after the failed load, nothing may go out, because the
    // controls do not reflect the sensor.
    transfer(*d);
    EXPECT_TRUE(writes(cells).isEmpty());
    d->close();
    EXPECT_TRUE(Sentune.bWaitMUS);
}

TEST_F(PgmParaTest, CancelAndCloseWriteNothingAndAskForTheClock) {
    for (int how = 0; how < 2; ++how) {
        // Clears the flags left by the round before, so that each way of leaving has to set them
        // itself.
        Sentune.reset();
        image2008(cells);
        auto d = open(QDate(2008, 3, 1));
        // Drops the reads made while loading; whatever is in the log afterwards was caused by
        // leaving the dialog.
        cells.log.clear();
        d->show();
        if (how == 0)
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        else
            d->close();
        EXPECT_TRUE(cells.log.isEmpty());
        EXPECT_TRUE(Sentune.bWaitMUS);
        EXPECT_TRUE(Sentune.bSendMUS);
    }
}

// The number a written image holds from `adresse` on, checked for a valid
// encoding: a count of at most 15 digits, digit nibbles, the pad F after an
// odd count and the end marker.
void pruefeNummer(const QMap<int, quint8> &zellen, int adresse, bool mobil) {
    SCOPED_TRACE(adresse);
    // A failed ASSERT leaves only this helper, so the caller goes on with the next number.
    ASSERT_TRUE(zellen.contains(adresse));
    const quint8 kopf = zellen.value(adresse);
    const int ende = mobil ? 2 : 1;
    // FF in the head means no number, and the end markers follow one more FF. That makes three FF
    // in all for an ordinary number and four for a mobile one. The default 0 in the lookup makes a
    // cell that was never written fail.
    if (kopf == 0xFF) {
        for (int k = 1; k <= 1 + ende; ++k)
            EXPECT_EQ(zellen.value(adresse + k, 0), 0xFF);
        return;
    }
    // The low four bits count the digits. An ordinary number may also have bit 0x10 set, a mobile
    // number may not. Example: 1B 01 71 23 45 67 8F FF is an ordinary number with that bit and 11
    // digits.
    EXPECT_EQ(kopf & (mobil ? 0xF0 : 0xE0), 0);
    const int n = kopf & 0x0F;
    for (int i = 0; i < n; ++i) {
        // Two digits share a byte, the earlier one in the high half, so digit i is in byte i / 2
        // after the head.
        const quint8 b = zellen.value(adresse + 1 + i / 2);
        EXPECT_LE(i % 2 ? (b & 15) : (b >> 4), 9);
    }
    // With 11 digits the last one fills the high half of byte 6 after the head, and the low half
    // has to be F. An even count ends on a full byte and has no pad.
    if (n % 2) {
        EXPECT_EQ(zellen.value(adresse + 1 + n / 2) & 15, 15);
    }
    // (n + 1) / 2 is the number of digit bytes, rounded up: 11 digits take 6, so the end marker is
    // expected 7 cells after the head. A mobile number has two such markers.
    for (int k = 0; k < ende; ++k)
        EXPECT_EQ(zellen.value(adresse + 1 + (n + 1) / 2 + k), 0xFF);
}

TEST_F(PgmParaTest, RandomImagesLoadAndTransferOnlyValidCells) {
    // The fixed seed gives the same images in each run, so a failing round can be repeated.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 150; ++round) {
        MemorySensorCells random;
        for (int a = 0x110; a < 0x3B0; ++a)
            random.setEeprom(a, static_cast<quint8>(rng.bounded(256)));
        Dlg_PgmPara d(random, QDate(2008, 3, 1));
        // Any byte counts as an answer, however senseless, so loading must succeed with random
        // contents too.
        ASSERT_TRUE(d.laden());
        // Switched on whatever the image says, because the plan has to contain the phone numbers
        // checked at the end.
        d.chkGSMEnabled->setChecked(true);
        const auto plan = d.transferPlan();
        // No plan means the dialog refused the loaded values, which is a permitted outcome; only
        // plans that would really be sent are examined.
        if (!plan)
            continue;
        QByteArray aus, zeiten;
        QMap<int, quint8> zellen;
        for (const auto &s : *plan) {
            // RAM and EEPROM addresses are separate spaces, so RAM steps stay out of the map and
            // cannot pass for an EEPROM cell.
            if (!s.ram)
                zellen.insert(s.adresse, s.wert);
            if (s.adresse >= 0x200 && s.adresse < 0x220)
                aus.append(char(s.wert));
            // True when both halves are decimal digits: 0x59 passes, 0x5A does not.
            const bool bcd = (s.wert >> 4) <= 9 && (s.wert & 15) <= 9;
            if (s.adresse == 0x120) {
                EXPECT_TRUE(s.wert == 8 || param::diagOption(s.wert) >= 0);
            } else if ((s.adresse >= 0x240 && s.adresse < 0x270) ||
                       (s.adresse >= 0x2C5 && s.adresse <= 0x2CC)) {
                // FF marks an unused entry; anything else has to read as two decimal digits.
                EXPECT_TRUE(s.wert == 0xFF || bcd);
            } else if (s.adresse == 0x2CD) {
                EXPECT_GE(param::regRateOption(s.wert), 0);
            } else if (s.adresse == 0x2C3) {
                EXPECT_LT(s.wert, 30);
            }
        }
        // The bytes are gathered in plan order. They have to fit the 32 cells from 0x200 and
        // finish with FF.
        EXPECT_LE(aus.size(), 32);
        EXPECT_EQ(quint8(aus.back()), 0xFF);
        for (int a : {0x310, 0x320, 0x330, 0x340})
            pruefeNummer(zellen, a, false);
        for (int m = 0; m < 5; ++m)
            pruefeNummer(zellen, 0x360 + 16 * m, true);
    }
}

// Works the dialog as a user does, from the button of the main window. The writes thus pass
// through the real sending code and arrive at the simulated sensor, not in a cell store in memory.
class PgmParaSimTest : public sentunetest::SentuneMainTest {
protected:
    // Clicks "Modus", lets `check` look at the loaded dialog, clicks
    // "Übertragen" and returns the writes that reached the sensor.
    QStringList modusUebertragen(testsupport::SimCableSensor &sim,
                                 const std::function<void(Dlg_PgmPara *)> &check,
                                 const QByteArray &letzte = "EW0119:00") {
        // Without this the wait below could be met by the last write of an earlier transfer, and
        // the identification queries would be among the results.
        sim.clearLog();
        const bool seen = modalBedienen<Dlg_PgmPara>("btnModus", [&](Dlg_PgmPara *d) {
            check(d);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        });
        // Also catches a dialog that never opened, in which case neither `check` nor the click has
        // run.
        EXPECT_TRUE(seen);
        // The last writes may still be on the line.
        EXPECT_TRUE(sim.waitForCommand(letzte, sentunetest::kWaitMs));
        // Reads are left out, so the list holds the writes in the order of arrival. `letzte` has
        // to name the final write of the transfer; with any other text the list may be cut short
        // or the wait runs to its limit.
        QStringList w;
        for (const QByteArray &c : sim.commands())
            if (!c.startsWith("ER"))
                w << QString::fromLatin1(c);
        return w;
    }
};

TEST_F(PgmParaSimTest, ModusLoadsFromTheSensorAndTransfersInOrder) {
    testsupport::SimCableSensor sim;
    // Day, month and two-digit year. The identification turns this into the program date that the
    // dialog works with, here 1 March 2008.
    sim.setRamVersion("01.03.08");
    image2008(sim);
    const QByteArray before = sim.eepromImage();
    identify(sim);
    ASSERT_EQ(win->state().dProgrammDatum, QDate(2008, 3, 1));
    const QStringList w = modusUebertragen(sim, [](Dlg_PgmPara *d) {
        EXPECT_EQ(d->cboTakt->currentText(), QStringLiteral("12 / 3"));
        EXPECT_EQ(d->cboMessMode->currentText(), QStringLiteral("2x pro Tag"));
        EXPECT_TRUE(d->optBereich2[2]->isChecked());
        EXPECT_TRUE(d->chkNachtabschaltung->isChecked());
    });
    // Joined into one string, so that order and completeness are compared together and a failure
    // prints both sequences in full.
    EXPECT_EQ(w.join(QLatin1Char(' ')).toStdString(),
              golden2008().join(QLatin1Char(' ')).toStdString());
    const QByteArray after = sim.eepromImage();
    for (int a = 0; a < after.size(); ++a)
        EXPECT_EQ(quint8(after.at(a)), a == 0x118 ? 1 : quint8(before.at(a))) << std::hex << a;
    EXPECT_TRUE(win->state().bWaitMUS);
    EXPECT_FALSE(win->state().bIsButtonActiv);
}

TEST_F(PgmParaSimTest, EveryStepOfTheTransferInOrder) {
    testsupport::SimCableSensor sim;
    sim.setRamVersion("01.03.08");
    image2008(sim);
    nummern(sim);
    // From 0x2C5 on the start and the end are day, month, hour and minute in decimal digits: 20.02
    // 19:59 and 20.02 20:10. The start is stored a minute early, so it means 20:00 and the length
    // shows as 10 min, not 11.
    put(sim, 0x2C2, {1, 0, 0xFF, 0x20, 0x02, 0x19, 0x59, 0x20, 0x02, 0x20, 0x10, 0x02, 0x01});
    identify(sim);
    const QStringList w = modusUebertragen(
        sim,
        [](Dlg_PgmPara *d) {
            EXPECT_EQ(d->cboRegLength->currentText(), QStringLiteral("10 min"));
            d->TabStrip1->setCurrentIndex(5);
            // The image has GSM off. This click turns it on, which adds the phone number cells and
            // changes the final write to EW0119:01.
            d->chkGSMEnabled->click();
        },
        "EW0119:01");
    QStringList golden = golden2008Zeiten();
    // Appends one write for each byte at rising addresses: 0x2C5 with 20 and 02 gives EW02C5:20
    // and EW02C6:02. The hex digits come out in lower case, hence toUpper.
    const auto zelle = [&golden](int adresse, std::initializer_list<int> bytes) {
        for (int b : bytes)
            golden << QStringLiteral("EW%1:%2")
                          .arg(adresse++, 4, 16, QLatin1Char('0'))
                          .arg(b, 2, 16, QLatin1Char('0'))
                          .toUpper();
    };
    zelle(0x11A, {0x01});
    zelle(0x310, {0xFF, 0xFF, 0xFF});
    zelle(0x320, {0x0A, 0x01, 0x71, 0x23, 0x45, 0x67, 0xFF});
    zelle(0x330, {0x1B, 0x01, 0x71, 0x23, 0x45, 0x67, 0x8F, 0xFF});
    zelle(0x340, {0x01, 0x5F, 0xFF});
    zelle(0x2C2, {0x01});
    zelle(0x117, {0x00});
    zelle(0x2C3, {0x00});
    zelle(0x2C5, {0x20, 0x02, 0x19, 0x59, 0x20, 0x02, 0x20, 0x10, 0x02, 0x01});
    // 0x118 is set after the registration and before the mobile numbers; 0x119 closes the
    // transfer.
    zelle(0x118, {0x01});
    zelle(0x360, {0x0B, 0x01, 0x71, 0x23, 0x45, 0x67, 0x8F, 0xFF, 0xFF});
    for (int m : {0x370, 0x380, 0x390})
        zelle(m, {0xFF, 0xFF, 0xFF, 0xFF});
    zelle(0x3A0, {0x02, 0x12, 0xFF, 0xFF});
    zelle(0x119, {0x01});
    EXPECT_EQ(w.join(QLatin1Char(' ')).toStdString(), golden.join(QLatin1Char(' ')).toStdString());
}

TEST_F(PgmParaSimTest, OlderProgramsOverTheCable) {
    const struct {
        const char *version;
        bool dualix;
        bool fixTimes;
    } cases[] = {{"07.06.01", false, false}, {"15.06.05", true, true}};
    for (const auto &c : cases) {
        testsupport::SimCableSensor sim;
        sim.setRamVersion(c.version);
        image2008(sim);
        sim.setEeprom(0x122, 0x01);  // older programs keep the mode here
        identify(sim);
        const QStringList w = modusUebertragen(sim, [&](Dlg_PgmPara *d) {
            EXPECT_EQ(d->chkDX->isHidden(), !c.dualix) << c.version;
            EXPECT_EQ(d->lblGSMFixTimes->isHidden(), !c.fixTimes) << c.version;
            EXPECT_TRUE(d->optTakt[1]->isChecked()) << c.version;
            EXPECT_FALSE(d->chkNachtabschaltung->isEnabled()) << c.version;
        });
        // Looks at the commands themselves, since a hidden control alone would not prove that the
        // cell was left unread.
        bool dualixRead = false;
        for (const auto &e : sim.log())
            dualixRead |= e.command == "ER0126";
        EXPECT_EQ(dualixRead, c.dualix) << c.version;
        // The four Dualix writes are expected at places 7 to 10. RAM 0x182 is the opposite of RAM
        // 0x180: 00 with Dualix, 01 without.
        const QStringList dx = w.mid(7, 4);
        EXPECT_EQ(dx, c.dualix ? QStringList({"EW0126:01", "EW012A:01", "MW0180:01", "MW0182:00"})
                               : QStringList({"EW0126:00", "EW012A:00", "MW0180:00", "MW0182:01"}))
            << c.version;
        // The mode goes to both 0x122 and 0x12C, although these programs load it from 0x122. 0x12B
        // is 00, as the night switch-off is not available.
        EXPECT_EQ(w.mid(2, 3), QStringList({"EW0122:01", "EW012C:01", "EW012B:00"})) << c.version;
        // The window outlives the loop body but talks to this round's sensor, so it has to go
        // before `sim` does.
        win.reset();
    }
}

// The registration starts the main program refuses (its shared cases) are
// refused on "Übertragen" with its message, and the dialog stays open with
// the text as typed and no end shown; nothing reaches the sensor. 29 February of a leap year
// goes out, a minute early, with the end shown.
TEST_F(PgmParaSimTest, RegistrationStartsTheMainProgramRefuses) {
    const testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    testsupport::SimCableSensor sim;
    sim.setRamVersion("01.03.08");
    image2008(sim);
    identify(sim);
    const QByteArray vorher = sim.eepromImage();
    // The typed start has no year, so today's date decides whether 29.02 exists. The clock is
    // therefore set for each case.
    testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
    sim.clearLog();
    ASSERT_TRUE(modalBedienen<Dlg_PgmPara>("btnModus", [&](Dlg_PgmPara *d) {
        d->chkReg->click();
        // All cases run in the same open dialog, which also shows that it stays usable after each
        // refusal.
        for (const regfaelle::Abgelehnt &a : regfaelle::kAbgelehnt) {
            SCOPED_TRACE(regfaelle::name(a));
            jetzt.set(QDateTime(a.heute, QTime(10, 0)));
            d->txtRegStart[0]->setText(QLatin1String(a.startDatum));
            d->txtRegStart[1]->setText(QLatin1String(a.startZeit));
            EXPECT_EQ(d->txtRegEnd[0]->text(), "");
            EXPECT_EQ(d->txtRegEnd[1]->text(), "");
            const size_t gezeigt = ui.messages().size();
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(ui.messages().size(), gezeigt + 1);
            EXPECT_EQ(ui.messages().back().text, QString::fromUtf8(regfaelle::kStartAbgelehnt));
            EXPECT_EQ(d->txtRegStart[0]->text(), QLatin1String(a.startDatum));
            EXPECT_EQ(d->txtRegStart[1]->text(), QLatin1String(a.startZeit));
        }
        // As the user sees it: 29.02 in a common year on the tab, the
        // message over it.
        jetzt.set(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
        d->TabStrip1->setCurrentIndex(4);
        d->txtRegStart[0]->setText(QStringLiteral("29.02"));
        d->txtRegStart[1]->setText(QStringLiteral("10:00"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        testsupport::saveWidgetPng(d, QStringLiteral("pgmpara_registrierung_abgelehnt"));
        // The fake user interface only recorded the message. It is shown again through the real
        // one to get a picture of the box.
        const testsupport::UiCall meldung = ui.messages().back();
        QString bild;
        // Has to be in place before msgBox, which blocks until the box is closed; the Return key
        // sent here closes it.
        testsupport::BeiMeldung bei([&](QMessageBox *box) {
            bild = testsupport::saveWidgetPng(
                box, QStringLiteral("pgmpara_registrierung_abgelehnt_box"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        platform::QtUi(d).msgBox(meldung.text, meldung.style, meldung.title);
        // Stays empty if the handler never ran or no picture was saved.
        EXPECT_FALSE(bild.isEmpty());
    }));
    // A read after the dialog: everything sent before it has come in.
    ASSERT_TRUE(win->link().EEprom_Read(0x110).has_value());
    for (const QByteArray &c : sim.commands())
        EXPECT_TRUE(c.startsWith("ER")) << c.constData();
    // Not even 0x118 may change, unlike after a completed transfer.
    EXPECT_EQ(sim.eepromImage(), vorher);

    for (const regfaelle::Fall &f : regfaelle::kFaelle) {
        if (qstrcmp(f.startDatum, "29.02") != 0)
            continue;
        SCOPED_TRACE(regfaelle::name(f));
        jetzt.set(QDateTime(f.heute, QTime(10, 0)));
        const QString laenge =
            regfaelle::laengeAus(param::regLaengen(), f.minuten, param::regLaengeMinuten);
        modusUebertragen(sim, [&](Dlg_PgmPara *d) {
            // A completed round leaves 0x2C2 at 1, so the next dialog may open with the
            // registration already on, and a click would switch it off.
            if (!d->chkReg->isChecked())
                d->chkReg->click();
            d->txtRegStart[0]->setText(QLatin1String(f.startDatum));
            d->txtRegStart[1]->setText(QLatin1String(f.startZeit));
            d->cboRegLength->setCurrentIndex(d->cboRegLength->findText(laenge));
        });
        EXPECT_EQ(sim.eeprom(0x2C2), 1);
        EXPECT_EQ(regZellen(sim), regfaelle::gesendet(f));
    }
}

TEST_F(PgmParaSimTest, DroppedReplyStopsTheLoadingAndWritesNothing) {
    testsupport::SimCableSensor sim;
    image2008(sim);
    identify(sim);
    sim.clearLog();
    // Comes after the identification, whose replies are still needed. The lost reply is then that
    // of the dialog's first read, 0x121, as the message shows.
    sim.dropAnswers(1);
    const bool closed = modalBedienen<Dlg_PgmPara>("btnModus", [](Dlg_PgmPara *d) {
        EXPECT_FALSE(d->btnOK->isEnabled());
        // A click on a disabled button does nothing, so the dialog stays open and modalBedienen
        // cancels it.
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(closed);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("0121")));
    EXPECT_TRUE(win->state().bWaitMUS);
    // A read after the dialog: everything sent before it has come in.
    EXPECT_TRUE(win->link().EEprom_Read(0x110).has_value());
    for (const QByteArray &c : sim.commands())
        EXPECT_TRUE(c.startsWith("ER")) << c.constData();
}

}  // namespace
