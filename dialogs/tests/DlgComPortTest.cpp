#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "dialogs/DlgComPort.h"

namespace {

struct Choice {
    qint16 portIn, typIn;    // what the caller puts in
    int clickPort;           // option button to click (0-3), -1 none
    int pickEntry;           // list entry to pick, -1 none
    bool ok;                 // "OK" (true) or "Abbrechen"
    qint16 portOut, typOut;  // what the caller reads back
    int shownPort;           // option button checked on showing, -1 none
    QString shownTyp;        // entry selected on showing
};

class DlgComPortTest : public ::testing::TestWithParam<Choice> {};

TEST_P(DlgComPortTest, ReturnsChoiceOnOkAndKeepsInputOnCancel) {
    const Choice c = GetParam();
    Dlg_ComPort dlg;
    dlg.ComPort = c.portIn;
    dlg.iModemTypNew = c.typIn;
    dlg.show();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dlg.Option1(i)->isChecked(), i == c.shownPort) << "Com " << i + 1;
    EXPECT_EQ(dlg.cboModemTyp()->currentText(), c.shownTyp);

    if (c.clickPort >= 0)
        dlg.Option1(c.clickPort)->click();
    if (c.pickEntry >= 0)
        dlg.cboModemTyp()->setCurrentIndex(c.pickEntry);
    (c.ok ? dlg.btnOK() : dlg.btnCancel())->click();

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(dlg.ComPort, c.portOut);
    EXPECT_EQ(dlg.iModemTypNew, c.typOut);
}

INSTANTIATE_TEST_SUITE_P(Cases, DlgComPortTest,
                         ::testing::Values(
                             // Shown as put in, returned unchanged by "OK".
                             Choice{1, 1, -1, -1, true, 1, 1, 0, "Falcom A1"},
                             Choice{3, 4, -1, -1, true, 3, 4, 2, "Option Globetrotter GPRS"},
                             // The user's choice comes back.
                             Choice{1, 1, 3, 4, true, 4, 5, 0, "Falcom A1"},
                             Choice{4, 5, 1, 2, true, 2, 3, 3, "Option UMTS"},
                             Choice{2, 2, 0, 1, true, 1, 2, 1, "Falcom A2"},
                             // "Abbrechen" leaves what the caller put in, whatever was chosen.
                             Choice{2, 3, 3, 4, false, 2, 3, 1, "Tango"},
                             Choice{2, 9, 0, 2, false, 2, 9, 1, "Falcom A1"},
                             // An unknown type selects the first entry, and "OK" returns 1.
                             Choice{1, 0, -1, -1, true, 1, 1, 0, "Falcom A1"},
                             Choice{1, 9, -1, -1, true, 1, 1, 0, "Falcom A1"},
                             // A port outside 1 to 4 checks no button; "OK" gives port 1.
                             Choice{7, 2, -1, -1, true, 1, 2, -1, "Falcom A2"}));

TEST(DlgComPort, OffersTheFiveModemTypesWithTheirNumbers) {
    Dlg_ComPort dlg;
    dlg.show();
    QComboBox *cbo = dlg.cboModemTyp();
    EXPECT_FALSE(cbo->isEditable());
    const QStringList names = {"Falcom A1", "Falcom A2", "Tango", "Option Globetrotter GPRS",
                               "Option UMTS"};
    ASSERT_EQ(cbo->count(), names.size());
    for (int i = 0; i < cbo->count(); ++i) {
        EXPECT_EQ(cbo->itemText(i), names[i]);
        EXPECT_EQ(cbo->itemData(i).toInt(), i + 1);
    }
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Modemeinstellungen"));
    EXPECT_EQ(dlg.btnCancel()->text(), QStringLiteral("Abbrechen"));
}

TEST(DlgComPort, ShowingAgainReflectsTheCallersNewValues) {
    Dlg_ComPort dlg;
    dlg.ComPort = 2;
    dlg.iModemTypNew = 2;
    dlg.show();
    dlg.btnOK()->click();

    dlg.ComPort = 4;
    dlg.iModemTypNew = 3;
    dlg.show();
    EXPECT_TRUE(dlg.Option1(3)->isChecked());
    EXPECT_EQ(dlg.cboModemTyp()->count(), 5);
    EXPECT_EQ(dlg.cboModemTyp()->currentText(), QStringLiteral("Tango"));
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.ComPort, 4);
    EXPECT_EQ(dlg.iModemTypNew, 3);
}

TEST(DlgComPort, ModalShowingEndsWithTheButton) {
    Dlg_ComPort dlg;
    dlg.ComPort = 1;
    dlg.iModemTypNew = 1;
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.Option1(2)->click();
        dlg.btnOK()->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.ComPort, 3);
}

}  // namespace
