// "Senden" over the whole road: the dialog queues a programming, the driver
// on a real serial port (a pty) hands it to the simulated modem, and what
// leaves the modem is, message by message and in order, the payload the
// programming was composed of.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "decoding/tests/EndToEndSupport.h"
#include "gsm/GsmDriver.h"
#include "programming/Dlg_Pgmieren.h"
#include "programming/Sendung.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "testsupport/SmsSubmit.h"

namespace {

struct Fall {
    const char *name;
    int nachrichten;  // SMS the programming makes
    void (*stelle)(Dlg_Pgmieren &);
};

const Fall kFaelle[] = {
    {"defaults", 1, [](Dlg_Pgmieren &) {}},
    {"ranges, diagnosis, continuous cycling at night, + 7s", 1,
     [](Dlg_Pgmieren &d) {
         d.optBereich1[0]->setChecked(true);
         d.optBereich2[2]->setChecked(true);
         d.optFunk[1]->setChecked(true);
         d.optDiag[4]->setChecked(true);
         d.optTakt[2]->setChecked(true);
         d.chkNachtabschaltung->setChecked(true);
         d.chkTakt7s->setChecked(true);
     }},
    {"registration on", 1, [](Dlg_Pgmieren &d) { d.chkReg->setChecked(true); }},
    {"numbers of up to 14 digits", 2,
     [](Dlg_Pgmieren &d) {
         d.chkGSMEnabled->setChecked(true);
         d.cboGSMZiel[0]->addItem("49171123456789");
         d.cboGSMZiel[0]->setCurrentIndex(d.cboGSMZiel[0]->count() - 1);
         d.cboGSMCenter->setEditText("491710760000");
         d.chkMobilEnabled->setChecked(true);
         d.optMobil[1]->setChecked(true);
         d.cboGSMMobil[0]->addItem("4917298765432");
         d.cboGSMMobil[0]->setCurrentIndex(d.cboGSMMobil[0]->count() - 1);
     }},
    {"Dualix steps and command letter", 3,
     [](Dlg_Pgmieren &d) {
         d.udLA[0]->setValue(3);
         d.udLA[1]->setValue(1);
         d.cboDX->setCurrentIndex(d.cboDX->findText("R"));
     }},
};

}  // namespace

TEST(PgmSendenStrecke, EverySubmitCarriesItsPayloadInSendOrder) {
    for (const Fall &f : kFaelle) {
        SCOPED_TRACE(f.name);
        e2e::Strecke s;
        ASSERT_TRUE(s.ok);
        Programm.KundenProfil = QStringLiteral("HUV");
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, "SELECT ID FROM Sensoren WHERE Serial = ?", {e2e::kSerialMitPunkt});
        ASSERT_TRUE(q.next());
        const qint32 sensor = q.value(0).toInt();
        s.db.insert("VL_PGM", {{"VL_ID", sensor}, {"TaktEin", 12}, {"TaktAus", 3},
                               {"TaktMode", 1}, {"MZeiten", 4}, {"FZeiten", 3}});
        SqlAusfuehren(q, "UPDATE Sensoren SET Software = '990629:080928', DX = -1 WHERE ID = ?",
                      {sensor});
        sensorKanalFlags().bSensorDualix.set(e2e::kSerialMitPunkt, true);
        auswahl().SensorID = sensor;
        ASSERT_TRUE(s.einschalten());
        ASSERT_TRUE(s.tickeBis([] { return GSM_GetRegStatus() == GSM_REG_HOME; }, 300));

        Dlg_Pgmieren d(&s.dienste);
        ASSERT_TRUE(d.btnOK->isEnabled());
        f.stelle(d);
        const programmierung::Sendung erwartet = programmierung::Komponiere(d.sendeWahl());
        ASSERT_TRUE(erwartet.fehler.isEmpty()) << erwartet.fehler.toStdString();
        ASSERT_EQ(erwartet.warteschlange.size(), f.nachrichten);
        d.btnOK->click();
        ASSERT_EQ(d.result(), QDialog::Accepted) << s.ui.messageTexts().join('|').toStdString();
        ASSERT_TRUE(s.tickeBis([] { return GSM_SendQueueCount() == 0; }, 600));

        ASSERT_EQ(s.sim.sentPdus().size(), erwartet.warteschlange.size());
        for (int i = 0; i < erwartet.warteschlange.size(); ++i) {
            const QString satz = erwartet.warteschlange[i];
            const QString nutzlast = satz.mid(satz.indexOf(',') + 1);
            const testsupport::GesendeteSms g = testsupport::leseSubmit(s.sim.sentPdus()[i], 1);
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(g.ziel, e2e::kSenderA);
            if (nutzlast.startsWith("00") || nutzlast.startsWith("01")) {
                EXPECT_TRUE(g.daten) << i;
                EXPECT_EQ(g.nutzdaten, nutzlast) << i;
            } else {
                EXPECT_FALSE(g.daten) << i;  // the command letter as a 7-bit text
                EXPECT_EQ(g.text, nutzlast) << i;
            }
        }
    }
}
