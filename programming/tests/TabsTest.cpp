/*
 * Checks what the programming dialog shows for sensor 4711 and which time records it builds from
 * that. Each test puts its stored row, firmware and add-on state into a PgmFixture first and then
 * opens the dialog with zeige4711, because the shown state comes from loading. The tests read the
 * widgets directly, and two of them also call Kombiniere_Zeiten, which returns the records and
 * leaves its working result in pendingZeiten. The column flags and the customer profile live
 * outside the dialog, so they too are set before it opens.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>

#include <functional>

#include "programming/tests/PgmFixture.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Sensoren.h"
#include "testsupport/QtPrinters.h"

namespace {

// Asks sichtbar for each measuring-time box, so the result follows the chosen times per day: 4
// with "4x pro Tag", 2 with "2x pro Tag", 0 in diagnosis.
int sichtbareMesszeiten(const Dlg_Pgmieren &d) {
    int n = 0;
    for (const QComboBox *c : d.cboMesszeit)
        n += sichtbar(d, c) ? 1 : 0;
    return n;
}

}  // namespace

TEST(PgmTabs, WithoutAStoredProgrammingEveryTabShowsItsDefaults) {
    PgmFixture f;
    auto dlg = zeige4711(f);
    const Dlg_Pgmieren &d = *dlg;
    EXPECT_TRUE(d.optBereich1[1]->isChecked());
    EXPECT_TRUE(d.optBereich2[1]->isChecked());
    EXPECT_FALSE(d.chkDX->isChecked());
    EXPECT_FALSE(sichtbar(d, d.fraLADX));
    EXPECT_EQ(d.cboMessMode->currentText(), "4x pro Tag");
    EXPECT_EQ(d.cboMessMW->currentText(), "( ohne )");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.cboMesszeit[i]->currentText(), QStringList({"02:00", "08:00", "14:00", "20:00"})[i]);
    EXPECT_EQ(sichtbareMesszeiten(d), 4);
    // The receive count leaves out the first time: "3x pro Tag" goes with four filled boxes, 08:15
    // and three extra ones.
    EXPECT_EQ(d.cboFunkMode->currentText(), "3x pro Tag");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.cboFunk[i]->currentText(), QStringList({"08:15", "10:15", "12:15", "17:15"})[i]);
    EXPECT_TRUE(d.chkFunk->isChecked());
    EXPECT_TRUE(d.optFunk[0]->isChecked());
    EXPECT_TRUE(d.optDiag[3]->isChecked());
    EXPECT_FALSE(d.fraFunk[1]->isEnabled());
    EXPECT_EQ(d.cboMessMW->count(), 5);
    EXPECT_EQ(d.cboMesszeit[0]->count(), 24);
    EXPECT_EQ(d.cboFunk[0]->count(), 24);

    // Times go out one minute early: 02:00 becomes 0159, 20:00 becomes 1959, and FFFF closes each
    // list. The receive times are split over two records, the three extra ones (1014, 1214, 1714)
    // in the second and the first one (0814) alone in the third.
    const QString saetze = dlg->Kombiniere_Zeiten();
    EXPECT_EQ(saetze, QStringLiteral("0A0240000159075913591959FFFF1E0D"
                                     "08025000101412141714FFFF330D"
                                     "040260000814FFFF800D"));
    EXPECT_EQ(dlg->pendingZeiten().mZeiten, 4);
    // The pending result keeps the time as shown, 08:15, not the 0814 that is sent.
    EXPECT_EQ(dlg->pendingZeiten().fZeit[0], "08:15");
}

TEST(PgmTabs, StoredRowsAndFirmwareOverTheDefaults) {
    struct Fall {
        const char *name;
        QVariantMap zeile;  // empty: no VL_PGM row
        const char *software;
        bool mitSpare;  // the database has the bIsSMSSpare column
        // Takes the dialog by mutable reference because a case may also operate it, as "diagnosis
        // 2" does when it switches back to normal operation.
        std::function<void(Dlg_Pgmieren &)> pruefe;
    };
    // The firmware cases sit in pairs directly around a threshold: 010607 and 010608 for the
    // add-on, 070927 and 070928 for the night switch-off, 080927 and 080928 for the SMS box.
    // Moving a threshold means moving both cases of its pair.
    const Fall faelle[] = {
        {"ranges 1 and 3", {{"MR1", 1}, {"MR2", 3}}, "", true,
         [](Dlg_Pgmieren &d) {
             // The stored range counts from 1 and the buttons from 0, so MR1 = 1 is button 0 and
             // MR2 = 3 is button 2.
             EXPECT_TRUE(d.optBereich1[0]->isChecked());
             EXPECT_TRUE(d.optBereich2[2]->isChecked());
         }},
        {"range out of list", {{"MR1", 4}, {"MR2", QVariant()}}, "", true,
         [](Dlg_Pgmieren &d) {
             // A value past the last range and a Null both fall back to button 1, the choice shown
             // without a stored row.
             EXPECT_TRUE(d.optBereich1[1]->isChecked());
             EXPECT_TRUE(d.optBereich2[1]->isChecked());
         }},
        {"below the add-on firmware", {{"MR1", 2}}, "990629:010607", true,
         [](Dlg_Pgmieren &d) {
             EXPECT_FALSE(sichtbar(d, d.chkDX));
             EXPECT_FALSE(sichtbar(d, d.fraDX));
             EXPECT_FALSE(d.chkDX->isChecked());
             EXPECT_FALSE(d.chkNachtabschaltung->isEnabled());
         }},
        {"add-on firmware", {{"MR1", 2}}, "990629:010608", true,
         [](Dlg_Pgmieren &d) {
             EXPECT_TRUE(sichtbar(d, d.chkDX));
             EXPECT_TRUE(sichtbar(d, d.lblDX[3]));
             EXPECT_FALSE(d.chkDX->isChecked());
             EXPECT_TRUE(d.optDX[0]->isChecked());
             // The channel choice is preselected but locked while chkDX is unticked; the firmware
             // alone offers the box without ticking it.
             EXPECT_FALSE(d.optDX[0]->isEnabled());
             EXPECT_FALSE(sichtbar(d, d.fraLADX));
         }},
        {"below the night switch-off", {{"MR1", 2}, {"TaktMode", 2}}, "990629:070927", true,
         [](Dlg_Pgmieren &d) { EXPECT_FALSE(d.chkNachtabschaltung->isEnabled()); }},
        {"night switch-off", {{"MR1", 2}, {"TaktMode", 2}}, "990629:070928", true,
         [](Dlg_Pgmieren &d) { EXPECT_TRUE(d.chkNachtabschaltung->isEnabled()); }},
        {"SMS spare, old firmware", {{"bIsSMSSpare", -1}}, "990629:080927", true,
         [](Dlg_Pgmieren &d) {
             // Old firmware hides the box but the stored -1 is still loaded into it, so the
             // setting is not lost from the dialog's state.
             EXPECT_FALSE(sichtbar(d, d.chkSMSSpare));
             EXPECT_TRUE(d.chkSMSSpare->isChecked());
         }},
        {"SMS spare", {{"bIsSMSSpare", -1}}, "990629:080928", true,
         [](Dlg_Pgmieren &d) {
             EXPECT_TRUE(sichtbar(d, d.chkSMSSpare));
             EXPECT_TRUE(d.chkSMSSpare->isChecked());
             EXPECT_EQ(d.chkSMSSpare->toolTip(),
                       "Vantrel sendet nur noch am Montag, Mittwoch und Freitag");
         }},
        {"SMS spare without the column", {{"bIsSMSSpare", -1}}, "990629:080928", false,
         [](Dlg_Pgmieren &d) {
             // Same row and firmware as the case before; with the column flag off the stored -1 is
             // not taken over and the box stays hidden.
             EXPECT_FALSE(sichtbar(d, d.chkSMSSpare));
             EXPECT_FALSE(d.chkSMSSpare->isChecked());
         }},
        {"stored time not in the list",
         {{"MZeiten", 2}, {"MZeit1", "1899-12-30 07:30:00"}, {"MZeit2", "1899-12-31 00:00:00"},
          {"MMittel", 8}},
         "", true,
         [](Dlg_Pgmieren &d) {
             // 07:30 is not among the 24 entries, so loading adds it to this box and the count
             // becomes 25.
             EXPECT_EQ(d.cboMesszeit[0]->currentText(), "07:30");
             EXPECT_EQ(d.cboMesszeit[0]->count(), 25);
             // The date part does not matter: midnight stored on the following day still reads
             // 00:00.
             EXPECT_EQ(d.cboMesszeit[1]->currentText(), "00:00");
             EXPECT_EQ(d.cboMessMode->currentText(), "2x pro Tag");
             EXPECT_EQ(sichtbareMesszeiten(d), 2);
             EXPECT_EQ(d.cboMessMW->currentText(), "8 Minuten");
         }},
        {"counts out of range", {{"MZeiten", 5}, {"MMittel", 3}, {"FZeiten", 7}}, "", true,
         [](Dlg_Pgmieren &d) {
             EXPECT_EQ(d.cboMessMode->currentText(), "4x pro Tag");
             // An averaging no row names shows as its length.
             EXPECT_EQ(d.cboMessMW->currentText(), "180 s");
             // The two counts fall back differently: MZeiten = 5 gives the default of four, while
             // FZeiten = 7 gives 0 and not the default of 3. The first receive box stays visible
             // even then.
             EXPECT_EQ(d.cboFunkMode->currentText(), "0x pro Tag");
             EXPECT_FALSE(sichtbar(d, d.lblFunk[2]));
             EXPECT_FALSE(sichtbar(d, d.cboFunk[1]));
             EXPECT_TRUE(sichtbar(d, d.cboFunk[0]));
         }},
        {"two extra receive times",
         {{"FZeiten", 2}, {"FZeit2", "1899-12-30 09:30:00"}, {"FZeit3", "1899-12-30 16:30:00"}},
         "", true,
         [](Dlg_Pgmieren &d) {
             // FZeiten = 2 means two times beyond the first, so FZeit2 and FZeit3 fill boxes 1 and
             // 2 and box 3 is hidden.
             EXPECT_EQ(d.cboFunkMode->currentText(), "2x pro Tag");
             EXPECT_EQ(d.cboFunk[1]->currentText(), "09:30");
             EXPECT_EQ(d.cboFunk[2]->currentText(), "16:30");
             EXPECT_TRUE(sichtbar(d, d.cboFunk[2]));
             EXPECT_FALSE(sichtbar(d, d.cboFunk[3]));
             EXPECT_TRUE(sichtbar(d, d.lblFunk[2]));
         }},
        {"weekdays off", {{"FbWorkDay", 0}}, "", true,
         [](Dlg_Pgmieren &d) { EXPECT_FALSE(d.chkFunk->isChecked()); }},
        {"weekdays Null", {{"FbWorkDay", QVariant()}}, "", true,
         [](Dlg_Pgmieren &d) { EXPECT_TRUE(d.chkFunk->isChecked()); }},
        {"diagnosis 2", {{"FDiagnose", 2}, {"FbWorkDay", 0}, {"MZeiten", 2}}, "", true,
         [](Dlg_Pgmieren &d) {
             EXPECT_TRUE(d.optFunk[1]->isChecked());
             EXPECT_TRUE(d.optDiag[1]->isChecked());
             // The stored FbWorkDay = 0 would untick this box in normal operation; diagnosis shows
             // it ticked and locks the receive times.
             EXPECT_TRUE(d.chkFunk->isChecked());
             EXPECT_FALSE(d.cboFunk[0]->isEnabled());
             EXPECT_FALSE(d.cboFunkMode->isEnabled());
             EXPECT_TRUE(d.optDiag[0]->isEnabled());
             // Diagnosis hides the measuring times although the row asks for two, and shows a
             // label and picture in their place. The averaging stays available.
             EXPECT_FALSE(sichtbar(d, d.cboMessMode));
             EXPECT_FALSE(sichtbar(d, d.lblMesszeit[0]));
             EXPECT_EQ(sichtbareMesszeiten(d), 0);
             EXPECT_TRUE(sichtbar(d, d.lblMesszeit[3]));
             EXPECT_TRUE(sichtbar(d, d.imgMesszeit[1]));
             EXPECT_TRUE(sichtbar(d, d.cboMessMW));
             // Back to normal operation with "2x pro Tag": two boxes again.
             d.optFunk[0]->setChecked(true);
             EXPECT_EQ(sichtbareMesszeiten(d), 2);
             EXPECT_TRUE(sichtbar(d, d.cboMessMode));
             EXPECT_FALSE(sichtbar(d, d.lblMesszeit[3]));
             EXPECT_TRUE(d.cboFunk[0]->isEnabled());
         }},
        {"diagnosis out of range", {{"FDiagnose", 6}}, "", true,
         [](Dlg_Pgmieren &d) { EXPECT_TRUE(d.optFunk[0]->isChecked()); }},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        PgmFixture f;
        // The flag is shared by the whole test program, so its old value is put back after each
        // case; otherwise the case without the column would change the tests that run later.
        const bool spalte = DbSpalten.bDBHat_bIsSMSSpare;
        DbSpalten.bDBHat_bIsSMSSpare = fall.mitSpare;
        if (!fall.zeile.isEmpty())
            f.programmierung(4711, fall.zeile);
        f.software(4711, QString::fromLatin1(fall.software));
        auto dlg = zeige4711(f);
        fall.pruefe(*dlg);
        DbSpalten.bDBHat_bIsSMSSpare = spalte;
    }
}

TEST(PgmTabs, AddOnSensorWithChannelBPreset) {
    for (const char *profil : {"", "HUV", "BRAMMEL"}) {
        PgmFixture f;
        Programm.KundenProfil = QLatin1String(profil);
        f.programmierung(4711, {{"DX_bIsDefB", -1}});
        f.software(4711, "990629:080101");
        f.dualix(4711, true);
        auto dlg = zeige4711(f);
        const Dlg_Pgmieren &d = *dlg;
        EXPECT_TRUE(d.chkDX->isChecked()) << profil;
        EXPECT_TRUE(d.optDX[1]->isChecked()) << profil;
        EXPECT_TRUE(d.optDX[1]->isEnabled()) << profil;
        EXPECT_TRUE(sichtbar(d, d.fraLADX)) << profil;
        // The add-on frame appears for each profile tried here, but the command box and its label
        // are expected just where the profile name is non-empty.
        EXPECT_EQ(sichtbar(d, d.cboDX), *profil != 0) << profil;
        EXPECT_EQ(sichtbar(d, d.lblDX[4]), *profil != 0) << profil;
    }
}

TEST(PgmTabs, ThePendingTimesOfTheShownDialog) {
    PgmFixture f;
    f.programmierung(4711, {{"MZeiten", 1},
                            {"MZeit1", "1899-12-30 08:00:00"},
                            {"FZeiten", 0},
                            {"FZeit1", "1899-12-30 08:15:00"}});
    auto dlg = zeige4711(f);
    // With no extra receive times their record is still sent, holding nothing but the closing
    // FFFF.
    EXPECT_EQ(dlg->Kombiniere_Zeiten(),
              QStringLiteral("040240000759FFFF5C0D02025000FFFFAE0D040260000814FFFF800D"));
    // Slots beyond the chosen count stay empty, whatever the hidden boxes hold.
    EXPECT_EQ(dlg->pendingZeiten().mZeit, (std::array<QString, 4>{"08:00", "", "", ""}));
    // A typed time is recorded as entered and sent a minute early; a typed
    // text that is no time is reported by its box.
    dlg->cboMessMode->setCurrentIndex(3);
    // Typed times are brought to two-digit hours, and the minute taken off wraps over midnight:
    // 7:30 is kept as 07:30 and sent as 0729, 0:00 is kept as 00:00 and sent as 2359. Boxes 1 and
    // 2 are untouched and supply 08:00 and 14:00.
    dlg->cboMesszeit[0]->setEditText("7:30");
    dlg->cboMesszeit[3]->setEditText("0:00");
    dlg->Kombiniere_Zeiten();
    EXPECT_EQ(dlg->pendingZeiten().mZeit, (std::array<QString, 4>{"07:30", "08:00", "14:00", "00:00"}));
    EXPECT_TRUE(dlg->pendingZeiten().saetze.startsWith("0A0240000729075913592359FFFF"));
    dlg->cboMesszeit[3]->setEditText("abc");
    // One unreadable time empties the whole result, so no partial set of records comes back; the
    // box at fault is named in fehlerMesszeiten.
    EXPECT_EQ(dlg->Kombiniere_Zeiten(), "");
    EXPECT_EQ(dlg->pendingZeiten().fehlerMesszeiten, QStringList{"4. Messzeit"});
}
