#include "programming/Firmware.h"

#include <QDir>
#include <QRegularExpression>

namespace programmierung {

QString mitJahrhundert(const QString &yymmdd) {
    return (yymmdd.startsWith(QLatin1String("99")) ? QStringLiteral("19") : QStringLiteral("20")) +
           yymmdd;
}

FirmwareSuche Suche_Firmware(const QString &ordner, const QString &cpu, const QString &ram) {
    static const QRegularExpression sechsZiffern(QStringLiteral("^[0-9]{6}$"));
    FirmwareSuche r;
    // The CPU text comes from the sensor's own messages: it goes into the
    // file pattern only as six digits.
    if (!sechsZiffern.match(cpu).hasMatch())
        return r;
    const QStringList dateien =
        QDir(ordner).entryList({QStringLiteral("VL") + cpu + QStringLiteral("*.obj")},
                               QDir::Files, QDir::Name | QDir::IgnoreCase);
    QString bester;
    for (const QString &name : dateien) {
        if (!sechsZiffern.match(name.mid(9, 6)).hasMatch())
            continue;  // no date where the date stands
        const QString schluessel = name.left(9) + mitJahrhundert(name.mid(9, 6));
        if (schluessel > bester)
            bester = schluessel;
    }
    if (bester.isEmpty())
        return r;
    const QString datum = bester.mid(9, 8);
    r.datum = datum.right(6);
    r.stand = datum > mitJahrhundert(ram) ? FirmwareState::Neuer : FirmwareState::NichtNeuer;
    return r;
}

}  // namespace programmierung
