#pragma once
// The measurement display "Messwert-Kontrolle": chooses the measuring ranges
// (and the channel group of the Dualix add-on), starts a measurement on the
// sensor and shows the converted values of its reply with a status line.
// While the calibration dialog is open it starts calibration measurements
// ("DJD9") and shows only the "Ein" column.
//
// The main window opens it (SentuneMain::btnMess_Click), runs the reply
// parser on every received group and hands complete replies to
// zeigeAntwort(). Closing it sends "Z" (ends the test on the sensor) and asks
// the main window's timer for the sensor clock again.
#include <QDialog>
#include <QString>

#include <optional>

#include "servicetool/Messwert.h"

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SentuneMain;

class MessDisplay : public QDialog {
    Q_OBJECT
public:
    // StoreParent: the main window, whose link, monitor and state it uses.
    explicit MessDisplay(SentuneMain *parentForm);

    // Range byte of the running measurement (bits 0-1 channel 1, bits 2-3
    // channel 2).
    qint32 Modus = 0;
    // The sensor's serial.
    qint32 iSerial = 0;

    // Loading: ranges from cell 0x121, the add-on choice, then the first
    // measurement. `dateiStatus` is the result of the calibration file read
    // the opening just made (so it is not read and reported twice).
    void Form_Load(int dateiStatus);
    // Writes the ranges (and the add-on group) and starts a measurement.
    void StartMess();
    // "Messung": clears the monitor and starts the next measurement.
    void btnNewMess_Click();
    // Converts a measurement line with the calibration file and shows it.
    // False when the file of this measurement is missing or not this
    // sensor's (then nothing is shown).
    bool Dekodiere_SDUMesswert(const QString &testStr);
    // A complete reply: keeps its raw values, shows it, fills the status
    // line and switches the calibration dialog's step buttons.
    void zeigeAntwort(const MessAntwort &antwort);
    // Left edge and width of the main window, 900 twips above it.
    void platziere();

    // The values of this measurement may be shown (its calibration file was
    // found and is this sensor's).
    bool messungGueltig() const { return m_gueltig; }
    bool dualix() const { return m_dualix; }
    // The window ran its closing steps (it is about to be deleted).
    bool entladen() const { return m_entladen; }
    // Set when the opening handler's button guard lasts until the window
    // closes (a modal display).
    void setHaeltButtonSperre(bool on) { m_haeltSperre = on; }

    void done(int r) override;

private:
    void buildUi();
    QGroupBox *baueMesswerte();
    void baueBereiche(QHBoxLayout *unten);
    void baueKnoepfe(QHBoxLayout *unten);
    void entlade();
    void setzeAusSpalte(bool sichtbar);
    void dateiFehlt(const QString &insert);

    SentuneMain *m_main;
    bool m_gueltig = false;
    bool m_dualix = false;
    bool m_entladen = false;
    bool m_haeltSperre = false;
    bool m_meldungGezeigt = false;

    QGroupBox *Frame2 = nullptr;
    QLabel *Label1[5] = {};
    QLabel *Label2[2] = {};
    QLineEdit *txtMess[9] = {};
    QGroupBox *Frame1[2] = {};
    QRadioButton *optKanA[3] = {};
    QRadioButton *optKanB[3] = {};
    QRadioButton *optDX[2] = {};
    QLabel *lblDX = nullptr;
    QPushButton *btnNewMess = nullptr;
    QPushButton *btnCancel = nullptr;
};
