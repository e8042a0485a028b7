// The service tab over a temporary Upload folder, and "Senden" clicked in
// the dialog: queued and recorded, or refused with the dialog left open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

#include "gsm/SmsQueue.h"
#include "programming/tests/PgmFixture.h"
#include "sitedb/Sensoren.h"
#include "testsupport/Artifacts.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TempAppDir.h"

namespace {

// The dialog's site with firmware files and battery dates.
struct ServiceFixture : SendeKlickFixture {
    // The search goes by file name, so the content is a mere filler.
    void upload(const QString &datei) { dir.writeFile("Upload/" + datei, "obj"); }
    void battNew(qint32 serial, const QString &datum) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("UPDATE Sensoren SET BattNew = ? WHERE Serial = ?"),
                      {datum, serial});
    }
};

// The result text shows its kind by colour: blue for a file that is not newer, red for none that
// fits.
QColor farbe(const QLabel *l) {
    return l->palette().color(QPalette::WindowText);
}

}  // namespace

TEST(PgmService, FirmwareSearchStates) {
    // The software text is "CPU:date" and a file is named VL, CPU, one character, date, both dates
    // as yyMMdd. Years wrap at the century: 000101 is newer than 991231, and 990708 is older than
    // 070928. An older file still leaves the box usable; only a failed search locks it.
    const struct {
        const char *software;
        QStringList dateien;
        const char *update;
        const char *text;  // first line of the result text
        QColor farbe;      // of a non-empty text
        bool freigabe;
    } faelle[] = {
        {"990629:070928", {"VL990629X080101.obj"}, "080101", "", {}, true},
        {"990629:070928", {"VL990629X990708.obj"}, "990708", "Keine aktuellere Firmware",
         Qt::blue, true},
        {"990629:991231", {"VL990629X000101.obj"}, "000101", "", {}, true},
        {"990629:070928", {"vl990629x080101.OBJ"}, "080101", "", {}, true},
        // The ninth character counts before the date.
        {"990629:070928", {"VL990629B080101.obj", "VL990629C070101.obj"}, "070101",
         "Keine aktuellere Firmware", Qt::blue, true},
        {"990629:070928", {"VL990630X080101.obj"}, "", "Keine passende Firmware", Qt::red, false},
        {"990629:070928", {}, "", "Keine passende Firmware", Qt::red, false},
        // A CPU text that is no six digits searches nothing.
        {"../x:070928", {"VL../x1080101.obj", "VL990629X080101.obj"}, "",
         "Keine passende Firmware", Qt::red, false},
        {"99062*:070928", {"VL990629X080101.obj"}, "", "Keine passende Firmware", Qt::red, false},
    };
    for (const auto &f : faelle) {
        ServiceFixture fx;
        for (const QString &d : f.dateien)
            fx.upload(d);
        fx.software(4711, f.software);
        auto dlg = zeige4711(fx);
        const Dlg_Pgmieren &d = *dlg;
        const QString fall = QString(f.software) + " " + f.dateien.join(',');
        EXPECT_EQ(d.txtServiceUpdate->text(), f.update) << fall.toStdString();
        EXPECT_EQ(d.lblServiceUpdateText->text().section('\n', 0, 0), f.text) << fall.toStdString();
        // An empty text has neither a second line nor a colour worth checking, but the label must
        // still be visible.
        if (*f.text) {
            EXPECT_EQ(d.lblServiceUpdateText->text().section('\n', 1),
                      "im Verzeichnis '\\Upload' gefunden !");
            EXPECT_EQ(farbe(d.lblServiceUpdateText), f.farbe) << fall.toStdString();
        }
        EXPECT_TRUE(sichtbar(d, d.lblServiceUpdateText));
        EXPECT_EQ(d.chkServiceUpdate->isEnabled(), f.freigabe) << fall.toStdString();
        EXPECT_FALSE(d.chkServiceUpdate->isChecked());
        EXPECT_EQ(d.txtServiceCpu->text(), QString(f.software).section(':', 0, 0));
        EXPECT_FALSE(d.txtServiceCpu->isEnabled());  // until the box is ticked
    }
}

