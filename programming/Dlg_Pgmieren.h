#pragma once
// "Sensor programmieren": the user chooses one Vantrel sensor, sees the
// programming last recorded for it on eight tabs and may change it. The frame
// (sensor list, telephone, the area, object and point combos mirrored from
// the main window's tree, the tab bar over the stacked pages, the
// settings-report page) and the tabs of measuring ranges, measuring times,
// radio times, relay cycling, registration, target and mobile numbers, and
// service; "Senden" queues the programming and records it. A new
// dialog is built for every opening; while it exists MainFlags.bIsPgmDlg is
// set, and every way of closing clears it.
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

#include "programming/PgmDaten.h"
#include "programming/Sendung.h"
#include "programming/records/Nummern.h"
#include "programming/records/Registrierung.h"
#include "programming/records/Takt.h"
#include "programming/records/Zeiten.h"
#include "programming/tabs/Reiter.h"

class MainServices;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;

// The sensor the programming dialog shows: Sensoren.ID, serial, stored
// phone, and where it is installed (0 / empty when it is on no point).
struct PgmSensorwahl {
    qint32 sensorId = 0;
    qint32 serial = 0;
    QString telefon;
    qint32 mpId = 0;
    qint32 objektId = 0;
    qint32 bereichId = 0;
    QString bereichName;
};

class Dlg_Pgmieren : public QDialog, public reiter::Seiten {
    Q_OBJECT
public:
    // Builds the dialog, sets MainFlags.bIsPgmDlg, fills the sensor list (which loads
    // the preselected sensor) and enables "Senden" only while the modem is
    // registered (home network or roaming) at this moment and a sensor is
    // shown.
    explicit Dlg_Pgmieren(MainServices *mainform, QWidget *parent = nullptr);
    ~Dlg_Pgmieren() override;

    // The memory-write record of `sAdr` (address and type) with `sInhalt`.
    static QString KombiniereUpLoad(const QString &sAdr, const QString &sInhalt);
    // The three time records from the boxes of the measuring-times and
    // radio-times tabs; keeps the recorded times as pending values.
    QString Kombiniere_Zeiten();
    const programmierung::Zeiten &pendingZeiten() const { return m_zeiten; }
    // The two cycle records from the cycling tab; keeps on, off and shift.
    QString Kombiniere_Takt();
    const programmierung::Takt &pendingTakt() const { return m_takt; }
    // The registration record; keeps the recorded values. Empty with
    // pendingRegistrierung().fehler naming the field that cannot be sent.
    QString Kombiniere_Registrierung();
    const programmierung::Registrierung &pendingRegistrierung() const { return m_reg; }
    // The registration mode as loaded (bit values 1, 2, 4).
    int geladenerRegMode() const { return m_regMode; }
    // The records of the target and mobile numbers; keep the numbers
    // recorded. Empty with the pending fehler naming the boxes whose number
    // cannot be sent.
    QString Kombiniere_GSMNummern();
    const programmierung::ZielNummern &pendingZiele() const { return m_ziele; }
    QString Kombiniere_MobilNummern();
    const programmierung::MobilNummern &pendingMobile() const { return m_mobile; }

    // The sensor shown (the window takes it into its selection when the
    // dialog closes).
    using Sensorwahl = PgmSensorwahl;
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

    // Tab 1: measuring ranges and the Dualix add-on (MessbereichSeite).
    QGroupBox *fraBereich[6];  // [5] channel 1, [4] channel 2
    QLabel *lblDX[5];          // [3] on tab 1, [4] "HUV-SPS:" on tab 4

    // Tab 2: measuring times (MesszeitSeite).
    QGroupBox *fraMesszeit;
    QLabel *imgMesszeit[2];  // [1] beside the diagnosis note

    // Tab 3: radio times and diagnosis (FunkzeitSeite).
    QCheckBox *chkSMSSpare;

