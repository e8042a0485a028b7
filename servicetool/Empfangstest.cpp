/*
 * Turns the raw monitor text into values for the two reception displays, without touching the link
 * or a window. The DCF decoder keeps nothing between calls and returns either a whole line or
 * nothing. The GSM decoder works in two stages held in FunkState: until the modem is registered it
 * looks only at "+CREG:", afterwards at the network name and the signal. Incomplete answers change
 * nothing, so the caller can simply call again with more text.
 */
#include "servicetool/Empfangstest.h"

#include "platform/Vb.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kDcfLaenge = 48;

// The character whose code field `k` of the line holds in hex.
QChar feldZeichen(const QString &zeile, int k) {
    bool ok = false;
    const int code = zeile.mid(3 * k, 2).toInt(&ok, 16);
    return ok ? QChar(code) : QChar(u'?');
}

int qualitaet(QChar c) {
    switch (c.unicode()) {
    case u'8': return 1;
    case u'C': return 2;
    case u'E': return 3;
    case u'F': return 4;
    default: return 0;
    }
}

}  // namespace

std::optional<DcfZeile> Dekodiere_DCF(const QString &monitor) {
    const int l = static_cast<int>(monitor.size());
    if (l <= 100)
        return std::nullopt;
    // The length check above keeps this start index positive; a negative one would count from the
    // end. With 200 characters the search starts at 119; a pair found at 125 puts the line at 127,
    // and the next pair must then stand at 175.
    const int paar = static_cast<int>(monitor.indexOf(kCrLf, l - 81));
    if (paar < 0)
        return std::nullopt;
    const int start = paar + 2;
    if (monitor.indexOf(kCrLf, start) != start + kDcfLaenge)
        return std::nullopt;
    DcfZeile z;
    z.sDCFZeile = monitor.mid(start, kDcfLaenge);
    // Reads the line through the reference, so sDCFZeile has to be filled before the first call.
    const auto f = [&z](int k) { return feldZeichen(z.sDCFZeile, k); };
    z.zeit = QString(f(0)) + f(1) + u':' + f(2) + f(3) + u':' + f(4) + f(5);
    z.datum = QString(f(7)) + f(8) + u'.' + f(9) + f(10) + u'.' + f(11) + f(12);
    // Field 14 starts at 3 * 14 = 42 and field 15 at 45, so their second digits stand at 43 and
    // 46. They are used as they are, not as character codes.
    z.status = z.sDCFZeile.at(43);
    z.qualitaet = qualitaet(z.sDCFZeile.at(46));
    return z;
}

namespace {

// An "OK" stands somewhere after `from`.
bool okNach(const QString &monitor, qsizetype from) {
    return monitor.indexOf(QLatin1String("OK"), from) >= 0;
}

// Gives a null character outside the text, which matches none of the digits or the comma compared
// with it.
QChar zeichenBei(const QString &s, qsizetype i) {
    return i >= 0 && i < s.size() ? s.at(i) : QChar();
}

// Registration: the last "+CREG:" with an "OK" after it.
void registrierung(const QString &monitor, FunkState &z, FunkErgebnis &e) {
    const qsizetype plus = monitor.lastIndexOf(QLatin1String("+CREG:"));
    if (plus < 0 || !okNach(monitor, plus))
        return;
    e.label1 = QStringLiteral("Einbuchversuch ...");
    // In "+CREG: 0,1" the status stands at offset 9; in "+CREG: 000,001" the comma is at 10 and
    // the status at 13. The form found here also decides the offsets in netzName().
    z.bIsDreistellig = zeichenBei(monitor, plus + 10) == u',';
    const QChar status = zeichenBei(monitor, plus + (z.bIsDreistellig ? 13 : 9));
    if (status == u'1') {
        z.bIsRegistriert = true;
        e.label1 = QStringLiteral("Registriert : ");
    } else if (status == u'5') {
        z.bIsRegistriert = true;
        e.label1 = QStringLiteral("Roaming : ");
    } else if (status == u'2') {
        e.label1 = QStringLiteral("GSM-Signalsuche ...");
    }
}

// The network name between the quotes of the first "+COPS:".
void netzName(const QString &monitor, FunkState &z, FunkErgebnis &e, const QString &label1) {
    const qsizetype q = monitor.indexOf(QLatin1String("+COPS:"));
    if (q < 0 || !okNach(monitor, q))
        return;
    const qsizetype n = monitor.indexOf(u'\n', q);
    if (n < 0)
        return;
    // In +COPS: 0,0,"Netz" the name starts at offset 12 and the line feed is at 18, so 18 - 14 = 4
    // characters remain once quote and CR are left out. Three-digit numbers move the name by four.
    // An answer without a name gives a count of zero or less and is tried again.
    const qsizetype von = q + (z.bIsDreistellig ? 16 : 12);
    const qsizetype anzahl = n - q - (z.bIsDreistellig ? 18 : 14);
    if (anzahl <= 0)
        return;
    z.sNetzName = monitor.mid(von, anzahl);
    e.label1 = label1 + z.sNetzName;
}

}  // namespace

FunkErgebnis Dekodiere_Funk(const QString &monitor, FunkState &z, const QString &label1) {
    FunkErgebnis e;
    if (monitor.contains(QLatin1String("999"))) {
        e.ende = true;
        return e;
    }
    if (!z.bIsRegistriert) {
        registrierung(monitor, z, e);
        return e;
    }
    // Looked up only until a name is found; otherwise the name would be appended to the label
    // again with every call.
    if (z.sNetzName.isEmpty())
        netzName(monitor, z, e, label1);
    const qsizetype plus = monitor.lastIndexOf(QLatin1String("+CSQ: "));
    if (plus < 0 || !okNach(monitor, plus))
        return e;
    const double wert = vb::Val(monitor.mid(plus + 6, 3));
    // Kept within 0 to 33 because QProgressBar ignores values outside its range.
    e.signal = wert >= kFunkSignalMax ? kFunkSignalMax : wert <= 0 ? 0 : static_cast<int>(wert);
    return e;
}
