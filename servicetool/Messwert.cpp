/*
 * Turns the sensor's raw reply text into numbers and display texts. Dekodiere_Mess finds the reply
 * by the spacing of its line ends, cuts the fields out by fixed positions and gives them back
 * twice: rearranged as a measurement line for the calibration, and as raw numbers for the
 * calibration steps. Format_Messwert and Messstatus_Zeile then make the texts, the latter with the
 * constants of the table it is given. No state is kept between calls.
 */
#include "servicetool/Messwert.h"

#include <cmath>

#include "calibration/KonsFak.h"
#include "platform/Vb.h"

namespace {

const QString kZeilenende = QStringLiteral("\r\n");

// The leading run of hexadecimal digits of `s` as a number (none gives 0).
qint64 hexWert(const QString &s) {
    qint64 v = 0;
    for (const QChar c : s) {
        const int d = QString(c).toInt(nullptr, 16);
        // toInt gives 0 for a non-digit too, so a 0 that does not come from the character '0' ends
        // the number: "1F 2" gives 31.
        if (d == 0 && c != QLatin1Char('0'))
            break;
        v = v * 16 + d;
    }
    return v;
}

// An AC field: negative when it begins with "F".
qint32 acWert(const QString &feld) {
    const qint64 v = hexWert(feld);
    // "FFFFF0" gives -15 and "FFFFFF" gives 0.
    if (feld.startsWith(QLatin1Char('F')) || feld.startsWith(QLatin1Char('f')))
        return static_cast<qint32>(v - 0xFFFFFF);
    return static_cast<qint32>(v);
}

// Position of the CR that ends the line before the reply; -1 for a reply
// that starts at the second character; nothing when there is no reply.
std::optional<int> antwortBeginn(const QString &t) {
    // Takes the first place where two line ends stand 23 characters apart with no CR between them,
    // which is one line of 21 characters. With CR LF at the very start, p is 0 and the next CR
    // must be at 23.
    for (int p = t.indexOf(kZeilenende); p >= 0; p = t.indexOf(kZeilenende, p + 1)) {
        const int naechstes = p + 23;
        if (t.mid(naechstes, 2) == kZeilenende && !t.mid(p + 2, 21).contains(QLatin1Char('\r')))
            return p;
    }
    // A text that begins with one character before the first reply line.
    if (!t.endsWith(kZeilenende) && t.indexOf(kZeilenende, 1) == 22)
        return -1;
    return std::nullopt;
}

}  // namespace

std::optional<MessAntwort> Dekodiere_Mess(const QString &t, int modus, const QString &serial) {
    if (t.size() <= 75)
        return std::nullopt;
    const std::optional<int> beginn = antwortBeginn(t);
    if (!beginn)
        return std::nullopt;
    const int p = *beginn;
    const QString z1 = t.mid(p + 2, 20);
    const QString z2 = t.mid(p + 25, 20);
    const QString z3 = t.mid(p + 48, 20);
    if (z1.size() < 20 || z2.size() < 20 || z3.size() < 20)
        return std::nullopt;
    if (z3.at(6) != QLatin1Char(' ') || z3.at(13) != QLatin1Char(' '))
        return std::nullopt;

    MessAntwort a;
    a.roh.lMessBereich = modus;
    // Always two digits, 6 becoming "06", so that the fields behind it keep their places.
    QString bereich = QString::number(modus, 16).toUpper();
    if (bereich.size() < 2)
        bereich.prepend(QLatin1Char('0'));
    // The fields change order here: on and AC of channel 1, the same of channel 2, micro-volt on
    // and zero, then the three off values. The lengths 22 + 2 + 54 + 4 + 6 make the 88 characters.
    a.sMessString = QStringLiteral("EE000000  221198000000") + bereich + z1.mid(0, 6) +
                    z1.mid(14, 6) + z2.mid(0, 6) + z2.mid(14, 6) + z3.mid(0, 6) + z3.mid(14, 6) +
                    z1.mid(7, 6) + z2.mid(7, 6) + z3.mid(7, 6) + QStringLiteral("0001") + serial;
    a.roh.lRohDC1E = static_cast<qint32>(hexWert(z1.mid(0, 6)));
    a.roh.lRohAC1 = acWert(z1.mid(14, 6));
    a.roh.lRohDC2E = static_cast<qint32>(hexWert(z2.mid(0, 6)));
    a.roh.lRohAC2 = acWert(z2.mid(14, 6));
    a.roh.lRohMikE = static_cast<qint32>(hexWert(z3.mid(0, 6)));
    a.roh.lRohMikZ = static_cast<qint32>(hexWert(z3.mid(14, 6)));
    // May be short or empty while the line is still arriving; the reply is accepted all the same.
    a.sZeile4 = t.mid(p + 71, 23);
    return a;
}

