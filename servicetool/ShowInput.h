#pragma once
// The reply parser of the service tool. Every group of bytes that arrives
// from the sensor goes through feed(): it is appended to the monitor text
// (the model of the serial monitor window) and the monitor is searched for
// the wake echo, the identification and clock replies, "PWR Off", the reply
// of a pending EEPROM read and whatever the open displays decode. No widgets:
// the main window shows monitor() and the state after each feed().
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "servicetool/SentuneState.h"

class ShowInput {
public:
    // The monitor is trimmed before a group is appended once it holds this
    // many characters, down to its last MonitorKeep.
    static constexpr int MonitorLimit = 8192;
    static constexpr int MonitorKeep = 4096;

    // What a feed() found (bits).
    enum Change : int {
        EchoSeen = 1,      // the wake echo "Z"
        SerialFound = 2,   // "MS" reply: sSerial
        CpuFound = 4,      // "MP" reply: sCpuVersion
        RamFound = 8,      // "MV" reply: sRamVersion, dProgrammDatum, command mode
        ClockFound = 16,   // "MUS" reply: clockText()
        PowerOff = 32,     // "PWR Off" in command mode: the status was reset
        ReadAnswered = 64  // the pending EEPROM read got its byte
    };

    explicit ShowInput(SentuneState &state = Sentune) : m_state(state) {}

    // Takes one group of received bytes; returns the Change bits.
    int feed(const QByteArray &group);

    // The monitor text: CR LF line ends, no other line feeds.
    const QString &monitor() const { return m_monitor; }
    // Characters ever appended (the monitor's end as a position that the
    // trimming and clearing do not move).
    qint64 endPosition() const { return m_dropped + m_monitor.size(); }
    // Counts every change of the monitor other than an append at its end
    // (trim, clear), so a view knows when to show it anew.
    quint64 rebuilds() const { return m_rebuilds; }
    void clearMonitor();
    // Replaces the monitor's text (the "ComPort-Fehler" note).
    void setMonitor(const QString &text);

    // "Vantrel Datum", CR, the sensor's date and hh:mm from the last clock
    // reply; empty before the first.
    const QString &clockText() const { return m_clock; }

    // The pending EEPROM read. beginRead() records the monitor's end: the
    // reply is looked for from there on, whatever else arrives after it.
    void beginRead(const QString &addressHex);
    void cancelRead();
    // The byte of the last answered read, or nothing while none answered.
    std::optional<quint8> readValue() const { return m_readValue; }

    // A display's decoder, run after every group while `active` says so, in
    // the order added and before the EEPROM read's search.
    struct Decoder {
        std::function<bool()> active;
        std::function<void(ShowInput &)> decode;
    };
    void addDecoder(Decoder d) { m_decoders.push_back(std::move(d)); }

    // Position (0-based) of `needle` within the last `n` characters of the
    // monitor, or -1.
    int findInLast(const QString &needle, int n) const;

    // The program date in the "MV" reply's form "dd.mm.yy": the two-digit
    // year read around `today` (platform::yearOfTwoDigits); a day or month
    // beyond its range carries over.
    static QDate programDate(const QString &ramVersion, const QDate &today);

private:
    void decodeRead();

    SentuneState &m_state;
    QString m_monitor;
    qint64 m_dropped = 0;
    quint64 m_rebuilds = 0;
    QString m_clock;
    QString m_readAddress;
    qint64 m_readFrom = 0;
    std::optional<quint8> m_readValue;
    std::vector<Decoder> m_decoders;
};
