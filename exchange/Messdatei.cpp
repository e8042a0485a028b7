#include "exchange/Messdatei.h"

#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cmath>

#include "exchange/Codepage.h"
#include "exchange/Dezimalzahl.h"
#include "exchange/Zeilen.h"
#include "platform/Clock.h"
#include "platform/Vb.h"
#include "sitedb/Lookups.h"

namespace exchange {

namespace {

// Field 5 and 6: missing above 90000; in "V3.2" -10000 marks a missing value.
std::optional<double> potential(const QString &f, Messdateiversion v) {
    const std::optional<double> roh = Zahlpraefix(f);
    if (!roh || *roh > 90000.0)
        return std::nullopt;
    const double volt = *Zahlpraefix(f, 3);
    if (v == Messdateiversion::V32 && volt == -10.0)
        return std::nullopt;
    return volt;
}

std::optional<int> section(const QString &f) {
    const QString t = f.trimmed();
    if (t == QLatin1String("U"))
        return 1;
    if (t == QLatin1String("S"))
        return 2;
    if (t == QLatin1String("N"))
        return 3;
    bool ok = false;
    const int wert = t.toInt(&ok);
    return ok ? std::optional<int>(wert) : std::nullopt;
}

// On-value and off-value from a difference and an off-value, both divided
// by 10 to the power `stellen`: on = difference + off, added in the decimals
// of the texts; without an off-value the difference is the on-value; without
// a difference both are missing.
void kombiniere(const QString &differenzFeld, const QString &ausFeld, int stellen,
                std::optional<double> *ein, std::optional<double> *ausWert) {
    const std::optional<Dezimalzahl> differenz = Dezimalzahl::praefix(differenzFeld);
    const std::optional<Dezimalzahl> aus = Dezimalzahl::praefix(ausFeld);
    if (!differenz) {
        ein->reset();
        ausWert->reset();
    } else if (!aus) {
        *ein = differenz->verschoben(-stellen).wert();
        ausWert->reset();
    } else {
        *ein = (*differenz + *aus).verschoben(-stellen).wert();
        *ausWert = aus->verschoben(-stellen).wert();
    }
}

QString rohrwiderstand(const std::optional<double> &rrohr) {
    if (!rrohr)
        return QString();
    QString s = Zahltext(*rrohr);
    const int punkt = s.indexOf(QLatin1Char('.'));
    if (punkt >= 0)
        s[punkt] = QLatin1Char(',');
    if (s.size() == 1)
        s += QStringLiteral(",0");
    return s;
}

}  // namespace

// Field 10 and 11 as written: on - off, a missing on-value counting as 0; the
// on-value alone when there is no off-value; empty when both are missing.
// The difference is taken in the decimals the two values are written with,
// so that the reader's sum gives the on-value's text back.
QString Differenztext(const std::optional<double> &ein, const std::optional<double> &aus,
                      int stellen) {
    if (!aus)
        return Zahlfeld(ein, stellen);
    const std::optional<qint64> eGanz = Ganz_verschoben(ein.value_or(0.0), stellen);
    const std::optional<qint64> aGanz = Ganz_verschoben(*aus, stellen);
    if (eGanz && aGanz)
        return QString::number(*eGanz - *aGanz);
    const std::optional<Dezimalzahl> e = Dezimalzahl::aus(ein.value_or(0.0));
    const std::optional<Dezimalzahl> a = Dezimalzahl::aus(*aus);
    if (!e || !a)
        return QString();
    return (*e - *a).verschoben(stellen).text(trennzeichen());
}

QString Sectiontext(const std::optional<double> &s) {
    if (!s)
        return QString();
    if (*s == 1.0)
        return QStringLiteral("U");
    if (*s == 2.0)
        return QStringLiteral("S");
    if (*s == 3.0)
        return QStringLiteral("N");
    return Zahltext(*s);
}

Messdateiversion Lies_Messdateiversion(const QString &zeile) {
    static const QString bekannte[] = {QStringLiteral("V3.1"), QStringLiteral("V3.2"),
                                       QStringLiteral("V3.3"), QStringLiteral("V3.4"),
                                       QStringLiteral("V3.5")};
    for (int i = 0; i < 5; ++i)
        if (zeile == bekannte[i])
            return Messdateiversion(i);
    // Character codes of the file decide the order (lower case after upper).
    return toCp1252(zeile) > QByteArrayLiteral("V3.5") ? Messdateiversion::Neuer
                                                        : Messdateiversion::Ungueltig;
}

Kommentarteile Teile_Kommentar(const QString &kommentar) {
    const int komma = kommentar.indexOf(QLatin1Char(','));
    if (komma < 0)
        return {kommentar, QString()};
    int start = komma + 1;
    if (start < kommentar.size() && kommentar.at(start) == QLatin1Char(' '))
        ++start;
    const int naechstes = kommentar.indexOf(QLatin1Char(','), start);
    return {kommentar.left(komma),
            naechstes < 0 ? kommentar.mid(start) : kommentar.mid(start, naechstes - start)};
}

std::optional<double> Lies_Schutzkriterium(const QString &zeile6) {
    const std::optional<double> wert = Zahlpraefix(zeile6);
    if (!wert)
        return std::nullopt;
    return std::fabs(*wert);
}

double Lies_Kurzkriterium(const QString &zeile) {
    return std::fabs(Zahlpraefix(zeile.left(4)).value_or(0.0));
}

QString Schutzkriteriumzeile(const std::optional<double> &skrit) {
    return QStringLiteral("-") + Zahlfeld(skrit) + QStringLiteral(" mV");
}

QString Dateidatum(const DbZeit &z) {
    if (!z.isValid())
        return QString();
    QString s = QString::asprintf("%02d.%02d.%04d", z.datum.day(), z.datum.month(), z.datum.year());
    if (z.zeit != QTime(0, 0))
        s += QString::asprintf(" %02d:%02d:%02d", z.zeit.hour(), z.zeit.minute(), z.zeit.second());
    return s;
}

QString Dateidatum_Aus(const QString &datum) {
    QDateTime t = Datum_AusAllgemein(datum);
    if (!t.isValid())
        t = Lies_Datum(datum);
    return t.isValid() ? Dateidatum({t.date(), t.time()}) : datum;
}

namespace {

// A two-digit year as the handhelds write it, read around `heute`.
int mitJahrhundert(int jahr, qsizetype stellen, const QDate &heute) {
    if (stellen != 2)
        return jahr;
    return platform::yearOfTwoDigits(jahr, heute);
}

// The day of a slash date "a/b/year", where the order is not the file's own:
// day first where `a` can only be a day, month first where `b` can only be
// one, and with both at most 12 what the written form tells. Systems whose
// short date pads the numbers (dd/MM/yyyy) write day first; the en_US form
// M/d/yyyy pads none. So a leading zero means day first ("05/03/2024"), a
// single digit without one month first ("3/4/2024"), and two two-digit
// numbers without one ("10/11/2024") could be either and read as neither,
// unless both orders give the same day.
std::optional<QDate> schraegstrichdatum(const QString &a, const QString &b, int jahr) {
    const int x = a.toInt(), y = b.toInt();
    const QDate tagZuerst(jahr, y, x), monatZuerst(jahr, x, y);
    bool tagVorn;
    if (x > 12 || y > 12)
        tagVorn = x > 12;
    else if (a.startsWith(QLatin1Char('0')) || b.startsWith(QLatin1Char('0')))
        tagVorn = true;
    else if (a.size() == 1 || b.size() == 1)
        tagVorn = false;
    else if (x == y)
        tagVorn = true;
    else
        return std::nullopt;
    const QDate d = tagVorn ? tagZuerst : monatZuerst;
    if (!d.isValid())
        return std::nullopt;
    return d;
}

}  // namespace

QDate Lies_Datumsvorschlag(const QString &zeile4, const QDate &heute) {
    const QString t = zeile4.trimmed();
    if (t.isEmpty())
        return heute;
    // 1-3 "yyyy-MM-dd"; 4-7 day, separator, month, the same separator, year;
    // 8-10 a time of day behind it.
    static const QRegularExpression form(
        QStringLiteral("^(?:([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})"
                       "|([0-9]{1,2})([./-])([0-9]{1,2})\\5([0-9]{4}|[0-9]{2}))"
                       "(?:\\s+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?(?:\\s*[Uu][Hh][Rr])?)?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return heute;
    if (m.hasCaptured(8) && !QTime::isValid(m.captured(8).toInt(), m.captured(9).toInt(),
                                            m.hasCaptured(10) ? m.captured(10).toInt() : 0))
        return heute;
    if (m.hasCaptured(1)) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return d.isValid() ? d : heute;
    }
    const int jahr = mitJahrhundert(m.captured(7).toInt(), m.capturedLength(7), heute);
    if (m.captured(5) == QLatin1String("/"))
        return schraegstrichdatum(m.captured(4), m.captured(6), jahr).value_or(heute);
    // The file's own layout: numbers out of range carry over.
    return vb::DateSerial(jahr, m.captured(6).toInt(), m.captured(4).toInt());
}

QString Kartexname(const QString &pfad) {
    QString name = pfad.mid(int(std::max(pfad.lastIndexOf(QLatin1Char('/')),
                                         pfad.lastIndexOf(QLatin1Char('\\')))) +
                            1);
    const int punkt = name.indexOf(QLatin1Char('.'));
    if (punkt >= 0)
        name.truncate(punkt);
    return Kartexname_Text(name);
}

QString Kartexname_Text(const QString &text) {
    QString out;
    for (QChar c : text.toUpper()) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            out.append(c);
        if (out.size() == 8)
            break;
    }
    return out;
}

bool Ist_Punktzeile(const QString &zeile) {
    return !zeile.isEmpty() && !zeile.startsWith(QLatin1String("ENDE"));
}

Messdateipunkt Lies_Punktzeile(const QString &zeile, Messdateiversion v) {
    const QStringList f = zeile.split(QLatin1Char(';'));
    const bool ab33 = v >= Messdateiversion::V33;
    const int stromStellen = v == Messdateiversion::V35 ? 3 : 2;
    Messdateipunkt p;
    p.nummer = Feldtext(f, 1);
    p.typ = Konvertiere_DOS2Win(Feldtext(f, 2)).trimmed();
    p.meter = Feldtext(f, 3);
    p.meterWert = Zahlpraefix(p.meter);
    p.ort = Konvertiere_DOS2Win(Feldtext(f, 4));
    p.kan1E = potential(Feldtext(f, 5), v);
    p.kan1A = potential(Feldtext(f, 6), v);
    p.kan2E = Zahlpraefix(Feldtext(f, 7), 3);
    p.kan2A = Zahlpraefix(Feldtext(f, 8), 3);
    p.res = Zahlpraefix(Feldtext(f, 9), 2);
    QString f10 = Feldtext(f, 10);
    if (v == Messdateiversion::V32 && f10 == QLatin1String("1000000"))
        f10.clear();
    p.rrohr = Zahlpraefix(Feldtext(f, 12), v == Messdateiversion::V31 ? 2 : 0);
    p.dn = Zahlpraefix(Feldtext(f, 13));
    p.kan1AC = Zahlpraefix(Feldtext(f, 14), 3);
    p.section = section(Feldtext(f, 15));
    p.kommentar = Konvertiere_DOS2Win(Feldtext(f, 17));
    p.qm = Zahlpraefix(Feldtext(f, 19)).value_or(0.0);
    if (ab33) {
        kombiniere(f10, Feldtext(f, 20), stromStellen, &p.stromE, &p.stromA);
        kombiniere(Feldtext(f, 11), Feldtext(f, 21), 0, &p.mikE, &p.mikA);
    } else {
        // The first versions carry the on-values; their off-values are 0.
        p.stromE = Zahlpraefix(f10, stromStellen);
        p.stromA = p.stromE ? std::optional<double>(0.0) : std::nullopt;
        p.mikE = Zahlpraefix(Feldtext(f, 11));
        p.mikA = p.mikE ? std::optional<double>(0.0) : std::nullopt;
    }
    if (v >= Messdateiversion::V34 && v <= Messdateiversion::V35)
        p.prioritaet = Zahlpraefix(Feldtext(f, 22));
    return p;
}

QString Schreibe_Punktzeile(const Messdateiwerte &w) {
    QStringList f;
    f.reserve(22);
    f << w.nummer << Konvertiere_Win2DOS(w.typ).trimmed() << Zahlfeld(w.meter)
      << Bereinige_Ort(Konvertiere_Win2DOS(w.ort)) << Zahlfeld(w.kan1E, 3)
      << Zahlfeld(w.kan1A, 3) << Zahlfeld(w.kan2E, 3) << Zahlfeld(w.kan2A, 3)
      << (w.res ? Zahltext(std::nearbyint(*w.res * 100.0)) : QString())
      << Differenztext(w.stromE, w.stromA, 2) << Differenztext(w.mikE, w.mikA, 0)
      << rohrwiderstand(w.rrohr) << Zahlfeld(w.dn) << Zahlfeld(w.kan1AC, 3)
      << Sectiontext(w.section) << QString() << Bereinige_Ort(Konvertiere_Win2DOS(w.kommentar))
      << QString() << w.qm << Zahlfeld(w.stromA, 2) << Zahlfeld(w.mikA) << Zahlfeld(w.prioritaet);
    return f.join(QLatin1Char(';')) + QLatin1Char(';');
}

void Meterpruefung::zeile(const QString &meterfeld) {
    if (meterfeld.isEmpty()) {
        m_ohneMeter = true;
        return;
    }
    const double gerundet = std::nearbyint(Zahlpraefix(meterfeld).value_or(0.0));
    const qint64 ganz = std::fabs(gerundet) < 9e15 ? qint64(gerundet) : 0;
    if (ganz - m_letzter > 10 || m_letzter - ganz > 10)
        m_sprung = true;
    m_letzter = ganz;
}

int Meterpruefung::code() const {
    if (m_ohneMeter)
        return 1;
    return m_sprung ? 3 : 2;
}

}  // namespace exchange
