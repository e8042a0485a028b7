#pragma once
// Decoding of the data SMS that sensors send: the message envelope and its
// three kinds of blocks (measurement, statistics, office information).
//
// A received message reaches the decoder as one text: the sender's number
// (digits, no "+"), a comma and the message's user data as hex text. The user
// data is "02" followed by blocks; each block starts with the sensor's serial
// (six decimal digits) and its type (two hex digits). Each block decoder gets
// the sender, a comma and its own block.
//
// Every block is stored in one database transaction: a block that cannot be
// stored leaves nothing of itself in the database and is reported with
// message 21 (data that cannot be converted) or 23 (the database refused a
// step); its insert is the block's six serial characters, a carriage return,
// "Mobil: +" and the sender. Messages are shown only after the block's
// transaction has ended. All values enter the SQL as bound parameters.
// Serial numbers and sensor IDs are 32-bit throughout.
#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>

// What a decoded message changed that the window shows at once.
struct SduErgebnis {
    // An office-info block was stored: the main table is refreshed (unless a
    // cell is being edited) by the caller once the message is committed,
    // never inside its transaction.
    bool tabelleNeu = false;
};

// Decodes one received message ("sender,userdatahex") block by block, in
// message order. Sets bNeueDaten first, whatever the message holds.
//   - user data not starting with "02", or without a comma: nothing decoded;
//   - a sender that is not a number (sdu::istRufnummer), such as the name of
//     an alphanumeric sender: nothing decoded, it is no sensor;
//   - type 01: 64 characters to DekodiereSDU_Typ1 (fewer when the message is
//     cut short; the message then ends);
//   - type 02: 54 characters to Dekodiere_SDUStatistik, 58 consumed;
//   - type 03: the first 274 characters to Dekodiere_SDUOfficeInfo, only when
//     the rest of the message is exactly 274 or 276 characters long; the
//     message ends with it;
//   - any other type, or a rest of 10 characters or fewer, ends the message.
SduErgebnis Dekodiere_SDU(const QString &sSDU);

// One measurement block (64 characters): a raw reading of both channels with
// current on and off, AC, micro-volt channel, time stamp, index and mains
// flag. Stores one SensorMW row (values calibrated with the sensor's
// calibration file), the point values of the points the sensor serves, the
// sensor's mains state (Sensoren.Netz) and, when the forwarding table names a
// mobile for the sensor, queues a readable summary for it (GSM_WriteMsgLog).
//   - a block of another length: the box "Übertragungsfehler" (not for the
//     customer profile KLU); nothing stored;
//   - no usable calibration file (missing, of another serial, cut short):
//     message 10 with the serial; nothing of the reading is stored (the raw
//     block stays in the SMS receive log, from which it can be read in again);
//   - for the profile ZEB, a calibration file whose check value does not
//     verify: the reading is stored with the DC channel 2 values, the
//     micro-volt zero, mode, mains and index, and without the values whose
//     constants the check voids (DC channel 1, AC, micro-volt: Null, as are
//     their point values); it is not forwarded; message 10 with the serial;
//   - the sensor's empty time stamp (day 0, month 0, year code 10): nothing;
//   - any other failure: message 21, nothing of the block stored.
// A reading with the add-on bit (40 hex) from a sensor whose firmware text
// sorts before "990629:0106008" records that the sensor has no add-on, also
// when the reading itself is then not stored for want of calibration.
void DekodiereSDU_Typ1(const QString &sSDU);

// One statistics block (54 characters): one SensorStat row, the sensor's mode
// byte in Sensoren.Modus and its registration state in VL_PGM.RegMode.
//   - a block of another length, or date characters "000000": nothing;
//   - a serial that is not six decimal digits, or a battery or temperature
//     conversion that overflows: message 21, nothing stored;
//   - a database failure: message 23, nothing of the block stored.
// The calibration file of serial 1 stands in for a missing one. When neither
// can be read, the row is stored with the battery value unconverted when the
// sensor sent it unconverted (up to 4095) and Null otherwise, the temperature
// Null, and message 10 reports the missing file afterwards.
void Dekodiere_SDUStatistik(const QString &sSDU);

