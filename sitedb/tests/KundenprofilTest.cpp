/*
 * Checks how the customer key in the global Programm.KundenProfil steers two predicates and the
 * choice between two values, and how the key is loaded from the per-user settings. In the first
 * test a table sets the key and the three texts of a Selection and gives the expected answers. The
 * second test stores a key, calls Lade_KundenProfil and reads the global back. Both change that
 * shared global, so they save it first and restore it at the end.
 */
#include <gtest/gtest.h>

#include "platform/UserSettings.h"
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Selection.h"
#include "testsupport/ScopedUserSettings.h"

namespace {

struct Fall {
    const char *profil;
    const char *bereich;
    const char *objekt;
    const char *kommentar;
    bool tank;
    bool lks;
    // 55 means the first argument came back, 100 the second.
    int kundenwert;  // Get_KundenWert(55, 100)
};

const std::vector<Fall> kFaelle = {
    // Standard behaviour: empty or unknown key.
    {"", "Tanklager Nord", "LKS 1", "", false, false, 55},
    {"XYZ", "Tanklager Nord", "LKS 1", "", false, false, 55},
    // DRM: "TANK" anywhere in one of the three texts, also inside a word.
    {"DRM", "Tanklager Nord", "", "", true, false, 100},
    {"DRM", "", "Leitung zum tank", "", true, false, 100},
    {"DRM", "", "", "Ersatztanks", true, false, 100},
    {"DRM", "Lager", "Leitung", "Station", false, false, 55},
    {"DRM", "", "", "", false, false, 55},
    {"DRM", "", "LKS 1", "", false, false, 55},
    // The key is compared case-sensitively.
    {"drm", "Tanklager Nord", "", "", false, false, 55},
    {"zeb", "", "", "lks", false, false, 55},
    // QAF and QAFGAS take the second value without being tank installations.
    {"QAF", "Tanklager Nord", "", "", false, false, 100},
    {"QAFGAS", "", "", "", false, false, 100},
    {"QAFGASX", "", "", "", false, false, 55},
    // ZEB: "LKS" in any case.
    {"ZEB", "", "", "Station mit lks", false, true, 55},
    {"ZEB", "Bereich LKS", "", "", false, true, 55},
    {"ZEB", "", "Kolks-Anlage", "", false, true, 55},
    {"ZEB", "Tanklager", "", "", false, false, 55},
    {"ZEB", "", "", "", false, false, 55},
};

// Key and texts are set anew for each row, so the rows do not depend on their order. The
// expectations do not abort, so the key is restored even when a row fails.
TEST(Kundenprofil, PraedikateUndKundenwert) {
    const QString altProfil = Programm.KundenProfil;
    for (const Fall &f : kFaelle) {
        Programm.KundenProfil = QString::fromUtf8(f.profil);
        Selection sel;
        sel.BereichName = QString::fromUtf8(f.bereich);
        sel.SObjektName = QString::fromUtf8(f.objekt);
        sel.SObjektKommentar = QString::fromUtf8(f.kommentar);
        SCOPED_TRACE(testing::Message() << f.profil << " | " << f.bereich << " | " << f.objekt
                                        << " | " << f.kommentar);
        EXPECT_EQ(IsTankAnlage(sel), f.tank);
        EXPECT_EQ(IsLKSAnlage(sel), f.lks);
        EXPECT_EQ(Get_KundenWert(55, 100, sel), f.kundenwert);
    }
    Programm.KundenProfil = altProfil;
}

}  // namespace

TEST(KundenProfilLaden, TakesTheKeyFromThePerUserStoreAsStored) {
    testsupport::ScopedUserSettings settings;
    const QString vorher = Programm.KundenProfil;
    struct Fall {
        QString gespeichert;
        QString erwartet;
    };
    // Blanks around the stored key are dropped, but its case is kept: "drm" stays "drm", which the
    // table above shows to match no profile.
    const Fall faelle[] = {{"", ""}, {"ZEB", "ZEB"}, {" DRM ", "DRM"}, {"drm", "drm"}};
    for (const auto &f : faelle) {
        platform::SaveSetting("Corvane", "Settings", "KundenProfil", f.gespeichert);
        Lade_KundenProfil();
        EXPECT_EQ(Programm.KundenProfil, f.erwartet) << f.gespeichert.toStdString();
    }
    Programm.KundenProfil = vorher;
}
