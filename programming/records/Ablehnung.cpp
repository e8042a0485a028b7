#include "programming/records/Ablehnung.h"

#include "programming/records/Zeiten.h"

namespace programmierung {

QString nichtGesendet(const QString &grund) {
    return QStringLiteral("Die Programmierung wurde nicht gesendet:\n") + grund;
}

QString feldFehler(const char *karte, const QStringList &felder) {
    return nichtGesendet(QStringLiteral("Auf der Karte \"%1\" ist kein gültiger Wert in %2")
                             .arg(QLatin1String(karte), felder.join(QStringLiteral(", "))));
}

QString mittelwertFehler(const QString &mittel, const sensorzeit::Takt &takt) {
    const int minuten = eintragsZahl(mittel);
    if (sensorzeit::mittelwertSendbar(minuten, takt))
        return {};
    const int periode = sensorzeit::mittelPeriode(takt);
    const int zahl = sensorzeit::mittelwertCount(minuten, takt);
    const QString ergibt =
        zahl == 0 ? QStringLiteral("0 Perioden, also keine Mittelung")
                  : QStringLiteral("%1 Perioden, also %2 s").arg(zahl).arg(zahl * periode);
    QStringList moeglich;
    for (const QString &zeile : mittelwertZeilen())
        if (sensorzeit::mittelwertSendbar(eintragsZahl(zeile), takt))
            moeglich << QLatin1Char('"') + zeile + QLatin1Char('"');
    return nichtGesendet(
        QStringLiteral("Der Mittelwert \"%1\" passt nicht zum Takt \"%2\": Der Sensor mittelt "
                       "über eine gerade Zahl von Perioden zu je %3 s, für \"%1\" wären das %4.\n"
                       "Mit diesem Takt möglich: %5.")
            .arg(mittel.trimmed(), sensorzeit::taktText(takt).trimmed(), QString::number(periode),
                 ergibt, moeglich.join(QStringLiteral(", "))));
}

}  // namespace programmierung
