#include "gsm/DataCall.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QtDebug>

#include "gsm/Driver.h"
#include "gsm/Firmware.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmLog.h"
#include "gsm/GsmState.h"
#include "gsm/RS232.h"
#include "platform/Dateischreiber.h"
#include "platform/Progress.h"
#include "platform/Schreibmeldung.h"
#include "platform/Vb.h"
#include "sitedb/Globals.h"
#include "sitedb/Meldungen.h"

namespace {

const QLatin1String kReady("Ready?\r\n");
const QLatin1String kUpload("Upload\r\n");
const QLatin1String kData("Data\r\n");
const QLatin1String kUploadOk("Upload=OK");
const QLatin1String kNoCarrier("NO CARRIER");

// Bytes received before the rate display starts.
constexpr qint32 kRateStartBytes = 100;
// Added to a negative end address of the header.
constexpr qint32 kRegWrap = 163841;
// Range of the progress bar during a firmware upload.
constexpr int kUploadBarMax = 39000;

DataCallState &callState() {
    return gsm::driver().DataCall;
}

GsmDriverState &driverState() {
    return gsm::driver().Gsm;
}

// --- progress window -----------------------------------------------------------------

platform::Progress &window() {
    return platform::progress();
}

// Shown, redrawn and given the focus.
void showFocused(platform::Progress &w) {
    w.show();
    w.raise();
    w.repaint();
}

void hideWindow() {
    window().hide();
}

// --- header fields ----------------------------------------------------------------------

// The five characters that begin nine characters after "SERIAL:" in `text`
// (after the start of the text when there is no "SERIAL:").
QString serialFrom(const QString &text) {
    const int p = static_cast<int>(text.indexOf(QLatin1String("SERIAL:")));
    return text.mid(p + 9, 5);
}

// The value of the leading hex digits of `s` (0 when there are none).
qint32 leadingHex(const QString &s) {
    qint32 v = 0;
    for (QChar c : s) {
        const ushort u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        if (d < 0)
            break;
        v = v * 16 + d;
    }
    return v;
}

QString numberText(const QString &number) {
    return number.isEmpty() ? QStringLiteral("(unbekannt)") : number;
}

// The caller's number of the "+CLIP: " line at `p`: the text between the
// double quotes after it (up to the next comma).
QString clipNumber(const QString &text, int p, int cr) {
    const int from = p + 7;
    int end = static_cast<int>(text.indexOf(QLatin1Char(','), from));
    if (end < 0 || end > cr)
        end = cr;
    QString field = text.mid(from, end - from).trimmed();
    if (field.startsWith(QLatin1Char('"')))
        field.remove(0, 1);
    if (field.endsWith(QLatin1Char('"')))
        field.chop(1);
    return field;
}

// --- the recording -----------------------------------------------------------------------

void clearRecording() {
    DataCallState &DataCall = callState();
    DataCall.bytRecording.fill('\0', GSM_RECORDING_SIZE);
}

// Stores the characters of `text` as recording bytes: after every 8192 data
// bytes one character is the block's sum; a matching sum is acknowledged on
// the next tick. False when the buffer is full: the rest is not stored.
bool storeRecording(const QString &text) {
    DataCallState &DataCall = callState();
    char *buf = DataCall.bytRecording.data();
    for (QChar ch : text) {
        const quint8 b = static_cast<quint8>(ch.unicode() & 0xFF);
        if (DataCall.lBlockBytes >= GSM_BLOCK_BYTES) {
            if (b == DataCall.iBlockSum)
                DataCall.sAnswerText += GSM_BlockAck(DataCall.lRecordedBytes);
            DataCall.iBlockSum = 0;
            DataCall.lBlockBytes = 0;
            continue;
        }
        if (DataCall.lRecordedBytes < 0 || DataCall.lRecordedBytes >= GSM_RECORDING_SIZE) {
            qCWarning(lcGsm) << "recording buffer full; the call is ended";
            return false;
        }
        buf[DataCall.lRecordedBytes] = static_cast<char>(b);
        DataCall.iBlockSum = static_cast<quint8>(DataCall.iBlockSum + b);
        ++DataCall.lRecordedBytes;
        ++DataCall.lBlockBytes;
    }
    return true;
}

// A recording is being received.
bool recordingRuns() {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    return Gsm.bDataCall && DataCall.bReadyAnswered && DataCall.bCallKind &&
           !DataCall.bUploadSession;
}

void handOver(const QString &path) {
    if (!gsm::driver().Hooks.recordingHandler)
        return;
    // Decoded once the serial event has returned, never inside it.
    QTimer::singleShot(0, QCoreApplication::instance(), [path] {
        const auto &handler = gsm::driver().Hooks.recordingHandler;
        if (handler)
            handler(path);
    });
}

// The end of a call (the modem's "NO CARRIER", the sensor's "Upload=OK", or a
// quiet call). `before` is the received text before the end marker that is
// still recording data.
void endCall(const QString &before) {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    if (Gsm.bDataCall) {
        if (recordingRuns() && !DataCall.bRecordingClosed && !before.isEmpty())
            storeRecording(before);
        Gsm.bDataCall = false;
        DataCall.bReadyAnswered = false;
        Gsm.sCallerNumber.clear();
        if (!DataCall.bUploadSession) {
            const QString path = GSM_WriteRecording();
            if (!path.isEmpty()) {
                DataCall.sDownloadFile = path;
                platform::Progress &w = window();
                w.setText(QStringLiteral("Dekodiere Registrierung von: ") + DataCall.sSensorSerial);
                w.setValue(0);
                w.repaint();
                handOver(path);
            }
        }
    }
    DataCall.bUploadSession = false;
    DataCall.bRecordingClosed = false;
    hideWindow();
    Gsm.iWaitTicks = 0;
    GSM_CmdAT();
}

}  // namespace

