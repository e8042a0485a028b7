#include "sitedb/LesenOhneWarten.h"

#include <QDir>

QString LesenOhneWarten::hinweis(const DbFehler &f) {
    const QString pfad = EigeneVerbindung::vonDbMain().pfad();
    return QStringLiteral("Aus %1 nicht gelesen: %2")
        .arg(pfad.isEmpty() ? QStringLiteral("der Datenbank") : QDir::toNativeSeparators(pfad),
             f.meldung());
}
