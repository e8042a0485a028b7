// The options dialog driven offscreen: its service-centre list, what OK and
// Cancel write, the browse buttons, its layout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "gsm/GsmDriver.h"
#include "gsm/ServiceCenter.h"
#include "mainwindow/DlgOptionen.h"
#include "platform/ScreenMetrics.h"
#include "platform/UserSettings.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedUserSettings.h"

using mainwindow::Dlg_Optionen;

namespace {

// One dialog per instance, with the settings store and the scripted UI declared before it. Members
// are destroyed in reverse order, so the dialog goes first, while both still exist. The
// service-centre number lives outside the fixture, so it is read before any test changes it and
// put back in the destructor body, which runs before the members go.
struct Optionen {
    testsupport::ScopedUserSettings store;
    testsupport::ScopedFakeUi ui;
    QString smscBefore = GSM_GetSMSC();
    QStringList list = gsm::ServiceCenterListe();
    Dlg_Optionen dlg;

    Optionen() { platform::setTwipsPerPixelOverride(15); }
    ~Optionen() {
        GSM_SetSMSC(smscBefore);
        platform::setTwipsPerPixelOverride(0);
    }
    // The number of list entry `n` (1-based).
    QString number(int n) const { return gsm::ServiceCenterNummer(list.at(n - 1)); }
    // A null `stored` leaves the store untouched, so the dialog meets a missing entry; an empty
    // but non-null string would be written. The driver's number is set in either case and before
    // Form_Load, because the preselected entry depends on it. Dialog members such as sDBDir must
    // also be set before this call to show up in the controls.
    void load(const QString &stored, const QString &driver) {
        if (!stored.isNull())
            platform::SaveSetting(QCoreApplication::applicationName(), "Settings", "SMSC", stored);
        GSM_SetSMSC(driver);
        dlg.Form_Load();
        dlg.show();
    }
    // The store values: Folders in the program's own, Settings where the
    // modem driver reads them.
    QString stored(const char *section, const char *key) const {
        const QString app = QString::fromLatin1(section) == "Folders"
                                ? QStringLiteral("Corvane")
                                : QCoreApplication::applicationName();
        return platform::GetSetting(app, section, key, "<none>");
    }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
};

}  // namespace

