#include "sitedb/Kundenprofil.h"

#include <QString>

#include "platform/UserSettings.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

namespace {

// The key is tested first; only on a match are the texts of the current
// selection searched for the upper-case word.
bool profilMitWort(const QString &schluessel, const QString &wort) {
    if (Programm.KundenProfil != schluessel)
        return false;
    return auswahl().BereichName.toUpper().contains(wort) ||
           auswahl().SObjektName.toUpper().contains(wort) ||
           auswahl().SObjektKommentar.toUpper().contains(wort);
}

}  // namespace

bool IsTankAnlage() {
    return profilMitWort(QStringLiteral("DRM"), QStringLiteral("TANK"));
}

bool IsLKSAnlage() {
    return profilMitWort(QStringLiteral("ZEB"), QStringLiteral("LKS"));
}

int Get_KundenWert(int a, int b) {
    if (Programm.KundenProfil == QLatin1String("QAF") ||
        Programm.KundenProfil == QLatin1String("QAFGAS") || IsTankAnlage())
        return b;
    return a;
}

void Lade_KundenProfil() {
    Programm.KundenProfil =
        platform::GetSetting(QStringLiteral("Corvane"), QStringLiteral("Settings"),
                             QStringLiteral("KundenProfil"))
            .trimmed();
}
