#include "decoding/RegAusgabe.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "decoding/DecodingLog.h"
#include "decoding/RegDatei.h"
#include "platform/Vb.h"

namespace reglog {

namespace {

const QByteArray CRLF("\r\n");

QByteArray zeilen(const QStringList &z) {
    QByteArray b;
    for (const QString &s : z)
        b += s.toLatin1() + CRLF;
    return b;
}

}  // namespace

QString zweistellig(int n) {
    if (n < 0 || n > 99)
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    const QChar z[2] = {QLatin1Char(char('0' + n / 10)), QLatin1Char(char('0' + n % 10))};
    return QString(z, 2);
}

QString einfachText(float v, const QString &komma) {
    if (v == 0.0f)
        return QStringLiteral("0");
    QString s = QString::asprintf("%.7G", static_cast<double>(v));
    s.replace(QLatin1Char('.'), komma);
    return s;
}

namespace {

// The value a single-precision number has in its seven-digit decimal form.
double einfachWert(float v) {
    return QByteArray::number(static_cast<double>(v), 'G', 7).toDouble();
}

}  // namespace

QString kanalText(float v, int bereich, bool ac) {
    switch (bereich) {
    case 0:
        // Single precision divided by 100 stays single precision.
        return vb::Format(einfachWert(v / 100.0f), QStringLiteral("0.0"));
    case 1:
        return vb::Format(static_cast<double>(v) / 100000.0,
                          ac ? QStringLiteral("0.00") : QStringLiteral("0.000"));
    case 2:
        return vb::Format(static_cast<double>(v) / 100000.0,
                          ac ? QStringLiteral("0.0") : QStringLiteral("0.00"));
    default: return QString();
    }
}

bool kanalFeld(float v, int bereich, bool ac, const QString &komma, QString *zeile,
               qint32 *zurueck) {
    // Decimals shown and the divisor from the calibrated value to the shown
    // digits: range 0 shows v / 100 (as a single-precision value) with one
    // decimal, ranges 1 and 2 show v / 100000 with three or two decimals (AC
    // one fewer).
    int stellen = 0;
    qint64 teiler = 0;
    double grenze = 1e14;
    switch (bereich) {
    case 0: stellen = 1, teiler = 10, grenze = 1e6; break;
    case 1: stellen = ac ? 2 : 3; break;
    case 2: stellen = ac ? 1 : 2; break;
    default: return false;
    }
    static const qint64 zehner[] = {1, 10, 100, 1000, 10000, 100000};
    if (bereich != 0)
        teiler = zehner[5 - stellen];
    const double d = static_cast<double>(v);
    if (!(std::fabs(d) < grenze) || d != std::trunc(d))
        return false;
    // The shown value has at most 15 significant digits, so its fifteen-digit
    // form is exact and the halves round away from zero on the whole number.
    const bool minus = d < 0;
    const qint64 betrag = static_cast<qint64>(std::fabs(d));
    const qint64 n = (betrag + teiler / 2) / teiler;
    char z[40];
    char *e = z;
    if (minus)
        *e++ = '-';
    e = std::to_chars(e, z + sizeof z, n / zehner[stellen]).ptr;
    char nach[8];
    for (int i = stellen - 1, rest = int(n % zehner[stellen]); i >= 0; --i, rest /= 10)
        nach[i] = char('0' + rest % 10);
    *zeile += QLatin1String(z, int(e - z));
    *zeile += komma;
    *zeile += QLatin1String(nach, stellen);
    // The field read back: its digits over the power of ten, as a field of
    // at most 15 digits is read.
    const double w = static_cast<double>(n) / static_cast<double>(zehner[stellen]);
    vb::toCLng((minus ? -w : w) * 10000.0, zurueck);
    return true;
}

namespace {

// The number of a field as this module writes it: an optional "-", digits,
// optionally `komma` and more digits; anything else (an exponent form) is
// read by the general reader. False when it is no number.
bool feldZahl(const QString &komma, const QString &feld, double *wert) {
    qint64 ziffern = 0;
    int stellen = 0;     // digits read
    int nachKomma = -1;  // digits after the separator, -1 before it
    int i = 0;
    const bool minus = feld.startsWith(QLatin1Char('-'));
    if (minus)
        ++i;
    for (; i < feld.size(); ++i) {
        const ushort c = feld.at(i).unicode();
        if (c >= '0' && c <= '9' && stellen < 15) {
            ziffern = ziffern * 10 + (c - '0');
            ++stellen;
            if (nachKomma >= 0)
                ++nachKomma;
        } else if (nachKomma < 0 && feld.mid(i, komma.size()) == komma) {
            nachKomma = 0;
            i += komma.size() - 1;
        } else {
            // Not the plain form: the general reader decides.
            QString t = feld;
            t.replace(komma, QLatin1String("."));
            bool ok = false;
            *wert = t.toDouble(&ok);
            return ok;
        }
    }
    if (stellen == 0)
        return false;
    static const double zehner[] = {1.0, 10.0, 100.0, 1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9,  1e10,  1e11, 1e12, 1e13, 1e14, 1e15};
    // Both numbers are exact, so the quotient is the correctly rounded value.
    const double w = static_cast<double>(ziffern) / zehner[std::max(0, nachKomma)];
    *wert = minus ? -w : w;
    return true;
}

}  // namespace

bool zurueckGelesen(const QString &komma, const QString &feld, double faktor, qint32 *wert) {
    double d = 0.0;
    if (feld.isEmpty() || !feldZahl(komma, feld, &d))
        return false;
    return vb::toCLng(d * faktor, wert);
}

QString serienText(qint32 serial) {
    return vb::Format(serial, QStringLiteral("0000"));
}

void Ausgabe::beginne(qint32 serial, const QDateTime &dateiZeit, int kanalFlags, int intervall,
                      const QString &tabellenPfad, const QString &logging) {
    m_begonnen = true;
    m_dateiZeit = dateiZeit;
    m_tabellenPfad = tabellenPfad;
    const QString s = serienText(serial);
    m_tabelle = zeilen({s + QLatin1Char(';') + dateiZeit.toString(QStringLiteral("dd.MM.yyyy")),
                        QStringLiteral("Time;DC1;AC1;DC2;AC2;Micro")});

    m_auswertungBegonnen = false;
    m_verstrichen = 0;
    m_acdc = (kanalFlags & kFlagAC1) != 0;
    m_mikroAuswertung = (kanalFlags & kFlagMikro) != 0;

    const QString zeit = dateiZeit.toString(QStringLiteral("ddMM_hhmm")) + QStringLiteral(".log");
    m_auswertungsPfad = QDir(logging).filePath(s + QLatin1Char('_') + zeit);
    m_mikroPfad = QDir(logging).filePath(s + QLatin1Char('M') + zeit);

    const QString start = QStringLiteral("%1;%2;%3;%4;%5;%6")
                              .arg(intervall)
                              .arg(dateiZeit.date().year())
                              .arg(dateiZeit.date().month())
                              .arg(dateiZeit.date().day())
                              .arg(dateiZeit.time().hour())
                              .arg(dateiZeit.time().minute());
    QStringList kopf{QStringLiteral(";Umfang;175000"), QStringLiteral(";2 Kanaele"),
                     QStringLiteral(";DruckKom;Vantrel: ") + s + QStringLiteral(";;")};
    if (m_acdc)
        kopf << QStringLiteral(";Kanal1;AC-Messung") << QStringLiteral(";Kanal2;DC-Messung");
    else
        kopf << QStringLiteral(";Kanal1;DC-Messung") << QStringLiteral(";Kanal2;DC-Messung");
    kopf << start;
    m_auswertung = zeilen(kopf);
    m_auswertungOffen = true;

    m_mikro.clear();
    if (m_mikroAuswertung)
        m_mikro = zeilen(
            {QStringLiteral(";Umfang;175000"),
             QStringLiteral(";DruckKom;Vantrel: ") + s + QStringLiteral(";Mikrovoltmessung;"),
             QStringLiteral(";Kanal1;Mikrovolt-Messung"), start});
}

void Ausgabe::tabellenZeile(const QString &zeile) {
    m_tabelle += zeile.toLatin1();
    m_tabelle += CRLF;
}

namespace {

// Appends the whole number `n` in decimal.
void zahlAnhaengen(QByteArray &b, qint64 n) {
    char z[24];
    const auto r = std::to_chars(z, z + sizeof z, n);
    b.append(z, int(r.ptr - z));
}

// Appends value `i` of `a`; nothing when it is empty.
void wertAnhaengen(QByteArray &b, const Auswertungswerte &a, int i) {
    if (!a.leer[i])
        zahlAnhaengen(b, a.werte[i]);
}

}  // namespace

void Ausgabe::auswertung(const QDateTime &t0, int intervall, const Auswertungswerte &a) {
    // Times are compared only until the evaluation has begun.
    if (!m_auswertungBegonnen && t0 >= m_dateiZeit)
        m_auswertungBegonnen = true;
    if (!m_auswertungBegonnen)
        return;
    if (m_auswertungOffen) {
        zahlAnhaengen(m_auswertung, m_verstrichen / 2);
        m_auswertung += ';';
        wertAnhaengen(m_auswertung, a, m_acdc ? 1 : 0);
        m_auswertung += ';';
        wertAnhaengen(m_auswertung, a, m_acdc ? 0 : 2);
        m_auswertung += CRLF;
        if (m_mikroAuswertung) {
            zahlAnhaengen(m_mikro, m_verstrichen / 2);
            m_mikro += ';';
            wertAnhaengen(m_mikro, a, 4);
            m_mikro += CRLF;
        }
    }
    m_verstrichen += intervall;
}

bool Ausgabe::schreibe(QStringList *dateien, std::vector<platform::Schreibfehler> *fehler) {
    if (!m_begonnen)
        return true;
    bool alle = true;
    const auto schreibe = [&](const QString &pfad, const QByteArray &inhalt) {
        platform::Schreibfehler f;
        if (platform::schreibeDatei(pfad, inhalt, &f)) {
            *dateien << pfad;
        } else {
            alle = false;
            qCWarning(lcDecoding, "Registrierung: %s kann nicht geschrieben werden: %s",
                      qPrintable(pfad), qPrintable(f.grund));
            fehler->push_back(f);
        }
    };
    schreibe(m_tabellenPfad, m_tabelle);
    schreibe(m_auswertungsPfad, m_auswertung);
    if (m_mikroAuswertung)
        schreibe(m_mikroPfad, m_mikro);
    else
        QFile::remove(m_mikroPfad);  // an older one of the same name no longer belongs
    return alle;
}

}  // namespace reglog
