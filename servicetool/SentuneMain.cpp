/*
 * Drives the main window that wakes the sensor over the cable, shows its text and identity and
 * opens the dialogs for measuring, reception tests, programming and calibration. start() opens a
 * port first; from then on received bytes pass through SensorLink and ShowInput, and onReceived()
 * turns the reported changes into labels and monitor text, while the registered decoders hand
 * answers to the open display. Timer1 polls the shared state to enable buttons and send due
 * queries. bIsButtonActiv keeps the work of one button from starting during that of another, and
 * the registered closers shut the displays before the sensor leaves command mode.
 */
#include "servicetool/SentuneMain.h"
#include "servicetool/PlatzHalten.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "calibration/KonsFak.h"
#include "platform/UserSettings.h"
#include "platform/Vb.h"
#include "platform/Waiter.h"
#include "platform/ui/SettingsMessage.h"
#include "servicetool/Dlg_Kalibrierung.h"
#include "servicetool/Dlg_Optionen.h"
#include "servicetool/Dlg_PgmPara.h"
#include "servicetool/EmpfangsDisplays.h"
#include "servicetool/Fehlermeldung.h"
#include "servicetool/Log.h"
#include "servicetool/MessDisplay.h"
#include "servicetool/Messwert.h"

#ifndef SENTUNE_VERSION_MAJOR
// Only the major number is tested, so a build that sets the version must define all three numbers
// together.
#define SENTUNE_VERSION_MAJOR 1
#define SENTUNE_VERSION_MINOR 0
#define SENTUNE_VERSION_PATCH 0
#endif

const QString SentuneMain::App = QStringLiteral("Sentune");

namespace {

constexpr int kFirstTickMs = 150;
constexpr int kTickMs = 500;
constexpr int kBarMax = 120;
// Ports tried when the configured one does not open.
constexpr int kSearchPorts = 5;

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &tip) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    // The focus is taken by the Tab key only, not by a click, so when the monitor has the focus,
    // typed keys keep going there after a button was clicked.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

SentuneMain::SentuneMain(SerialLink *port, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_state(Sentune), m_input(Sentune) {
    m_state.reset();
    // Without a port from the caller the window creates and owns one. A port passed in stays the
    // caller's object and must outlive the window, which still closes it in the destructor.
    if (!port) {
        m_ownPort = std::make_unique<QSerialPortLink>(sensorLineSettings());
        port = m_ownPort.get();
    }
    m_port = port;
    m_link = std::make_unique<SensorLink>(*m_port, m_input, m_state);
    connect(m_link.get(), &SensorLink::received, this, &SentuneMain::onReceived);
    connect(m_link.get(), &SensorLink::emptyReceive, this, []() { QApplication::beep(); });
    buildUi();
    // A decoder pairs a condition with an action: the dialog flag keeps the monitor text from
    // being read as an answer while no such display is in use.
    m_input.addDecoder(
        {[this]() { return m_state.bIsMessDlg; }, [this](ShowInput &) { Dekodiere_Mess(); }});
    // Leaving command mode closes the displays (the measurement display
    // first: its closing ends the test on the sensor).
    addDisplayCloser([this]() {
        if (MessDisplay *d = messDisplay())
            d->done(QDialog::Rejected);
    });
    addDisplayCloser([this]() {
        if (Dlg_Kalibrierung *k = kalibDialog())
            k->done(QDialog::Rejected);
    });
    m_input.addDecoder(
        {[this]() { return m_state.bIsDCFDlg; }, [this](ShowInput &) { Dekodiere_DCF(); }});
    m_input.addDecoder(
        {[this]() { return m_state.bIsFunkDlg; }, [this](ShowInput &) { Dekodiere_Funk(); }});
    addDisplayCloser([this]() {
        if (DCFDisplay *d = dcfDisplay())
            d->done(QDialog::Rejected);
    });
    addDisplayCloser([this]() {
        // The display is closed first, because its closing is what can start the "Z" sequence that
        // the check below cuts short.
        if (FunkDisplay *d = funkDisplay())
            d->done(QDialog::Rejected);
        // The sensor leaves command mode: one "Z" ends the test before "MO",
        // none may wake it again afterwards.
        if (zFolgeLaeuft()) {
            m_zTimer->stop();
            m_zRest = 0;
            m_link->sendSingle(QByteArrayLiteral("Z"));
            // zSchritt() would have released the guard at the end of the sequence. With the timer
            // stopped this has to happen here, or the buttons would stay blocked.
            m_state.bIsButtonActiv = false;
        }
    });
    m_zTimer = new QTimer(this);
    // zSchritt() starts the timer anew for each step, so the sequence ends simply by not starting
    // it again.
    m_zTimer->setSingleShot(true);
    m_zTimer->setTimerType(Qt::PreciseTimer);
    connect(m_zTimer, &QTimer::timeout, this, &SentuneMain::zSchritt);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &SentuneMain::tick);
    setWindowTitle(App);
}

