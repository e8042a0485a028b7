// The loaders of the first three tabs and their click handling: each loader
// puts the tab's defaults in place, then what the sensor's VL_PGM row holds.
#include <QComboBox>
#include <QSqlRecord>
#include <QVariant>

#include "platform/ui/WidgetUtils.h"
#include "programming/Dlg_Pgmieren.h"
#include "programming/PgmBau.h"
#include "programming/PgmFelder.h"
#include "programming/records/Zeiten.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Tageszeit.h"
#include "sitedb/Utils.h"

using namespace pgmbau;
using namespace pgmfelder;

namespace {

// The stored times of `spalte`1 to 4 as "HH:mm"; empty where the field reads
// as no time.
QStringList gespeicherteZeiten(const QSqlRecord &r, const char *spalte) {
    QStringList zeiten;
    for (int k = 1; k <= 4; ++k)
        zeiten << Tageszeit_Text(r.value(QStringLiteral("%1%2").arg(QLatin1String(spalte)).arg(k)));
    return zeiten;
}

}  // namespace

// --- measuring ranges -------------------------------------------------------------

void Dlg_Pgmieren::Load_Messbereich() {
    chkDX->setEnabled(true);
    chkDX->setChecked(true);
    chkDX->setChecked(false);
    optBereich1[1]->setChecked(true);
    optBereich2[1]->setChecked(true);
    bool kanalB = false;
    if (m_pgm) {
        const int mr1 = zahl(*m_pgm, "MR1");
        const int mr2 = zahl(*m_pgm, "MR2");
        if (mr1 >= 1 && mr1 <= 3)
            optBereich1[mr1 - 1]->setChecked(true);
        if (mr2 >= 1 && mr2 <= 3)
            optBereich2[mr2 - 1]->setChecked(true);
        kanalB = flag(*m_pgm, "DX_bIsDefB").value_or(false);
    }
    // The software text and the add-on come from the sensor's own row, with
    // or without a stored programming: nothing stays of the sensor before.
    m_software = m_sensor ? m_sensor->software : QString();
    const bool dualix = m_software >= kAbDualix;
    zeigeDualixWahl(dualix, lblDX[3]);
    chkNachtabschaltung->setEnabled(m_software >= kAbNachtabschaltung);
    if (!dualix)
        return;
    chkDX->setEnabled(true);
    chkDX->setChecked(true);
    if (!m_sensor->dualix)
        chkDX->setChecked(false);
    optDX[kanalB ? 1 : 0]->setChecked(true);
}

void Dlg_Pgmieren::chkDX_Click() {
    dualixFreigeben(lblDX[3]);
    const bool f = chkDX->isChecked();
    const bool sps = f && (Programm.KundenProfil == QLatin1String("BRAMMEL") ||
                           Programm.KundenProfil == QLatin1String("HUV"));
    lblDX[4]->setVisible(sps);
    cboDX->setVisible(sps);
    fraLADX->setVisible(f);
}

// --- measuring times --------------------------------------------------------------

void Dlg_Pgmieren::Load_Messzeiten() {
    messzeitenVorgaben(imgMesszeit[1]);
    if (!m_pgm)
        return;
    const int mittel = zahl(*m_pgm, "MMittel");
    zeigeMesszeiten(gespeicherteZeiten(*m_pgm, "MZeit"), zahl(*m_pgm, "MZeiten"), mittel);
    // A length no row names (set on the bench, recorded from a settings
    // report) shows as an entry of its own and is sent back as it is held.
    Util_SelectOrAddItem(cboMessMW, programmierung::mittelwertEintragMinuten(mittel));
}

programmierung::ZeitenEingabe Dlg_Pgmieren::zeitenEingabe() const {
    programmierung::ZeitenEingabe e;
    e.messMode = cboMessMode->currentText();
    e.funkMode = cboFunkMode->currentText();
    for (int i = 0; i < 4; ++i) {
        e.messzeiten << cboMesszeit[i]->currentText();
        e.funkzeiten << cboFunk[i]->currentText();
    }
    return e;
}

QString Dlg_Pgmieren::Kombiniere_Zeiten() {
    m_zeiten = programmierung::Kombiniere_Zeiten(zeitenEingabe());
    return m_zeiten.saetze;
}

// --- radio times ------------------------------------------------------------------

void Dlg_Pgmieren::Load_Funkzeiten() {
    funkzeitenVorgaben(3);
    chkFunk->setChecked(true);
    optFunk[0]->setChecked(true);
    optDiag[3]->setChecked(true);
    if (!m_pgm) {
        zeigeSMSSpare();
        return;
    }
    reiter::zeigeZeiten(cboFunk, 4, gespeicherteZeiten(*m_pgm, "FZeit"));
    if (flag(*m_pgm, "FbWorkDay") == false)
        chkFunk->setChecked(false);
    const int diagnose = zahl(*m_pgm, "FDiagnose");
    if (diagnose >= 1 && diagnose <= 5) {
        optFunk[1]->setChecked(true);
        optDiag[diagnose - 1]->setChecked(true);
        chkFunk->setChecked(true);
    }
    const int m = zahl(*m_pgm, "FZeiten");
    cboFunkMode->setCurrentIndex(m >= 1 && m <= 3 ? m : 0);
    cboFunkMode_Click();
    zeigeSMSSpare();
}

void Dlg_Pgmieren::zeigeSMSSpare() {
    chkSMSSpare->hide();
    chkSMSSpare->setChecked(false);
    if (!DbSpalten.bDBHat_bIsSMSSpare)
        return;
    chkSMSSpare->setChecked(m_pgm && flag(*m_pgm, "bIsSMSSpare").value_or(false));
    chkSMSSpare->setToolTip(u("Vantrel sendet nur noch am Montag, Mittwoch und Freitag"));
    chkSMSSpare->setVisible(m_software > kNachSMSSpare);
}

void Dlg_Pgmieren::optFunk_Click(int index) {
    const bool diagnose = index == 1;
    fraFunk[1]->setEnabled(diagnose);
    for (QRadioButton *o : optDiag)
        o->setEnabled(diagnose);
    for (QWidget *w : {static_cast<QWidget *>(fraFunk[0]), static_cast<QWidget *>(lblGSMFixTimes),
                       static_cast<QWidget *>(chkFunk), static_cast<QWidget *>(chkSMSSpare),
                       static_cast<QWidget *>(cboFunkMode)})
        w->setEnabled(!diagnose);
    for (QLabel *l : lblFunk)
        l->setEnabled(!diagnose);
    for (QComboBox *c : cboFunk)
        c->setEnabled(!diagnose);
    zeigeDiagnoseAufMesszeiten(diagnose, imgMesszeit[1]);
}
