/*
 * Wraps the platform's open and save dialogs and checks or completes the path they return. Both
 * trim the caller's proposal in place and build the start path from it; opening then repeats until
 * a usable file or a cancel, while saving asks once.
 */
#include "exchange/Dateidialoge.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ui/Ui.h"
#include "sitedb/Utils.h"

namespace exchange {

namespace {

QString startPfad(const QString &startOrdner, QString &vorschlag) {
    vorschlag = Trim_Links(Trim_Rechts(vorschlag));
    if (startOrdner.isEmpty())
        return vorschlag;
    // An absolute proposal is returned unchanged, ignoring the folder.
    return QDir(startOrdner).filePath(vorschlag);
}

bool sichtbareDatei(const QString &pfad) {
    const QFileInfo info(pfad);
    return info.isFile() && !info.isHidden();
}

}  // namespace

QString GetPathOpen(const QString &titel, const QString &filter, const QString &startOrdner,
                    QString &vorschlag) {
    // Built once before the loop, so each retry starts from the same place.
    const QString start = startPfad(startOrdner, vorschlag);
    for (;;) {
        const QString pfad = platform::ui().openFile(titel, filter, start);
        if (pfad.isEmpty())
            return QString();
        if (sichtbareDatei(pfad))
            return pfad;
        platform::ui().msgBox(QDir::toNativeSeparators(pfad) + QStringLiteral(" nicht gefunden!"),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Corvane"));
    }
}

QString GetPathSave(const QString &titel, const QString &filter, const QString &startOrdner,
                    QString &vorschlag) {
    const QString pfad = platform::ui().saveFile(titel, filter, startPfad(startOrdner, vorschlag));
    // Any text after the last dot counts as an extension, so "Werte.2" stays as typed.
    if (pfad.isEmpty() || !QFileInfo(pfad).suffix().isEmpty())
        return pfad;
    // A name typed without extension gets that of the kind first offered,
    // written as the proposal writes it.
    const QString muster = filter.section(QLatin1Char('|'), 1, 1).section(QLatin1Char(';'), 0, 0);
    // For "Daten|*.txt;*.csv" the pattern is "*.txt" and the extension "txt"; "*.*" yields "*",
    // which adds nothing.
    const QString endung = QFileInfo(muster.trimmed()).suffix();
    if (endung.isEmpty() || endung.contains(QLatin1Char('*')))
        return pfad;
    // The proposal is already trimmed here, so trailing blanks cannot spoil the comparison;
    // "A.TXT" makes the added extension "TXT".
    const QString vorgeschlagen = QFileInfo(vorschlag).suffix();
    return pfad + QLatin1Char('.') +
           (vorgeschlagen.compare(endung, Qt::CaseInsensitive) == 0 ? vorgeschlagen : endung);
}

}  // namespace exchange