SentuneMain::~SentuneMain() {
    Timer1->stop();
    // The link holds a reference to the port, so it goes first; closing the port afterwards can no
    // longer reach this window through it.
    m_link.reset();
    if (m_port->isOpen())
        m_port->close();
}

// Minor and patch number are joined without a dot: 1, 0, 0 reads "1.00" and 1, 2, 3 reads "1.23".
QString SentuneMain::versionText() {
    return QString::number(SENTUNE_VERSION_MAJOR) + QLatin1Char('.') +
           QString::number(SENTUNE_VERSION_MINOR) + QString::number(SENTUNE_VERSION_PATCH);
}

// The port number is the index itself. 0 stands for a port that start() did not try as well as for
// a number outside 1 to 10.
int SentuneMain::comStatus(int port) const {
    return port >= 1 && port <= 10 ? m_comStatus[port] : 0;
}

void SentuneMain::buildUi() {
    auto *top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addLayout(baueKopf());
    top->addWidget(baueVersion());
    top->addLayout(baueKnoepfe());
    baueMonitor();
    // Hidden controls keep their place: the fixed window does not jump.
    servicetool::platzHalten(
        {lblModus, ProgressBar1, lblRTC, frmVersion, btnOptionen, btnKalibri, btnUpload});
    // Both objects are watched because key presses arrive at the text edit itself, but mouse
    // double clicks at its viewport.
    SerWindow->installEventFilter(this);
    SerWindow->viewport()->installEventFilter(this);
    SerWindow->viewport()->setCursor(Qt::ArrowCursor);
    top->addWidget(SerWindow);
    setMonitorColours(false);
}

