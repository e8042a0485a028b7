#pragma once
// A number of the handheld files as the decimal its text writes. The files
// carry many values scaled by a power of ten (volts as millivolts, currents
// as hundredths); moving the decimal point in the text, and adding two texts
// digit by digit, keeps the value exact, where multiplying or dividing a
// double rounds once more and leaves the value one unit in the last place
// off (-2999.9 / 1000 is not the double of -2.9999). Only wert() rounds,
// once, to the nearest double.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace exchange {

class Dezimalzahl {
public:
    // 0.
    Dezimalzahl() = default;

    // The number at the start of `feld`: blanks are skipped, then an
    // optional sign, digits and at most one decimal point ("." or ","); the
    // first other character ends it. Nothing when the field is empty; 0 when
    // it holds no digit (a lone sign, letters).
    static std::optional<Dezimalzahl> praefix(const QString &feld);
    // The decimal of `wert` in 15 significant digits, as Zahltext() writes
    // it; nothing for a value that is not finite.
    static std::optional<Dezimalzahl> aus(double wert);

    // The number times 10 to the power `stellen` (negative: divided).
    Dezimalzahl verschoben(int stellen) const;
    Dezimalzahl operator+(const Dezimalzahl &b) const;
    Dezimalzahl operator-(const Dezimalzahl &b) const;
    Dezimalzahl operator-() const;

    // The double nearest to the number; 0 for a number beyond the range of a
    // double.
    double wert() const;
    // Plain decimal notation: an optional minus sign, the integer digits
    // and, only when there is a fraction, `trenner` and its digits.
    QString text(QChar trenner) const;

    bool operator==(const Dezimalzahl &b) const {
        return m_negativ == b.m_negativ && m_ziffern == b.m_ziffern && m_exponent == b.m_exponent;
    }

private:
    void kuerzen();

    // The value is (m_negativ ? -1 : 1) x m_ziffern x 10^m_exponent; the
    // digits have no zero at either end, and 0 has none at all.
    bool m_negativ = false;
    QByteArray m_ziffern;
    int m_exponent = 0;
};

// `wert` times 10 to the power `stellen` (0 to 22) when that is a whole
// number below 10^15 and the number divided back is `wert` again: then it is
// exactly the decimal Dezimalzahl::aus(wert).verschoben(stellen) gives, found
// without the text (the usual whole millivolts and hundredths). Nothing
// otherwise.
std::optional<qint64> Ganz_verschoben(double wert, int stellen);

}  // namespace exchange