// --- the recording file --------------------------------------------------------------------

QString GSM_SerialForFileName(const QString &serial) {
    QString out;
    for (QChar c : serial) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            out += c;
    }
    return out;
}

QString GSM_BlockAck(qint32 recordedBytes) {
    const QString digits = QString::number(static_cast<quint32>(recordedBytes), 16).toUpper();
    return digits.right(4).rightJustified(4, QLatin1Char('0')) + QStringLiteral("OK\r\n");
}

QString GSM_WriteRecording() {
    DataCallState &DataCall = callState();
    const QString folder = Programm.sAppPath + QStringLiteral("Download");
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        qCWarning(lcGsm) << "cannot create" << folder;
        return QString();
    }
    const QString base = GSM_SerialForFileName(DataCall.sSensorSerial) + QLatin1Char('-');
    QString path;
    for (int n = 1;; ++n) {
        path = dir.filePath(base + QString::number(n) + QStringLiteral(".txt"));
        if (!QFileInfo::exists(path))
            break;
    }

    QByteArray out = DataCall.sCallHeader.toLatin1() + "\r\n";
    const qint32 recorded = qBound<qint32>(0, DataCall.lRecordedBytes, GSM_RECORDING_SIZE);
    const qint32 lines =
        recorded / 16 + 1;  // up to the line that holds index DataCall.lRecordedBytes
    out.reserve(out.size() + lines * 34);
    static const char kHex[] = "0123456789ABCDEF";
    for (qint32 line = 0; line < lines; ++line) {
        for (int i = 0; i < 16; ++i) {
            const qint32 at = line * 16 + i;
            const quint8 b =
                at < GSM_RECORDING_SIZE ? static_cast<quint8>(DataCall.bytRecording.at(at)) : 0;
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        out += "\r\n";
    }

    platform::Schreibfehler fehler;
    if (!platform::schreibeDatei(path, out, &fehler)) {
        qCWarning(lcGsm) << "cannot write the recording" << path << fehler.grund;
        platform::meldeHintergrundfehler(
            fehler, QStringLiteral("Die Registrierung des Sensors %1 ist nicht gespeichert; "
                                   "lassen Sie sie erneut übertragen.")
                        .arg(DataCall.sSensorSerial));
        return QString();
    }
    return path;
}

// --- the modem's input -------------------------------------------------------------------

