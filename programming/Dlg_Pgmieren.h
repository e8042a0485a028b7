#pragma once
// "Sensor programmieren": the user chooses one Vantrel sensor, sees the
// programming last recorded for it on eight tabs and may change it. The frame
// (sensor list, telephone, the area, object and point combos mirrored from
// the main window's tree, the tab bar over the stacked pages, the
// settings-report page) and the first three tabs: measuring ranges, measuring
// times, radio times. A new dialog is built for every opening; while it
// exists MainFlags.bIsPgmDlg is set, and every way of closing clears it.
//
// Setting a control's value from code runs its handling at once, exactly as a
// user's click does (the handlers hang on toggled / currentIndexChanged);
// setting the value it already has runs nothing. Lists are filled with their
// signals blocked and then selected, so only the selection runs a handler.
#include <QDialog>
#include <QSqlRecord>
#include <QString>

#include <optional>
#include <vector>

#include "programming/records/Zeiten.h"

class MainServices;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;

class Dlg_Pgmieren : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog, sets MainFlags.bIsPgmDlg, fills the sensor list (which loads
    // the preselected sensor) and enables "Senden" only while the modem is
    // registered (home network or roaming) at this moment.
    explicit Dlg_Pgmieren(MainServices *mainform, QWidget *parent = nullptr);
    ~Dlg_Pgmieren() override;

    // The memory-write record of `sAdr` (address and type) with `sInhalt`.
    static QString KombiniereUpLoad(const QString &sAdr, const QString &sInhalt);
    // The three time records from the boxes of the measuring-times and
    // radio-times tabs; keeps the recorded times as pending values.
    QString Kombiniere_Zeiten();
    const programmierung::Zeiten &pendingZeiten() const { return m_zeiten; }

    // The sensor shown: Sensoren.ID, serial, stored phone, and where it is
    // installed (0 / empty when it is on no point).
    struct Sensorwahl {
        qint32 sensorId = 0;
        qint32 serial = 0;
        QString telefon;
        qint32 mpId = 0;
        qint32 objektId = 0;
        qint32 bereichId = 0;
        QString bereichName;
    };
    const Sensorwahl &sensorwahl() const { return m_wahl; }
    // The software text of the sensor as the measuring-range tab read it.
    const QString &software() const { return m_software; }

    // Frame.
    QLabel *lblDlgPgm[5];
    QComboBox *cboEigentuemer;
    QComboBox *cboObjekt;
    QComboBox *cboMesspunkt;
    QComboBox *cboSensor;
    QLineEdit *txtTelefon;
    QCheckBox *chkOfficeInfo;
    QTabBar *TabStrip1;
    QStackedWidget *Seiten;
    // The pages of tabs 1 to 8, then the settings-report page.
    QWidget *Picture1[9];
    QLabel *lblOfficeInfo;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Tab 1: measuring ranges and the Dualix add-on.
    QGroupBox *fraBereich[6];  // [5] channel 1, [4] channel 2
    QRadioButton *optBereich1[3];
    QRadioButton *optBereich2[3];
    QCheckBox *chkDX;
    QGroupBox *fraDX;
    QRadioButton *optDX[2];
    QLabel *lblDX[5];  // [3] on tab 1, [4] "HUV-SPS:" on tab 4

    // Tab 2: measuring times.
    QGroupBox *fraMesszeit;
    QComboBox *cboMessMW;
    QComboBox *cboMessMode;
    QComboBox *cboMesszeit[4];
    QLabel *lblMesszeit[4];
    QLabel *imgMesszeit[2];

    // Tab 3: radio times and diagnosis.
    QRadioButton *optFunk[2];
    QGroupBox *fraFunk[2];
    QCheckBox *chkFunk;
    QCheckBox *chkSMSSpare;
    QComboBox *cboFunk[4];
    QComboBox *cboFunkMode;
    QLabel *lblFunk[3];
    QLabel *lblGSMFixTimes;
    QRadioButton *optDiag[5];

    // Tab 4, as far as tab 1 switches it.
    QGroupBox *fraLADX;
    QComboBox *cboDX;
    QCheckBox *chkNachtabschaltung;

    void done(int r) override;

private:
    void bauRahmen();
    QWidget *bauKopf();
    void bauSeiteMessbereich(QWidget *page);
    void bauSeiteMesszeiten(QWidget *page);
    void bauSeiteFunkzeiten(QWidget *page);
    QGroupBox *bauFunkzeitenRahmen();
    QGroupBox *bauDiagnoseRahmen();
    void bauSeiteTakt(QWidget *page);
    void verbinde();

    // Frame handling.
    void Fill_Sensoren();
    void cboSensor_Click(int index);
    void Fill_Kontext();
    bool Fill_Bereiche();
    bool Fill_Objekte();
    void Fill_Messpunkte();
    void cboMesspunkt_Click(int index);
    void chkOfficeInfo_Click();
    void TabStrip1_Click();
    void btnCancel_Click();
    // Hands the sensor shown to the program's current selection.
    void auswahlMelden();

    // Tab loaders, in the order a sensor choice runs them.
    void Load_Messbereich();
    void Load_Messzeiten();
    void Load_Funkzeiten();

    // Click handling of the tabs.
    void chkDX_Click();
    void cboMessMode_Click();
    void cboFunkMode_Click();
    void optFunk_Click(int index);
    void zeigeDiagnoseAufMesszeiten(bool diagnose);

    MainServices *m_mainform;
    struct Sensorzeile {
        qint32 id = 0;
        qint32 serial = 0;
        QString telefon;
    };
    std::vector<Sensorzeile> m_sensoren;
    Sensorwahl m_wahl;
    // The sensor's VL_PGM row, read once per sensor choice.
    std::optional<QSqlRecord> m_pgm;
    QString m_software;
    programmierung::Zeiten m_zeiten;
};
