#pragma once
// The programming SMS of a Vantrel sensor as hex text (upper-case digits, two
// a byte): memory-write records (length, address, type, data, checksum, much
// like a line of an Intel HEX file without its colon), the message that
// carries them, the queue record handed to the modem's send queue and the
// one-letter command SMS. Pure text functions; the dialog and its composer
// call them.
#include <QString>

namespace programmierung {

// The address-and-type texts of every record a programming can contain: the
// cell address in the sensor's parameter memory (four hex digits), then the
// record type (00 further records follow in the message, 01 last record).
namespace adr {
inline constexpr char OfficeInfo[] = "011801";       // 0x01: send the settings report
inline constexpr char FirmwareHolen[] = "011C00";    // 0x09: fetch firmware from office 1
inline constexpr char FirmwareTakt[] = "012C01";     // cycle mode code
inline constexpr char BatterieZaehler[] = "02F400";  // 00 00
inline constexpr char BatterieDatum[] = "02F800";    // 00 00 00 00 DD MM YY
inline constexpr char BatterieEnde[] = "011B01";     // 00
inline constexpr char DualixSchritte[] = "012701";   // up steps, down steps
inline constexpr char TaktStart[] = "020000";        // cycle start seconds, FF
inline constexpr char TaktAus[] = "022000";          // cycle off seconds, FF
inline constexpr char Messzeiten[] = "024000";       // measuring times, FF FF
inline constexpr char Empfangszeiten[] = "025000";   // extra receive times, FF FF
inline constexpr char Funkzeit[] = "026000";         // send-and-receive time, FF FF
inline constexpr char Registrierung[] = "02C201";    // 13 bytes, or 00 when off
inline constexpr char Ziel1[] = "031000";
inline constexpr char Ziel2[] = "032000";
inline constexpr char Ziel3[] = "033000";
inline constexpr char Servicezentrale[] = "034000";
inline constexpr char ZielAnnahme[] = "011A00";      // 00 programmed numbers only, 01 any
inline constexpr char Mobil1[] = "036000";
inline constexpr char Mobil2[] = "037000";
inline constexpr char Mobil3[] = "038000";
inline constexpr char Mobil4[] = "039000";
inline constexpr char MobilAnnahme[] = "011901";     // 00 special mobiles only, 01 any
inline constexpr char Ende[] = "03FF01";             // 00: end of the numbers message
}  // namespace adr

// The marker before the records ("UE") and the separator after each record.
inline constexpr char kMarker[] = "5545";
inline constexpr char kTrenner[] = "0D";

// One record: the length byte (number of data bytes), `sAdr` (six hex
// digits: address and type), `sInhalt` (the data, an even number of hex
// digits) and the checksum, the two's complement of the sum of all bytes
// before it modulo 256 ("00" when that sum is a multiple of 256). Without
// the separator. The caller provides well-formed hex text.
QString KombiniereUpLoad(const QString &sAdr, const QString &sInhalt);

// A record followed by the separator "0D", as it stands in a message.
QString mitTrenner(const QString &satz);

// The first byte of every message of a programming: "00" for the customer
// profile "BRAMMEL" exactly, else "01".
QString praefix(const QString &kundenProfil);

// One programming message: the prefix, the header block (twelve hex digits,
// only in the main message; empty otherwise), the marker, `saetze` (the
// records, each followed by "0D") and the end byte "00".
QString ProgrammierSMS(const QString &kundenProfil, const QString &kopf, const QString &saetze);

// The record for the modem's send queue: the destination number, ",", then
// the payload.
QString Warteschlangensatz(const QString &nummer, const QString &nutzlast);

// A command SMS: the destination number, ",", one letter; nothing else.
QString KommandoSMS(const QString &nummer, QChar buchstabe);

// The length in bytes of a hex payload (two digits a byte).
int laengeInBytes(const QString &hex);

}  // namespace programmierung
