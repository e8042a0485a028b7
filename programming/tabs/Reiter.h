#pragma once
// The tabs that Corvane's programming dialog and Sentune's parameter dialog
// both show: each page holds the controls of one tab under the names both
// dialogs use, and the handling both give them. Both dialogs derive from
// Seiten, build and place the controls in their own look, and keep what
// differs in their own code: where the values come from (the sensor's stored
// programming row, the sensor's cells on the cable), where they go (a
// programming SMS, cell writes) and the rules only one of them has.
//
// The handlers touch only the controls of their page; what a dialog adds
// (Corvane's "SMS senden nur Mo / Mi / Fr", Sentune's kept places) stays
// with the dialog's own handler around them.
#include <QStringList>

#include "programming/records/Registrierung.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace reiter {

// The boxes of a list of times: each text that is a time selects its entry
// (added to the list when it is not in it); an empty text keeps its box.
void zeigeZeiten(QComboBox *const *boxen, int anzahl, const QStringList &zeiten);

// Two boxes that show one setting on two tabs: ticking or clearing one does
// the same to the other.
void spiegeln(QCheckBox *a, QCheckBox *b);

// The cycle's shift box ("+ 7s"): a held shift of `sekunden` is shown ticked
// as "+ Ns"; none (0) leaves it clear at the usual 7 s. Returns the shift the
// ticked box stands for.
int zeigeVerschiebung(QCheckBox *box, int sekunden);

// Measuring ranges of both channels and the Dualix add-on's channel preset.
struct MessbereichSeite {
    QRadioButton *optBereich1[3] = {};  // 1000 mV, 10 V, 200 V
    QRadioButton *optBereich2[3] = {};
    QCheckBox *chkDX = nullptr;   // "Dualix installiert"
    QGroupBox *fraDX = nullptr;   // "Kanalvorwahl"
    QRadioButton *optDX[2] = {};  // channels A, B

protected:
    // The add-on's controls and their note show only where the sensor's
    // firmware knows the add-on.
    void zeigeDualixWahl(bool moeglich, QLabel *hinweis);
    // The channel preset and its note follow "Dualix installiert".
    void dualixFreigeben(QLabel *hinweis);
};

// Measuring times: averaging, count per day and the four times.
struct MesszeitSeite {
    QComboBox *cboMessMW = nullptr;
    QComboBox *cboMessMode = nullptr;
    QComboBox *cboMesszeit[4] = {};
    // "Messmodus :", "Mittelwert :", "Messzeiten:", "Diagnosebetrieb ist aktiv !"
    QLabel *lblMesszeit[4] = {};

protected:
    // The lists with their defaults: four times a day at 02:00, 08:00, 14:00
    // and 20:00, no averaging; every box enabled, the diagnosis note and its
    // picture `warnung` hidden.
    void messzeitenVorgaben(QLabel *warnung);
    // A programming's measuring times: the times ("HH:mm", an empty one keeps
    // its box), the count (1 to 4; any other keeps the list's) and the
    // averaging in minutes (any length the list lacks shows as none).
    void zeigeMesszeiten(const QStringList &zeiten, int anzahl, int mittelMinuten);
    // As many time boxes show as the count chosen; an entry without a count
    // changes nothing.
    void cboMessMode_Click();
    // In diagnosis mode the tab shows the note and its picture instead of
    // the count and the times; back in normal operation the count decides
    // again which boxes show.
    void zeigeDiagnoseAufMesszeiten(bool diagnose, QLabel *warnung);
};

// Radio times: normal or diagnosis mode, the send-and-receive time, the extra
// receive times and the diagnosis intervals.
struct FunkzeitSeite {
    QRadioButton *optFunk[2] = {};  // normal operation, diagnosis
    QGroupBox *fraFunk[2] = {};     // radio times, diagnosis mode
    QCheckBox *chkFunk = nullptr;   // "Funkbetrieb nur Montags - Freitags"
    QComboBox *cboFunk[4] = {};     // send-and-receive time, extra receive times
    QComboBox *cboFunkMode = nullptr;
    // "Zusätzlicher Empfang :", "Sende- und Empfangszeit :",
    // "Zusätzliche Empfangszeiten :"
    QLabel *lblFunk[3] = {};
    QLabel *lblGSMFixTimes = nullptr;
    QRadioButton *optDiag[5] = {};

protected:
    // The rows of the times from `zeile` on: the send-and-receive time, the
    // count of extra receive times, the extra times side by side.
    void funkzeitenAnordnen(QGridLayout *g, int zeile) const;
    // The lists with their defaults: `anzahl` extra receive times, the times
    // 08:15, 10:15, 12:15 and 17:15.
    void funkzeitenVorgaben(int anzahl);
    // As many extra receive boxes show as the count chosen, their label only
    // with one at least.
    void cboFunkMode_Click();
};

