#pragma once
// The data-logger registration as the sensor holds it: start and end as day,
// month, hour and minute (BCD, the start one minute early), the sampling rate
// in half seconds and the channel bits; and the figures the tab shows for a
// registration (samples, bytes, KByte, battery consumption). Pure functions;
// the parameter dialog reads and writes the cells.
//
// Dates carry the year 2000 as the cells hold them (29.02 exists); the year
// is neither shown nor stored. Start, end and length are counted in the
// calendar of the year the registration runs in, by the main program's rule
// (programming/records/Registrierung.h), so a minute before 01.03 or a length
// over the end of February is that of the sensor's clock.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "programming/records/Sensorzellen.h"

namespace param {

// The entries of the length list, blanks included.
QStringList regLaengen();

// The rates, channels, points of time and figures of a registration are
// shared with the programming SMS.
using sensorzeit::kRegKanaele;
using sensorzeit::kRegKanal;
using sensorzeit::kRegMikro;
using sensorzeit::kRegRate;
using sensorzeit::kRegRates;
using sensorzeit::regDatumText;
using sensorzeit::RegKanal;
using sensorzeit::regLaengeMinuten;
using sensorzeit::RegRate;
using sensorzeit::regRateOption;
using sensorzeit::RegUmfang;
using sensorzeit::regUmfang;
using sensorzeit::regZeit;
using sensorzeit::regZeitBytes;
using sensorzeit::regZeitText;

// The point of time of four stored bytes day, month, hour, minute.
QDateTime regZeitAusBytes(quint8 day, quint8 month, quint8 hour, quint8 minute);

// The length text of a stored registration: the minutes from start to end
// in the calendar of the year it runs in from `heute`
// (programmierung::regMinutenImJahr), an end before the start taken in the
// next year when that is the nearer reading (a registration over New Year).
// Whole hours read "<h> h", anything else "<minutes> min", so the text always
// gives back the stored end.
QString regLaengeText(const QDateTime &start, const QDateTime &ende, const QDate &heute);

}  // namespace param
