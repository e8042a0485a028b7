#pragma once
// The averaging as the sensor counts it, worked out in tests apart from the
// code: the period is on + off seconds, doubled below 10 s; the count sent
// is the even number of whole periods within the minutes; a count stands
// for count x period seconds, to the nearest minute (a half to the even
// one).
#include <QString>
#include <QStringList>

#include <cmath>

namespace mittelungtest {

struct Mittelung {
    int minuten, periode, zahl, bedeutet;
};

// For the cycle row `zeile` ("12 / 3") and the averaging list text `mittel`
// ("1 Minute", "( ohne )").
inline Mittelung mittelung(const QString &zeile, const QString &mittel) {
    const QStringList teile = zeile.split(QLatin1Char('/'));
    const int summe = teile.at(0).trimmed().toInt() + teile.at(1).trimmed().toInt();
    Mittelung m;
    m.minuten = mittel.at(0).isDigit() ? mittel.at(0).digitValue() : 0;
    m.periode = summe < 10 ? 2 * summe : summe;
    m.zahl = 2 * (m.minuten * 60 / m.periode / 2);
    m.bedeutet = int(std::nearbyint(m.zahl * m.periode / 60.0));
    return m;
}

}  // namespace mittelungtest
