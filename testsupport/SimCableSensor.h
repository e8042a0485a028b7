#pragma once
// A sensor on the service cable, played on the master side of a pty from its
// own thread: it answers while the program under test waits in its event
// loop, and tests never step it. It echoes every byte it reads and parses the
// cable commands:
//
//   Z             wake into command mode (the echo is the answer)
//   MO            leave command mode; answers "PWR Off"
//   MS, MP, MV    identity: serial (6), CPU version (8), RAM version (8)
//   MUS           clock "dd.mm.yy ww hh:mm:ss" from its registers
//   MUWrr:vv      sets clock register rr (27 weekday, 26 year, 25 month,
//                 24 day, 23 hour, 22 minute, 21 second; others kept)
//   ERhhhh        EEPROM byte: ":dd" CR LF
//   EWhhhh:dd     EEPROM write;  MWhhhh:dd  RAM write
//   DJD3, DJD9    measurement: four lines of 21 characters from the raw
//                 values set with setMeasurement(), after the measurement delay
//   DJDx          other test commands; a script set with setScript() is
//                 written after the command (DCF status lines after DJDV,
//                 the relayed modem answers after DJD2)
//   DLE           firmware header: the loader takes the records ":..." CR up
//                 to the end record, checks each one's checksum, rebuilds
//                 the image and checks the page pointers and page sums
//
// An answer follows the echo as "<answer>" CR LF; line ends between
// commands are echoed and ignored. Outside command mode only "Z" (which
// wakes the sensor) has an effect. Every command
// is logged with the time it was complete; bytes that form no command are
// logged as they came, marked not valid.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "testsupport/PtyPeer.h"

namespace testsupport {

class SimCableSensor {
public:
    static constexpr int EepromSize = 0x800;

    // How an answer reaches the line.
    enum class Delivery {
        Whole,            // one write
        ByteByByte,       // one write per byte, a little apart
        Merged,           // one write together with a clock report after it
        TrailingGarbage,  // one write followed by bytes that mean nothing
        NulInside         // a byte 0 after the answer's first byte
    };

    // Raw values of a measurement reply. Lines 1 to 3 carry six hex digits
    // each: a negative value goes out in the sensor's "F" form (the value
    // plus FFFFFF hex), others as their low 24 bits. Line 4 carries four hex
    // digits each. The defaults are a worked example: both channels at 10 V
    // give 4,660 V and -0,199 V with a plain calibration file.
    struct Measurement {
        qint32 dc1On = 0x001234;
        qint32 dc1Off = 0x000FA0;
        qint32 ac1 = 0x000064;
        qint32 dc2On = 0xFFFF38;
        qint32 dc2Off = 0;
        qint32 ac2 = 0;
        qint32 microOn = 0x120;
        qint32 microOff = 0x110;
        qint32 microZero = 0x100;
        quint16 battery = 0x1000;
        quint16 temperature = 0x1FE6;
        quint16 mains = 0x0100;
    };

    struct Entry {
        qint64 us = 0;  // microseconds since the sim started
        QByteArray command;
        bool valid = true;
    };

    SimCableSensor();
    ~SimCableSensor();
    SimCableSensor(const SimCableSensor &) = delete;
    SimCableSensor &operator=(const SimCableSensor &) = delete;

    QString slavePath() const { return m_slavePath; }

    // Identity and memory.
    void setSerial(const QByteArray &six);
    void setCpuVersion(const QByteArray &eight);
    void setRamVersion(const QByteArray &eight);
    // Clock registers 0x21..0x27 as two characters each.
    void setClock(const QByteArray &day, const QByteArray &month, const QByteArray &year,
                  const QByteArray &weekday, const QByteArray &hour, const QByteArray &minute,
                  const QByteArray &second);
    // The clock as MUS reports it (20 characters).
    QByteArray clockText() const;
    quint8 eeprom(int address) const;
    void setEeprom(int address, quint8 value);
    QByteArray eepromImage() const;
    std::optional<quint8> ram(int address) const;
    bool commandMode() const;

