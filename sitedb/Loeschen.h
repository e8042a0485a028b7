#pragma once
// Deleting received data of a range of whole days: raw sensor readings
// (SensorMW) or remote point values (MP_MW rows of Messtyp 2). Manual and
// taken-over point values, statistics and every other table stay.
#include <QDate>
#include <QString>

// Deletes the SensorMW rows (`sensorwerte`) or the MP_MW rows of Messtyp 2
// whose time lies from 00:00:00 of `von` through 23:59:59 of `bis`, in one
// statement. False, with nothing deleted, when the database refused it.
bool Loesche_Werte(bool sensorwerte, const QDate &von, const QDate &bis, QString *fehler = nullptr);
