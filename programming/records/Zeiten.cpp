#include "programming/records/Zeiten.h"

#include <QDate>
#include <QRegularExpression>

#include "programming/records/UpLoad.h"
#include "programming/records/Zeitkodierung.h"

namespace programmierung {

namespace {

bool datumGueltig(const QString &datum) {
    if (datum.isEmpty())
        return true;
    if (datum.contains(QLatin1Char('-')))
        return QDate::fromString(datum, QStringLiteral("yyyy-MM-dd")).isValid();
    const QStringList teile = datum.split(QLatin1Char('.'));
    int jahr = teile.at(2).toInt();
    if (teile.at(2).size() <= 2)
        jahr += jahr < 30 ? 2000 : 1900;
    return QDate(jahr, teile.at(1).toInt(), teile.at(0).toInt()).isValid();
}

QString box(const QStringList &boxen, int i) {
    return i < boxen.size() ? boxen.at(i) : QString();
}

// The time of a box: its recorded text and its four sent digits.
QString kodiert(const QString &text, QString *erfasst) {
    const int minuten = eingabeZeit(text);
    *erfasst = sensorzeit::timeText(minuten);
    return QString::fromLatin1(sensorzeit::encodeTime(minuten).toHex().toUpper());
}

}  // namespace

int eintragsZahl(const QString &text) {
    if (text.isEmpty() || !text.at(0).isDigit())
        return 0;
    return text.at(0).digitValue();
}

int eingabeZeit(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        "^(?:(\\d{1,2}\\.\\d{1,2}\\.(?:\\d{2}|\\d{4})|\\d{4}-\\d{2}-\\d{2})(?:\\s+|$))?"
        "(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (t.isEmpty() || !m.hasMatch() || !datumGueltig(m.captured(1)))
        return 0;
    if (m.captured(2).isEmpty())
        return 0;  // a date alone is midnight
    const int h = m.captured(2).toInt();
    const int min = m.captured(3).toInt();
    const int s = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    if (h > 23 || min > 59 || s > 59)
        return 0;
    return h * 60 + min;
}

Zeiten Kombiniere_Zeiten(const ZeitenEingabe &e) {
    Zeiten z;
    const int n = eintragsZahl(e.messMode);
    z.mZeiten = n < 1 || n > 4 ? 4 : n;
    QString daten;
    for (int i = 0; i < z.mZeiten; ++i)
        daten += kodiert(box(e.messzeiten, i), &z.mZeit[size_t(i)]);
    z.saetze = mitTrenner(KombiniereUpLoad(QLatin1String(adr::Messzeiten), daten + "FFFF"));

    const int m = eintragsZahl(e.funkMode);
    z.fZeiten = m < 0 || m > 3 ? 3 : m;
    daten.clear();
    for (int i = 1; i <= z.fZeiten; ++i)
        daten += kodiert(box(e.funkzeiten, i), &z.fZeit[size_t(i)]);
    z.saetze += mitTrenner(KombiniereUpLoad(QLatin1String(adr::Empfangszeiten), daten + "FFFF"));

    daten = kodiert(box(e.funkzeiten, 0), &z.fZeit[0]);
    z.saetze += mitTrenner(KombiniereUpLoad(QLatin1String(adr::Funkzeit), daten + "FFFF"));
    return z;
}

}  // namespace programmierung