namespace {

// The end of a call in the received text ("NO CARRIER" from the modem or
// the sensor's "Upload=OK"): the call is ended; true when there was one.
bool endOfCall() {
    GsmDriverState &Gsm = driverState();
    qsizetype end = Gsm.sRxText.indexOf(kUploadOk);
    const qsizetype noCarrier = Gsm.sRxText.indexOf(kNoCarrier, 0, Qt::CaseInsensitive);
    if (noCarrier >= 0 && (end < 0 || noCarrier < end))
        end = noCarrier;
    if (end < 0)
        return false;
    // Recording data that came with the end is kept; the line end that
    // opens the modem's result is not data.
    QString before = Gsm.sRxText.left(end);
    if (end == noCarrier && before.endsWith(QLatin1String("\r\n")))
        before.chop(2);
    endCall(before);
    return true;
}

// The sensor is ready: "OK" goes back on the next tick.
void readyAnswer() {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    const qsizetype r = Gsm.sRxText.indexOf(kReady);
    if (r < 0)
        return;
    DataCall.bReadyAnswered = true;
    Gsm.iPendingCmd = GSM_PENDING_DATACALL;
    DataCall.sAnswerText = QStringLiteral("OK\r\n");
    Gsm.sRxText.remove(0, r + kReady.size());
}

// A new message in the SIM (the next listing takes it), or one delivered
// directly.
void messageIndications() {
    GsmDriverState &Gsm = driverState();
    if (Gsm.sRxText.contains(QLatin1String("+CMTI"))) {
        Gsm.iIdleTicks = 0;
        Gsm.RegState = GSM_REG_HOME;
    }
    const qsizetype p = Gsm.sRxText.indexOf(QLatin1String("+CMT:"));
    if (p >= 0 && Gsm.sRxText.indexOf(QLatin1Char('\r'), p) >= 0) {
        while (GSM_OnCMT()) {
        }
    }
}

// The caller's number of an incoming call.
void callerNumber() {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    const qsizetype p = Gsm.sRxText.indexOf(QLatin1String("+CLIP: "));
    const qsizetype cr = p >= 0 ? Gsm.sRxText.indexOf(QLatin1Char('\r'), p) : -1;
    if (cr < 0)
        return;
    Gsm.sCallerNumber = clipNumber(Gsm.sRxText, static_cast<int>(p), static_cast<int>(cr));
    DataCall.sSensorSerial.clear();
    platform::Progress &w = window();
    w.setText(QStringLiteral("Anruf von : ") + (Gsm.sCallerNumber.isEmpty()
                                                    ? QStringLiteral("(unbekannt)")
                                                    : QStringLiteral(" +") + Gsm.sCallerNumber));
    w.setBarVisible(false);
    showFocused(w);
    Gsm.bDataCall = true;
    Gsm.iPendingCmd = GSM_PENDING_NONE;
    Gsm.iWaitTicks = 0;
}

// A call rings or has been answered: a new call begins.
void ringOrConnect() {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    const bool connect = Gsm.sRxText.contains(QLatin1String("CONNECT"));
    if (!connect && !Gsm.sRxText.contains(QLatin1String("RING")))
        return;
    Gsm.bDataCall = true;
    DataCall.bReadyAnswered = false;
    DataCall.bCallKind = false;
    DataCall.lShownBytes = 0;
    DataCall.bRateStarted = false;
    Gsm.iPendingCmd = GSM_PENDING_NONE;
    Gsm.iWaitTicks = 0;
    DataCall.sCallHeader.clear();
    DataCall.bRecordingClosed = false;
    // A call that delivers nothing leaves nothing of the call before.
    DataCall.lRecordedBytes = 0;
    DataCall.iBlockSum = 0;
    DataCall.lBlockBytes = 0;
    platform::Progress &w = window();
    if (connect)
        w.setText(QStringLiteral("Verbindung mit : ") + numberText(Gsm.sCallerNumber));
    else if (Gsm.sCallerNumber.isEmpty())
        w.setText(QStringLiteral("Anruf !"));
    else
        w.setText(QStringLiteral("Anruf : ") + Gsm.sCallerNumber);
    w.setBarVisible(true);
    w.setValue(0);
    showFocused(w);
    clearRecording();
}

}  // namespace

void GSM_ParseInput(const QByteArray &input) {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    GSM_AppendInput(input);
    // Every byte during a call keeps it from counting as quiet.
    if (Gsm.bDataCall)
        Gsm.iWaitTicks = 0;
    if (endOfCall() || DataCall.bReadyAnswered)
        return;
    if (Gsm.bDataCall)
        readyAnswer();
    messageIndications();
    callerNumber();
    ringOrConnect();
}

// --- the call, per tick --------------------------------------------------------------------

namespace {

// The sensor asks for new firmware (`u`: where its request ends in Gsm.sRxText):
// the firmware is sent while the ticks go on.
void beginUpload(qsizetype u) {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    DataCall.bCallKind = true;
    DataCall.bUploadSession = true;
    DataCall.bReadyAnswered = false;
    DataCall.sSensorSerial = serialFrom(Gsm.sRxText);
    platform::Progress &w = window();
    w.setText(QStringLiteral("Upload für Sensor: ") + DataCall.sSensorSerial);
    w.setRange(0, kUploadBarMax);
    w.setValue(0);
    w.setBarVisible(true);
    if (Ist_Hauptfenster_aktiv())
        w.repaint();
    Gsm.sRxText.remove(0, u + kUpload.size());
    gsm::driver().bUploadRunning = true;
    Upload_Firmware();
    gsm::driver().bUploadRunning = false;
    Gsm.iWaitTicks = 0;
}

// A recording follows its header (`d`: where the data mark begins): the
// header's memory window sets the bar's range.
void beginRecording(qsizetype d) {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    DataCall.sCallHeader = Gsm.sRxText;
    DataCall.bCallKind = true;
    DataCall.lRecordedBytes = 0;
    DataCall.iBlockSum = 0;
    DataCall.lBlockBytes = 0;
    const qsizetype reg = DataCall.sCallHeader.indexOf(QLatin1String("Reg\r\n"));
    if (reg >= 0) {
        DataCall.lRegStart = leadingHex(DataCall.sCallHeader.mid(reg + 11, 6));
        DataCall.lRegEnd = leadingHex(DataCall.sCallHeader.mid(reg + 19, 6));
        if (DataCall.lRegEnd < 0)
            DataCall.lRegEnd += kRegWrap;
        DataCall.sSensorSerial = serialFrom(DataCall.sCallHeader);
        platform::Progress &w = window();
        w.setRange(0, DataCall.lRegEnd - DataCall.lRegStart + 128);
        w.setValue(0);
        w.setBarVisible(true);
    }
    DataCall.sCallHeader = DataCall.sCallHeader.left(d + 4);
    Gsm.sRxText.remove(0, d + kData.size());
}

}  // namespace

