#pragma once
// "Optionen": the table options, the start options, the database file, the
// folder of the calibration files and the SMS service centre. The caller
// fills the public variables, calls Form_Load and shows the dialog; after it
// closed with OK (bIsChangedAnyOptions) it takes the variables back. The
// dialog itself writes the store values Folders\Konsfak and Settings\SMSC
// and hands the service centre to the modem driver.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace mainwindow {

class Dlg_Optionen : public QDialog {
    Q_OBJECT
public:
    explicit Dlg_Optionen(QWidget *parent = nullptr);

    // --- public variables -------------------------------------------------
    bool bTabOnOffColor = false;        // "Ein/Aus farbig kennzeichnen"
    bool bTabRounded = false;           // "Messwerte runden"
    bool bTabAlternate = false;         // "Zeilen abwechselnd farbig"
    bool bGraCursor = false;            // chart cursor (no control; OK clears it)
    bool bGraOptimize = false;          // chart axis optimisation (no control; OK clears it)
    bool bIsChangedAnyOptions = false;  // closed with OK
    QString sDBDir;
    QString sKonsfakDir;
    bool bChkStartModemActiv = false;
    bool bChkStartClrDup = false;

    // Fills the controls from the variables and builds the service-centre
    // list: the 38 entries, the stored service centre (added when it is no
    // entry), the first entry selected, then the last entry whose number is
    // the modem driver's service centre.
    void Form_Load();
    // 0: the database file; 1: the calibration folder.
    void btnDir_Click(int index);

    // --- controls ---------------------------------------------------------
    QGroupBox *frmOpt(int i) const { return m_frame[i]; }
    QCheckBox *chkTable(int i) const { return m_chkTable[i]; }
    QCheckBox *chkStartClrDup() const { return m_clrDup; }
    QCheckBox *chkStartModemActiv() const { return m_modem; }
    QLineEdit *txtDir(int i) const { return m_txtDir[i]; }
    QToolButton *btnDir(int i) const { return m_btnDir[i]; }
    QComboBox *cboSMSC() const { return m_cboSMSC; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    QGroupBox *buildTableFrame();
    QGroupBox *buildStartFrame();
    QGroupBox *buildFolderFrame();
    QGroupBox *buildGsmFrame();
    void fillServiceCenters();
    void btnOk_Click();

    QGroupBox *m_frame[4] = {};
    QCheckBox *m_chkTable[3] = {};
    QCheckBox *m_clrDup = nullptr;
    QCheckBox *m_modem = nullptr;
    QLineEdit *m_txtDir[2] = {};
    QToolButton *m_btnDir[2] = {};
    QComboBox *m_cboSMSC = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

}  // namespace mainwindow
