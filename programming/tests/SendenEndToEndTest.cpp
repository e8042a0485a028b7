// "Senden" over the whole road: the dialog queues a programming, the driver
// on a real serial port (a pty) hands it to the simulated modem, and what
// leaves the modem is, message by message and in order, the payload the
// programming was composed of. The simulated sensor takes those messages and
// answers with its settings report, which the receive road decodes into the
// sensor's programming row.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>

#include "decoding/tests/EndToEndSupport.h"
#include "gsm/GsmDriver.h"
#include "programming/Dlg_Pgmieren.h"
#include "programming/Sendung.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Tageszeit.h"
#include "testsupport/ProgrammedSensor.h"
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
    {"channels B, SMS Mo/Mi/Fr, \" 4 / 2\" averaged over 8 minutes, protection off", 1,
     [](Dlg_Pgmieren &d) {
         d.chkDX->setChecked(true);
         d.optDX[1]->setChecked(true);
         d.chkSMSSpare->setChecked(true);
         d.cboTakt->setCurrentIndex(d.cboTakt->findText(" 4 / 2"));
         d.cboMessMW->setCurrentIndex(d.cboMessMW->findText("8 Minuten"));
         d.optTakt[3]->setChecked(true);
     }},
    {"targets with and without send release, any number accepted", 2,
     [](Dlg_Pgmieren &d) {
         d.chkGSMEnabled->setChecked(true);
         d.cboGSMCenter->setEditText("491710760000");
         const char *ziele[3] = {"4917110000001", "4917120000002", "4917130000003"};
         for (int i = 0; i < 3; ++i) {
             d.cboGSMZiel[i]->addItem(ziele[i]);
             d.cboGSMZiel[i]->setCurrentIndex(d.cboGSMZiel[i]->count() - 1);
         }
         d.chkGSM[0]->setChecked(false);
         d.chkGSM[1]->setChecked(true);
         d.chkGSMAll->setChecked(false);
     }},
};

// The site on the road: the sensor 1234 with a programming row and software
// new enough for every control, the modem switched on and registered, and
// "Senden" clicked on the dialog as `f` sets it. Gives the composed
// programming and the choices it was composed of.
void sende(e2e::Strecke &s, const Fall &f, programmierung::Sendung *erwartet,
           programmierung::SendeWahl *wahl) {
    ASSERT_TRUE(s.ok);
    Programm.KundenProfil = QStringLiteral("HUV");
    QSqlQuery q(dbMain());
    SqlAusfuehren(q, "SELECT ID FROM Sensoren WHERE Serial = ?", {e2e::kSerialMitPunkt});
    ASSERT_TRUE(q.next());
    const qint32 sensor = q.value(0).toInt();
    s.db.insert("VL_PGM", {{"VL_ID", sensor},
                           {"TaktEin", 12},
                           {"TaktAus", 3},
                           {"TaktMode", 1},
                           {"MZeiten", 4},
                           {"FZeiten", 3}});
    SqlAusfuehren(q, "UPDATE Sensoren SET Software = '990629:080928', DX = -1 WHERE ID = ?",
                  {sensor});
    sensorKanalFlags().bSensorDualix.set(e2e::kSerialMitPunkt, true);
    auswahl().SensorID = sensor;
    ASSERT_TRUE(s.einschalten());
    ASSERT_TRUE(s.tickeBis([] { return GSM_GetRegStatus() == GSM_REG_HOME; }, 300));

    Dlg_Pgmieren d(&s.dienste);
    ASSERT_TRUE(d.btnOK->isEnabled());
    f.stelle(d);
    *wahl = d.sendeWahl();
    *erwartet = programmierung::Komponiere(*wahl);
    ASSERT_TRUE(erwartet->fehler.isEmpty()) << erwartet->fehler.toStdString();
    ASSERT_EQ(erwartet->warteschlange.size(), f.nachrichten);
    d.btnOK->click();
    ASSERT_EQ(d.result(), QDialog::Accepted) << s.ui.messageTexts().join('|').toStdString();
    ASSERT_TRUE(s.tickeBis([] { return GSM_SendQueueCount() == 0; }, 600));
}

enum class Vergleich {
    Wert,       // the stored values are equal
    Tageszeit,  // the same time of day (the report may give 00:00 as a whole day)
    Nicht       // not sent, or not given back by the report
};

