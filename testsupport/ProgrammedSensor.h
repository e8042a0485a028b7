#pragma once
// A Vantrel sensor at the far end of the GSM network, for tests of the
// programming by SMS. It takes the SMS the simulated modem sent to its
// number, checks every programming message (prefix, header, marker, records
// with their types and checksums, separators, end byte), writes the records
// into its parameter memory (the cell image) and the header into its
// settings, and answers, when asked, with its settings report: an office-info
// block in a data SMS stored on the modem's SIM, as the receive road reads it.
//
//   ProgrammedSensor sensor(1234, "491711234567");
//   ... the program sends, the modem's sentPdus() fill ...
//   sensor.empfange(sim);          // takes what was sent to its number
//   ASSERT_TRUE(sensor.fehler().isEmpty());
//   sensor.antworte(sim);          // the report arrives as "+CMTI"
//
// A message with any fault is refused whole: nothing of it is written, the
// fault is listed in fehler(). A command SMS (7-bit text) is one letter; it
// is listed in befehle() and changes nothing.
//
// The cell image starts erased (every cell FF); the settings start as
// normal operation, ranges 1000 mV, no cycling, no averaging, no flags.
//
// What the report carries, field by field (block positions as the decoder
// reads them, S = 133 + slot width):
//
//   report field                  from
//   serial, CPU, firmware date    the sensor's identity (setKennung)
//   target slot 0 (service ctr.)  cell 0340: count byte, then the digits
//   target slots 1-3              cells 0310, 0320, 0330 (the count byte
//                                 keeps its 0x10 "no send release")
//   mobile slots 1-4              cells 0360, 0370, 0380, 0390
//                                 (a slot shows count byte and digits of
//                                 the cell as hex text, cut to the slot, so
//                                 a report holds numbers of up to 14 digits)
//   flags 1, bit 0 (all mobiles)  cell 0119 = 01
//   flags 1, bit 1 (all office)   cell 011A = 01
//   flags 1, bit 2 (SMS Mo/Mi/Fr) header flag byte 0x20
//   diagnostic mode               header byte 2, high four bits
//                                 (0x80 normal -> 8, 0x10..0x60 -> 1..6)
//   ranges                        header byte 2, low four bits
//   clocking byte                 header byte 3 bits 0-2 (cycle code),
//                                 + 0x10 with header flag 0x10 (Dualix),
//                                 + 0x20 with header flag 0x08 (channels B)
//   averaging value               header byte 4 (periods, as sent)
//   flags 2, bit 0 (weekdays)     header flag byte 0x01
//   flags 2, bit 7 (night)        header byte 3 bit 0x80
//   clocking lists 1 and 2        cells 0200, 0201 and 0220, 0221
//   measuring times (7 entries)   cells 0240-024D, two a time (hh mm)
//   radio times (7 entries)       cells 0250-025D
//   send-and-receive times (3)    cells 0260-0265
//   R0, RegDiff, R1               cells 02C2, 02C3, 02C4
//   registration start, end       cells 02C5-02C8, 02C9-02CC (DD MM hh mm)
//   RegRate, RegKanal, R2         cells 02CD, 02CE, 02CF
//   battery change DDMMYY         cells 02FC-02FE
//
// Every cell byte goes into the report as two hex digits, as it is stored:
// times stay one minute early (the decoder adds the minute), BCD seconds
// and dates read as decimal. Header flags 0x02 (send the last registration
// again) and 0x04 (fetch data), the firmware fetch (011C, 012C), the
// battery counter (02F4, 011B), the Dualix steps (0127) and the end record
// (03FF) are kept in the cells and the settings but reported nowhere.
//
// A report is asked for by the settings request (cell 0118 = 01) or by a
// main message with the fetch flag 0x04.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "testsupport/SensorMessages.h"

namespace testsupport {

class SimModem;

class ProgrammedSensor {
public:
    // Size of the parameter memory: cells 0000 to 03FF.
    static constexpr int kZellen = 0x400;

    // The header bytes 2 to 5 of the last main message.
    struct Einstellungen {
        int bereichModus = 0x80;
        int takt = 0x00;
        int mittel = 0;
        int flags = 0;
    };

    // The sensor with `serial`, reached at `nummer` (the digits as the
    // network shows them, without "+").
    ProgrammedSensor(qint32 serial, const QString &nummer);

    // CPU identification and firmware date YYMMDD as the report gives them
    // (990629 and 020315 at start: slots 16 wide, the add-on bits read).
    void setKennung(const QString &cpu, const QString &firmware);

    // --- receiving ---------------------------------------------------------------
    // One programming message, the user data as hex text. False when it is
    // refused (see fehler()).
    bool empfangeDaten(const QString &nutzdaten);
    // One text SMS.
    bool empfangeText(const QString &text);
    // Takes every SMS the modem sent to this sensor's number since the last
    // call, in order. Returns how many it took.
    int empfange(const SimModem &sim);

    // --- state -------------------------------------------------------------------
    const QStringList &fehler() const { return m_fehler; }
    const QStringList &befehle() const { return m_befehle; }
    int nachrichten() const { return m_nachrichten; }  // messages written
    quint8 zelle(int adresse) const;
    QByteArray zellen(int adresse, int anzahl) const;
    const Einstellungen &einstellungen() const { return m_einstellungen; }
    bool berichtAngefordert() const { return m_angefordert; }

    // --- answering ---------------------------------------------------------------
    // The settings report as the cells and the settings give it.
    OfficeInfoblock bericht() const;
    // The SMS-DELIVER of the report ("02" and the block) from this sensor.
    QString berichtPdu() const;
    // When a report was asked for: stores it on the modem's SIM, announces
    // it and clears the request. Returns whether it answered.
    bool antworte(SimModem &sim);

private:
    OfficeInfoblock::Nummer nummer(int adresse) const;
    QStringList zeiten(int adresse, int eintraege) const;
    QString hex(int adresse, int anzahl) const;

    qint32 m_serial;
    QString m_nummer;
    QString m_cpu = QStringLiteral("990629");
    QString m_firmware = QStringLiteral("020315");
    QByteArray m_zellen;
    Einstellungen m_einstellungen;
    bool m_angefordert = false;
    int m_nachrichten = 0;
    int m_gelesen = 0;  // sent PDUs of the modem already looked at
    QStringList m_fehler;
    QStringList m_befehle;
};

}  // namespace testsupport
