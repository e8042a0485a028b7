// The relay-cycling and registration tabs over stored rows: what they show,
// their interlocks and the records they give.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

#include "programming/records/tests/SatzTeile.h"
#include "programming/tests/PgmFixture.h"
#include "sitedb/Sensoren.h"
#include "testsupport/LogCapture.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedNow.h"

namespace {

// Tooltip of the mode 2 button while the firmware has no night switch-off; with newer firmware the
// text ends after "ständig".
const QString kDauerLang = QStringLiteral(
    "Relais taktet ständig, Nachtabschaltung nur bei Vantrel Geräten mit aktueller Firmware "
    "möglich");

}  // namespace

TEST(PgmTaktReg, WithoutAStoredProgramming) {
    PgmFixture f;
    // The clock is fixed before the dialog opens because the default registration start is taken
    // from it: 09:38 goes back to the five-minute mark 09:35, and the default length of 5 min puts
    // the end at 09:40.
    testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 3, 14), QTime(9, 38)));
    auto dlg = zeige4711(f);
    const Dlg_Pgmieren &d = *dlg;
    EXPECT_EQ(d.cboTakt->count(), 13);
    EXPECT_EQ(d.cboTakt->currentText(), " 5 / 5");
    EXPECT_TRUE(d.optTakt[1]->isChecked());
    EXPECT_EQ(d.optTakt[1]->text(), "Messtakt                                       B");
    EXPECT_TRUE(sichtbar(d, d.chkTakt7s));
    EXPECT_FALSE(d.chkTakt7s->isChecked());
    EXPECT_TRUE(d.cboTakt->isEnabled());
    EXPECT_FALSE(sichtbar(d, d.fraLADX));

    // Registration is off, yet channel, rate, start and length already hold usable defaults, so
    // ticking chkReg starts from a complete choice.
    EXPECT_FALSE(d.chkReg->isChecked());
    EXPECT_FALSE(d.chkRegSendAgain->isEnabled());
    EXPECT_FALSE(d.fraReg[0]->isEnabled());
    EXPECT_TRUE(d.chkRegK[0]->isChecked());
    EXPECT_TRUE(d.optRZ[1]->isChecked());
    EXPECT_EQ(d.txtRegStart[0]->text(), "14.03");
    EXPECT_EQ(d.txtRegStart[1]->text(), "09:35");
    EXPECT_EQ(d.cboRegLength->currentText(), "  5 min");
    EXPECT_EQ(d.txtRegEnd[1]->text(), "09:40");
    // The 18 lengths are the base that StoredRegistrationLengths counts from when a stored length
    // adds an entry.
    EXPECT_EQ(d.cboRegLength->count(), 18);
    EXPECT_EQ(dlg->geladenerRegMode(), 0);
}

