#pragma once
// Conversion of a sensor's raw converter counts into calibrated values with the
// constants loaded into KonsFak_Tab. The caller loads the sensor's file with
// Lese_KonsFak first and decides what a status other than 0 means.
//
// Arithmetic that the 32-bit integers of the stored data cannot hold is done in
// 64 bits and reported through `ok` (false: conversion failure); the value
// returned then is the one computed in 64 bits.
#include <QString>
#include <QtGlobal>

#include <array>

#include "calibration/KonsFak.h"

// Channel 1 to 6 (DC1E, DC2E, DC1A, DC2A, AC1, AC2), range code 0 to 2
// ("1000 mV", "10 V", "200 V"; 3 gives a value without failing), raw count.
// Result: the calibrated magnitude times ten with the range code added away
// from zero. A channel or range code outside those gives 0 and ok false.
double Kalibriere_Kanal(int kanal, int bereich, qint32 roh, bool *ok = nullptr);

// Micro-volt value of a raw count against the raw micro-volt zero.
double Kalibriere_Mikrovolt(qint32 roh, qint32 nullpunkt, bool *ok = nullptr);

// Stepwise correction of a micro-volt value (an integer in a double).
double Korrigiere_Mikro(double wert, bool *ok = nullptr);

// Range compensation of the service tool: `d1`, `d2` calibrated DC values with
// their range numbers 1 to 3 (1 "1000 mV", 2 "10 V", 3 "200 V"); `mikro` gets
// the sum, the result is its integer part (towards minus infinity).
double Kompensiere_Mikro(double d1, int r1, double d2, int r2, double &mikro);

// Consumed battery charge in mAh from the energy counters; a result outside
// 32 bits gives 0 and ok false.
qint32 Berechne_Verbrauch(qint32 basis, qint32 funk, qint32 mess, bool *ok = nullptr);

// The service tool's measurement line: loads the calibration file of the serial
// at positions 83-88 from `konsfakPfad` (check off) and, unless the date at
// 11-16 is "000000", fills KonsFak_Werte 1 to 9. False when a conversion failed.
bool Kalibriere_SDU(const QString &text, const QString &konsfakPfad);
