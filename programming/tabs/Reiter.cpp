/*
 * Fills, shows, locks and reads the controls of the tab pages. The dialog must have created the
 * controls first, as the methods use the pointers unchecked, and it calls the handlers itself,
 * since apart from the mirrored boxes nothing is connected here. Defaults come first, then the
 * stored values, then the handlers that derive visibility and locking from what the controls show.
 */
#include "programming/tabs/Reiter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <initializer_list>

#include "platform/ui/WidgetUtils.h"
#include "programming/records/Sensorzellen.h"
#include "programming/records/Zeiten.h"
#include "programming/tabs/Bau.h"

namespace reiter {

// Stops at the shorter of the two: two times for four boxes leave the last two boxes as they are.
void zeigeZeiten(QComboBox *const *boxen, int anzahl, const QStringList &zeiten) {
    for (int k = 0; k < anzahl && k < zeiten.size(); ++k)
        Util_SelectOrAddItem(boxen[k], zeiten.at(k));
}

// Connecting does not align the boxes: if they differ at this point, they do so until one is next
// toggled.
void spiegeln(QCheckBox *a, QCheckBox *b) {
    // Setting the value a box already has changes nothing, so the exchange
    // ends after one step.
    QObject::connect(a, &QCheckBox::toggled, b, &QCheckBox::setChecked);
    QObject::connect(b, &QCheckBox::toggled, a, &QCheckBox::setChecked);
}

// 12 gives "+ 12s", ticked, and returns 12; 0 gives "+ 7s", clear, and returns 7. The result alone
// thus does not tell whether a shift is held.
int zeigeVerschiebung(QCheckBox *box, int sekunden) {
    const int verschiebung = sekunden != 0 ? sekunden : 7;
    box->setText(QStringLiteral("+ %1s").arg(verschiebung));
    box->setToolTip(QStringLiteral("Ein- und Ausschaltzeit um %1 Sekunden nach hinten verschieben")
                        .arg(verschiebung));
    // Comes after the text, so a handler of the toggle already sees the new caption.
    box->setChecked(sekunden != 0);
    return verschiebung;
}

// --- measuring ranges ------------------------------------------------------------

void MessbereichSeite::zeigeDualixWahl(bool moeglich, QLabel *hinweis) {
    for (QWidget *w : std::initializer_list<QWidget *>{chkDX, fraDX, optDX[0], optDX[1], hinweis})
        w->setVisible(moeglich);
}

// Only locks the controls; the channel chosen stays chosen and counts again once the box is
// ticked.
void MessbereichSeite::dualixFreigeben(QLabel *hinweis) {
    const bool an = chkDX->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{optDX[0], optDX[1], hinweis, fraDX})
        w->setEnabled(an);
}

// --- measuring times -------------------------------------------------------------

void MesszeitSeite::messzeitenVorgaben(QLabel *warnung) {
    cboMessMode->setEnabled(true);
    fuelle(cboMessMode, programmierung::tageszahlZeilen(1));
    // The rows start at one time a day, so row 3 is four times. fuelle leaves no row selected,
    // which is why each list gets its row right after it.
    cboMessMode->setCurrentIndex(3);
    cboMessMW->setEnabled(true);
    fuelle(cboMessMW, programmierung::mittelwertZeilen());
    cboMessMW->setCurrentIndex(0);
    for (int i = 0; i < 4; ++i) {
        fuelle(cboMesszeit[i], programmierung::stundenZeilen(0));
        // The rows are full hours from 00:00, so rows 2, 8, 14 and 20 are the default times.
        cboMesszeit[i]->setCurrentIndex(6 * i + 2);
        cboMesszeit[i]->setEnabled(true);
    }
    lblMesszeit[3]->hide();
    warnung->hide();
}

