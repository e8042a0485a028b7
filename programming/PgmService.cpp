// The service tab (firmware versions, the newest fitting firmware file,
// battery date, the two service actions) and "Senden".
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "platform/ui/Ui.h"
#include "programming/Dlg_Pgmieren.h"
#include "programming/Firmware.h"
#include "programming/PgmBau.h"
#include "programming/PgmDaten.h"
#include "programming/Senden.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

using namespace pgmbau;

namespace {

const char kImUpload[] = "im Verzeichnis '\\Upload' gefunden !";

QLineEdit *nurLesen(const QString &name, const QString &tip = QString()) {
    auto *t = named(new QLineEdit, name, tip);
    t->setReadOnly(true);
    return t;
}

void faerbe(QLabel *l, Qt::GlobalColor farbe) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, farbe);
    l->setPalette(p);
}

}  // namespace

// One grid holds both actions: versions in columns 0 and 1, a gap in column 2, the battery side in
// columns 3 and 4. The values come later from Load_Service, which also greys or ungreys the
// version fields.
void Dlg_Pgmieren::bauSeiteService(QWidget *page) {
    fraService = frame("Service durchführen", QStringLiteral("fraService"));
    chkServiceUpdate = check("Firmware übertragen", QStringLiteral("chkServiceUpdate"),
                             "Sensor soll von der 1. Office-Nummer ein Update abholen");
    chkServiceBatt = check("Batteriedaten zurücksetzen", QStringLiteral("chkServiceBatt"),
                           "Sensor soll alle Verbrauchszähler zurück stellen und das "
                           "Batteriedatum aktualisieren");
    const char *texte[3] = {"CPU :", "RAM :", "Update :"};
    for (int i = 0; i < 3; ++i)
        lblServiceUpdate[i] = label(texte[i], name("lblServiceUpdate", i));
    txtServiceCpu = nurLesen(QStringLiteral("txtServiceCpu"));
    txtServiceRam = nurLesen(QStringLiteral("txtServiceRam"));
    txtServiceUpdate = nurLesen(QStringLiteral("txtServiceUpdate"));
    lblServiceUpdateText = label("", QStringLiteral("lblServiceUpdateText"));
    lblServiceBatt[0] = label("Aktuelles Batterie-Datum :", name("lblServiceBatt", 0));
    lblServiceBatt[1] = label("Verbrauch :", name("lblServiceBatt", 1));
    txtServiceBattDate = nurLesen(QStringLiteral("txtServiceBattDate"));
    txtServiceBattPwr = nurLesen(QStringLiteral("txtServiceBattPwr"),
                                 u("Aktueller Stand des Verbrauchszähler"));
    lblServiceBatt[0]->setEnabled(false);
    txtServiceBattDate->setEnabled(false);
    lblServiceBatt[1]->hide();
    txtServiceBattPwr->hide();

    auto *g = new QGridLayout(fraService);
    g->addWidget(chkServiceUpdate, 0, 0, 1, 2);
    g->addWidget(chkServiceBatt, 0, 3, 1, 2);
    QLineEdit *felder[3] = {txtServiceCpu, txtServiceRam, txtServiceUpdate};
    for (int i = 0; i < 3; ++i) {
        g->addWidget(lblServiceUpdate[i], i + 1, 0);
        g->addWidget(felder[i], i + 1, 1);
    }
    g->addWidget(lblServiceUpdateText, 4, 0, 1, 3);
    g->addWidget(lblServiceBatt[0], 1, 3);
    g->addWidget(txtServiceBattDate, 1, 4);
    g->addWidget(lblServiceBatt[1], 2, 3);
    g->addWidget(txtServiceBattPwr, 2, 4);
    g->setColumnMinimumWidth(2, 24);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    auto *v = new QVBoxLayout(page);
    v->addWidget(fraService);
    v->addStretch(1);
    connect(chkServiceUpdate, &QCheckBox::toggled, this, &Dlg_Pgmieren::chkServiceUpdate_Click);
}

void Dlg_Pgmieren::Load_Service() {
    lblServiceUpdateText->clear();
    chkServiceUpdate->setChecked(false);
    chkServiceBatt->setChecked(false);
    // A sensor without a software text shows none: no versions, no firmware
    // found, the fetch offered as when the dialog opens.
    txtServiceBattDate->clear();
    txtServiceCpu->clear();
    txtServiceRam->clear();
    txtServiceUpdate->clear();
    // zeigeFirmware may have locked this box for the last sensor, and it is not called for one
    // without a software text.
    chkServiceUpdate->setEnabled(true);
    lblGSMFixTimes->hide();
    if (m_sensor) {
        txtServiceBattDate->setText(m_sensor->battNew.toString(QStringLiteral("dd.MM.yy")));
        if (!m_sensor->software.isEmpty())
            zeigeFirmware(m_sensor->software);
    }
    // Called directly because setChecked(false) emits toggled only when the box was ticked;
    // without this call the version fields would stay enabled from construction.
    chkServiceUpdate_Click();
}