TEST(PgmTaktReg, StoredCycles) {
    struct Fall {
        const char *name;
        QVariantMap zeile;
        const char *software;
        std::function<void(Dlg_Pgmieren &)> pruefe;
    };
    // A stored cycle selects its row if the list has one and is otherwise added, which shows in
    // the count: 13 entries or 14. An off time of 0 is read as 3, so 5 and 0 show as " 5 / 3".
    const Fall faelle[] = {
        {"40/20 selects its row and is sent whole",
         {{"TaktEin", 40}, {"TaktAus", 20}, {"TaktMode", 1}}, "",
         [](Dlg_Pgmieren &d) {
             EXPECT_EQ(d.cboTakt->currentIndex(), 10);
             EXPECT_EQ(d.cboTakt->count(), 13);
             // On and off time make up a full 60 s period, so each list holds a single second
             // before its closing FF: 00 in one, and 20, the off time, in the other.
             EXPECT_EQ(satzteile::daten(d.Kombiniere_Takt()), (QStringList{"00FF", "20FF"}));
             EXPECT_EQ(d.pendingTakt().aus, 20);
         }},
        {"30/10 is added in the list's form", {{"TaktEin", 30}, {"TaktAus", 10}}, "",
         [](Dlg_Pgmieren &d) {
             EXPECT_EQ(d.cboTakt->currentText(), "30 / 10");
             EXPECT_EQ(d.cboTakt->count(), 14);
             EXPECT_TRUE(d.optTakt[0]->isChecked());  // an empty mode is mode 0
             EXPECT_FALSE(d.cboTakt->isEnabled());
         }},
        {"off time 0 reads 3", {{"TaktEin", 5}, {"TaktAus", 0}, {"TaktMode", 2}}, "",
         [](Dlg_Pgmieren &d) { EXPECT_EQ(d.cboTakt->currentText(), " 5 / 3"); }},
        {"shift and mode 3",
         {{"TaktEin", 12}, {"TaktAus", 3}, {"TaktMode", 3}, {"TaktDiff", 7}, {"bIsNA", -1}},
         "990629:080101",
         [](Dlg_Pgmieren &d) {
             // Mode 3 locks the cycle list, its label and the shift box but does not clear them:
             // the tick stays and the pending cycle still carries the 7 s. The night box is locked
             // as well, although this firmware has the feature, because it belongs to mode 2.
             EXPECT_TRUE(d.optTakt[3]->isChecked());
             EXPECT_FALSE(d.cboTakt->isEnabled());
             EXPECT_FALSE(d.lblTakt->isEnabled());
             EXPECT_FALSE(d.chkTakt7s->isEnabled());
             EXPECT_TRUE(d.chkTakt7s->isChecked());
             EXPECT_EQ(d.pendingTakt().diff, 7);
             EXPECT_FALSE(d.chkNachtabschaltung->isEnabled());
         }},
        {"mode 2 before the night firmware", {{"TaktMode", 2}, {"bIsNA", -1}}, "990629:070927",
         [](Dlg_Pgmieren &d) {
             // The firmware decides whether the night box can be operated, not what it shows: the
             // stored -1 still ticks it.
             EXPECT_FALSE(d.chkNachtabschaltung->isEnabled());
             EXPECT_TRUE(d.chkNachtabschaltung->isChecked());
             EXPECT_EQ(d.optTakt[2]->toolTip(), kDauerLang);
         }},
        {"mode 2 with the night firmware", {{"TaktMode", 2}, {"bIsNA", -1}}, "990629:070928",
         [](Dlg_Pgmieren &d) {
             EXPECT_TRUE(d.chkNachtabschaltung->isEnabled());
             EXPECT_TRUE(d.chkNachtabschaltung->isChecked());
             // Another mode clears the night box; mode 2 again offers it.
             d.optTakt[1]->setChecked(true);
             // Leaving mode 2 drops the tick, so a night switch-off cannot stay behind, ticked and
             // locked, under a mode chosen by hand.
             EXPECT_FALSE(d.chkNachtabschaltung->isChecked());
             EXPECT_FALSE(d.chkNachtabschaltung->isEnabled());
             d.optTakt[2]->setChecked(true);
             EXPECT_TRUE(d.chkNachtabschaltung->isEnabled());
             EXPECT_EQ(d.optTakt[2]->toolTip(), "Relais taktet ständig");
         }},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        PgmFixture f;
        f.programmierung(4711, fall.zeile);
        f.software(4711, QString::fromLatin1(fall.software));
        auto dlg = zeige4711(f);
        fall.pruefe(*dlg);
    }
}

TEST(PgmTaktReg, AnUnknownModeShowsMesstaktAndIsLogged) {
    PgmFixture f;
    f.programmierung(4711, {{"TaktMode", 7}});
    // The capture has to exist before the dialog opens, because the unknown mode is logged while
    // the row is loaded.
    testsupport::LogCapture log("corvane.programming");
    auto dlg = zeige4711(f);
    EXPECT_TRUE(dlg->optTakt[1]->isChecked());
    EXPECT_TRUE(log.lines.join('\n').contains("unknown cycle mode"));
}

TEST(PgmTaktReg, DualixFramePerProfile) {
    // The first flag is the input, whether the sensor has the add-on; the other two are the
    // expected visibility of the frame and of the command box. "PIR" shows the frame even without
    // an add-on but not the command box, while "HUV" needs the add-on for both.
    const struct {
        const char *profil;
        bool zusatz, rahmen, befehl;
    } faelle[] = {{"PIR", false, true, false},    {"PIR", true, true, false},
                  {"BRAMMEL", true, true, true}, {"HUV", true, true, true},
                  {"HUV", false, false, false},  {"", false, false, false},
                  {"", true, true, false}};
    for (const auto &fall : faelle) {
        PgmFixture f;
        Programm.KundenProfil = QLatin1String(fall.profil);
        f.programmierung(4711, {{"TaktMode", 1}});
        f.software(4711, "990629:080101");
        f.dualix(4711, fall.zusatz);
        auto dlg = zeige4711(f);
        const Dlg_Pgmieren &d = *dlg;
        const std::string was = std::string(fall.profil) + (fall.zusatz ? " +" : " -");
        EXPECT_EQ(sichtbar(d, d.fraLADX), fall.rahmen) << was;
        EXPECT_EQ(sichtbar(d, d.cboDX), fall.befehl) << was;
        // The spin boxes have the same start value and maximum in each case, whether or not the
        // frame is visible.
        EXPECT_EQ(d.udLA[0]->value(), 0) << was;
        EXPECT_EQ(d.udLA[1]->maximum(), 9) << was;
        EXPECT_EQ(d.cboDX->currentText(), "") << was;
    }
}