// Start button, mode text with the progress bar, sensor clock.
QGridLayout *SentuneMain::baueKopf() {
    auto *head = new QGridLayout;
    btnStart = makeButton(this, "btnStart", QStringLiteral("Start"),
                          QStringLiteral("Kommandomodus starten"));
    btnStart->setMinimumWidth(110);
    connect(btnStart, &QPushButton::clicked, this, &SentuneMain::onStart);
    lblModus = new QLabel(this);
    lblModus->setObjectName(QStringLiteral("lblModus"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, kBarMax);
    ProgressBar1->setMaximumHeight(14);
    ProgressBar1->hide();
    lblRTC = new QLabel(this);
    lblRTC->setObjectName(QStringLiteral("lblRTC"));
    lblRTC->setAlignment(Qt::AlignCenter);
    lblRTC->setMinimumWidth(150);
    head->addWidget(btnStart, 0, 0, 2, 1);
    head->addWidget(lblModus, 0, 1);
    head->addWidget(ProgressBar1, 1, 1);
    head->addWidget(lblRTC, 0, 2, 2, 1);
    head->setColumnStretch(1, 1);
    return head;
}

// The identity of the sensor: serial, CPU and RAM version.
QGroupBox *SentuneMain::baueVersion() {
    frmVersion = new QGroupBox(QStringLiteral("Versionsdaten"), this);
    frmVersion->setObjectName(QStringLiteral("frmVersion"));
    auto *ver = new QGridLayout(frmVersion);
    // The order fixes the indices onReceived() relies on: 0 is the serial number, 1 the CPU and 2
    // the RAM version.
    const QString captions[3] = {QStringLiteral("Serial :"), QStringLiteral("CPU :"),
                                 QStringLiteral("RAM :")};
    for (int i = 0; i < 3; ++i) {
        Label2[i] = new QLabel(captions[i], frmVersion);
        Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        LabelData[i] = new QLabel(frmVersion);
        LabelData[i]->setObjectName(QStringLiteral("LabelData_%1").arg(i));
        LabelData[i]->setMinimumWidth(80);
        // Caption and value take neighbouring columns: 0 and 1 for the first pair, 4 and 5 for the
        // last.
        ver->addWidget(Label2[i], 0, 2 * i);
        ver->addWidget(LabelData[i], 0, 2 * i + 1);
    }
    return frmVersion;
}

// The row of command buttons, disabled until the sensor is in command mode.
QHBoxLayout *SentuneMain::baueKnoepfe() {
    auto *buttons = new QHBoxLayout;
    btnDCF = makeButton(this, "btnDCF", QStringLiteral("DCF "),
                        QStringLiteral("DCF-Empfang aktivieren"));
    btnFunk =
        makeButton(this, "btnFunk", QStringLiteral("Funk"), QStringLiteral("Funk-Empfang testen"));
    btnMess = makeButton(this, "btnMess", QStringLiteral("Messung"),
                         QStringLiteral("Messung durchführen"));
    btnModus = makeButton(this, "btnModus", QStringLiteral("Modus"),
                          QStringLiteral("Modus programmieren"));
    btnOptionen = makeButton(this, "btnOptionen", QStringLiteral("Optionen"),
                             QStringLiteral("Werkseinstellungen ändern"));
    btnKalibri = makeButton(this, "btnKalibri", QStringLiteral("Kalibrieren"),
                            QStringLiteral("Kalibriertabelle zeigen"));
    btnUpload = makeButton(this, "btnUpload", QStringLiteral("Upload"),
                           QStringLiteral("Neue Pgmversion laden"));
    connect(btnMess, &QPushButton::clicked, this, &SentuneMain::btnMess_Click);
    connect(btnKalibri, &QPushButton::clicked, this, &SentuneMain::btnKalibri_Click);
    connect(btnDCF, &QPushButton::clicked, this, &SentuneMain::btnDCF_Click);
    connect(btnFunk, &QPushButton::clicked, this, &SentuneMain::btnFunk_Click);
    connect(btnUpload, &QPushButton::clicked, this, &SentuneMain::btnUpload_Click);
    connect(btnModus, &QPushButton::clicked, this, &SentuneMain::btnModus_Click);
    connect(btnOptionen, &QPushButton::clicked, this, &SentuneMain::btnOptionen_Click);
    // tick() later enables the first four by command mode; btnOptionen, btnKalibri and btnUpload
    // follow setServiceMode() instead.
    for (QPushButton *b :
         {btnDCF, btnFunk, btnMess, btnModus, btnOptionen, btnKalibri, btnUpload}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    return buttons;
}

// The hidden speed choice and the monitor of the cable's text.
void SentuneMain::baueMonitor() {
    // The speed choice stays hidden: the start always takes 9600.
    Frame1 = new QGroupBox(QStringLiteral("Baudrate"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *rates = new QHBoxLayout(Frame1);
    Option1[0] = new QRadioButton(QStringLiteral("19200"), Frame1);
    Option1[1] = new QRadioButton(QStringLiteral("9600"), Frame1);
    Option1[1]->setChecked(true);
    rates->addWidget(Option1[0]);
    rates->addWidget(Option1[1]);
    Frame1->hide();

    SerWindow = new QPlainTextEdit(this);
    SerWindow->setObjectName(QStringLiteral("SerWindow"));
    SerWindow->setReadOnly(true);
    // The monitor is appended to for as long as the sensor talks, and an undo history would grow
    // with it.
    SerWindow->setUndoRedoEnabled(false);
    SerWindow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SerWindow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SerWindow->setContextMenuPolicy(Qt::NoContextMenu);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    // Fixed-width families in order of preference, since Courier New is not installed on every
    // system.
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                   QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    f.setPointSizeF(9.75);
    f.setBold(true);
    SerWindow->setFont(f);
    SerWindow->setFixedSize(560, 260);
}

void SentuneMain::setMonitorColours(bool black) {
    // Kept so that closeEvent() can store the choice.
    m_black = black;
    SerWindow->setStyleSheet(black ? QStringLiteral("QPlainTextEdit { background-color: #000000; "
                                                    "color: #FFFFFF; }")
                                   : QStringLiteral("QPlainTextEdit { background-color: #0000FF; "
                                                    "color: #FFFF00; }"));
}

// Returns false when no port opened; the timer is then stopped again and the steps after the port
// search, from the title to the folders and colours, are left out.
bool SentuneMain::start(const QStringList &arguments, const QString &programFolder) {
    // The first argument is the program itself. The option is found anywhere in the rest and in
    // any case, so "/fast" works as well.
    const QString commandLine = arguments.mid(1).join(QLatin1Char(' '));
    m_state.bIsFast =
        !commandLine.isEmpty() && commandLine.toUpper().contains(QLatin1String("/FAST"));

    m_loading = true;
    m_state.resetStatus();
    resetStatusUi();
    m_state.sCpuVersion.clear();

    Timer1->setInterval(kFirstTickMs);
    Timer1->start();

    const QString stored = platform::GetSetting(App, QStringLiteral("Ports"), QStringLiteral("Com"),
                                                QStringLiteral("1"));
    platform::Schreibfehler fehler;
    // The value is written back at once, so the setting exists in the store after the first start
    // even when the default was used.
    bool saved =
        platform::SaveSetting(App, QStringLiteral("Ports"), QStringLiteral("Com"), stored, &fehler);
    const double number = vb::Val(stored);
    int c = static_cast<int>(number);
    // The comparison with the whole number rejects fractions: 2.5 is cut to 2, differs from it and
    // leads to port 1, just as 0 or 11 does.
    if (number != c || c < 1 || c > 10) {
        qCWarning(lcServicetool) << "stored port" << stored << "is not 1 to 10; port 1 is used";
        c = 1;
    }

    for (int &s : m_comStatus)
        s = 0;
    m_comStatus[c] = m_link->Open_ComPort(c);
    int used = m_comStatus[c] == SensorLink::PortOpened ? c : 0;
    // The search runs only if the configured port failed and stops at the first one that opens.
    // With 7 stored and refused, the order is 7, 1, 2 and so on up to 5, and each result is kept
    // for comStatus().
    for (int p = 1; !used && p <= kSearchPorts; ++p) {
        m_comStatus[p] = m_link->Open_ComPort(p);
        if (m_comStatus[p] == SensorLink::PortOpened)
            used = p;
    }
    if (!used) {
        Timer1->stop();
        Fehlermeldung(5, QString::number(kSearchPorts));
        return false;
    }
    // Set only once a port has opened; closeEvent() saves the settings on this condition.
    m_comPort = used;
    m_loading = false;

    QString caption = QStringLiteral("Sentune COM") + QString::number(used) +
                      QStringLiteral("  V") + versionText();
    if (m_state.bIsFast)
        caption += QStringLiteral("      Fast & Furios");
    setWindowTitle(caption);

    QString folder = programFolder;
    // Trailing slashes go, but a lone "/" stays: "/opt/x//" becomes "/opt/x", and the root is not
    // cut to nothing. The path stored below therefore ends in exactly one slash.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    m_state.sPath_App = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');

    const QString section = QStringLiteral("Folders");
    QString kons = platform::GetSetting(App, section, QStringLiteral("KonsFak"));
    // An empty result is replaced by a second query whose default is "Konsfak" in the program
    // folder.
    if (kons.isEmpty())
        kons = platform::GetSetting(App, section, QStringLiteral("KonsFak"),
                                    m_state.sPath_App + QStringLiteral("Konsfak"));
    m_state.sKonsfakPfad = kons;
    // The call stands before "&& saved" so that it runs even when an earlier save failed; the
    // other way round, one failure would skip all the saves after it.
    saved = platform::SaveSetting(App, section, QStringLiteral("KonsFak"), kons, &fehler) && saved;
    saved = platform::SaveSetting(App, section, QStringLiteral("Sentune"), folder, &fehler) && saved;
    saved = platform::SaveSetting(App, section, QStringLiteral("KonsFak"), m_state.sKonsfakPfad,
                                  &fehler) &&
            saved;

    const QString colour = platform::GetSetting(App, QStringLiteral("Extras"),
                                                QStringLiteral("Color"), QStringLiteral("0"));
    saved = platform::SaveSetting(App, QStringLiteral("Extras"), QStringLiteral("Color"), colour,
                                  &fehler) &&
            saved;
    if (!saved)
        platform::reportSettingsNotSaved(platform::userSettingsFile(App), fehler);
    setMonitorColours(vb::Val(colour) != 0);

    platform::pumpEvents();
    platform::sleepMs(300);
    // Text parsed up to here, such as an early reply to the "Z" sent on opening, is wiped so that
    // the monitor starts empty.
    m_input.clearMonitor();
    showMonitor();
    platform::pumpEvents();
    return true;
}

// Touches widgets only. Callers reset m_state where that is needed, and the caption of the start
// button is left to them as well.
void SentuneMain::resetStatusUi() {
    for (QPushButton *b : {btnUpload, btnOptionen, btnKalibri}) {
        b->setEnabled(false);
        b->hide();
    }
    frmVersion->hide();
    for (QLabel *l : LabelData)
        l->hide();
    lblRTC->hide();
    SerWindow->viewport()->setCursor(Qt::ArrowCursor);
}

// The button has two roles: in command mode it ends that mode, otherwise it starts the wait for
// the sensor. The wait has no end of its own here, and another click meanwhile sends "Z" again and
// restarts the bar at zero.
void SentuneMain::onStart() {
    if (!m_state.bIsCommandMode) {
        // Set before the "Z" goes out: the flag makes SensorLink repeat "Z" on each receive event
        // and lets tick() move the bar.
        m_state.bIsWaitEcho = true;
        m_link->sendSingle(QByteArrayLiteral("Z"));
        ProgressBar1->setRange(0, kBarMax);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        m_warteZaehler = 0;
        lblModus->setText(QStringLiteral("Warte auf Vantrel Reaktion ..."));
        lblModus->show();
        return;
    }
    leaveCommandMode();
}

void SentuneMain::leaveCommandMode() {
    // The displays go first: their closing sends "Z" and asks for the clock,
    // which must neither follow "MO" nor survive it.
    for (const auto &close : m_closers)
        close();
    // If a command is still being sent byte by byte, this waits in the link's queue, so it cannot
    // split that command.
    m_link->sendSingle(QByteArrayLiteral("MO"));
    btnStart->setText(QStringLiteral("Start"));
    m_state.clearQueries();
    m_state.resetStatus();
    resetStatusUi();
}

// `changes` is a set of bits and one group of bytes can carry several, so each is tested on its
// own.
void SentuneMain::onReceived(int changes) {
    if (changes & ShowInput::SerialFound) {
        LabelData[0]->setText(m_state.sSerial);
        LabelData[0]->show();
        frmVersion->show();
    }
    if (changes & ShowInput::CpuFound) {
        LabelData[1]->setText(m_state.sCpuVersion);
        LabelData[1]->show();
        frmVersion->show();
    }
    if (changes & ShowInput::RamFound) {
        LabelData[2]->setText(m_state.sRamVersion);
        LabelData[2]->show();
        frmVersion->show();
    }
    if (changes & ShowInput::ClockFound) {
        QString shown = m_input.clockText();
        // The clock text separates its parts with carriage returns; as line feeds they break the
        // label into lines.
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lblRTC->setText(shown);
        lblRTC->show();
        btnStart->setText(QStringLiteral("Beenden"));
    }
    // Tested after the other bits, so that labels and the caption set by the same group of bytes
    // do not outlast the switch-off.
    if (changes & ShowInput::PowerOff) {
        resetStatusUi();
        btnStart->setText(QStringLiteral("Start"));
        ProgressBar1->setValue(0);
        m_warteZaehler = 0;
    }
    showMonitor();
}

// Appends only what is new, so a long monitor text is not set again for each group of bytes.
// Positions count on beyond what the monitor still holds: with 1000 shown and the end at 1012, the
// last 12 characters are added. If the parser rebuilt its text, the end went back, or more is new
// than the monitor holds, the whole text is set instead.
void SentuneMain::showMonitor() {
    const QString &text = m_input.monitor();
    const qint64 end = m_input.endPosition();
    if (m_input.rebuilds() != m_shownRebuilds || end < m_shownEnd ||
        end - m_shownEnd > text.size()) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        SerWindow->setPlainText(shown);
        m_shownRebuilds = m_input.rebuilds();
    } else if (end > m_shownEnd) {
        QString added = text.right(static_cast<int>(end - m_shownEnd));
        added.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTextCursor cursor(SerWindow->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(added);
    }
    m_shownEnd = end;
    // Scrolls to the newest text after each update, also after a full rebuild.
    SerWindow->moveCursor(QTextCursor::End);
    SerWindow->ensureCursorVisible();
}

void SentuneMain::tick() {
    // start() sets a short first interval so that the window reaches its proper state quickly;
    // from the first tick on the slower pace applies.
    Timer1->setInterval(kTickMs);
    update();

    const bool command = m_state.bIsCommandMode;
    btnFunk->setEnabled(command);
    btnMess->setEnabled(command);
    btnModus->setEnabled(command);
    btnDCF->setEnabled(command && m_state.serialNumber() < 20000);

    if (m_state.bIsWaitEcho) {
        // Two steps per tick fill the bar in 60 ticks, about 30 seconds. It then stays full while
        // the wait goes on, so a full bar is not a timeout.
        m_warteZaehler = qMin(m_warteZaehler + 2, kBarMax);
        ProgressBar1->setValue(m_warteZaehler);
        frmVersion->hide();
    } else {
        ProgressBar1->hide();
        if (command) {
            lblModus->setText(QStringLiteral("Parametrierung aktiv"));
            lblModus->show();
            btnStart->setToolTip(QStringLiteral("Vantrel in Normalbetrieb zurücksetzen"));
        } else {
            lblModus->clear();
            lblModus->hide();
            frmVersion->hide();
            btnStart->setToolTip(QStringLiteral("Vantrel in Parametriermodus setzen"));
        }
    }

    // A query goes out only when both of its flags are set. Clearing the send flag limits it to
    // one output until other code sets the flag again; without that it would be repeated on every
    // tick. All of them use sendSingle(), so none lands inside a running command.
    if (m_state.bWaitMS && m_state.bSendMS) {
        m_link->sendSingle(QByteArrayLiteral("\r\nMS"));
        m_state.bSendMS = false;
    }
    if (m_state.bWaitMP && m_state.bSendMP) {
        m_link->sendSingle(QByteArrayLiteral("MP"));
        m_state.bSendMP = false;
    }
    if (m_state.bWaitMV && m_state.bSendMV) {
        m_link->sendSingle(QByteArrayLiteral("MV"));
        m_state.bSendMV = false;
    }
    if (m_state.bWaitMUS && m_state.bSendMUS) {
        m_link->sendSingle(QByteArrayLiteral("MUS"));
        m_state.bSendMUS = false;
    }
}

void SentuneMain::setServiceMode(bool on) {
    m_state.bIsServiceMode = on;
    SerWindow->viewport()->setCursor(on ? Qt::IBeamCursor : Qt::ArrowCursor);
    for (QPushButton *b : {btnUpload, btnOptionen, btnKalibri}) {
        b->setEnabled(on);
        b->setVisible(on);
    }
    // With the wait flags cleared tick() sends no queries, which would otherwise mix with the keys
    // typed by hand in this mode. Leaving the mode does not set them again.
    if (on) {
        m_state.bWaitMS = false;
        m_state.bWaitMP = false;
        m_state.bWaitMV = false;
        m_state.bWaitMUS = false;
    }
}

bool SentuneMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == SerWindow->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        setServiceMode(!m_state.bIsServiceMode);
        // Consumed, so the text edit does not select a word on the double click that toggles
        // service mode.
        return true;
    }
    if (watched == SerWindow && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys without text, such as the arrow keys, go on to the text edit and still move through
        // the monitor.
        if (key->text().isEmpty())
            return false;
        if (m_state.bIsServiceMode)
            m_link->sendSingle(key->text().toLatin1());
        // Keys with text are swallowed in either mode, but reach the sensor only in service mode.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SentuneMain::closeEvent(QCloseEvent *event) {
    // Must come while the port is still open, or the sensor would not get the "MO" that ends
    // command mode.
    if (m_state.bIsCommandMode)
        leaveCommandMode();
    if (m_comPort) {
        platform::Schreibfehler fehler;
        // Both saves run before either result is tested, so a failure of the first does not keep
        // the colour from being stored.
        const bool folders =
            platform::SaveSetting(App, QStringLiteral("Folders"), QStringLiteral("KonsFak"),
                                  m_state.sKonsfakPfad, &fehler);
        const bool colour =
            platform::SaveSetting(App, QStringLiteral("Extras"), QStringLiteral("Color"),
                                  m_black ? QStringLiteral("1") : QStringLiteral("0"), &fehler);
        if (!folders || !colour)
            platform::reportSettingsNotSaved(platform::userSettingsFile(App), fehler);
    }
    Timer1->stop();
    if (m_port->isOpen())
        m_port->close();
    event->accept();
}

// A display that has been closed but still exists counts as none, so callers create a new one and
// do not send answers to a closed window. The other three accessors work the same way.
MessDisplay *SentuneMain::messDisplay() const {
    return m_messDisplay && !m_messDisplay->entladen() ? m_messDisplay.data() : nullptr;
}

Dlg_Kalibrierung *SentuneMain::kalibDialog() const {
    return m_kalib && !m_kalib->entladen() ? m_kalib.data() : nullptr;
}

void SentuneMain::btnMess_Click() {
    if (m_state.bIsButtonActiv)
        return;
    m_state.bIsButtonActiv = true;
    const qint32 serial = m_state.serialNumber();
    Lese_KonsFak(serial, m_state.sKonsfakPfad, false);
    const int status = KonsFakDaten.KonsFak_Status;
    // Status 1 ends the attempt with a message and must release the guard on the way out; any
    // other status is passed on to Form_Load().
    if (status == 1) {
        Fehlermeldung(1, QString::number(serial));
        m_state.bIsButtonActiv = false;
        return;
    }
    // Set before the display loads, because the decoder registered in the constructor depends on
    // it and answers may come in during loading.
    m_state.bIsMessDlg = true;
    if (MessDisplay *open = messDisplay()) {
        // Open beside the calibration dialog: only placed and shown again.
        open->platziere();
        open->show();
        open->raise();
        m_state.bIsButtonActiv = false;
        return;
    }
    auto *d = new MessDisplay(this);
    // Stored before Form_Load() so that the decoder and the closer find the display while it is
    // still loading.
    m_messDisplay = d;
    d->iSerial = serial;
    d->Form_Load(status);
    if (d->entladen()) {  // closed while it loaded (command mode left)
        m_state.bIsButtonActiv = false;
        return;
    }
    d->platziere();
    // Beside the calibration dialog the display must not block that dialog, so it opens non-modal
    // and the guard is released at once.
    if (m_state.bIsKalibDlg) {
        d->setWindowModality(Qt::NonModal);
        d->show();
        m_state.bIsButtonActiv = false;
    } else {
        // Modal: the guard lasts until the display closes.
        d->setWindowModality(Qt::ApplicationModal);
        // show() returns immediately, so the release of the guard is handed over to the display.
        d->setHaeltButtonSperre(true);
        d->show();
    }
}

void SentuneMain::btnModus_Click() {
    if (m_state.bIsButtonActiv)
        return;
    // Held during laden() as well as exec(). exec() runs an event loop of its own, so ticks and
    // received bytes are still handled here while the dialog is open.
    m_state.bIsButtonActiv = true;
    Dlg_PgmPara d(link(), m_state.dProgrammDatum, this);
    d.laden();
    d.exec();
    m_state.bIsButtonActiv = false;
}

void SentuneMain::btnOptionen_Click() {
    if (m_state.bIsButtonActiv)
        return;
    m_state.bIsButtonActiv = true;
    Dlg_Optionen d(*this);
    d.laden();
    d.exec();
    m_state.bIsButtonActiv = false;
}

void SentuneMain::clearMonitor() {
    m_input.clearMonitor();
    showMonitor();
}

void SentuneMain::btnKalibri_Click() {
    // Service mode enables btnKalibri without regard to command mode. The state of btnMess, which
    // tick() ties to command mode, serves as the check.
    if (!btnMess->isEnabled())
        return;
    const qint32 serial = m_state.serialNumber();
    Lese_KonsFak(serial, m_state.sKonsfakPfad, false);
    const int status = KonsFakDaten.KonsFak_Status;
    if (status == 1) {
        Fehlermeldung(1, QString::number(serial));
        return;
    }
    // btnMess_Click() looks at this flag to open the measurement display non-modal beside this
    // dialog.
    m_state.bIsKalibDlg = true;
    Dlg_Kalibrierung *k = kalibDialog();
    // A dialog that is already open is only placed and shown again; Form_Load() runs for a new one
    // alone, so its content is kept.
    if (!k) {
        k = new Dlg_Kalibrierung(this);
        m_kalib = k;
        k->Form_Load(status);
    }
    k->platziere();
    k->show();
}

void SentuneMain::Dekodiere_Mess() {
    MessDisplay *d = messDisplay();
    if (!d)
        return;
    // The leading "::" picks the free function; without it the name would find this method. The
    // whole monitor text is passed each time, and without a result the display stays as it is.
    const std::optional<MessAntwort> a =
        ::Dekodiere_Mess(m_input.monitor(), d->Modus, m_state.sSerial);
    if (a)
        d->zeigeAntwort(*a);
}

void SentuneMain::pause(int ms) {
    if (m_takt.pause)
        m_takt.pause(ms);
    platform::sleepMs(ms);
}

DCFDisplay *SentuneMain::dcfDisplay() const {
    return m_dcf && !m_dcf->entladen() ? m_dcf.data() : nullptr;
}

FunkDisplay *SentuneMain::funkDisplay() const {
    return m_funkDisplay && !m_funkDisplay->entladen() ? m_funkDisplay.data() : nullptr;
}

void SentuneMain::btnDCF_Click() {
    if (m_state.bIsButtonActiv)
        return;
    m_state.bIsButtonActiv = true;
    m_link->sendSingle(QByteArrayLiteral("DJD0"));
    platform::pumpEvents();
    // Four pauses of 500 ms put two seconds between the two commands. Events run after each one,
    // so received bytes are still handled, and the guard turns away further clicks.
    for (int i = 0; i < 4; ++i) {
        pause(500);
        platform::pumpEvents();
    }
    m_link->sendSingle(QByteArrayLiteral("DJDV"));
    m_state.bIsDCFDlg = true;
    auto *d = new DCFDisplay(this);
    m_dcf = d;
    // Dekodiere_DCF() reads the whole monitor text, so older text has to go before the new display
    // can be fed from it.
    m_input.clearMonitor();
    showMonitor();
    connect(d, &QDialog::finished, this, [this, d]() {
        m_state.bIsButtonActiv = false;
        // The signal comes from the dialog itself, so it is deleted later from the event loop and
        // not while it is still emitting.
        d->deleteLater();
    });
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
}

void SentuneMain::btnFunk_Click() {
    if (m_state.bIsButtonActiv)
        return;
    m_state.bIsButtonActiv = true;
    m_link->Sende_Zeile_Slow(QStringLiteral("DJD2"));
    m_state.bIsFunkDlg = true;
    // m_funk is passed to the decoder with each call, so it is reset here to keep the last test
    // out of the new one.
    m_funk.reset();
    auto *d = new FunkDisplay(this);
    m_funkDisplay = d;
    m_input.clearMonitor();
    showMonitor();
    // The guard is released when the "Z" sequence of its closing has run.
    connect(d, &QDialog::finished, d, &QObject::deleteLater);
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
}

void SentuneMain::Dekodiere_DCF() {
    DCFDisplay *d = dcfDisplay();
    if (!d)
        return;
    if (const std::optional<DcfZeile> z = ::Dekodiere_DCF(m_input.monitor()))
        d->zeige(*z);
}

void SentuneMain::Dekodiere_Funk() {
    FunkDisplay *d = funkDisplay();
    if (!d)
        return;
    const FunkErgebnis e = ::Dekodiere_Funk(m_input.monitor(), m_funk, d->zustandText());
    if (e.ende) {
        // Cleared before done(), so that bytes arriving while the display closes are no longer
        // decoded for it.
        m_state.bIsFunkDlg = false;
        d->done(QDialog::Accepted);
        return;
    }
    d->zeige(e);
}

// Queues nine "Z" outputs. The zero interval sends even the first one from the event loop, after
// the caller has returned.
void SentuneMain::startZFolge() {
    m_zRest = 9;
    m_zGesendet = 0;
    m_zTimer->start(0);
}

bool SentuneMain::zFolgeLaeuft() const {
    // After the ninth "Z" the rest is 0, but the timer still runs until the guard is released;
    // that last stretch counts as part of the sequence.
    return m_zRest > 0 || m_zTimer->isActive();
}

void SentuneMain::zSchritt() {
    // The timeout after the last "Z" only releases the guard. With pauses of 200 ms this comes
    // about 1.8 seconds after the first "Z".
    if (m_zRest <= 0) {
        m_state.bIsButtonActiv = false;
        return;
    }
    m_link->sendSingle(QByteArrayLiteral("Z"));
    --m_zRest;
    ++m_zGesendet;
    if (m_takt.pause)
        m_takt.pause(200);
    m_zTimer->start(platform::pausesEnabled() ? 200 : 0);
}

void SentuneMain::btnUpload_Click() {
    // Service mode alone enables btnUpload, so btnMess is asked for command mode here too.
    if (!btnMess->isEnabled() || m_state.bIsButtonActiv)
        return;
    m_state.bIsButtonActiv = true;
    // The guard covers the whole transfer, so clicks handled while it runs cannot start another
    // command on the same line.
    m_upload = Sende_Firmware(*m_link, m_state, m_takt);
    activateWindow();
    update();
    m_state.bIsButtonActiv = false;
}
