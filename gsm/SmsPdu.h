#pragma once
// SMS protocol data units as hex text (two upper-case hex digits per octet):
// SMS-SUBMIT for outgoing SMS (8-bit data or texts in the GSM 7-bit default
// alphabet) and the decoding of a received SMS-DELIVER into a receive record
// "sender,payload hex,YYMMDDhhmmss,text". Pure functions: text in, text out.
#include <QByteArray>
#include <QString>

// Reduces a telephone number to its digits: a leading "+", blanks, "-" and
// "/" are dropped; any other character, no digit at all or more than 20
// digits refuse the number (false, *digits untouched).
bool GSM_NormalizeNumber(const QString &number, QString *digits);

// Swaps the two characters of `pair`.
QString GSM_SwapPair(const QString &pair);
// Swaps the two characters of every pair (a last single character stays).
QString GSM_SwapSemiOctets(const QString &text);

// Packs septet codes least significant bit first, as hex text
// (n septets give n * 7 / 8 octets, rounded up; missing bits are 0).
QString GSM_PackSeptets(const QByteArray &septets);
// The text in the GSM default alphabet, packed (see GSM_TextToSeptets).
QString GSM_Pack7Bit(const QString &text);
// Unpacks up to `count` septets from packed octets.
QByteArray GSM_UnpackSeptets(const QByteArray &octets, int count);

// What one SMS holds: 140 octets of user data, that is 160 septets of text.
constexpr int GSM_MAX_DATA_OCTETS = 140;
constexpr int GSM_MAX_TEXT_SEPTETS = 160;

// Septets a text takes in the GSM default alphabet (a character of the
// extension table counts two).
int GSM_TextSeptets(const QString &text);
// Octets a payload of hex text takes (a last single digit counts whole).
int GSM_DataOctets(const QString &payloadHex);

// The SMS-SUBMIT for `digits` (already reduced) and `userData` (user-data
// length and data as hex). Modem types other than 1 get the leading "00"
// (the modem's stored service centre). Empty when the user data is missing
// or more than one SMS holds (a length above 140 octets, or 160 septets of
// 7-bit text, or more than 140 octets of data).
QString GSM_BuildSubmitPdu(const QString &digits, const QString &userData, bool is8Bit,
                           qint32 modemTyp);

// The user data of an SMS-SUBMIT (its length octet and the data, as hex):
// hex text as 8-bit data, or a text packed in the GSM 7-bit default alphabet.
// Empty when the payload takes more than 140 octets or the text more than
// 160 septets.
QString GSM_DataUserData(const QString &payloadHex);
QString GSM_TextUserData(const QString &text);
// The octet count that "AT+CMGS=" announces for `pdu`: without the leading
// service-centre octet of modem types other than 1.
int GSM_SubmitOctets(const QString &pdu, qint32 modemTyp);

// Removes the service-centre part of a PDU as the modem delivers it: the
// first octet (read as hex) counts the octets that follow it. False, and the
// PDU unchanged, when it is shorter than that or does not begin with a hex
// octet.
bool GSM_StripServiceCentre(QString &pdu);

// Builds the receive record of an SMS-DELIVER. A PDU from the modem comes
// without its service-centre part (GSM_StripServiceCentre); a PDU from the
// SMS log (`fromLog`) that does not read as an SMS-DELIVER as it stands loses
// a leading part whose first two characters read as a decimal number n
// between 5 and 19 when the n octets after them are a service centre's
// address (a type octet from 80 hex, then digits: a service-centre part of
// an older log). False, and *record
// untouched, when the PDU is not whole hex octets, is not an SMS-DELIVER
// (message type bits of the first octet not 00: a stored SMS-SUBMIT, a status
// report), has a sender longer than 20 semi-octets or ends before its fields
// and its user data.
//
// The sender is the number, or for an alphanumeric address (type of number
// 101) its name in the default alphabet, a comma in it read as a blank. A
// first octet whose first two characters read as 20 or more (decimal) turns
// the first two digits of a number into "2499". The payload is 2 x UDL
// characters of the user data, a user-data header included, whatever the
// coding. The text is the user data read as 7-bit septets; with a user-data
// header (first octet bit 0x40) it begins after the header, and UCS2 user
// data gives its UTF-16 text; 8-bit data is read as septets as it stands.
bool GSM_BuildRcvRecord(const QString &pdu, bool fromLog, QString *record);

// The header of a received message as it is logged and decoded: an empty
// third field loses its comma (3,0,,24 -> 3,0,24), and a double quote goes
// with the two characters after it (3,0,"",24 -> 3,0,24).
QString GSM_CleanReceivedHeader(const QString &header);
