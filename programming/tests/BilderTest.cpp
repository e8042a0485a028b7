/*
 * Puts the programming dialog into chosen states and saves a picture of each for a person to
 * judge. The checks ask only that a picture was saved, so a wrong layout or value does not fail
 * these tests. Both tests fill the site database first, name a sensor in the shared selection and
 * then open the dialog on it. One dialog serves a whole test, so each picture also shows what the
 * steps before it left set.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include "programming/tests/PgmFixture.h"
#include "sitedb/Sensoren.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"

// Pictures of every tab and of the settings-report page, for a person to
// look at: a sensor with a stored programming in diagnosis mode and one in
// normal operation, German locale.
TEST(PgmBilder, EveryTabAndTheReportPage) {
    // Declared before the fixture and the dialog, so it is destroyed after both and the locale
    // holds for their whole life.
    testsupport::ScopedLocale de(QLocale(QLocale::German, QLocale::Germany));
    PgmFixture f;
    Programm.KundenProfil = QStringLiteral("HUV");
    // Flags are stored as -1 for true. Times of day carry the date 1899-12-30, the registration a
    // date in 2000: 20.02. 20:00 to 21.02. 20:00 is a length of 24 h.
    f.programmierung(4711, {{"MR1", 1},
                            {"MR2", 3},
                            {"MZeiten", 2},
                            {"MZeit1", "1899-12-30 07:30:00"},
                            {"MMittel", 4},
                            {"FZeiten", 2},
                            {"FZeit2", "1899-12-30 09:30:00"},
                            {"FZeit3", "1899-12-30 16:30:00"},
                            {"bIsSMSSpare", -1},
                            {"TaktEin", 40},
                            {"TaktAus", 20},
                            {"TaktMode", 2},
                            {"bIsNA", -1},
                            {"RegMode", 1},
                            {"RegKanal", 21},
                            {"RegRate", 10},
                            {"RegDiff", 3},
                            {"RegStart", "2000-02-20 20:00:00"},
                            {"RegEnd", "2000-02-21 20:00:00"},
                            {"GSM_Ziel1", "0171111"},
                            {"GSM_Ziel2", "01765432109"},
                            {"GSM_bSenden2", -1},
                            {"GSM_Service", "491710760000"},
                            {"GSM_Mobil1", "0172222"},
                            {"GSM_bAllMobil", 0}});
    f.telefonbuch("0171111", "Zentrale Leitstelle");
    f.telefonbuch("0172222", "Bereitschaft Süd");
    f.dualix(4711, true);
    f.programmierung(12345, {{"FDiagnose", 2}, {"MZeiten", 3}});
    f.software(4711, "990629:080928");
    auswahl().SensorID = f.sensor[4711];
    auto dlg = f.oeffne();
    // Each dimension is raised on its own: a hint of 600 x 500 would give 640 x 500.
    dlg->resize(dlg->sizeHint().expandedTo(QSize(640, 440)));
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    // Tab indices start at 0, picture names at 1: index 0 is saved as Pgm_Tab1, index 7 as
    // Pgm_Tab8.
    for (int tab = 0; tab < 8; ++tab) {
        dlg->TabStrip1->setCurrentIndex(tab);
        EXPECT_FALSE(testsupport::saveWidgetPng(dlg.get(), QStringLiteral("Pgm_Tab%1").arg(tab + 1))
                         .isEmpty());
    }
    // Ticked only after the first round, so the second shows the number tabs released, in the
    // larger window. Indices 3 to 6 give Pgm_Tab4_1024 to Pgm_Tab7_1024.
    dlg->chkGSMEnabled->setChecked(true);
    dlg->chkMobilEnabled->setChecked(true);
    dlg->resize(1024, 768);
    for (int tab = 3; tab < 7; ++tab) {
        dlg->TabStrip1->setCurrentIndex(tab);
        EXPECT_FALSE(testsupport::saveWidgetPng(dlg.get(), QStringLiteral("Pgm_Tab%1_1024").arg(tab + 1))
                         .isEmpty());
    }
    dlg->chkOfficeInfo->setChecked(true);
    EXPECT_FALSE(testsupport::saveWidgetPng(dlg.get(), "Pgm_OfficeInfo").isEmpty());
    // Taken back so that the pictures below show the tabs again.
    dlg->chkOfficeInfo->setChecked(false);
    // Items are found by the sensor's database id, which f.sensor gives for a serial, not by the
    // serial itself.
    dlg->cboSensor->setCurrentIndex(dlg->cboSensor->findData(f.sensor[12345]));
    for (int tab : {1, 2}) {
        dlg->TabStrip1->setCurrentIndex(tab);
        EXPECT_FALSE(testsupport::saveWidgetPng(dlg.get(), QStringLiteral("Pgm_Diagnose_Tab%1").arg(tab + 1))
                         .isEmpty());
    }
}

// A six-digit add-on sensor without a stored programming, shown after one
// with a programming: the add-on box and the Dualix frame from its own row,
// and a registration over the end of February of a common year.
TEST(PgmBilder, SixDigitAddOnSensorWithoutProgramming) {
    testsupport::ScopedLocale de(QLocale(QLocale::German, QLocale::Germany));
    // Fixes the year the registration runs in: in 2026, 28.02 12:00 plus 24 h ends on 01.03 12:00,
    // in a leap year it would be 29.02.
    testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 1, 10), QTime(10, 0)));
    PgmFixture f;
    Programm.KundenProfil = QStringLiteral("HUV");
    f.programmierung(4711, {{"MR1", 1}, {"TaktMode", 2}});
    f.software(4711, "990629:080928");
    f.software(123456, "990629:080928");
    f.dualix(123456, true);
    auswahl().SensorID = f.sensor[4711];
    auto dlg = f.oeffne();
    dlg->cboSensor->setCurrentIndex(dlg->cboSensor->findData(f.sensor[123456]));
    dlg->chkReg->setChecked(true);
    dlg->txtRegStart[0]->setText("28.02");
    dlg->txtRegStart[1]->setText("12:00");
    dlg->cboRegLength->setCurrentIndex(dlg->cboRegLength->findText("24 h"));
    dlg->resize(1024, 768);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    for (int tab : {0, 3, 4}) {
        dlg->TabStrip1->setCurrentIndex(tab);
        EXPECT_FALSE(testsupport::saveWidgetPng(dlg.get(), QStringLiteral("Pgm_123456_Tab%1").arg(tab + 1))
                         .isEmpty());
    }
}
