#include "programming/records/Ablehnung.h"

namespace programmierung {

QString nichtGesendet(const QString &grund) {
    return QStringLiteral("Die Programmierung wurde nicht gesendet:\n") + grund;
}

QString feldFehler(const char *karte, const QStringList &felder) {
    return nichtGesendet(QStringLiteral("Auf der Karte \"%1\" ist kein gültiger Wert in %2")
                             .arg(QLatin1String(karte), felder.join(QStringLiteral(", "))));
}

}  // namespace programmierung
