#pragma once
// The two calibration steps of the calibration dialog as pure functions of
// the last measurement: new zero points ("Nullpunkt") and new factors
// ("Faktor (6.5)"). Each gives the rows of the calibration table (column 1,
// rows 1 to 30) that change, with their new values; the dialog writes them
// into its boxes.
#include <QMap>
#include <QtGlobal>

#include <functional>

// Range byte and raw values of a measurement reply.
struct MessRohwerte {
    // Bits 0-1 channel 1 range index, bits 2-3 channel 2 (0 = 1000 mV,
    // 1 = 10 V, 2 = 200 V, 3 = none).
    qint32 lMessBereich = 0;
    // DC on and micro-volt values as plain hexadecimal; an AC value whose
    // field begins with "F" is negative (its value minus FFFFFF hex).
    qint32 lRohDC1E = 0;
    qint32 lRohAC1 = 0;
    qint32 lRohDC2E = 0;
    qint32 lRohAC2 = 0;
    qint32 lRohMikE = 0;
    qint32 lRohMikZ = 0;

    int bereich1() const { return lMessBereich & 3; }
    int bereich2() const { return (lMessBereich & 12) / 4; }
};

// The last decoded measurement: its raw values and the calibrated channel 1
// and channel 2 DC on and micro-volt on values shown for it (in the encoding
// of KonsFak_Werte).
struct KalibMessung : MessRohwerte {
    double dMessDC1E = 0;
    double dMessDC2E = 0;
    double dMessMikE = 0;
};

// Row of KonsFak_Tab -> new value.
using KalibAenderungen = QMap<int, qint64>;

// The zero step, offered while both raw DC on values are below 600: the DC
// offset of each measured channel cancels its raw reading to a step of ten
// counts, the AC offset likewise plus a rest of 20 (1000 mV) or 130 counts
// (10 V, 200 V); with channel 1 in the 10 V range the micro-volt offset
// becomes raw zero minus raw on. A channel whose range index is 3 changes
// nothing.
KalibAenderungen Nullpunkt(const KalibMessung &m);

// True when `wert` lies strictly inside the reference window of range index
// `bereich`: 600-700 mV, 6-7 V or 60-70 V in the encoding of the calibrated
// values.
bool imReferenzfenster(int bereich, double wert);
// True when a micro-volt reading lies strictly between 25 and 35 mV.
bool imMikroFenster(double wert);

// The factor step against the references 650 mV, 6.5 V, 65 V and 30 mV:
// the DC factor of each channel whose own reading lies in the reference
// window of its range is scaled by reference / reading; the micro-volt factor
// when its reading lies in its window. `faktor(row)` gives the factor now in
// the dialog. Results are whole numbers (halves away from zero).
KalibAenderungen Faktor(const KalibMessung &m, const std::function<double(int row)> &faktor);
