#pragma once
// The sensor's memory cells as the dialogs see them: read an EEPROM byte,
// write one, write a RAM byte. The cable link implements it; MemorySensorCells
// stands in for a sensor in unit tests of the dialogs' readers and writers.
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

class ISensorCells {
public:
    virtual ~ISensorCells() = default;
    // The byte at `address`, or nothing when the sensor did not answer.
    virtual std::optional<quint8> read(int address) = 0;
    virtual void write(int address, quint8 value) = 0;
    virtual void ramWrite(int address, quint8 value) = 0;
};

// Cells in memory: 0x800 EEPROM bytes (erased: 0xFF) and RAM cells. Every
// access is recorded in order as the command the cable would carry
// ("ER0110", "EW02C2:05", "MW0180:01"); addresses listed in `silent` give no
// answer.
class MemorySensorCells : public ISensorCells {
public:
    static constexpr int EepromSize = 0x800;

    MemorySensorCells();

    std::optional<quint8> read(int address) override;
    void write(int address, quint8 value) override;
    void ramWrite(int address, quint8 value) override;

    quint8 eeprom(int address) const;
    void setEeprom(int address, quint8 value);
    // The RAM cell, or nothing when it was never written.
    std::optional<quint8> ram(int address) const;

    QSet<int> silent;
    QList<QString> log;

private:
    QByteArray m_eeprom;
    QMap<int, quint8> m_ram;
};

// Address text of the cable commands: upper-case hexadecimal, at least four
// digits (0x110 -> "0110", 0x12345 -> "12345").
QString cellAddressHex(int address);
// Byte text of the cable commands: two upper-case hexadecimal digits.
QString cellByteHex(int value);