QString Format_Messwert(int kind, double value) {
    const double betrag = std::fabs(value);
    if (kind == 9 || kind == 10) {
        if (betrag > 100000)
            return QStringLiteral("Over");
        return vb::FormatGeneral(value) + QStringLiteral(" µV");
    }
    if (kind < 3 || kind > 8)
        return QString();
    // Nine digits and more come only from constants far off the scale; the
    // range digit means nothing there.
    if (betrag >= 100000000)
        return QStringLiteral("Over ");
    // The last whole digit picks unit and limit: 65000 ends in 0 and reads 650.0 mV, 650001 ends
    // in 1 and reads 6.500 V. Digits above 3 are folded back by % 4, and a result of 3 gives an
    // empty text.
    const int r = static_cast<int>(std::fmod(std::floor(betrag), 10.0)) % 4;
    const bool ac = kind == 7 || kind == 8;
    switch (r) {
    case 0:
        // The limits are the range ends in hundredths of a millivolt: 100000 is 1000 mV, and
        // 1000000 in the next case is 10 V.
        if (betrag >= 100000)
            return QStringLiteral("Over ");
        return vb::Format(value / 100, QStringLiteral("#0.0")) + QStringLiteral(" mV");
    case 1:
        if (betrag >= 1000000)
            return QStringLiteral("Over ");
        return vb::Format(value / 100000, ac ? QStringLiteral("#0.00") : QStringLiteral("#0.000")) +
               QStringLiteral(" V");
    case 2:
        // From 7000000, which is 70 V, a DC value is shown with one decimal instead of two.
        return vb::Format(value / 100000, ac || betrag >= 7000000 ? QStringLiteral("#0.0")
                                                                  : QStringLiteral("#0.00")) +
               QStringLiteral(" V");
    default: return QString();
    }
}

QString Messstatus_Zeile(const QString &zeile4, const KonsFakTabelle &tab) {
    if (zeile4.size() < 23)
        return QString();
    const qint64 battFaktor = tab(KF_Batterie_Faktor);
    const qint64 tempFaktor = tab(KF_Temperatur_Faktor);
    if (battFaktor == 0 || tempFaktor == 0)
        return QString();
    const qint64 batt = (hexWert(zeile4.mid(1, 4)) - tab(KF_Batterie_Offset)) * 1000;
    // A reading 600 above the offset with a factor of 200 gives 3000, shown as 3.00.
    const qint32 j = vb::CLng(static_cast<double>(batt) / static_cast<double>(battFaktor));
    const qint64 temp = (hexWert(zeile4.mid(9, 4)) - tab(KF_Temperatur_Offset)) * 1000;
    // A quotient of 2949 becomes 217 after the subtraction, 215 after the integer division and
    // multiplication, and is shown as 21.5. The division truncates toward zero, so -3 becomes 0.
    qint64 m = vb::CLng(static_cast<double>(temp) / static_cast<double>(tempFaktor));
    // Tenths of a degree in steps of 0.5 degrees.
    m = (m - 2732) / 5 * 5;
    const QString netz =
        hexWert(zeile4.mid(17, 4)) > 255 ? QStringLiteral("Netzbetrieb") : QString();
    return QStringLiteral("Batt: ") + vb::Format(j / 1000.0, QStringLiteral("0.00")) +
           QStringLiteral("   Temp: ") +
           vb::Format(static_cast<double>(m) / 10.0, QStringLiteral("0.0")) +
           QStringLiteral(" °C     ") + netz;
}
