/*
 * Serves the service-centre pick list from a Qt resource and cuts the number out of an entry.
 */
#include "gsm/ServiceCenter.h"

#include <QFile>

#include "gsm/GsmLog.h"

namespace gsm {

QStringList ServiceCenterListe() {
    // Filled on the first call only, so a failed open leaves the list empty for the whole run.
    static const QStringList liste = [] {
        QStringList zeilen;
        QFile f(QStringLiteral(":/gsm/servicecenter.txt"));
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcGsm) << "Liste der Service-Center fehlt:" << f.errorString();
            return zeilen;
        }
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString &z : text.split(QLatin1Char('\n'))) {
            // Trimming also removes the CR that splitting a CRLF file at LF leaves behind.
            const QString t = z.trimmed();
            if (!t.isEmpty())
                zeilen << t;
        }
        return zeilen;
    }();
    return liste;
}

QString ServiceCenterNummer(const QString &eintrag) {
    const int komma = eintrag.indexOf(QLatin1Char(','));
    return komma < 0 ? eintrag : eintrag.left(komma);
}

}  // namespace gsm
