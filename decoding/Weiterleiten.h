#pragma once
// Forwarding of decoded readings to mobile phones: when the SMS forwarding
// table names an active mobile number for a sensor, each of its readings is
// sent there as a short text SMS and noted in the log "GSM_Msg.Log" in the
// program folder.
#include <QString>

// Composes the forward text of one reading and, when TestIfMsgToSend gives a
// number for the serial, appends "number,text" with CR LF to "GSM_Msg.Log"
// (a log that cannot be written is passed over) and hands the same record
// to the forward's road (Weiterleitung_Abgeben: the send queue, or the
// outbox while a received message is being stored). Nothing happens when
// the table names no number.
//
// `sSerial`: the serial as received ("000815"); `sDatum`: "#d/m/yyyy#";
// `sTime`: "h:m:s" (numbers without leading zeros; values out of range carry
// over as they did for the stored reading). The DC and AC values are the
// stored SensorMW values, the micro-volt values as stored.
//
// Returns true when the record was queued, put into the outbox or kept back
// for the commit; false when no number is set for the sensor, the text does
// not fit one SMS (then it goes into neither) or the send queue refused the
// record (full, or a number it does not accept); the log entry is written in
// either case once a number is set.
bool GSM_WriteMsgLog(const QString &sSerial, const QString &sDatum, const QString &sTime,
                     double iMess1E, double iMess1A, double iMess2E, double iMess2A,
                     double iMess1AC, double iMess2AC, double iMessMikE, double iMessMikA,
                     bool bIsNetz);

// The forward text alone: nine lines separated by LF, the last one ended by
// CR:
//   "Nr=" serial without leading zeros / date "dd.MM.yy" / time "HH" + the
//   system's time separator + "mm" / "DC1=" 1E "/" 1A / "DC2=" 2E "/" 2A /
//   "AC1=" / "AC2=" / "Mik=" E "/" A / "Netz" or "Batt".
// DC and AC values are divided by 100000 and written "#0.00", the micro-volt
// values as plain numbers, both with the system's decimal separator.
QString GSM_Weiterleittext(const QString &sSerial, const QString &sDatum, const QString &sTime,
                           double iMess1E, double iMess1A, double iMess2E, double iMess2A,
                           double iMess1AC, double iMess2AC, double iMessMikE, double iMessMikA,
                           bool bIsNetz);

// The system's time separator (from the short time format of QLocale(); ":"
// when that shows none).
QString Zeittrenner();