    // Tab 4: relay cycling and the Dualix steps.
    QGroupBox *fraTakt;
    QLabel *lblTakt;
    QComboBox *cboTakt;
    QCheckBox *chkTakt7s;
    QLabel *lblTakt2;
    QRadioButton *optTakt[4];
    QCheckBox *chkNachtabschaltung;
    QGroupBox *fraLADX;
    QSpinBox *udLA[2];  // up steps, down steps
    QComboBox *cboDX;

    // Tab 5: registration (RegistrierSeite), tab 6: target numbers
    // (ZielnummerSeite), tab 7: mobile numbers (HandySeite).

    // Tab 8: service.
    QGroupBox *fraService;
    QCheckBox *chkServiceUpdate;
    QCheckBox *chkServiceBatt;
    QLabel *lblServiceUpdate[3];  // "CPU :", "RAM :", "Update :"
    QLineEdit *txtServiceCpu;
    QLineEdit *txtServiceRam;
    QLineEdit *txtServiceUpdate;
    QLabel *lblServiceUpdateText;
    QLabel *lblServiceBatt[2];
    QLineEdit *txtServiceBattDate;
    QLineEdit *txtServiceBattPwr;

    // What "Senden" reads of the tabs.
    programmierung::SendeWahl sendeWahl() const;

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
    QGroupBox *bauTaktRahmen();
    QGroupBox *bauDualixRahmen();
    void bauSeiteRegistrierung(QWidget *page);
    QGroupBox *bauRegRahmen();
    QGroupBox *bauRegKanaele();
    QGroupBox *bauRegRate();
    void bauSeiteGSM(QWidget *page);
    void bauSeiteHandy(QWidget *page);
    void bauSeiteService(QWidget *page);
    void verbindeTaktReg();
    void verbindeNummern();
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
    void btnOK_Click();
    void TabStrip1_Click();
    void btnCancel_Click();

    // Tab loaders, in the order a sensor choice runs them.
    void Load_Messbereich();
    void Load_Messzeiten();
    void Load_Funkzeiten();
    void zeigeSMSSpare();
    void Load_Takt();
    // The shift box for a recorded shift: ticked unless it is 0, and
    // standing for that shift (7 s when there is none).
    void zeigeVerschiebung(int sekunden);
    void zeigeDualix();
    void Load_Registrierung();
    void zeigeRegZeiten(const QDateTime &start, const QDateTime &ende, int kanal, int rate,
                        int diff);
    void Load_GSM();
    void Load_Handy();
    void Load_Service();
    void zeigeFirmware(const QString &software);

    // Click handling of the tabs.
    void chkDX_Click();
    void optFunk_Click(int index);
    void optTakt_Click(int index);
    void chkReg_Click();
    void chkRegSendAgain_Click();
    void chkRegK_Click();
    void optRZ_Click(int index);
    void Berechne_Registrierung();
    void cboGSMZiel_Click(int index);
    void chkServiceUpdate_Click();
    // The builders' inputs as the tabs show them.
    programmierung::ZeitenEingabe zeitenEingabe() const;
    programmierung::RegEingabe regEingabe() const;
    programmierung::ZielEingabe zielEingabe() const;
    programmierung::MobilEingabe mobilEingabe() const;
    // A number chosen: "Senden" takes the focus when it can be pressed.
    void fokusAufSenden();

    MainServices *m_mainform;
    struct Sensorzeile {
        qint32 id = 0;
        qint32 serial = 0;
        QString telefon;
    };
    std::vector<Sensorzeile> m_sensoren;
    Sensorwahl m_wahl;
    // The sensor's VL_PGM row and its own Sensoren row, read once per sensor
    // choice.
    std::optional<QSqlRecord> m_pgm;
    std::optional<pgmdaten::SensorDaten> m_sensor;
    QString m_software;
    programmierung::Zeiten m_zeiten;
    programmierung::Takt m_takt;
    int m_verschiebung = 7;  // the shift the ticked "+ 7s" box stands for
    int m_regMode = 0;
    programmierung::RegSpalten m_geladeneReg;
    programmierung::Registrierung m_reg;
    programmierung::ZielNummern m_ziele;
    programmierung::MobilNummern m_mobile;
};