// The software text splits at its first colon: "A:050301" gives cpu "A" and ram "050301". Later
// colons stay in ram, and a text without a colon leaves ram empty. Load_Service must have hidden
// lblGSMFixTimes and cleared the result text before, since this method only shows the one and does
// not always write the other.
void Dlg_Pgmieren::zeigeFirmware(const QString &software) {
    const QString cpu = software.section(QLatin1Char(':'), 0, 0);
    const QString ram = software.section(QLatin1Char(':'), 1);
    txtServiceCpu->setText(cpu);
    txtServiceRam->setText(ram);
    // A text comparison, character by character: "050102" shows the label, "050101" itself and an
    // empty ram do not.
    if (ram > QLatin1String("050101"))
        lblGSMFixTimes->show();
    txtServiceUpdate->clear();
    using programmierung::FirmwareState;
    const programmierung::FirmwareSuche f =
        programmierung::Suche_Firmware(Programm.sAppPath + QStringLiteral("Upload"), cpu, ram);
    // No file gives a red message, an empty date and a locked box. A file that is not newer gives
    // its date and a blue message but can still be fetched. Otherwise only the date appears and
    // the result text stays empty.
    if (f.stand == FirmwareState::KeineDatei) {
        faerbe(lblServiceUpdateText, Qt::red);
        lblServiceUpdateText->setText(u("Keine passende Firmware\n") + u(kImUpload));
    } else {
        txtServiceUpdate->setText(f.datum);
        if (f.stand == FirmwareState::NichtNeuer) {
            faerbe(lblServiceUpdateText, Qt::blue);
            lblServiceUpdateText->setText(u("Keine aktuellere Firmware\n") + u(kImUpload));
        }
    }
    lblServiceUpdateText->show();
    chkServiceUpdate->setEnabled(f.stand != FirmwareState::KeineDatei);
}

void Dlg_Pgmieren::chkServiceUpdate_Click() {
    const bool e = chkServiceUpdate->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(txtServiceCpu), static_cast<QWidget *>(txtServiceRam),
                       static_cast<QWidget *>(txtServiceUpdate)})
        w->setEnabled(e);
    for (QLabel *l : lblServiceUpdate)
        l->setEnabled(e);
}

// --- "Senden" -----------------------------------------------------------------------

programmierung::SendeWahl Dlg_Pgmieren::sendeWahl() const {
    // Copies the entries into a plain value, so composing and sending work without the widgets.
    // Nothing is checked here; Komponiere refuses faulty entries through its fehler text.
    programmierung::SendeWahl w;
    const auto gewaehlt = [](QRadioButton *const *opts, int n) {
        for (int i = 0; i < n; ++i)
            if (opts[i]->isChecked())
                return i;
        return 0;
    };
    w.kundenProfil = Programm.KundenProfil;
    w.telefon = txtTelefon->text();
    w.officeInfo = chkOfficeInfo->isChecked();
    w.bereich1 = gewaehlt(optBereich1, 3);
    w.bereich2 = gewaehlt(optBereich2, 3);
    w.dualix = chkDX->isChecked();
    w.dualixB = optDX[1]->isChecked();
    w.messMittel = cboMessMW->currentText();
    w.zeiten = zeitenEingabe();
    // 0 is normal operation; otherwise the index is shifted by one, so optDiag[2] gives 3 and
    // Programmierkopf takes kDiagCodes[2].
    w.diagnose = optFunk[0]->isChecked() ? 0 : gewaehlt(optDiag, 5) + 1;
    w.nurWerktags = chkFunk->isChecked();
    w.smsSpare = chkSMSSpare->isChecked();
    w.taktMode = gewaehlt(optTakt, 4);
    w.nacht = chkNachtabschaltung->isChecked();
    w.taktZeile = cboTakt->currentText();
    w.plus7 = chkTakt7s->isChecked();
    w.verschiebung = m_verschiebung;
    // isHidden asks about the frame itself. isVisible would also be false while a parent is not
    // showing, such as a tab page in the background, and the steps would then be dropped.
    w.schritteZeigen = !fraLADX->isHidden();
    w.hoch = udLA[0]->value();
    w.runter = udLA[1]->value();
    w.befehl = cboDX->currentText();
    w.reg = chkReg->isChecked();
    w.regNochmal = chkRegSendAgain->isChecked();
    // Needed when reg is off: registrierung then clears bit 0 of this mode, and bit 2 as well with
    // regNochmal, so 5 becomes 4 or 0.
    w.geladenerRegMode = m_regMode;
    w.geladeneReg = m_geladeneReg;
    w.regEingabe = regEingabe();
    w.zieleFrei = chkGSMEnabled->isChecked();
    w.ziele = zielEingabe();
    w.mobileFrei = chkMobilEnabled->isChecked();
    w.mobile = mobilEingabe();
    // Both tabs feed one flag, which sets bit 0x04 in the header and the 01:01:00 time in the
    // VL_PGM row.
    w.holeDaten = chkGSMInformOffice->isChecked() || chkMobilInformOffice->isChecked();
    w.firmware = chkServiceUpdate->isChecked();
    w.batterie = chkServiceBatt->isChecked();
    // Read once, so the battery record, the registration and the VL_PGM row work from the same day
    // even when sending runs past midnight.
    w.heute = platform::now().date();
    return w;
}

void Dlg_Pgmieren::btnOK_Click() {
    if (m_wahl.sensorId == 0)
        return;  // no sensor shown: "Senden" is not offered
    const programmierung::SendeWahl w = sendeWahl();
    const programmierung::Sendung s = programmierung::Komponiere(w);
    QString meldung = s.fehler;
    // Sende runs only when Komponiere found no fault; either way the reason for a refusal ends up
    // in meldung for the box below.
    if (meldung.isEmpty() &&
        programmierung::Sende(s, m_wahl.sensorId, m_wahl.serial, w.heute, &meldung) ==
            programmierung::SendeErgebnis::Gesendet) {
        // The settings-report request leaves the database alone, so there is nothing to refresh.
        if (s.aufzeichnen && m_mainform)
            m_mainform->refreshData();
        accept();
        return;
    }
    // Nothing was queued or recorded: the dialog stays as it is.
    platform::ui().msgBox(meldung, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          windowTitle());
}
