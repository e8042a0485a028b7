#pragma once
// SMS protocol data units as hex text (two upper-case hex digits per octet):
// SMS-SUBMIT for outgoing SMS (8-bit data or texts in the GSM 7-bit default
// alphabet) and the decoding of a received SMS-DELIVER into a receive record
// "sender,payload hex,YYMMDDhhmmss,text".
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

// Sends hex text as an 8-bit data SMS. False (nothing written) when the
// destination is refused.
bool GSM_SendBinary(const QString &destination, const QString &payloadHex);
// Sends a text in the GSM 7-bit default alphabet. False as above.
bool GSM_SendText(const QString &destination, const QString &text);
// Writes "AT+CMGS=" and the SMS-SUBMIT to the modem; the reply is handled
// later by the driver (pending command 10, send state 1). False (nothing
// written, nothing changed) when the destination is refused.
bool GSM_SubmitPdu(const QString &destination, const QString &userData, bool is8Bit);

// Removes the service-centre part of a PDU as the modem delivers it: the
// first octet (read as hex) counts the octets that follow it. False, and the
// PDU unchanged, when it is shorter than that or does not begin with a hex
// octet.
bool GSM_StripServiceCentre(QString &pdu);

// Builds the receive record of an SMS-DELIVER. A PDU from the modem comes
// without its service-centre part (GSM_StripServiceCentre); a PDU from the
// SMS log (`fromLog`) loses a leading part whose first two characters read as
// a decimal number between 5 and 19. False, and *record untouched, when the
// PDU is not whole hex octets or ends before its fields and its user data.
bool GSM_BuildRcvRecord(const QString &pdu, bool fromLog, QString *record);

enum class PduDecodeResult {
    Queued,     // the record is in the receive queue
    Malformed,  // not an SMS-DELIVER that can be read whole; nothing queued
    NotQueued,  // the receive queue is full or its file could not be written
};

// Decodes one SMS-DELIVER into the receive queue. `header` is the modem's
// header without its "+CMGL: " / "+CMGR: " (slot, status, length); its part
// before the first comma is the SIM slot. Only when the record is queued and
// the queue's file written, and unless `fromLog` is set, is the slot marked
// for deletion (not for modem types 4 and 5 while single slots are read), and
// a slot above 9 with modem type 1 sets the request for waiting SMS. A slot
// that is not a number from 0 to 99 marks nothing.
PduDecodeResult GSM_DecodePdu(const QString &header, const QString &pdu, bool fromLog);
