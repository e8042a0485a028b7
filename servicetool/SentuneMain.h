#pragma once
// The main window of the service tool: owns the sensor's serial port and the
// serial monitor, wakes the sensor into its command mode, shows its identity
// and clock and leaves command mode again. start() chooses and opens the
// port; tick() is the window's periodic step (a QTimer drives it, tests may
// call it directly).
#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "servicetool/Empfangstest.h"
#include "servicetool/FirmwareKabel.h"
#include "servicetool/SensorLink.h"
#include "servicetool/SentuneState.h"
#include "servicetool/ShowInput.h"

class QGroupBox;
class QLabel;
class QHBoxLayout;
class QGridLayout;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class SerialLink;
class Dlg_Kalibrierung;
class DCFDisplay;
class FunkDisplay;
class MessDisplay;

class SentuneMain : public QWidget {
    Q_OBJECT
public:
    // Application name of the tool in the per-user settings store.
    static const QString App;

    // `port`: the serial link to use (not owned); by default the window makes
    // its own on the sensor's line settings. The program-wide state `Sentune`
    // is reset.
    explicit SentuneMain(SerialLink *port = nullptr, QWidget *parent = nullptr);
    ~SentuneMain() override;

    // The start: /FAST, settings, the port search, the caption, the folders
    // and the monitor colours. `programFolder` is the folder of the program.
    // False when no port opened: message 5 was shown and the window must not
    // be shown (the program ends).
    bool start(const QStringList &arguments, const QString &programFolder);

    // One step of the periodic timer.
    void tick();

    // Leaves command mode: closes the open displays, sends "MO", clears every
    // query and the command-mode status.
    void leaveCommandMode();
    // A display that must be closed when command mode ends (its closing sends
    // whatever it sends, e.g. "Z").
    void addDisplayCloser(std::function<void()> close) { m_closers.push_back(std::move(close)); }

    // "Messung": after the calibration file check, opens the measurement
    // display (modal, or modeless while the calibration dialog is open).
    void btnMess_Click();
    // "Kalibrieren" (command mode only): opens the calibration dialog beside
    // the window, or reads the file again and moves it back there.
    void btnKalibri_Click();
    // The reply parser of the measurement display, run after every received
    // group while the display is open.
    void Dekodiere_Mess();
    // The open displays (nullptr when closed).
    MessDisplay *messDisplay() const;
    Dlg_Kalibrierung *kalibDialog() const;

    // "DCF ": "DJD0", four pauses of 500 ms with events, "DJDV", then the
    // display "DCF-Kontrolle" (modal).
    void btnDCF_Click();
    // "Funk": "DJD2" slowly, then the display "Funk-Kontrolle" (modal).
    void btnFunk_Click();
    // "Upload" (command mode only): the firmware upload over the cable.
    void btnUpload_Click();
    // "Modus" (command mode only): reads the sensor's parameters into the
    // parameter dialog and shows it modally.
    void btnModus_Click();
    // "Optionen" (service mode): the factory settings dialog, modal.
    void btnOptionen_Click();
    // The decoders of the reception tests, run after every received group
    // while their display is open.
    void Dekodiere_DCF();
    void Dekodiere_Funk();
    DCFDisplay *dcfDisplay() const;
    FunkDisplay *funkDisplay() const;
    // The end of the GSM test: "Z" nine times, each followed by 200 ms, sent
    // from the window's own timer (never from inside the receive handling).
    // The button guard is released after the last pause.
    void startZFolge();
    bool zFolgeLaeuft() const;
    int zGesendet() const { return m_zGesendet; }
    const FunkState &funkZustand() const { return m_funk; }
    // Lets a watcher see the lines and pauses of an upload and the pauses of
    // the test starts and the GSM test end.
    void setTakt(const UploadTakt &takt) { m_takt = takt; }
    const UploadErgebnis &letzterUpload() const { return m_upload; }

    SensorLink &link() { return *m_link; }
    ShowInput &input() { return m_input; }
    SentuneState &state() { return m_state; }
    // Port number in use, 0 before start().
    int comPort() const { return m_comPort; }
    // Result of Open_ComPort per port number tried (index 1..10).
    int comStatus(int port) const;
    bool monitorIsBlack() const { return m_black; }
    // Black background and white text, or blue background and yellow text.
    void setMonitorColours(bool black);
    // Empties the monitor and its text.
    void clearMonitor();
    QPlainTextEdit *monitor() const { return SerWindow; }
    QTimer *timer() const { return Timer1; }

    // The caption's version text: major "." minor and revision ("1.00").
    static QString versionText();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QGridLayout *baueKopf();
    QGroupBox *baueVersion();
    QHBoxLayout *baueKnoepfe();
    void baueMonitor();
    void onStart();
    void onReceived(int changes);
    void resetStatusUi();
    void setServiceMode(bool on);
    void showMonitor();
    void pause(int ms);
    void zSchritt();

    SentuneState &m_state;
    ShowInput m_input;
    std::unique_ptr<SerialLink> m_ownPort;
    SerialLink *m_port;
    std::unique_ptr<SensorLink> m_link;
    std::vector<std::function<void()>> m_closers;
    QPointer<MessDisplay> m_messDisplay;
    QPointer<Dlg_Kalibrierung> m_kalib;
    QPointer<DCFDisplay> m_dcf;
    QPointer<FunkDisplay> m_funkDisplay;
    FunkState m_funk;
    QTimer *m_zTimer = nullptr;
    int m_zRest = 0;
    int m_zGesendet = 0;
    UploadTakt m_takt;
    UploadErgebnis m_upload;

    int m_comPort = 0;
    int m_comStatus[11] = {};
    int m_warteZaehler = 0;
    bool m_loading = false;
    bool m_black = false;
    QString m_baudrate = QStringLiteral("9600");
    quint64 m_shownRebuilds = 0;
    qint64 m_shownEnd = 0;

    QPushButton *btnStart = nullptr;
    QLabel *lblModus = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblRTC = nullptr;
    QGroupBox *frmVersion = nullptr;
    QLabel *Label2[3] = {};
    QLabel *LabelData[3] = {};
    QPushButton *btnDCF = nullptr;
    QPushButton *btnFunk = nullptr;
    QPushButton *btnMess = nullptr;
    QPushButton *btnModus = nullptr;
    QPushButton *btnOptionen = nullptr;
    QPushButton *btnKalibri = nullptr;
    QPushButton *btnUpload = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *Option1[2] = {};
    QPlainTextEdit *SerWindow = nullptr;
    QTimer *Timer1 = nullptr;
};
