/*
 * Builds the German refusal texts, nichtGesendet putting the shared first line before each reason.
 * feldFehler only joins labels its caller has already found bad, while mittelwertFehler does its
 * own check and returns an empty string when the averaging fits the cycle. Its message is a head,
 * one of two explanations and the list of entries that would fit.
 */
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
    if (mittelwertZahl(mittel, takt))
        return {};
    const int periode = sensorzeit::mittelPeriode(takt);
    QStringList moeglich;
    for (const QString &zeile : mittelwertZeilen())
        if (sensorzeit::mittelwertSendbar(eintragsZahl(zeile), takt))
            moeglich << QLatin1Char('"') + zeile + QLatin1Char('"');
    const QString kopf = QStringLiteral("Der Mittelwert \"%1\" passt nicht zum Takt \"%2\": ")
                             .arg(mittel.trimmed(), sensorzeit::taktText(takt).trimmed());
    const QString fuss =
        QStringLiteral("\nMit diesem Takt möglich: %1.").arg(moeglich.join(QStringLiteral(", ")));
    // A length held in seconds is explained by whole periods; an entry in minutes goes on below,
    // where its count is worked out.
    if (const auto sekunden = mittelwertSekunden(mittel))
        return nichtGesendet(
            kopf +
            QStringLiteral("Der Sensor mittelt über ganze Perioden zu je %1 s, höchstens "
                           "255; %2 s sind keine solche Zahl von Perioden.")
                .arg(periode)
                .arg(*sekunden) +
            fuss);
    const int minuten = eintragsZahl(mittel);
    const int zahl = sensorzeit::mittelwertCount(minuten, takt);
    // With a period of 20 s and a count of 4 this reads "4 Perioden, also 80 s"; a count of 0
    // would mean no averaging and gets its own wording.
    const QString ergibt =
        zahl == 0 ? QStringLiteral("0 Perioden, also keine Mittelung")
                  : QStringLiteral("%1 Perioden, also %2 s").arg(zahl).arg(zahl * periode);
    return nichtGesendet(kopf +
                         QStringLiteral("Der Sensor mittelt über eine gerade Zahl von Perioden zu "
                                        "je %1 s, für \"%2\" wären das %3.")
                             .arg(QString::number(periode), mittel.trimmed(), ergibt) +
                         fuss);
}

}  // namespace programmierung
