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

// The SMS-SUBMIT for `digits` (already reduced) and `userData` (user-data
// length and data as hex). Modem types other than 1 get the leading "00"
// (the modem's stored service centre).
QString GSM_BuildSubmitPdu(const QString &digits, const QString &userData, bool is8Bit,
                           qint32 modemTyp);

// The user data of an SMS-SUBMIT (its length octet and the data, as hex):
// hex text as 8-bit data, or a text packed in the GSM 7-bit default alphabet.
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
// SMS log (`fromLog`) loses a leading part whose first two characters read as
// a decimal number between 5 and 19. False, and *record untouched, when the
// PDU is not whole hex octets, is not an SMS-DELIVER (message type bits of the
// first octet not 00: a stored SMS-SUBMIT, a status report) or ends before
// its fields and its user data.
bool GSM_BuildRcvRecord(const QString &pdu, bool fromLog, QString *record);

// The header of a received message as it is logged and decoded: an empty
// third field loses its comma (3,0,,24 -> 3,0,24), and a double quote goes
// with the two characters after it (3,0,"",24 -> 3,0,24).
QString GSM_CleanReceivedHeader(const QString &header);
