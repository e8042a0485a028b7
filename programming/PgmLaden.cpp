// The loaders of the first three tabs and their click handling: each loader
// puts the tab's defaults in place, then what the sensor's VL_PGM row holds.
#include <QComboBox>
#include <QSqlRecord>
#include <QVariant>

#include "programming/Dlg_Pgmieren.h"
#include "programming/PgmBau.h"
#include "programming/PgmFelder.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Tageszeit.h"
#include "platform/ui/WidgetUtils.h"
#include "sitedb/Utils.h"

using namespace pgmbau;
using namespace pgmfelder;

namespace {

QStringList modi(int von) {
    QStringList l;
    for (int n = von; n <= von + 3; ++n)
        l << QStringLiteral("%1x pro Tag").arg(n);
    return l;
}

// The stored times of `spalte`1 to 4 into the boxes, each only when it reads
// as a time (added to the box's list when it is not in it).
void zeigeZeiten(const QSqlRecord &r, const char *spalte, QComboBox *const *boxen) {
    for (int k = 1; k <= 4; ++k) {
        const QString t =
            Tageszeit_Text(r.value(QStringLiteral("%1%2").arg(QLatin1String(spalte)).arg(k)));
        if (!t.isEmpty())
            Util_SelectOrAddItem(boxen[k - 1], t);
    }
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
    for (QWidget *w : {static_cast<QWidget *>(chkDX), static_cast<QWidget *>(fraDX),
                       static_cast<QWidget *>(optDX[0]), static_cast<QWidget *>(optDX[1]),
                       static_cast<QWidget *>(lblDX[3])})
        w->setVisible(dualix);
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
    const bool f = chkDX->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(optDX[0]), static_cast<QWidget *>(optDX[1]),
                       static_cast<QWidget *>(lblDX[3]), static_cast<QWidget *>(fraDX)})
        w->setEnabled(f);
    const bool sps = f && (Programm.KundenProfil == QLatin1String("BRAMMEL") ||
                           Programm.KundenProfil == QLatin1String("HUV"));
    lblDX[4]->setVisible(sps);
    cboDX->setVisible(sps);
    fraLADX->setVisible(f);
}

// --- measuring times --------------------------------------------------------------

void Dlg_Pgmieren::Load_Messzeiten() {
    cboMessMode->setEnabled(true);
    fuelle(cboMessMode, modi(1));
    cboMessMode->setCurrentIndex(3);
    cboMessMW->setEnabled(true);
    fuelle(cboMessMW, {u("( ohne )"), u("1 Minute"), u("2 Minuten"), u("4 Minuten"),
                       u("8 Minuten")});
    cboMessMW->setCurrentIndex(0);
    for (int i = 0; i < 4; ++i) {
        fuelle(cboMesszeit[i], zeitListe(0));
        cboMesszeit[i]->setCurrentIndex(6 * i + 2);
        cboMesszeit[i]->setEnabled(true);
    }
    lblMesszeit[3]->hide();
    imgMesszeit[1]->hide();
    if (!m_pgm)
        return;
    zeigeZeiten(*m_pgm, "MZeit", cboMesszeit);
    const int n = zahl(*m_pgm, "MZeiten");
    if (n >= 1 && n <= 4)
        cboMessMode->setCurrentIndex(n - 1);
    static const int kMittel[5] = {0, 1, 2, 4, 8};
    const int mittel = zahl(*m_pgm, "MMittel");
    for (int i = 0; i < 5; ++i)
        if (mittel == kMittel[i])
            cboMessMW->setCurrentIndex(i);
}

void Dlg_Pgmieren::cboMessMode_Click() {
    const int n = programmierung::eintragsZahl(cboMessMode->currentText());
    if (n <= 0)
        return;
    for (int i = 0; i < 4; ++i)
        cboMesszeit[i]->setVisible(i < n);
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
    fuelle(cboFunkMode, modi(0));
    cboFunkMode->setCurrentIndex(3);
    for (QComboBox *c : cboFunk)
        fuelle(c, zeitListe(15));
    const char *vorgaben[4] = {"08:15", "10:15", "12:15", "17:15"};
    for (int i = 0; i < 4; ++i)
        Util_SelectOrAddItem(cboFunk[i], QLatin1String(vorgaben[i]));
    chkFunk->setChecked(true);
    optFunk[0]->setChecked(true);
    optDiag[3]->setChecked(true);
    if (!m_pgm) {
        zeigeSMSSpare();
        return;
    }
    zeigeZeiten(*m_pgm, "FZeit", cboFunk);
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

void Dlg_Pgmieren::cboFunkMode_Click() {
    const int m = programmierung::eintragsZahl(cboFunkMode->currentText());
    for (int i = 1; i < 4; ++i)
        cboFunk[i]->setVisible(i <= m);
    lblFunk[2]->setVisible(m != 0);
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
    zeigeDiagnoseAufMesszeiten(diagnose);
}

void Dlg_Pgmieren::zeigeDiagnoseAufMesszeiten(bool diagnose) {
    for (QWidget *w : {static_cast<QWidget *>(cboMessMode), static_cast<QWidget *>(lblMesszeit[0]),
                       static_cast<QWidget *>(lblMesszeit[2])})
        w->setVisible(!diagnose);
    imgMesszeit[1]->setVisible(diagnose);
    lblMesszeit[3]->setVisible(diagnose);
    if (diagnose) {
        for (QComboBox *c : cboMesszeit)
            c->hide();
        return;
    }
    // Back in normal operation the count decides again which boxes show.
    cboMessMode_Click();
}