void MesszeitSeite::zeigeMesszeiten(const QStringList &zeiten, int anzahl, int mittelMinuten) {
    zeigeZeiten(cboMesszeit, 4, zeiten);
    if (anzahl >= 1 && anzahl <= 4)
        cboMessMode->setCurrentIndex(anzahl - 1);
    // Called directly because selecting the row that is already current sends no signal. It shows
    // time boxes even in diagnosis mode, so zeigeDiagnoseAufMesszeiten has to come after it.
    cboMessMode_Click();
    cboMessMW->setCurrentIndex(programmierung::mittelwertZeile(mittelMinuten));
}

void MesszeitSeite::cboMessMode_Click() {
    const int n = programmierung::eintragsZahl(cboMessMode->currentText());
    // Without this, a list with no row selected would hide all four boxes.
    if (n <= 0)
        return;
    for (int i = 0; i < 4; ++i)
        cboMesszeit[i]->setVisible(i < n);
}

void MesszeitSeite::zeigeDiagnoseAufMesszeiten(bool diagnose, QLabel *warnung) {
    // The averaging list and its label are left out, so they stay as they are in both modes.
    for (QWidget *w : std::initializer_list<QWidget *>{cboMessMode, lblMesszeit[0], lblMesszeit[2]})
        w->setVisible(!diagnose);
    warnung->setVisible(diagnose);
    lblMesszeit[3]->setVisible(diagnose);
    if (diagnose) {
        for (QComboBox *c : cboMesszeit)
            c->hide();
        return;
    }
    cboMessMode_Click();
}

// --- radio times -----------------------------------------------------------------

void FunkzeitSeite::funkzeitenAnordnen(QGridLayout *g, int zeile) const {
    g->addWidget(lblFunk[1], zeile, 0);
    g->addWidget(cboFunk[0], zeile, 1);
    g->addWidget(lblFunk[0], zeile + 1, 0);
    g->addWidget(cboFunkMode, zeile + 1, 1);
    g->addWidget(lblFunk[2], zeile + 2, 0);
    for (int i = 1; i < 4; ++i)
        g->addWidget(cboFunk[i], zeile + 2, i);
}

void FunkzeitSeite::funkzeitenVorgaben(int anzahl) {
    fuelle(cboFunkMode, programmierung::tageszahlZeilen(0));
    // These rows start at zero times, so the row equals the count, unlike in the measuring list.
    cboFunkMode->setCurrentIndex(anzahl);
    const char *vorgaben[4] = {"08:15", "10:15", "12:15", "17:15"};
    for (int i = 0; i < 4; ++i) {
        fuelle(cboFunk[i], programmierung::stundenZeilen(15));
        Util_SelectOrAddItem(cboFunk[i], QLatin1String(vorgaben[i]));
    }
}

void FunkzeitSeite::cboFunkMode_Click() {
    const int m = programmierung::eintragsZahl(cboFunkMode->currentText());
    // Starts at 1 because box 0, the send-and-receive time, does not depend on the count. With m =
    // 2 boxes 1 and 2 show and box 3 hides; 0 is a valid count here and hides all three.
    for (int i = 1; i < 4; ++i)
        cboFunk[i]->setVisible(i <= m);
    lblFunk[2]->setVisible(m != 0);
}

// --- registration ----------------------------------------------------------------

void RegistrierSeite::umfangAnordnen(QGridLayout *g) const {
    // The label numbers do not follow the rows: the length in row 1 has label 5. Label 2 and
    // txtRegDiff get no place here.
    g->addWidget(lblReg[0], 0, 0);
    g->addWidget(txtRegStart[0], 0, 1);
    g->addWidget(txtRegStart[1], 0, 2);
    g->addWidget(lblReg[5], 1, 0);
    g->addWidget(cboRegLength, 1, 1, 1, 2);
    g->addWidget(lblReg[1], 2, 0);
    g->addWidget(txtRegEnd[0], 2, 1);
    g->addWidget(txtRegEnd[1], 2, 2);
    g->addWidget(lblReg[3], 3, 0);
    g->addWidget(txtRegLength, 3, 1);
    g->addWidget(lblReg[4], 4, 0);
    g->addWidget(txtRegCurrent, 4, 1);
}

