// The target-number and mobile-number tabs over the phone book and stored
// rows: the lists, the release rules and the numbers recorded.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "programming/tests/PgmFixture.h"
#include "testsupport/QtPrinters.h"

namespace {

// A site with two phone-book rows ("Bereitschaft" comes first).
struct NummernFixture : PgmFixture {
    NummernFixture() {
        // Insertion order and ascending numbers would both put "Zentrale" first, so "Bereitschaft"
        // at index 1 shows that the list follows neither.
        telefonbuch("0171111", "Zentrale");
        telefonbuch("0172222", "Bereitschaft");
    }
};

}  // namespace

TEST(PgmNummern, WithoutAStoredProgramming) {
    NummernFixture f;
    auto dlg = zeige4711(f);
    const Dlg_Pgmieren &d = *dlg;
    for (const QComboBox *c : d.cboGSMZiel) {
        // The empty entry plus the two phone-book rows.
        EXPECT_EQ(c->count(), 3);
        EXPECT_EQ(c->itemText(1), "0172222, Bereitschaft");
        EXPECT_EQ(c->currentText(), "");
        EXPECT_FALSE(c->isEnabled());
    }
    EXPECT_FALSE(d.chkGSMEnabled->isChecked());
    EXPECT_FALSE(d.chkGSM[0]->isChecked());
    EXPECT_FALSE(d.chkGSM[0]->isEnabled());
    EXPECT_TRUE(d.chkGSMAll->isChecked());
    // sichtbar() judges a control on its own page, so false means that the box itself is hidden,
    // not that another tab lies in front. Its tick is set all the same.
    EXPECT_FALSE(sichtbar(d, d.chkGSMInformOffice));
    EXPECT_TRUE(d.chkGSMInformOffice->isChecked());

    EXPECT_TRUE(d.optMobil[0]->isChecked());
    EXPECT_FALSE(d.optMobil[0]->isEnabled());
    EXPECT_FALSE(d.cboGSMMobil[0]->isEnabled());
    EXPECT_EQ(d.cboGSMMobil[0]->count(), 3);
    EXPECT_FALSE(sichtbar(d, d.cboGSMMobil[4]));
    EXPECT_FALSE(sichtbar(d, d.lblMobil[4]));

    // The pick list: the empty entry, then the service centres, Telia
    // (Schweden) before Swisscom.
    ASSERT_EQ(d.cboGSMCenter->count(), 39);
    EXPECT_EQ(d.cboGSMCenter->itemText(0), "");
    EXPECT_TRUE(d.cboGSMCenter->itemText(1).endsWith("D1-Telekom, Deutschland"));
    // findText gives -1 for a missing text. The comparison below fails then too: without Telia it
    // would need Swisscom at index 0, which is the empty entry.
    const int telia = d.cboGSMCenter->findText("Telia, Schweden", Qt::MatchEndsWith);
    const int swisscom = d.cboGSMCenter->findText("Swisscom, Schweiz", Qt::MatchEndsWith);
    EXPECT_EQ(telia + 1, swisscom);
    // section() drops the part before the first ", " and keeps the rest, commas included.
    EXPECT_EQ(d.cboGSMCenter->itemText(39 - 1).section(", ", 1), "Velcom, Weissrussland");
}

