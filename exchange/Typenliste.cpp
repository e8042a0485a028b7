/*
 * Loads a handheld's type map from disk and puts its user codes into column 3 of the shared table
 * Typen.TypTabelle. Lade_TypenTxt drives the work: it resets Typen.bTypenGeladen, walks the
 * candidate places and hands the first file it can open to uebernehme. That function parses line
 * by line and asks the user before it changes the table. The table is written to the database only
 * after a Yes and at least one usable line.
 */
#include "exchange/Typenliste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "exchange/Zeilen.h"
#include "platform/ui/Ui.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Typen.h"

namespace exchange {

namespace {

// The file named like the type map in folder `ordner`, in any letter case;
// empty when there is none.
QString findeInOrdner(const QString &ordner) {
    // Name filters of QDir ignore letter case unless QDir::CaseSensitive is set. Sorting by name
    // fixes the choice when several spellings exist side by side.
    const QStringList treffer =
        QDir(ordner).entryList({kTypenDatei}, QDir::Files | QDir::Hidden, QDir::Name);
    return treffer.isEmpty() ? QString() : QDir(ordner).filePath(treffer.first());
}

QString ordnerVon(const QString &pfad) {
    return QFileInfo(pfad).absolutePath();
}

// Reads the usable lines; asks before the first. False when the user said No.
bool uebernehme(QFile &datei, const QString &gefunden) {
    Zeilenleser leser(&datei);
    QString zeile;
    bool gefragt = false;
    while (leser.naechste(&zeile)) {
        const std::optional<Typenzuordnung> z = Lies_Typenzeile(zeile);
        if (!z)
            continue;
        // Set before the question, so the flag stays true even when the user says No.
        Typen.bTypenGeladen = true;
        if (!gefragt) {
            gefragt = true;
            if (Zeige_Meldung(meldung::AlteTypentabelle, QDir::toNativeSeparators(gefunden)) !=
                platform::ID_YES)
                return false;
            // Codes the file does not mention end up empty instead of keeping their old value.
            for (int i = 0; i < kTypZeilen; ++i)
                Typen.TypTabelle[i][3].clear();
        }
        // There is no break, so each row with this standard code gets the user code, and a later
        // line for the same code replaces an earlier one.
        for (int i = 1; i < kTypZeilen; ++i)
            if (!Typen.TypTabelle[i][1].isEmpty() && Typen.TypTabelle[i][1].toUpper() == z->standard)
                Typen.TypTabelle[i][3] = z->user;
    }
    return true;
}

}  // namespace

std::optional<Typenzuordnung> Lies_Typenzeile(const QString &zeile) {
    QString t = zeile;
    t.remove(QLatin1Char(' '));
    const int gleich = t.indexOf(QLatin1Char('='));
    // A missing "=" gives -1, "=X" gives 0 and "A=" gives the last index; all three are refused.
    if (gleich <= 0 || gleich == t.size() - 1)
        return std::nullopt;
    return Typenzuordnung{t.left(gleich).toUpper(), t.mid(gleich + 1).toUpper()};
}

QStringList Typen_Suchorte(const QString &pfad) {
    QStringList orte;
    if (!QDir::isAbsolutePath(pfad))
        return orte;
    orte << QDir::cleanPath(pfad);
    const int masken = pfad.indexOf(QLatin1String("MASKEN"));
    if (masken >= 0)
        orte << QDir::cleanPath(pfad.left(masken) + QLatin1Char('/') + kTypenDatei);
    // For "/a/b/MASKEN/TYPEN.TXT" the list becomes that path, "/a/b/TYPEN.TXT" and "/a/TYPEN.TXT".
    const QDir ordner(ordnerVon(orte.last()));
    if (!ordner.isRoot())
        orte << QDir::cleanPath(ordnerVon(ordner.absolutePath()) + QLatin1Char('/') + kTypenDatei);
    orte.removeDuplicates();
    return orte;
}

void Lade_TypenTxt(const QString &pfad, qint32 bereichId) {
    Typen.bTypenGeladen = false;
    QFile datei;
    for (const QString &ort : Typen_Suchorte(pfad)) {
        const QString gefunden = findeInOrdner(ordnerVon(ort));
        if (gefunden.isEmpty())
            continue;
        datei.setFileName(gefunden);
        // A file that exists but cannot be opened does not end the search; the next place is
        // tried.
        if (datei.open(QIODevice::ReadOnly))
            break;
    }
    if (!datei.isOpen())
        return;
    if (uebernehme(datei, datei.fileName()) && Typen.bTypenGeladen &&
        !Schreibe_Typen(bereichId, false))
        platform::ui().msgBox(QStringLiteral("Die Typentabelle aus\r\n%1\r\nkann nicht in der "
                                             "Datenbank gespeichert werden.")
                                  .arg(QDir::toNativeSeparators(datei.fileName())),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Kartex-Import"));
}

}  // namespace exchange