    // What arrived.
    QList<Entry> log() const;
    // The commands of log(), in order.
    QList<QByteArray> commands() const;
    // Every byte read from the line.
    QByteArray received() const;
    void clearLog();
    // Waits (letting the program's events run) until the log holds `n`
    // entries / an entry equal to `command`. False on time-out.
    bool waitForEntries(int n, int timeoutMs) const;
    bool waitForCommand(const QByteArray &command, int timeoutMs) const;

    // The measurement reply.
    void setMeasurement(const Measurement &m);
    Measurement measurement() const;
    // Pause between a complete DJD3 / DJD9 and its reply.
    void setMeasurementDelayMs(int ms);
    // The reply as it goes out: CR LF, then four lines each ending CR LF.
    QByteArray measurementReply() const;
    // Writes the reply once more, as a sensor that keeps sending.
    void repeatMeasurement();

    // Bytes written after `command` has come in whole, one write per chunk,
    // 10 ms apart, the first 100 ms after the command.
    void setScript(const QByteArray &command, const QList<QByteArray> &chunks);
    // Writes `bytes` to the line now.
    void sendRaw(const QByteArray &bytes);
    // A DCF77 status line of 48 characters: the six time digits and the six
    // date digits as hex character codes, the status and quality characters.
    static QByteArray dcfLine(const QByteArray &hhmmss, const QByteArray &ddmmyy, char status,
                              char quality);
    // The modem answers of a GSM test, short or three-digit form, ending "999".
    static QList<QByteArray> gsmDialogue(bool threeDigit, const QByteArray &network);

    // The firmware loader: the records taken since the last header, the image
    // they built, and the verdict after the end record ("image ok" or what
    // was wrong; empty while no end record came).
    QList<QByteArray> downloadRecords() const;
    QByteArray downloadImage() const;
    QString downloadVerdict() const;
    // Hangs up once `n` records of a download have come in (0: never).
    void setHangUpAfterRecords(int n);

    // Faults.
    void setDelivery(Delivery d);
    // The next `n` answers are not sent (the echo still is).
    void dropAnswers(int n);
    void setAnswerDelayMs(int ms);
    // false: the sim stops reading the line (the program's output backs up).
    void setReading(bool on);
    // Closes the line.
    void hangUp();
    bool hungUp() const { return m_hungUp; }

private:
    void run();
    void handleByte(char c);
    void complete(const QByteArray &cmd);
    void deliver(QByteArray answer, int extraDelayMs = 0);
    // A record of a download; m_mutex held.
    void takeRecordLocked(const QByteArray &record);
    void writeLine(const QByteArray &bytes);
    // The measurement reply without its last line end; m_mutex held.
    QByteArray replyLocked() const;
    qint64 nowUs() const;

    PtyPeer m_peer;
    QString m_slavePath;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reading{true};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_hangUpRequested{false};
    std::atomic<bool> m_hungUp{false};
    qint64 m_startNs = 0;

    mutable std::mutex m_mutex;
    QByteArray m_serial = "003512";
    QByteArray m_cpu = "CPU V2.3";
    QByteArray m_ramVersion = "01.11.07";
    QMap<int, QByteArray> m_clock;
    QByteArray m_eeprom;
    QMap<int, quint8> m_ram;
    bool m_command = false;
    QList<Entry> m_log;
    QByteArray m_received;
    Delivery m_delivery = Delivery::Whole;
    int m_drop = 0;
    int m_delayMs = 0;
    Measurement m_measurement;
    int m_measurementDelayMs = 0;
    std::mutex m_writeMutex;
    QMap<QByteArray, QList<QByteArray>> m_scripts;
    bool m_download = false;
    QList<QByteArray> m_records;
    QByteArray m_image;
    QString m_verdict;
    int m_hangUpAfter = 0;

    // Parser state (sim thread only).
    QByteArray m_cmd;
};

}  // namespace testsupport
