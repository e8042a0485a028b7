#pragma once
// The two loaders of the series store: the raw readings of the current sensor
// and the values of the current measuring point. A load replaces the whole
// store, applies the filters chosen in the window's filter boxes, scales
// every value to whole chart units and sets the source and scale flags. It
// neither draws nor touches the visible window.
#include <QDateTime>
#include <QVariant>

#include "chart/ChartDaten.h"
#include "chart/ChartHost.h"
#include "sitedb/Datenbank.h"

namespace grafik {

// Chart value of a corrosion meter's top rate class (meter output from
// 850,000 up to below 950,000 µV): ten times the bound of the class below.
inline constexpr qint32 kKorrosionOberklasse = 10000000;
// Sensors from this serial on store no AC and micro-volt readings.
inline constexpr qint32 kSerialOhneAC = 19999;

// Both read without waiting for another program's lock. A load that
// failed (that lock, a failed read) leaves the store empty and returns why:
// a part of the values is never taken for all of them. None on success.

// Readings of sensor auswahl().SensorID (serial auswahl().Serial) into `d`. Reads the
// hour filter box; hides and unticks chkGrid2, hides chkGrid3.
DbFehler ladeSensorwerte(ChartDaten &d, const ChartHost &host);
// Values of measuring point auswahl().MPID into `d`. Reads the hour filter box,
// the host's sensor-values flag and auswahl().Korrosionsmeter; sets up chkGrid2
// and chkGrid3 and, for a corrosion meter, ticks series box 3.
DbFehler ladePunktwerte(ChartDaten &d, const ChartHost &host);

// The chart value of corrosion meter output `r` (magnitude in µV): the
// upper bound of its rate class in µm per year times 1000; kLeer for 950,000
// and more.
qint32 korrosionsKlasse(qint32 r);

// A stored date ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd") as a date-time in
// Qt::UTC; an invalid value when the field is Null or holds no such date.
QDateTime datumAusFeld(const QVariant &feld);

}  // namespace grafik