// One office-info block (274 characters): the sensor's settings as it
// reports them go into its programming record (VL_PGM, added when missing),
// its firmware text, battery change date and add-on flags into Sensoren and
// the add-on caches. True when the block was stored: the main table shows
// what changed once the caller has committed (SduErgebnis); the decoder
// refreshes nothing itself.
//   - a block of another length: nothing;
//   - a serial that is not six decimal digits, or an averaging value that
//     overflows: message 21, nothing stored;
//   - a database failure: message 23, nothing of the block stored.
// GSM_Mobil5 is left as it is: the block has room for four mobiles only.
// Times of day are stored as date-times on 30 December 1899 (a time that
// reaches midnight, 23:59 plus the one minute the sensor's entries lack, is
// 31 December 1899 00:00:00); the empty entry is 00:00:01.
bool Dekodiere_SDUOfficeInfo(const QString &sSDU);

// Field reading shared by the block decoders. Positions count from 1, as in
// the block layouts; a field beyond the text's end is read as far as it goes.
namespace sdu {

enum class Lesart;

// Splits "sender,block" at the first comma; false when there is none.
bool teile(const QString &sSDU, QString *sender, QString *block);

// Whether a sender can be a sensor's: decimal digits only (an empty sender
// too, as it changes no sensor's phone).
bool istRufnummer(const QString &sender);

// The leading run of hex digits of `s` as a number; none gives 0. At most
// eight characters are looked at.
quint32 hexLauf(QStringView s);
// The leading run of decimal digits of `s` as a number; none gives 0. At
// most nine characters are looked at.
int dezLauf(QStringView s);

// `len` characters from position `pos`, read as hex / decimal as above.
int hex(const QString &block, int pos, int len);
int dez(const QString &block, int pos, int len);
// Four characters from `pos` as a signed 16-bit number (8000-FFFF hex give
// -32768 to -1).
qint16 hexInt16(const QString &block, int pos);

// The serial of a block: its first six characters, which must all be decimal
// digits. False (and *serial untouched) otherwise.
bool seriennummer(const QString &block, qint32 *serial);

// The month of a block received on `heute`, corrected: with M the current
// month and D the current day, when M - monat is 7, 8 or 9: M from 10 to 12
// gives monat + 8, M = 8 gives 8, M = 9 gives 8 when D < tag, else 9. Any
// other case keeps monat.
int korrigiereMonat(int monat, int tag, const QDate &heute);

// The insert of messages 21 and 23 for a block.
QString meldungsEinschub(const QString &block, const QString &sender);

// Whether a block read with `lesart` goes on to be stored: a block passed
// over does not, nor does an unreadable one, which message 21 reports with
// `einschub`.
bool angenommen(Lesart lesart, const QString &einschub);

// Runs the storing steps of one block in one transaction on dbMain: commits
// when `schritte()` succeeds, else rolls back. False when nothing was stored.
bool inEinerTransaktion(const std::function<bool()> &schritte);

// The ID of the sensor `serial` (added when missing, its phone number taken
// from `sender`); 0 when the database refused.
qint32 sensorId(qint32 serial, const QString &sender);

// Whether calibration channel `kanal` (1 to 6 as in Kalibriere_Kanal, 7 the
// micro-volt channel) keeps usable constants when the calibration file's
// check value does not verify: only the DC channel 2 (2 and 4) does; the
// reader has voided the constants of the others.
bool ohnePruefwertBrauchbar(int kanal);

// Message 10 (no usable calibration file) for the serial text `serial`.
// While Dekodiere_SDU decodes a message it is shown once per serial of that
// message; a block decoder called on its own shows it every time.
void meldeKalibrierung(const QString &serial);

}  // namespace sdu