// The entry columns are 1-based, `selected` is 0-based: entry 3 gives index 2. A storedEntry of -1
// stores nothing, a driverEntry of -1 gives the driver "123". Case three stores "4999123" and
// hands the driver the same number, so it is appended at index 38 and the count becomes 39. Case
// four stores entry 3 but selects index 0: the driver's number decides the selection, not the
// stored one.
TEST(OptionsDialog, ServiceCentreList) {
    const struct {
        const char *name;
        int storedEntry;  // 0: the text in `storedText`
        const char *storedText;
        int driverEntry;  // 0: the stored text
        int count;
        int selected;  // 0-based
    } cases[] = {
        {"stored entry 3", 3, "", 3, 38, 2},
        {"nothing stored: entry 1", -1, "", 1, 38, 0},
        {"unknown stored number added", 0, "4999123", 0, 39, 38},
        {"driver number in no entry: first", 3, "", -1, 38, 0},
        {"second Cosmote", 12, "", 12, 38, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that an entry appended to one dialog's list can't raise
        // the next case's count.
        Optionen o;
        ASSERT_EQ(o.list.size(), 38);
        // Were these two numbers equal, a search by number could stop at entry 11, and the last
        // case could not expect index 11, which is entry 12.
        EXPECT_NE(o.number(11), o.number(12));
        // The null string for -1 is what makes load() skip the write.
        const QString stored = c.storedEntry > 0    ? o.number(c.storedEntry)
                               : c.storedEntry == 0 ? QString::fromLatin1(c.storedText)
                                                    : QString();
        const QString driver = c.driverEntry > 0    ? o.number(c.driverEntry)
                               : c.driverEntry == 0 ? stored
                                                    : QStringLiteral("123");
        o.load(stored, driver);
        QComboBox *box = o.dlg.cboSMSC();
        EXPECT_EQ(box->count(), c.count);
        EXPECT_EQ(box->currentIndex(), c.selected);
        for (int i = 0; i < 38; ++i)
            EXPECT_EQ(box->itemText(i), o.list.at(i));
        // The appended entry is the bare stored number, behind the 38 listed ones, whose order
        // stays as it was.
        if (c.count == 39)
            EXPECT_EQ(box->itemText(38), stored);
    }
}

TEST(OptionsDialog, OkWritesFolderAndServiceCentreAndClearsTheChartFlags) {
    Optionen o;
    // Both chart flags start as true, so finding them false after OK shows that OK cleared them.
    o.dlg.bGraCursor = true;
    o.dlg.bGraOptimize = true;
    o.dlg.bTabRounded = true;
    o.dlg.bChkStartClrDup = true;
    o.dlg.sDBDir = "/daten/corvane.mdb";
    o.dlg.sKonsfakDir = "/daten/Konsfak";
    o.load(o.number(3), o.number(3));
    EXPECT_TRUE(o.dlg.chkTable(0)->isChecked());
    EXPECT_FALSE(o.dlg.chkTable(1)->isChecked());
    EXPECT_TRUE(o.dlg.chkStartClrDup()->isChecked());
    EXPECT_FALSE(o.dlg.chkStartModemActiv()->isChecked());
    EXPECT_EQ(o.dlg.txtDir(0)->text(), "/daten/corvane.mdb");
    // These two boxes start unchecked, so one click each turns them on; chkTable(0) is left alone
    // and has to keep its flag.
    o.click(o.dlg.chkTable(1));
    o.click(o.dlg.chkStartModemActiv());
    o.click(o.dlg.btnOK());
    EXPECT_TRUE(o.dlg.bIsChangedAnyOptions);
    EXPECT_FALSE(o.dlg.bGraCursor);
    EXPECT_FALSE(o.dlg.bGraOptimize);
    EXPECT_TRUE(o.dlg.bTabRounded && o.dlg.bTabOnOffColor && o.dlg.bChkStartModemActiv);
    EXPECT_FALSE(o.dlg.bTabAlternate);
    EXPECT_EQ(o.stored("Folders", "Konsfak"), "/daten/Konsfak");
    EXPECT_EQ(o.stored("Settings", "SMSC"), o.number(3));
    EXPECT_EQ(GSM_GetSMSC(), o.number(3));
    EXPECT_FALSE(o.dlg.isVisible());
}

TEST(OptionsDialog, ATypedNumberWithoutCommaIsStoredAsTyped) {
    Optionen o;
    o.load(o.number(1), o.number(1));
    o.dlg.cboSMSC()->setFocus();
    // Without the selection the typed digits would be inserted into the text of entry 1 instead of
    // replacing it.
    o.dlg.cboSMSC()->lineEdit()->selectAll();
    QTest::keyClicks(o.dlg.cboSMSC()->lineEdit(), "4917200000");
    o.click(o.dlg.btnOK());
    EXPECT_EQ(o.stored("Settings", "SMSC"), "4917200000");
    EXPECT_EQ(GSM_GetSMSC(), "4917200000");
    // The typed number reaches the store and the driver but is not added to the list.
    EXPECT_EQ(o.dlg.cboSMSC()->count(), 38);
}

TEST(OptionsDialog, CancelAndTheCloseBoxWriteNothing) {
    for (bool closeBox : {false, true}) {
        Optionen o;
        // Nothing is stored beforehand, so any number found afterwards would have been written by
        // the dialog.
        o.load(QString(), o.number(1));
        // Both edits give the dialog something to discard; otherwise unchanged values would prove
        // little.
        o.click(o.dlg.chkTable(2));
        o.dlg.txtDir(1)->setText("/anders");
        if (closeBox)
            o.dlg.close();
        else
            o.click(o.dlg.btnCancel());
        EXPECT_FALSE(o.dlg.bIsChangedAnyOptions);
        EXPECT_FALSE(o.dlg.bTabAlternate);
        EXPECT_EQ(o.stored("Folders", "Konsfak"), "<none>");
        EXPECT_EQ(o.stored("Settings", "SMSC"), "<none>");
        EXPECT_FALSE(o.dlg.isVisible());
    }
}

TEST(OptionsDialog, BrowseButtons) {
    Optionen o;
    o.dlg.sDBDir = "/alt/corvane.mdb";
    o.dlg.sKonsfakDir = "/alt/Konsfak";
    o.load(QString(), QString());
    // Cancelled or empty folder results keep the text; a folder replaces it.
    o.ui.answerText(QString()).answerText("/neu/Konsfak");
    o.click(o.dlg.btnDir(1));
    EXPECT_EQ(o.dlg.txtDir(1)->text(), "/alt/Konsfak");
    // The focus moves to OK even when the folder choice was cancelled.
    EXPECT_EQ(o.dlg.focusWidget(), o.dlg.btnOK());
    o.click(o.dlg.btnDir(1));
    EXPECT_EQ(o.dlg.txtDir(1)->text(), "/neu/Konsfak");
    // Both clicks are logged, the cancelled one too. The assert stops the test before calls[0] is
    // read from a list of the wrong length.
    ASSERT_EQ(o.ui.calls.size(), 2u);
    EXPECT_EQ(o.ui.calls[0].title, "Wählen Sie den aktuellen Ordner für die KonsFak-Dateien.");

    // The database file: cancel keeps the text, a chosen file replaces it.
    o.ui.clear();
    o.ui.answerText(QString());
    o.click(o.dlg.btnDir(0));
    EXPECT_EQ(o.dlg.txtDir(0)->text(), "/alt/corvane.mdb");
    ASSERT_EQ(o.ui.calls.size(), 1u);
    EXPECT_EQ(o.ui.calls[0].kind, testsupport::UiCall::OpenFile);
    EXPECT_EQ(o.ui.calls[0].title, "Corvane Datenbank suchen");
    EXPECT_EQ(o.ui.calls[0].arg, "Corvane Datenbanken (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*");
    // The file dialog starts from the path now shown in the text field.
    EXPECT_EQ(o.ui.calls[0].start, "/alt/corvane.mdb");
}

TEST(OptionsDialog, LayoutAndPicture) {
    Optionen o;
    o.dlg.sDBDir = "/home/betrieb/Corvane/Datenbank/corvane.mdb";
    o.dlg.sKonsfakDir = "/home/betrieb/Corvane/Konsfak";
    o.dlg.bTabRounded = true;
    o.dlg.bChkStartClrDup = true;
    o.load(QString(), o.number(3));
    // Sizes, positions and the picture are taken only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o.dlg));
    EXPECT_EQ(o.dlg.windowTitle(), "Optionen");
    // The pixel size holds for the 15 twips per pixel set by the fixture, whatever the screen's
    // own resolution.
    EXPECT_EQ(o.dlg.size(), QSize(364, 343));
    const char *frames[] = {"Tabelle", "Programmstart", "Verzeichnisse ", "GSM"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(o.dlg.frmOpt(i)->title(), frames[i]);
    // "Tabelle" and "Programmstart" side by side, the others below over the width.
    EXPECT_EQ(o.dlg.frmOpt(0)->y(), o.dlg.frmOpt(1)->y());
    EXPECT_LT(o.dlg.frmOpt(0)->x(), o.dlg.frmOpt(1)->x());
    // bottom() is the last row inside the frame, so a greater y means that the frames don't
    // overlap.
    EXPECT_GT(o.dlg.frmOpt(2)->y(), o.dlg.frmOpt(0)->geometry().bottom());
    EXPECT_GT(o.dlg.frmOpt(3)->y(), o.dlg.frmOpt(2)->geometry().bottom());
    EXPECT_TRUE(o.dlg.btnOK()->isDefault());
    EXPECT_EQ(o.dlg.btnCancel()->text(), "Abbrechen");
    EXPECT_TRUE(o.dlg.cboSMSC()->isEditable());
    EXPECT_FALSE(testsupport::saveWidgetPng(&o.dlg, "mainwindow-options-dialog").isEmpty());
}
