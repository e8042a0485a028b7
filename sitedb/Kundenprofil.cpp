/*
 * Answers questions about the customer profile from the key that Lade_KundenProfil puts into the
 * global Programm; until that has run, the predicates see whatever the key held before. Two
 * predicates also need a word in the selection's texts.
 */
#include "sitedb/Kundenprofil.h"

#include <QString>

#include "platform/UserSettings.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"

namespace {

// The key is tested first; only on a match are the texts of the selection
// searched for the upper-case word.
bool profilMitWort(const QString &schluessel, const QString &wort, const Selection &sel) {
    if (Programm.KundenProfil != schluessel)
        return false;
    return sel.BereichName.toUpper().contains(wort) || sel.SObjektName.toUpper().contains(wort) ||
           sel.SObjektKommentar.toUpper().contains(wort);
}

}  // namespace

bool IsTankAnlage(const Selection &sel) {
    return profilMitWort(QStringLiteral("DRM"), QStringLiteral("TANK"), sel);
}

bool IsLKSAnlage(const Selection &sel) {
    return profilMitWort(QStringLiteral("ZEB"), QStringLiteral("LKS"), sel);
}

int Get_KundenWert(int a, int b, const Selection &sel) {
    // The two QAF keys decide without looking at the selection; only the tank check reads it.
    if (Programm.KundenProfil == QLatin1String("QAF") ||
        Programm.KundenProfil == QLatin1String("QAFGAS") || IsTankAnlage(sel))
        return b;
    return a;
}

void Lade_KundenProfil() {
    // Trimmed because the comparisons are exact: a stored "DRM " would otherwise match no profile.
    Programm.KundenProfil =
        platform::GetSetting(QStringLiteral("Corvane"), QStringLiteral("Settings"),
                             QStringLiteral("KundenProfil"))
            .trimmed();
}
