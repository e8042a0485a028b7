#pragma once
// How the parameter dialog's values sit in the sensor's cells: BCD bytes,
// time lists, clocking lists, the averaging count, the range byte and the
// operating mode. Pure functions; the dialog reads and writes the bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "programming/records/Sensorzellen.h"
#include "programming/records/Zeitkodierung.h"

namespace param {

// BCD bytes and the time encoding are shared with the programming SMS.
using sensorzeit::bcdDecode;
using sensorzeit::bcdEncode;
using sensorzeit::decodeTime;
using sensorzeit::decodeTimeList;
using sensorzeit::encodeTime;
using sensorzeit::encodeTimeList;
using sensorzeit::parseTime;
using sensorzeit::timeText;
// So are the range byte, the mode codes, the averaging count, the cycle lists
// and the number cells.
using sensorzeit::encodeBereiche;
using sensorzeit::encodeNummer;
using sensorzeit::kDiagCodes;
using sensorzeit::kNormalbetrieb;
using sensorzeit::kTaktCodes;
using sensorzeit::mittelPeriode;
using sensorzeit::mittelwertCount;
using sensorzeit::mittelwertMinutes;
using sensorzeit::Nummer;
using sensorzeit::NummerArt;
using sensorzeit::secondsList;
using sensorzeit::Takt;
using sensorzeit::TaktLage;
using sensorzeit::taktListen;
using sensorzeit::taktText;

// The entries of the clocking list, in order.
QStringList taktEintraege();
// "on / off" with both at least 1 and their sum at most 60; nothing for
// anything else.
std::optional<Takt> parseTakt(const QString &text);
// Whether a list cell holds a second of the minute (BCD 00 to 59).
bool istSekunde(quint8 zelle);
// Whether cells are a list of seconds: seconds, then the end mark FF.
bool istSekundenliste(const QByteArray &zellen);
// The cycle and its shift from the cells of the first two switch-off
// instants and the first switch-on instant, read as the main program reads
// them from the settings report; 12 / 3 without shift when the first
// switch-off cell holds no second (an erased list).
TaktLage decodeTakt(quint8 aus0, quint8 aus1, quint8 ein0);
// Whether the cycle dialog can show and write `lage`: on and off time as
// parseTakt takes them, the shift within the minute and the end of the first
// off time before its end.
bool taktSetzbar(const TaktLage &lage);
// Lists no settable cycle stands for, as they are: the switch-off and the
// switch-on seconds ("aus 0, 20, 45 s / ein 58 s"; "ein nie" for an empty
// list). Each list is a list of seconds (istSekundenliste).
QString listenText(const QByteArray &abschalten, const QByteArray &einschalten);
// The option a stored mode byte selects (the highest of bits 0 to 2 decides).
int taktOption(quint8 mode);

// The options a range byte selects; an unknown code shows 1000 mV.
void decodeBereiche(quint8 byte, int *kanal1, int *kanal2);

// The diagnostic option of a stored mode byte, or -1 for normal mode.
int diagOption(quint8 mode);

// One cell to write: EEPROM or RAM, address, value.
struct Zelle {
    bool ram = false;
    int adresse = 0;
    quint8 wert = 0;
    bool operator==(const Zelle &o) const {
        return ram == o.ram && adresse == o.adresse && wert == o.wert;
    }
};

// The Dualix cells for "fitted" and the channel preset (B or A), in the order
// they are written: 0x126 fitted, 0x12A preset, RAM 0x180 the same byte as
// 0x12A, RAM 0x182 its inverse.
QList<Zelle> encodeDualix(bool eingebaut, bool kanaeleB);

// The number of digits that a count byte announces, or -1 for an empty
// number: office and service-centre counts below 0x20 lose their release
// flag; any count of 16 or more (FF in an erased cell) is empty.
int nummerAnzahl(quint8 kopf, NummerArt art);
// The number the cell bytes hold. For office numbers `gesperrt` is set unless
// the count byte is below 0x10 (an erased cell releases nothing). Digits end
// at the count or at the first nibble that is no digit; an odd count loses
// its pad, one digit included.
Nummer decodeNummer(const QByteArray &zellen, NummerArt art);

}  // namespace param
