/*
 * Checks the programming dialog from opening to closing: the sensor and phone number shown, the
 * lists that follow the main window's tree, the offer to send, and the page in front. PgmFixture
 * supplies the database, the fake main services and the global state. A test sets the selection or
 * the modem's registration first and builds the dialog afterwards, because both are read at
 * construction. The controls are then driven directly and compared with sensorwahl(), the choice
 * the dialog hands out. Each dialog is declared after the services it uses, so it is destroyed
 * before them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include "programming/PgmDaten.h"
#include "programming/tests/PgmFixture.h"
#include "testsupport/Artifacts.h"
#include "testsupport/QtPrinters.h"

namespace {

QStringList texte(const QComboBox *c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

}  // namespace

// Up to four digits are zero-filled to four and get a leading space, so 7 gives " 0007". From five
// digits on the serial stands as it is, up to 2147483647, the largest qint32.
TEST(DlgPgmieren, SerialsShowWithFourDigitsOrInFull) {
    const struct {
        qint32 serial;
        const char *text;
    } cases[] = {{7, " 0007"},   {123, " 0123"},      {4711, " 4711"}, {9999, " 9999"},
                 {12345, "12345"}, {123456, "123456"}, {0, " 0000"},   {2147483647, "2147483647"}};
    for (const auto &c : cases)
        EXPECT_EQ(pgmdaten::serialText(c.serial), QLatin1String(c.text)) << c.serial;
}

TEST(DlgPgmieren, TheSensorIsChosenByItsRowNotByItsText) {
    PgmFixture f;
    auto dlg = f.oeffne();
    // The fixture stores the serials in the order 4711, 123456, 7, 12345, 123; the list sorts them
    // ascending, which puts 123456 at index 4.
    EXPECT_EQ(texte(dlg->cboSensor),
              (QStringList{" 0007", " 0123", " 4711", "12345", "123456"}));
    const int vorher = f.db.count("Sensoren");
    dlg->cboSensor->setCurrentIndex(4);
    EXPECT_EQ(f.db.count("Sensoren"), vorher);  // no row for a serial cut to "23456"
    EXPECT_EQ(dlg->sensorwahl().sensorId, f.sensor[123456]);
    EXPECT_EQ(dlg->sensorwahl().serial, 123456);
    EXPECT_EQ(dlg->txtTelefon->text(), "0171123456");
    EXPECT_EQ(dlg->sensorwahl().telefon, "0171123456");
    EXPECT_EQ(auswahl().SensorID, 0) << "the dialog leaves the selection to the window";
}

TEST(DlgPgmieren, TheCurrentSensorIsPreselectedElseTheFirst) {
    PgmFixture f;
    // aktuell is a Sensoren.ID, not a serial. 0 (nothing selected) and 99999 (no sensor of the
    // fixture) both fall back to the first entry.
    const struct {
        qint32 aktuell;
        const char *gewaehlt;
    } cases[] = {{f.sensor[4711], " 4711"}, {f.sensor[123456], "123456"}, {0, " 0007"},
                 {99999, " 0007"}};
    for (const auto &c : cases) {
        auswahl().SensorID = c.aktuell;
        auto dlg = f.oeffne();
        EXPECT_EQ(dlg->cboSensor->currentText(), QLatin1String(c.gewaehlt)) << c.aktuell;
        // The fixture's phone numbers are 0171 plus the bare serial, so the padding has to go
        // first: " 0007" becomes "7" and gives "01717".
        EXPECT_EQ(dlg->txtTelefon->text(),
                  "0171" + dlg->cboSensor->currentText().trimmed().remove(QRegularExpression("^0+")))
            << c.aktuell;
    }
}

TEST(DlgPgmieren, NoSensorLeavesTheListEmpty) {
    // Set up from single parts because PgmFixture's constructor would add five sensors. With none,
    // the dialog must still open and ask nothing of the main window.
    FixtureDb db;
    testsupport::ScopedFakeMainServices main;
    testsupport::ScopedSelection akt;
    Dlg_Pgmieren dlg(&main);
    EXPECT_EQ(dlg.cboSensor->count(), 0);
    EXPECT_EQ(dlg.sensorwahl().sensorId, 0);
    EXPECT_TRUE(main.calls.empty());
}

TEST(DlgPgmieren, SendingIsOfferedOnlyWhileRegisteredAtOpening) {
    PgmFixture f;
    const struct {
        GsmRegState reg;
        bool senden;
    } cases[] = {{GSM_REG_UNKNOWN, false},
                 {GSM_REG_NOT_REGISTERED, false},
                 {GSM_REG_HOME, true},
                 {GSM_REG_ROAMING, true}};
    for (const auto &c : cases) {
        // RegState refers to the driver's own state, so this assignment reaches the dialog only if
        // it comes before oeffne().
        f.RegState = c.reg;
        auto dlg = f.oeffne();
        EXPECT_EQ(dlg->btnOK->isEnabled(), c.senden) << c.reg;
        // A registration while the dialog is open changes nothing.
        f.RegState = GSM_REG_HOME;
        dlg->cboSensor->setCurrentIndex(1);
        dlg->TabStrip1->setCurrentIndex(2);
        EXPECT_EQ(dlg->btnOK->isEnabled(), c.senden) << c.reg;
    }
}

TEST(DlgPgmieren, ContextCombosMirrorTheTree) {
    PgmFixture f;
    auswahl().SensorID = f.sensor[4711];
    auto dlg = f.oeffne();
    // "Süd" stands only in the fake tree and has no row in the database, so its entry proves that
    // the list comes from the tree.
    EXPECT_EQ(texte(dlg->cboEigentuemer), (QStringList{"Nord", "Süd"}));
    EXPECT_EQ(dlg->cboEigentuemer->currentText(), "Nord");
    EXPECT_EQ(texte(dlg->cboObjekt), QStringList{"Leitung 1"});
    // only the points whose picture shows a sensor
    EXPECT_EQ(texte(dlg->cboMesspunkt), (QStringList{"MP1", "MP2"}));
    EXPECT_EQ(dlg->cboMesspunkt->currentText(), "MP1");
    EXPECT_TRUE(f.main.called(QStringLiteral("fillObjects(%1,1)").arg(f.bereich)));
    EXPECT_TRUE(f.main.called(QStringLiteral("fillPoints(%1,1)").arg(f.objekt)));
    EXPECT_EQ(dlg->sensorwahl().mpId, f.mp1);
    EXPECT_EQ(dlg->sensorwahl().objektId, f.objekt);
    EXPECT_EQ(dlg->sensorwahl().bereichId, f.bereich);
    EXPECT_EQ(dlg->sensorwahl().bereichName, "Nord");

    // Another point loads its sensor and phone.
    dlg->cboMesspunkt->setCurrentIndex(1);
    EXPECT_EQ(dlg->cboSensor->currentText(), "12345");
    EXPECT_EQ(dlg->txtTelefon->text(), "017112345");
    EXPECT_EQ(dlg->sensorwahl().mpId, f.mp2);
    EXPECT_EQ(dlg->sensorwahl().sensorId, f.sensor[12345]);
    EXPECT_EQ(dlg->cboMesspunkt->currentText(), "MP2");

    // A sensor on no point empties the three combos.
    dlg->cboSensor->setCurrentIndex(0);
    EXPECT_EQ(dlg->cboEigentuemer->count() + dlg->cboObjekt->count() + dlg->cboMesspunkt->count(),
              0);
    EXPECT_EQ(dlg->sensorwahl().mpId, 0);
}

TEST(DlgPgmieren, AnOpenObjectIsNotFilledAgain) {
    PgmFixture f;
    // Child 0 of the area is the "Typen" node; child 1 is the object "Leitung 1".
    f.main.tree[QStringLiteral("E%1").arg(f.bereich)][1].expanded = true;
    auswahl().SensorID = f.sensor[12345];
    auto dlg = f.oeffne();
    EXPECT_EQ(f.main.count("fillPoints"), 0);
    EXPECT_EQ(dlg->cboMesspunkt->currentText(), "MP2");
}

TEST(DlgPgmieren, ReportPageCoversTheTabsWhileTicked) {
    PgmFixture f;
    auto dlg = f.oeffne();
    EXPECT_EQ(dlg->Seiten->currentIndex(), 0);
    dlg->TabStrip1->setCurrentIndex(1);
    EXPECT_EQ(dlg->Seiten->currentIndex(), 1);
    dlg->chkOfficeInfo->setChecked(true);
    EXPECT_EQ(dlg->Seiten->currentWidget(), dlg->Picture1[8]);
    // A tab change under the report page is kept, not shown: page 8 stays in front, and unticking
    // brings up page 2 instead of page 1 from before.
    dlg->TabStrip1->setCurrentIndex(2);
    EXPECT_EQ(dlg->Seiten->currentIndex(), 8);
    dlg->chkOfficeInfo->setChecked(false);
    EXPECT_EQ(dlg->Seiten->currentIndex(), 2);
}

TEST(DlgPgmieren, EveryCloseClearsTheOpenFlag) {
    PgmFixture f;
    // After the close box and the cancel button the dialog object still exists when the flag is
    // read, so closing itself must clear it. The third way destroys a shown dialog without closing
    // it first, which leaves the clearing to its destruction.
    for (int weg = 0; weg < 3; ++weg) {
        auto dlg = f.oeffne();
        EXPECT_TRUE(MainFlags.bIsPgmDlg);
        dlg->show();
        if (weg == 0)
            dlg->close();  // the close box
        else if (weg == 1)
            QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        else
            dlg.reset();
        EXPECT_FALSE(MainFlags.bIsPgmDlg) << weg;
    }
}

// Each opening builds a new dialog, which reads the modem's registration
// when it is built.
TEST(DlgPgmieren, EachOpeningReadsTheRegistrationAgain) {
    PgmFixture f;
    {
        Dlg_Pgmieren erster(&f.main, f.main.window());
        EXPECT_EQ(erster.windowTitle(), "Sensor programmieren");
        EXPECT_TRUE(erster.findChild<QPushButton *>("btnOK")->isEnabled());
        erster.reject();
    }
    f.RegState = GSM_REG_NOT_REGISTERED;
    Dlg_Pgmieren zweiter(&f.main, f.main.window());
    EXPECT_FALSE(zweiter.findChild<QPushButton *>("btnOK")->isEnabled());
    EXPECT_TRUE(MainFlags.bIsPgmDlg);
}
