/*
 * Words a failed read for the user, adding the database file when its path is known.
 */
#include "sitedb/LesenOhneWarten.h"

#include <QDir>

QString LesenOhneWarten::hinweis(const DbFehler &f) {
    const QString pfad = EigeneVerbindung::vonDbMain().pfad();
    QString text = f.meldung();
    if (!pfad.isEmpty())
        text += QStringLiteral(" (Datei: %1)").arg(QDir::toNativeSeparators(pfad));
    return text;
}