// The data-logger registration.
struct RegistrierSeite {
    QCheckBox *chkReg = nullptr;  // "Registrierung aktivieren"
    QCheckBox *chkRegSendAgain = nullptr;
    QGroupBox *fraReg[3] = {};    // [0] rate, [1] extent, [2] channels
    QCheckBox *chkRegK[5] = {};   // "DC 1", "DC 2", "AC 1", "AC 2", "Mikro"
    QRadioButton *optRZ[6] = {};  // the sampling rates, fastest first
    QLineEdit *txtRegDiff = nullptr;
    QLineEdit *txtRegStart[2] = {};  // date, time
    QComboBox *cboRegLength = nullptr;
    QLineEdit *txtRegEnd[2] = {};
    QLineEdit *txtRegLength = nullptr;
    QLineEdit *txtRegCurrent = nullptr;
    // "Startzeit :", "Endzeit :", "Diff [s] :", "Umfang [KByte] :",
    // "Verbrauch [mAh] :", "Länge :"
    QLabel *lblReg[6] = {};

protected:
    // The extent frame's rows: start date and time, length, end date and
    // time, size, consumption.
    void umfangAnordnen(QGridLayout *g) const;
    // The frames, channels, rates, labels, start, length, end, size and
    // consumption follow "Registrierung aktivieren"; with "Mikro" ticked the
    // two fastest rates stay off.
    void regFreigeben(bool an);
    // The channel boxes of a stored mask: all cleared, then those of the mask
    // ticked.
    void zeigeKanaele(int maske);
    programmierung::RegKanaele regKanaele() const;
    // The rate option chosen, or -1 when none is.
    int regRateOption() const;
};

// Target numbers: the three office numbers, their send release, the SMS
// service centre and whom the sensor takes commands from.
struct ZielnummerSeite {
    QCheckBox *chkGSMEnabled = nullptr;  // "Programmierung freigeben"
    QCheckBox *chkGSMInformOffice = nullptr;
    QGroupBox *fraGSM = nullptr;
    QLabel *lblGSM[4] = {};  // "Nr. 1 :" to "Nr. 3 :", "SMSC :"
    QComboBox *cboGSMCenter = nullptr;
    QComboBox *cboGSMZiel[3] = {};
    QCheckBox *chkGSM[2] = {};  // send release of targets 2 and 3
    QCheckBox *chkGSMAll = nullptr;

protected:
    // Every control of the numbers follows "Programmierung freigeben"; the
    // send release of a target without a number stays off.
    void chkGSMEnabled_Click();
    // Target `index` (0 to 2) got another number: the send release of
    // targets 2 and 3 goes off and locked without a number, and is free again
    // with one while the numbers are released. The release box freed, or
    // nothing.
    QCheckBox *zielGeaendert(int index);
};

// Mobile numbers and whom the sensor takes commands from.
struct HandySeite {
    QCheckBox *chkMobilEnabled = nullptr;  // "Programmierung freigeben"
    QCheckBox *chkMobilInformOffice = nullptr;
    QRadioButton *optMobil[2] = {};  // any number, the numbers below only
    QGroupBox *fraMobil = nullptr;
    QLabel *lblMobil[5] = {};
    QComboBox *cboGSMMobil[5] = {};  // the fifth is kept but not shown

protected:
    // Every control of the numbers follows "Programmierung freigeben".
    void chkMobilEnabled_Click();
    // The numbers can be chosen only for "only these numbers".
    void optMobil_Click(int index);
};

// The pages both dialogs show, besides their relay-cycling page.
struct Seiten : MessbereichSeite,
                MesszeitSeite,
                FunkzeitSeite,
                RegistrierSeite,
                ZielnummerSeite,
                HandySeite {};

}  // namespace reiter