TEST(PgmNummern, StoredTargetsAndTheirRelease) {
    NummernFixture f;
    f.programmierung(4711, {{"GSM_Ziel1", "0172222"},
                            {"GSM_Ziel2", "0999"},
                            {"GSM_bSenden2", -1},
                            {"GSM_Ziel3", ""},
                            {"GSM_Service", "41794999000"},
                            {"GSM_bAllOffice", -1}});
    auto dlg = zeige4711(f);
    Dlg_Pgmieren &d = *dlg;
    EXPECT_EQ(d.cboGSMZiel[0]->currentText(), "0172222, Bereitschaft");
    EXPECT_EQ(d.cboGSMZiel[1]->currentText(), "0999");  // not in the book: added bare
    EXPECT_EQ(d.cboGSMZiel[1]->count(), 4);
    EXPECT_TRUE(d.chkGSM[0]->isChecked());
    EXPECT_FALSE(d.chkGSM[1]->isChecked());
    EXPECT_TRUE(d.cboGSMCenter->currentText().endsWith("Swisscom, Schweiz"));
    // The box is the reverse of the stored flag: GSM_bAllOffice = -1 (true) unticks it, and the
    // unticked box is recorded as bAllOffice = true below.
    EXPECT_FALSE(d.chkGSMAll->isChecked());

    // Only the numbers are recorded, and sent while the tab is released.
    d.Kombiniere_GSMNummern();
    const programmierung::ZielNummern &z = d.pendingZiele();
    EXPECT_TRUE(z.fehler.isEmpty());
    // The comment after the comma is cut off, so "0172222, Bereitschaft" is recorded as "0172222";
    // an empty target keeps its place in the array.
    EXPECT_EQ(z.ziel, (std::array<QString, 3>{"0172222", "0999", ""}));
    EXPECT_EQ(z.service, "41794999000");
    EXPECT_TRUE(z.bSenden2);
    EXPECT_TRUE(z.bAllOffice);

    d.chkGSMEnabled->setChecked(true);
    EXPECT_TRUE(d.cboGSMZiel[2]->isEnabled());
    EXPECT_TRUE(d.chkGSM[0]->isEnabled());
    EXPECT_FALSE(d.chkGSM[1]->isEnabled());  // target 3 is empty
    // chkGSM[1] belongs to target 3. Choosing a number enables the box and ticks it; going back to
    // the empty entry undoes both, so no release remains without a number.
    d.cboGSMZiel[2]->setCurrentIndex(2);
    EXPECT_TRUE(d.chkGSM[1]->isEnabled());
    EXPECT_TRUE(d.chkGSM[1]->isChecked());
    d.cboGSMZiel[2]->setCurrentIndex(0);
    EXPECT_FALSE(d.chkGSM[1]->isEnabled());
    EXPECT_FALSE(d.chkGSM[1]->isChecked());

    // A typed service centre in the destination box's notation gives its
    // digits; one that is no number is reported by its field.
    d.cboGSMCenter->setEditText("+41 79 499 9000");
    d.Kombiniere_GSMNummern();
    EXPECT_EQ(d.pendingZiele().service, "41794999000");
    d.cboGSMCenter->setEditText("SMSC?");
    // The returned text is empty even though the input is refused. The error stands only in
    // pendingZiele().fehler, so a caller has to look there.
    EXPECT_EQ(d.Kombiniere_GSMNummern(), "");
    EXPECT_EQ(d.pendingZiele().fehler, QStringList{"SMSC :"});
}

TEST(PgmNummern, StoredMobilesAndTheHiddenFifth) {
    NummernFixture f;
    f.programmierung(4711, {{"GSM_Mobil1", "0171111"},
                            {"GSM_Mobil2", "0176 55"},
                            {"GSM_Mobil5", "0555"},
                            {"GSM_bAllMobil", 0}});
    auto dlg = zeige4711(f);
    Dlg_Pgmieren &d = *dlg;
    // GSM_bAllMobil = 0 selects the second option, yet the number fields stay locked because the
    // tab is not released.
    EXPECT_TRUE(d.optMobil[1]->isChecked());
    EXPECT_FALSE(d.cboGSMMobil[0]->isEnabled());
    EXPECT_EQ(d.cboGSMMobil[0]->currentText(), "0171111, Zentrale");
    EXPECT_EQ(d.cboGSMMobil[4]->currentText(), "0555");
    d.Kombiniere_MobilNummern();
    const programmierung::MobilNummern &m = d.pendingMobile();
    // The blank in "0176 55" is removed. The fifth field holds "0555" but is hidden, and its
    // number is not recorded.
    EXPECT_EQ(m.mobil, (std::array<QString, 5>{"0171111", "017655", "", "", ""}));
    EXPECT_FALSE(m.bAllMobil);

    d.chkMobilEnabled->setChecked(true);
    EXPECT_TRUE(d.cboGSMMobil[0]->isEnabled());
    // The fields need both the tab's release and the second option. Choosing the first locks them
    // again but leaves the second selectable, so the way back stays open.
    d.optMobil[0]->setChecked(true);
    EXPECT_FALSE(d.cboGSMMobil[0]->isEnabled());
    EXPECT_TRUE(d.optMobil[1]->isEnabled());
    d.Kombiniere_MobilNummern();
    EXPECT_TRUE(d.pendingMobile().bAllMobil);
}

TEST(PgmNummern, FetchBoxesAreOneSetting) {
    PgmFixture f;
    auto dlg = zeige4711(f);
    dlg->chkGSMInformOffice->setChecked(false);
    EXPECT_FALSE(dlg->chkMobilInformOffice->isChecked());
    dlg->chkMobilInformOffice->setChecked(true);
    EXPECT_TRUE(dlg->chkGSMInformOffice->isChecked());
    // A new sensor leaves the tick as it is.
    dlg->chkGSMInformOffice->setChecked(false);
    // The box is unticked beforehand because a freshly opened dialog has it ticked; a reset on
    // loading the sensor would show up here.
    dlg->cboSensor->setCurrentIndex(dlg->cboSensor->findData(f.sensor[123]));
    EXPECT_FALSE(dlg->chkGSMInformOffice->isChecked());
}
