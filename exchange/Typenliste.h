#pragma once
// The type map "TYPEN.TXT" a handheld installation keeps beside its files:
// lines "standard code=user code" that give an area its own type codes.
#include <QString>
#include <QStringList>

#include <optional>

namespace exchange {

inline const QString kTypenDatei = QStringLiteral("TYPEN.TXT");

// One usable line: blanks removed, both sides of the first "=" non-empty,
// upper case (a further "=" belongs to the user code).
struct Typenzuordnung {
    QString standard;
    QString user;
};
std::optional<Typenzuordnung> Lies_Typenzeile(const QString &zeile);

// The places the type map is looked for, in order, for the first place
// `pfad` (a folder followed by "TYPEN.TXT"): `pfad`; when it holds
// "MASKEN", the text before that followed by "TYPEN.TXT"; then the parent
// folder of the folder tried last. Only absolute paths: nothing above the
// filesystem root and nothing relative is tried.
QStringList Typen_Suchorte(const QString &pfad);

// Looks for the type map from `pfad` on (Typen_Suchorte; the file name's
// letter case does not matter). At its first usable line the user is asked
// (message 8) whether it replaces the type table of area `bereichId`; on Yes
// the user codes become the file's and the area's Typen rows are rewritten.
// Translations are in force afterwards exactly when the file had a usable
// line.
void Lade_TypenTxt(const QString &pfad, qint32 bereichId);

}  // namespace exchange
