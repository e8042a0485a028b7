#pragma once
// The modem's input and the data calls of the sensors.
//
// GSM_ParseInput takes every chunk the serial port receives: it appends it to
// the driver's reply text sRxText and reacts at once to what the modem sends
// on its own: a new-message indication ("+CMTI"), an SMS delivered directly
// ("+CMT:"), and the events of an incoming data call ("RING", "+CLIP:",
// "CONNECT", "NO CARRIER").
//
// A sensor calls the office modem either to fetch new firmware or to deliver
// a recording. Once connected it sends "Ready?" and the program answers "OK";
// then the sensor's header tells the kind of the call: "Upload" (the firmware
// image of Firmware.h is sent) or "Data" (the recording follows in blocks of
// 8192 bytes, each followed by its 8-bit sum; a good block is acknowledged
// with the byte count so far as four hex digits and "OK"). While the call runs
// the driver's pending kind is 18 and GSM_Poll calls GSM_RcvUpload every tick.
// When the call ends, a recording is written to "Download" under the program
// folder as "<serial>-<n>.txt" and handed to the recording handler once the
// serial event has returned.
//
// A call that rings but never connects, or that goes quiet (no byte from the
// modem for GSM_DATACALL_QUIET_TICKS ticks), is ended as if the modem had
// reported "NO CARRIER", and the driver goes on.
//
// Everything runs on the user-interface thread.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <functional>

// Size of the recording buffer (indexes 0 to 128000).
constexpr int GSM_RECORDING_SIZE = 128001;
// Bytes of one recording block; its 8-bit sum follows it.
constexpr int GSM_BLOCK_BYTES = 8192;
// Above this many received bytes the call is ended.
constexpr qint32 GSM_FORCED_END_BYTES = 100000;
// Ticks without a byte from the modem after which a data call is ended.
constexpr int GSM_DATACALL_QUIET_TICKS = 50;

// --- values of a data call (the driver object's `DataCall`, Driver.h) ----------------
struct DataCallState {
    QString sAnswerText;  // written to the sensor on the next tick (empty: nothing)
    bool bReadyAnswered =
        false;               // "Ready?" answered: the parser only appends and looks for the end
    bool bCallKind = false;  // the kind of the call ("Upload" or "Data") is known
    bool bUploadSession = false;  // the call is a firmware upload
    QString sSensorSerial;        // the calling sensor's serial, five characters of its header
    QString sCallHeader;          // header of a recording, up to and including "Data"
    QByteArray bytRecording = QByteArray(GSM_RECORDING_SIZE, '\0');  // recording buffer
    qint32 lRecordedBytes = 0;                                       // bytes stored in bytRecording
    quint8 iBlockSum = 0;       // 8-bit running sum of the current block
    qint32 lBlockBytes = 0;     // bytes of the current block
    qint32 lShownBytes = 0;     // bytes received, for the display
    bool bRateStarted = false;  // the rate display has started
    qint32 lRegStart = 0;       // start address of the recording, from the header
    qint32 lRegEnd = 0;         // end address of the recording, from the header
    QString sDownloadFile;      // path of the last written recording file
    // The recording has been ended by the program (too long, or the buffer
    // full): "NO CARRIER" waits in sRxText for the parser, and nothing more
    // is stored.
    bool bRecordingClosed = false;
    QElapsedTimer rateClock;  // started when the rate display starts
};
// --- the modem's input --------------------------------------------------------------
// Handles one chunk received from the serial port (install with
// GSM_SetInputHandler, or all at once with GSM_InstallDataCall).
void GSM_ParseInput(const QByteArray &input);

// --- the call, per tick -----------------------------------------------------------------
// Reply handler of pending kind 18: writes the waiting answer, recognises the
// kind of the call, starts the firmware upload or collects the recording.
void GSM_RcvUpload();
// Takes the received text of a recording into the buffer, checks the block
// sums, queues the acknowledgements and updates the progress window.
void GSM_RcvUploadData();

// Ends a running data call as "NO CARRIER" does (the recording received so far
// is written and handed on); used when the call has gone quiet.
void GSM_EndDataCall();
// Puts every value of a call back to its start (the driver's opening and
// reset call it).
void GSM_ResetDataCall();

// Who decodes a written recording file. Called with the file's path after
// the serial event that ended the call has returned; none: not decoded.
void GSM_SetRecordingHandler(std::function<void(const QString &path)> handler);

// Installs GSM_ParseInput as the serial input handler, GSM_RcvUpload as the
// driver's handler of kind 18, GSM_ResetDataCall as its reset handler and
// GSM_EndDataCall as its quiet-call handler.
void GSM_InstallDataCall();

// --- the recording file -----------------------------------------------------------------
// The serial as it goes into a file name: ASCII letters and digits only.
QString GSM_SerialForFileName(const QString &serial);
// Writes the recording (header, a line break, then 32 hex digits per 16 bytes
// up to the line that holds index lRecordedBytes) to the first free
// "Download/<serial>-<n>.txt" (n from 1) under the program folder, creating
// the folder. Returns the path, or "" when it could not be written (nothing
// is left behind then).
QString GSM_WriteRecording();
// The acknowledgement of a block: the byte count as four upper-case hex
// digits (the last four), "OK" and a line end.
QString GSM_BlockAck(qint32 recordedBytes);