// How a column of the recorded VL_PGM row `r` compares with the row decoded
// from the sensor's report after the programming `w`: only what the
// programming sent comes back.
// - ID: the decoded row is a new one. PgmDatum: the decoder dates its row
//   02:01:01. GSM_Mobil5: the report has four mobile slots.
// - MMittel: the report gives the periods averaged, so the minutes come back
//   only where the averaging spans a whole, even number of periods. Every
//   case here does: no averaging, or " 4 / 2" (12 s doubled) over 8 minutes,
//   40 periods.
// - bIsSMSSpare: the decoder takes it in normal operation only.
// - Target numbers, the service centre and the acceptance switch only with
//   "Programmierung freigeben" on the tab "GSM"; the send release of targets
//   2 and 3 only for a number (an empty cell holds no release). Mobile
//   numbers and their switch only when released on the tab "Handy".
// - Registration: only when it is on; off sends nothing but "off".
Vergleich vergleich(const QString &spalte, const programmierung::SendeWahl &w,
                    const QSqlRecord &r) {
    static const QStringList immer = {"VL_ID",    "MR1",      "MR2",     "MZeiten", "FZeiten",
                                      "FDiagnose", "FbWorkDay", "TaktMode", "TaktEin", "TaktAus",
                                      "TaktDiff", "DX_bIsDefB", "bIsNA",   "MMittel"};
    static const QStringList ziele = {"GSM_Service", "GSM_Ziel1", "GSM_Ziel2", "GSM_Ziel3",
                                      "GSM_bAllOffice"};
    static const QStringList mobile = {"GSM_Mobil1", "GSM_Mobil2", "GSM_Mobil3", "GSM_Mobil4",
                                       "GSM_bAllMobil"};
    static const QStringList reg = {"RegMode", "RegKanal", "RegRate",
                                    "RegDiff", "RegStart", "RegEnd"};
    const auto wert = [](bool gesendet) { return gesendet ? Vergleich::Wert : Vergleich::Nicht; };
    if (immer.contains(spalte))
        return Vergleich::Wert;
    if (spalte.startsWith("MZeit") || spalte.startsWith("FZeit"))
        return Vergleich::Tageszeit;
    if (spalte == "bIsSMSSpare")
        return wert(w.diagnose == 0);
    if (ziele.contains(spalte))
        return wert(w.zieleFrei);
    if (spalte == "GSM_bSenden2" || spalte == "GSM_bSenden3")
        return wert(
            w.zieleFrei &&
            !r.value(spalte == "GSM_bSenden2" ? "GSM_Ziel2" : "GSM_Ziel3").toString().isEmpty());
    if (mobile.contains(spalte))
        return wert(w.mobileFrei);
    if (reg.contains(spalte))
        return wert(w.reg);
    EXPECT_TRUE(spalte == "ID" || spalte == "PgmDatum" || spalte == "GSM_Mobil5")
        << "a column no rule names: " << spalte.toStdString();
    return Vergleich::Nicht;
}

QSqlRecord programmierZeile(qint32 sensor) {
    QSqlQuery q(dbMain());
    SqlAusfuehren(q, "SELECT * FROM VL_PGM WHERE VL_ID = ?", {sensor});
    return q.next() ? q.record() : QSqlRecord();
}

}  // namespace

TEST(PgmSendenStrecke, EverySubmitCarriesItsPayloadInSendOrder) {
    for (const Fall &f : kFaelle) {
        SCOPED_TRACE(f.name);
        e2e::Strecke s;
        programmierung::Sendung erwartet;
        programmierung::SendeWahl wahl;
        ASSERT_NO_FATAL_FAILURE(sende(s, f, &erwartet, &wahl));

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

// The sensor takes the programming, answers with its settings report, and
// the report, received and decoded like any sensor message, gives back the
// recorded row in every column the programming sent. The recorded row is
// taken out before the report arrives, so each compared value comes from the
// report.
TEST(PgmSendenStrecke, TheSensorsReportGivesBackTheRecordedRow) {
    for (const Fall &f : kFaelle) {
        SCOPED_TRACE(f.name);
        e2e::Strecke s;
        programmierung::Sendung erwartet;
        programmierung::SendeWahl wahl;
        ASSERT_NO_FATAL_FAILURE(sende(s, f, &erwartet, &wahl));
        testsupport::ProgrammedSensor sensor(e2e::kSerialMitPunkt, e2e::kSenderA);
        EXPECT_EQ(sensor.empfange(s.sim), erwartet.warteschlange.size());
        ASSERT_TRUE(sensor.fehler().isEmpty()) << sensor.fehler().join('\n').toStdString();
        EXPECT_EQ(sensor.befehle().join(QString()), wahl.schritteZeigen ? wahl.befehl : QString());

        const qint32 id = auswahl().SensorID;
        const QSqlRecord aufgezeichnet = programmierZeile(id);
        ASSERT_FALSE(aufgezeichnet.isEmpty());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlAusfuehren(q, "DELETE FROM VL_PGM WHERE VL_ID = ?", {id}));
        ASSERT_TRUE(sensor.antworte(s.sim));  // the main message asks with its fetch flag
        ASSERT_TRUE(s.tickeBis([&] {
            return !programmierZeile(id).isEmpty() && s.sim.storedIndexes().isEmpty() &&
                   GSM_RcvQueueCount() == 0;
        }));
        EXPECT_TRUE(s.ui.messageTexts().isEmpty()) << s.ui.messageTexts().join('|').toStdString();

        const QSqlRecord dekodiert = programmierZeile(id);
        EXPECT_TRUE(dekodiert.value("PgmDatum").toString().endsWith("02:01:01"));
        for (int i = 0; i < aufgezeichnet.count(); ++i) {
            const QString spalte = aufgezeichnet.fieldName(i);
            const QVariant a = aufgezeichnet.value(i), b = dekodiert.value(spalte);
            switch (vergleich(spalte, wahl, aufgezeichnet)) {
            case Vergleich::Wert:
                EXPECT_EQ(a.toString(), b.toString()) << spalte.toStdString();
                break;
            case Vergleich::Tageszeit:
                EXPECT_EQ(Tageszeit_Text(a), Tageszeit_Text(b)) << spalte.toStdString();
                break;
            case Vergleich::Nicht: break;
            }
        }
        if (!wahl.reg) {
            EXPECT_EQ(dekodiert.value("RegMode").toInt() & 1, 0);  // "off" came back
        }
    }
}