TEST(PgmService, VersionsBatteryDateAndTheFixedReceiveNote) {
    ServiceFixture fx;
    fx.upload("VL990629X080101.obj");
    // One day apart, to pin the border: with 050102 the note on fixed receive times is shown, with
    // 050101 it is hidden.
    fx.software(4711, "990629:050102");
    fx.software(12345, "990629:050101");
    fx.battNew(4711, "2026-03-07 00:00:00");
    auto dlg = zeige4711(fx);
    Dlg_Pgmieren &d = *dlg;
    EXPECT_EQ(d.txtServiceBattDate->text(), "07.03.26");
    EXPECT_EQ(d.txtServiceRam->text(), "050102");
    EXPECT_TRUE(sichtbar(d, d.lblGSMFixTimes));
    d.chkServiceUpdate->setChecked(true);
    // The casts give the list one element type, since line edits and labels would not deduce to a
    // common one.
    for (QWidget *w : {static_cast<QWidget *>(d.txtServiceCpu), static_cast<QWidget *>(d.txtServiceUpdate),
                       static_cast<QWidget *>(d.lblServiceUpdate[2])})
        EXPECT_TRUE(w->isEnabled());
    d.chkServiceBatt->setChecked(true);

    // Choosing another sensor must untick both boxes, or a firmware or battery message ticked for
    // the first sensor would be sent to the second. This sensor has no battery date, so the old
    // one has to go as well.
    d.cboSensor->setCurrentIndex(d.cboSensor->findData(fx.sensor[12345]));
    EXPECT_FALSE(sichtbar(d, d.lblGSMFixTimes));
    EXPECT_FALSE(d.chkServiceUpdate->isChecked());
    EXPECT_FALSE(d.chkServiceBatt->isChecked());
    EXPECT_EQ(d.txtServiceBattDate->text(), "");

    // No software text: nothing of the sensor before stays.
    fx.software(7, "");
    fx.software(12345, "990629:050101");
    d.cboSensor->setCurrentIndex(d.cboSensor->findData(fx.sensor[12345]));
    d.cboSensor->setCurrentIndex(d.cboSensor->findData(fx.sensor[7]));
    EXPECT_EQ(d.lblServiceUpdateText->text(), "");
    EXPECT_EQ(d.txtServiceCpu->text(), "");
    EXPECT_EQ(d.txtServiceRam->text(), "");
    EXPECT_EQ(d.txtServiceUpdate->text(), "");
    // An empty software text is not a failed search: there is no red note and the box stays
    // enabled, unlike a CPU text without a matching file.
    EXPECT_TRUE(d.chkServiceUpdate->isEnabled());
}

TEST(PgmService, Picture) {
    // Fixes the language so that the pictures do not depend on the machine's settings.
    testsupport::ScopedLocale de(QLocale(QLocale::German, QLocale::Germany));
    ServiceFixture fx;
    fx.upload("VL990629X990708.obj");
    fx.software(4711, "990629:070928");
    fx.battNew(4711, "2026-12-13 00:00:00");
    auto dlg = zeige4711(fx);
    dlg->TabStrip1->setCurrentIndex(7);
    dlg->chkServiceUpdate->setChecked(true);
    for (const QSize &s : {QSize(640, 440), QSize(1024, 768)}) {
        // The size hint is the lower limit, so the dialog is not squeezed at 640 x 440. The width
        // goes into the file name and keeps the two pictures apart.
        dlg->resize(dlg->sizeHint().expandedTo(s));
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        EXPECT_FALSE(testsupport::saveWidgetPng(dlg.get(), QStringLiteral("Pgm_Service_%1")
                                                               .arg(s.width()))
                         .isEmpty());
    }
}