void RegistrierSeite::regFreigeben(bool an) {
    for (QWidget *w : fraReg)
        w->setEnabled(an);
    for (QWidget *w : chkRegK)
        w->setEnabled(an);
    for (QWidget *w : optRZ)
        w->setEnabled(an);
    for (QWidget *w : lblReg)
        w->setEnabled(an);
    // Must follow the loop over optRZ, which would otherwise free the two rates again.
    if (an && chkRegK[sensorzeit::kRegMikro]->isChecked()) {
        optRZ[0]->setEnabled(false);
        optRZ[1]->setEnabled(false);
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtRegStart[0], txtRegStart[1], txtRegEnd[0],
                                          txtRegEnd[1], cboRegLength, txtRegLength, txtRegCurrent})
        w->setEnabled(an);
}

// A box that is ticked before and after goes off and on again, so its toggle handlers run twice.
void RegistrierSeite::zeigeKanaele(int maske) {
    for (QCheckBox *k : chkRegK)
        k->setChecked(false);
    const programmierung::RegKanaele k = programmierung::regKanaeleAusMaske(maske);
    for (int i = 0; i < sensorzeit::kRegKanaele; ++i)
        chkRegK[i]->setChecked(k[size_t(i)]);
}

programmierung::RegKanaele RegistrierSeite::regKanaele() const {
    programmierung::RegKanaele k{};
    for (int i = 0; i < sensorzeit::kRegKanaele; ++i)
        k[size_t(i)] = chkRegK[i]->isChecked();
    return k;
}

// Goes by the tick alone: a rate that regFreigeben has locked is still returned while it is
// ticked.
int RegistrierSeite::regRateOption() const {
    for (int i = sensorzeit::kRegRates - 1; i >= 0; --i)
        if (optRZ[i]->isChecked())
            return i;
    return -1;
}

// --- numbers ---------------------------------------------------------------------

void ZielnummerSeite::chkGSMEnabled_Click() {
    const bool an = chkGSMEnabled->isChecked();
    for (int i = 0; i < 3; ++i) {
        cboGSMZiel[i]->setEnabled(an);
        lblGSM[i]->setEnabled(an);
    }
    // Target 1 has no release box, so chkGSM[0] belongs to cboGSMZiel[1] and chkGSM[1] to
    // cboGSMZiel[2]. Only the locking changes here, not the ticks.
    for (int i = 0; i < 2; ++i)
        chkGSM[i]->setEnabled(an && !cboGSMZiel[i + 1]->currentText().isEmpty());
    for (QWidget *w : std::initializer_list<QWidget *>{cboGSMCenter, lblGSM[3], fraGSM, chkGSMAll})
        w->setEnabled(an);
}

QCheckBox *ZielnummerSeite::zielGeaendert(int index) {
    if (index < 1 || index > 2)
        return nullptr;
    QCheckBox *freigabe = chkGSM[index - 1];
    // Tested before the general release, so that an emptied number loses its tick even while the
    // numbers are locked.
    if (cboGSMZiel[index]->currentText().isEmpty()) {
        freigabe->setChecked(false);
        freigabe->setEnabled(false);
        return nullptr;
    }
    // The box stays locked for now; chkGSMEnabled_Click frees it later if the number is still
    // there.
    if (!chkGSMEnabled->isChecked())
        return nullptr;
    freigabe->setEnabled(true);
    return freigabe;
}

// Frees the numbers whichever option is chosen, just as optMobil_Click ignores this box. The later
// call decides, so with "any number" chosen optMobil_Click has to follow.
void HandySeite::chkMobilEnabled_Click() {
    const bool an = chkMobilEnabled->isChecked();
    for (int i = 0; i < 5; ++i) {
        cboGSMMobil[i]->setEnabled(an);
        lblMobil[i]->setEnabled(an);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{fraMobil, optMobil[0], optMobil[1]})
        w->setEnabled(an);
}

void HandySeite::optMobil_Click(int index) {
    for (int i = 0; i < 5; ++i) {
        cboGSMMobil[i]->setEnabled(index == 1);
        lblMobil[i]->setEnabled(index == 1);
    }
}

}  // namespace reiter
