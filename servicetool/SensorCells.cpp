/*
 * Formats the address and byte text of the cable commands and keeps a sensor in memory. read(),
 * write() and ramWrite() log their command and then touch the storage; eeprom(), setEeprom() and
 * ram() reach the same storage without a log entry.
 */
#include "servicetool/SensorCells.h"

QString cellAddressHex(int address) {
    return QString::number(static_cast<uint>(address), 16)
        .toUpper()
        .rightJustified(4, QLatin1Char('0'));
}

QString cellByteHex(int value) {
    // Only the low byte counts: 0x1FF and -1 both give "FF", so the text never grows beyond two
    // digits.
    return QString::number(static_cast<uint>(value) & 0xFFu, 16)
        .toUpper()
        .rightJustified(2, QLatin1Char('0'));
}

MemorySensorCells::MemorySensorCells() : m_eeprom(EepromSize, char(0xFF)) {}

std::optional<quint8> MemorySensorCells::read(int address) {
    // Logged before the checks, so a read that gets no answer still shows up in the log.
    log.append(QStringLiteral("ER") + cellAddressHex(address));
    if (silent.contains(address) || address < 0 || address >= EepromSize)
        return std::nullopt;
    return eeprom(address);
}

void MemorySensorCells::write(int address, quint8 value) {
    log.append(QStringLiteral("EW") + cellAddressHex(address) + QLatin1Char(':') +
               cellByteHex(value));
    // An address outside the EEPROM is logged but stores nothing.
    setEeprom(address, value);
}

void MemorySensorCells::ramWrite(int address, quint8 value) {
    log.append(QStringLiteral("MW") + cellAddressHex(address) + QLatin1Char(':') +
               cellByteHex(value));
    m_ram.insert(address, value);
}

quint8 MemorySensorCells::eeprom(int address) const {
    if (address < 0 || address >= EepromSize)
        return 0xFF;
    return static_cast<quint8>(m_eeprom.at(address));
}

void MemorySensorCells::setEeprom(int address, quint8 value) {
    if (address >= 0 && address < EepromSize)
        m_eeprom[address] = static_cast<char>(value);
}

std::optional<quint8> MemorySensorCells::ram(int address) const {
    const auto it = m_ram.constFind(address);
    if (it == m_ram.constEnd())
        return std::nullopt;
    return it.value();
}