TEST(PgmSendenKlick, QueuedRecordedAndClosed) {
    ServiceFixture fx;
    // The battery message carries the current day. With the clock held at 13.12.2026 the expected
    // bytes can contain 131226.
    testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    fx.software(4711, "990629:080928");
    // An older row for the same sensor. The count of 1 at the end therefore means replaced, not
    // added.
    fx.programmierung(4711, {{"TaktEin", 57}, {"TaktAus", 3}});
    fx.dualix(4711, true);
    auto dlg = zeige4711(fx);
    Dlg_Pgmieren &d = *dlg;
    d.chkServiceBatt->setChecked(true);
    d.udLA[0]->setValue(3);
    d.btnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(fx.ui.messageTexts().isEmpty()) << fx.ui.messageTexts().join('|').toStdString();
    // Battery, steps and main message, in that order. Slots start at 1, and each record begins
    // with the phone number shown in the dialog.
    ASSERT_EQ(GSM_SendQueueCount(), 3);
    EXPECT_TRUE(GSM_SendSlot(1).contains("0702F80000000000131226B4"));
    // Three steps up and none down are sent as 03 and 00.
    EXPECT_EQ(GSM_SendSlot(2), "01714711,015545020127010300D20D00");
    EXPECT_TRUE(GSM_SendSlot(3).startsWith("01714711,0142850000" "14" "00"))
        << GSM_SendSlot(3).toStdString();
    EXPECT_EQ(fx.vlPgm(4711), 1);
    // Closing after a successful sending also has to refresh the main window and release the flag
    // that marks the dialog as open.
    EXPECT_TRUE(fx.main.called("refreshData()"));
    EXPECT_FALSE(MainFlags.bIsPgmDlg);
}

TEST(PgmSendenKlick, RefusedStaysOpenAndQueuesNothing) {
    const struct {
        const char *fall;
        void (*aendere)(Dlg_Pgmieren &);
        const char *steht;
    } faelle[] = {
        {"no phone", [](Dlg_Pgmieren &d) { d.txtTelefon->clear(); }, "Telefonnummer"},
        {"target no number",
         [](Dlg_Pgmieren &d) {
             // The tab has to be released first, as a number on a locked one is not checked and
             // the sending would go through.
             d.chkGSMEnabled->setChecked(true);
             d.cboGSMCenter->setEditText("SMSC?");
         },
         "\"GSM\""},
    };
    for (const auto &f : faelle) {
        ServiceFixture fx;
        auto dlg = zeige4711(fx);
        // Shown before the click, because isVisible() would be false for a dialog that was never
        // opened and could not tell "left open" from "closed".
        dlg->show();
        f.aendere(*dlg);
        dlg->btnOK->click();
        EXPECT_TRUE(dlg->isVisible()) << f.fall;
        EXPECT_EQ(GSM_SendQueueCount(), 0) << f.fall;
        EXPECT_EQ(fx.vlPgm(4711), 0) << f.fall;
        // Exactly one message box: the first refusal ends the attempt.
        ASSERT_EQ(fx.ui.messageTexts().size(), 1) << f.fall;
        EXPECT_TRUE(fx.ui.messageTexts()[0].contains(f.steht))
            << fx.ui.messageTexts()[0].toStdString();
        // The dialog is still open, so its flag must stay set, in contrast to the successful case
        // above.
        EXPECT_TRUE(MainFlags.bIsPgmDlg);
    }
}

TEST(PgmSendenKlick, SettingsReportOnly) {
    ServiceFixture fx;
    auto dlg = zeige4711(fx);
    dlg->chkOfficeInfo->setChecked(true);
    // Ticked as well, to show that the report displaces the battery message in the dialog too. The
    // dialog closes as accepted although no row is written.
    dlg->chkServiceBatt->setChecked(true);
    dlg->btnOK->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_EQ(GSM_SendSlot(1), "01714711,0155450101180101E40D00");
    EXPECT_EQ(fx.vlPgm(4711), 0);
}