TEST(PgmTaktReg, StoredRegistrationLengths) {
    // The length is not stored but comes from end minus start: 10:45 to 12:15 gives "90 min". A
    // length missing from the list is added in minutes and raises the count from 18 to 19, so one
    // hour reads "60 min" and not "1 h", while two hours match the existing "2 h".
    const struct {
        const char *start, *ende, *laenge;
        int eintraege;
    } faelle[] = {{"2000-02-20 20:00:00", "2000-02-20 22:00:00", "2 h", 18},
                  {"2000-02-20 20:00:00", "2000-02-20 20:30:00", "30 min", 19},
                  {"2000-02-20 20:00:00", "2000-02-20 21:00:00", "60 min", 19},
                  {"2000-02-20 10:45:00", "2000-02-20 12:15:00", "90 min", 19},
                  {"2000-02-20 20:00:00", "2000-02-20 20:05:00", "  5 min", 18}};
    for (const auto &fall : faelle) {
        PgmFixture f;
        f.programmierung(4711, {{"RegMode", 1},
                                {"RegKanal", 5},
                                {"RegRate", 4},
                                {"RegDiff", 1},
                                {"RegStart", fall.start},
                                {"RegEnd", fall.ende}});
        auto dlg = zeige4711(f);
        const Dlg_Pgmieren &d = *dlg;
        EXPECT_EQ(d.cboRegLength->currentText(), QLatin1String(fall.laenge)) << fall.ende;
        EXPECT_EQ(d.cboRegLength->count(), fall.eintraege) << fall.ende;
        EXPECT_TRUE(d.chkReg->isChecked());
        // RegKanal is not a bit mask over the box positions: 5 ticks boxes 0 and 1, where such a
        // mask would give 0 and 2. RegRate is not a button index either, as 4 selects button 2.
        EXPECT_TRUE(d.chkRegK[0]->isChecked());
        EXPECT_TRUE(d.chkRegK[1]->isChecked());
        EXPECT_TRUE(d.optRZ[2]->isChecked());
        EXPECT_EQ(d.txtRegDiff->text(), "1");
        EXPECT_EQ(d.txtRegStart[0]->text(), "20.02");
        // After loading the Diff waits for a rate to be clicked; it is sent.
        EXPECT_FALSE(d.txtRegDiff->isEnabled());
    }
}

TEST(PgmTaktReg, RegistrationRecordOfTheShownTab) {
    PgmFixture f;
    f.programmierung(4711, {{"RegMode", 1},
                            {"RegKanal", 1},
                            {"RegRate", 4},
                            {"RegDiff", 0},
                            {"RegStart", "2000-02-20 20:00:00"},
                            {"RegEnd", "2000-02-20 20:05:00"}});
    auto dlg = zeige4711(f);
    EXPECT_EQ(dlg->txtRegEnd[0]->text(), "20.02");
    EXPECT_EQ(dlg->txtRegEnd[1]->text(), "20:05");
    // The start goes out one minute early and the end as entered: 20.02 at 20:00 becomes 20021959,
    // 20.02 at 20:05 becomes 20022005.
    EXPECT_EQ(dlg->Kombiniere_Registrierung(), "0D02C201010000200219592002200504014D0D");
    EXPECT_EQ(dlg->pendingRegistrierung().kanal, 1);
    // A Diff the record cannot hold is reported by its field.
    dlg->txtRegDiff->setText("12");
    // As with the times, an empty result means refusal, and the pending registration names the
    // field by its label.
    EXPECT_EQ(dlg->Kombiniere_Registrierung(), "");
    EXPECT_EQ(dlg->pendingRegistrierung().fehler, "Diff [s] :");
}