void GSM_RcvUpload() {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    // Sending the firmware takes longer than the quiet-call wait; the sensor
    // says nothing meanwhile.
    if (gsm::driver().bUploadRunning)
        Gsm.iWaitTicks = 0;

    if (!DataCall.sAnswerText.isEmpty()) {
        RS232_Write(DataCall.sAnswerText);
        DataCall.sAnswerText.clear();
    }
    if (Gsm.sRxText.isEmpty())
        return;
    window().raise();

    if (!DataCall.bCallKind) {
        const qsizetype u = Gsm.sRxText.indexOf(kUpload);
        const qsizetype d = u < 0 ? Gsm.sRxText.indexOf(kData) : -1;
        if (u >= 0 && gsm::driver().bUploadRunning)
            return;
        if (u >= 0)
            beginUpload(u);
        else if (d >= 0)
            beginRecording(d);
        else
            return;
    }
    if (DataCall.bReadyAnswered)
        GSM_RcvUploadData();
}

void GSM_RcvUploadData() {
    DataCallState &DataCall = callState();
    GsmDriverState &Gsm = driverState();
    DataCall.lShownBytes += static_cast<qint32>(Gsm.sRxText.size());
    if (!DataCall.bRateStarted && DataCall.lShownBytes > kRateStartBytes) {
        DataCall.rateClock.start();
        DataCall.bRateStarted = true;
        DataCall.lShownBytes = 0;
    }

    platform::Progress &w = window();
    QString text = QStringLiteral("Registrierung von ");
    if (!Gsm.sCallerNumber.isEmpty())
        text += QStringLiteral(": ") + Gsm.sCallerNumber + QStringLiteral("  ");
    text += QStringLiteral("Sensor: ") + DataCall.sSensorSerial +
            QStringLiteral("\nEmpfangene Bytes : ") + QString::number(DataCall.lShownBytes);
    if (DataCall.bRateStarted) {
        const double seconds = static_cast<double>(DataCall.rateClock.elapsed()) / 1000.0;
        text += QStringLiteral("    ") +
                QString::number(vb::CLng(DataCall.lShownBytes / (seconds + 0.1))) +
                QStringLiteral(" Byte/s");
        if (w.maximum() < DataCall.lShownBytes)
            w.setRange(0, DataCall.lShownBytes);
        w.setValue(DataCall.lShownBytes);
    }
    w.setText(text);

    if (!DataCall.bRecordingClosed && !storeRecording(Gsm.sRxText))
        DataCall.bRecordingClosed = true;
    Gsm.sRxText.clear();
    if (DataCall.lShownBytes > GSM_FORCED_END_BYTES)
        DataCall.bRecordingClosed = true;
    if (DataCall.bRecordingClosed)
        Gsm.sRxText = kNoCarrier;  // the call ends with the next chunk

    if (Ist_Hauptfenster_aktiv())
        w.repaint();
}

// --- ending, resetting, installing -------------------------------------------------------

void GSM_EndDataCall() {
    GsmDriverState &Gsm = driverState();
    const QString rest = Gsm.sRxText;
    endCall(rest);
}

void GSM_ResetDataCall() {
    callState() = DataCallState();
}

void GSM_SetRecordingHandler(std::function<void(const QString &)> handler) {
    gsm::driver().Hooks.recordingHandler = std::move(handler);
}

void GSM_InstallDataCall() {
    GSM_SetInputHandler(GSM_ParseInput);
    GSM_SetRcvUploadHandler(GSM_RcvUpload);
    GSM_SetDataCallResetHandler(GSM_ResetDataCall);
    GSM_SetDataCallTimeoutHandler(GSM_EndDataCall);
}
