#pragma once
// "Optionen": the sensor's factory settings. In command mode it shows the
// serial number, the error counters, the data indexes, the battery
// consumption with the date of the last battery change and the quartz
// values; it resets each group of counters, sets the sensor clock from the
// PC clock and takes an edited serial number on "OK". Outside command mode it
// reads nothing and everything that would write to the sensor is disabled.
// The calibration folder and the monitor colours belong to the main window.
#include <QDialog>

#include <optional>

#include "servicetool/ParamZellen.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SentuneMain;

class Dlg_Optionen : public QDialog {
    Q_OBJECT
public:
    explicit Dlg_Optionen(SentuneMain &main);

    // Form_Load: fills the dialog. False when a read got no answer (the
    // values still to come are not shown and a message names the cell).
    bool laden();

    QLineEdit *txtSerial;
    QLabel *lblErr[6];
    QLabel *lblIndex[3];
    QLabel *lblPwr[5];
    QLabel *lblRTCFix;
    QLabel *lblRTCKorr;
    QLineEdit *txtDir;
    QPushButton *btnDir;
    QPushButton *btnErrRst;
    QPushButton *btnIdxRst;
    QPushButton *btnPwrRst;
    QPushButton *btnPCSync;
    QCheckBox *chkColorExtra;
    QPushButton *btnSend;
    QPushButton *btnCancel;

    // The serial box was changed since loading (its text is red).
    bool serialGeaendert() const { return m_serialRot; }

private:
    // A frame of counters with its reset button: 0 errors, 1 indexes,
    // 2 consumption.
    QGroupBox *baueZaehler(int welche);
    template <int N>
    QGroupBox *zaehler(const QString &titel, const char *const (&captions)[N], QLabel *(&labels)[N],
                       const char *basis, QPushButton *&reset, const char *knopfName,
                       void (Dlg_Optionen::*click)());
    QGroupBox *baueQuarz();
    QGroupBox *baueVerzeichnis();
    std::optional<quint8> lies(int adresse);
    bool Zeige_Fehler();
    bool Zeige_Index();
    bool Zeige_Verbrauch();
    bool zeigeBatterie();
    void setSerialRot(bool rot);
    void meldeFehlendeZelle();
    // Labels to "0", the cells written, the focus to "Abbrechen".
    void zuruecksetzen(QLabel *const *labels, int n, const QList<param::Zelle> &zellen);
    void btnSend_Click();
    void btnDir_Click();
    void btnErrRst_Click();
    void btnIdxRst_Click();
    void btnPwrRst_Click();
    void btnPCSync_Click();

    SentuneMain &m_main;
    int m_fehlendeZelle = -1;
    bool m_serialRot = false;
};