TEST(PgmTaktReg, SendAgainAvailableForSensorReportedModes) {
    for (int modus : {0, 1, 2, 4, 6}) {
        PgmFixture f;
        f.programmierung(4711, {{"RegMode", modus}});
        auto dlg = zeige4711(f);
        Dlg_Pgmieren &d = *dlg;
        // Modes 2, 4 and 6 offer sending again but leave chkReg unticked; mode 1 ticks chkReg and
        // does not offer it.
        const bool verfuegbar = modus == 2 || modus == 4 || modus == 6;
        EXPECT_EQ(d.chkRegSendAgain->isEnabled(), verfuegbar) << modus;
        EXPECT_EQ(d.chkReg->isChecked(), modus == 1) << modus;
        if (!verfuegbar)
            continue;
        d.chkRegSendAgain->setChecked(true);
        // The two boxes exclude each other: while sending again is ticked, the registration box is
        // locked, and unticking it releases the lock.
        EXPECT_FALSE(d.chkReg->isEnabled()) << modus;
        d.chkRegSendAgain->setChecked(false);
        EXPECT_TRUE(d.chkReg->isEnabled()) << modus;
    }
}

TEST(PgmTaktReg, MicrophoneAndDiffRules) {
    for (const char *profil : {"", "BRAMMEL"}) {
        PgmFixture f;
        Programm.KundenProfil = QLatin1String(profil);
        auto dlg = zeige4711(f);
        Dlg_Pgmieren &d = *dlg;
        // Registration starts switched off with its first frame disabled, so it is switched on
        // before any enabled state is checked.
        d.chkReg->setChecked(true);
        d.optRZ[1]->setChecked(true);
        d.chkRegK[4]->setChecked(true);
        const bool brammel = *profil != 0;
        // Ticking channel box 4 locks rates 0 and 1 under both profiles. They differ in what
        // happens to a rate 1 already chosen: "BRAMMEL" keeps it selected though locked, the other
        // moves on to rate 2.
        EXPECT_EQ(d.optRZ[1]->isChecked(), brammel) << profil;
        EXPECT_EQ(d.optRZ[2]->isChecked(), !brammel) << profil;
        EXPECT_FALSE(d.optRZ[0]->isEnabled());
        EXPECT_FALSE(d.optRZ[1]->isEnabled());
        // Switching the registration off and on again keeps them off.
        d.chkReg->setChecked(false);
        // Switching registration on enables its controls again, which must not lift the lock that
        // the channel still imposes; rate 2 shows that the rest did come back.
        d.chkReg->setChecked(true);
        EXPECT_FALSE(d.optRZ[0]->isEnabled()) << profil;
        EXPECT_FALSE(d.optRZ[1]->isEnabled()) << profil;
        EXPECT_TRUE(d.optRZ[2]->isEnabled()) << profil;
        d.chkRegK[4]->setChecked(false);
        EXPECT_TRUE(d.optRZ[0]->isEnabled());
    }
    PgmFixture f;
    auto dlg = zeige4711(f);
    Dlg_Pgmieren &d = *dlg;
    d.chkReg->setChecked(true);
    // On a change of rate a Diff of 7 is reset to 0, not cut to the nearest allowed value, while 4
    // is kept.
    for (const auto &[diff, bleibt] : {std::pair{"7", "0"}, std::pair{"4", "4"}}) {
        // Going back to rate 1 matters in the second pass: rate 3 is still checked from the first,
        // and checking a checked button again emits no signal, so the Diff would not be looked at.
        d.optRZ[1]->setChecked(true);
        d.txtRegDiff->setText(QLatin1String(diff));
        d.optRZ[3]->setChecked(true);
        EXPECT_EQ(d.txtRegDiff->text(), QLatin1String(bleibt));
        // Choosing a rate unlocks the Diff, which is locked right after a stored row is loaded.
        EXPECT_TRUE(d.txtRegDiff->isEnabled());
    }
    // Size and consumption follow the choices.
    d.chkRegK[0]->setChecked(true);
    d.optRZ[4]->setChecked(true);
    for (QCheckBox *k : d.chkRegK)
        k->setChecked(true);
    // The text must match a list entry exactly, since findText gives -1 otherwise and the
    // selection would be cleared.
    d.cboRegLength->setCurrentIndex(d.cboRegLength->findText("24 h"));
    EXPECT_EQ(d.txtRegLength->text(), "95");
    // The size is still shown as a number when the field turns red; the colour is the sign to the
    // user, and nothing is reset.
    EXPECT_EQ(d.txtRegLength->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(d.txtRegCurrent->text(), "585");
}
