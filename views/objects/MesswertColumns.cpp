/*
 * Builds a block of twelve measurement columns in a view from a constant table. Each table row
 * becomes a column definition, which is then adapted for a corrosion meter or for the SELVARO_CV
 * profile, given a write target if unlocked, and stored together with its role. Colours come from
 * the shared view state and the profile from the global program settings, so both must be set
 * before the call.
 */
#include "views/objects/MesswertColumns.h"

#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/ViewFrame.h"

namespace views {

namespace {

enum class Farbe {
    Ein,
    Aus,
    Diff,
    Keine
};

struct MesswertSpalte {
    const char *field;
    const char *caption;
    int width;
    const char *format;
    Farbe farbe;
    // Set for StromD, MikD and RRohr; Kan1AC has the Diff colour too, yet follows the caller's
    // `lock`.
    bool immerGesperrt;
    bool style;
    Role role;
};

// The standard set, in column order from f.
const MesswertSpalte kStandard[12] = {
    {"Kan1E", " Pot.\r Ein", 38, "#0.00 ", Farbe::Ein, false, true, Role::Kan1E},
    {"Kan1A", " Pot.\r Aus", 38, "#0.00 ", Farbe::Aus, false, true, Role::Kan1A},
    {"Kan1AC", " Pot.\r  AC", 36, "#0.0 ", Farbe::Diff, false, false, Role::Kan1AC},
    {"Kan2E", " Spg.\r  Ein", 38, "##0.00 ", Farbe::Ein, false, true, Role::Kan2E},
    {"Kan2A", " Spg.\r Aus", 38, "##0.00 ", Farbe::Aus, false, true, Role::Kan2A},
    {"StromE", "Strom\r  Ein", 46, "FormatText Event", Farbe::Ein, false, true, Role::StromE},
    {"StromA", "Strom\r  Aus", 46, "FormatText Event", Farbe::Aus, false, true, Role::StromA},
    {"StromD", "Strom\r  Diff.", 46, "FormatText Event", Farbe::Diff, true, true, Role::StromD},
    {"MikE", "Mikro\r  Ein", 40, "######0 ", Farbe::Ein, false, false, Role::MikE},
    {"MikA", "Mikro\r  Aus", 40, "#####0 ", Farbe::Aus, false, false, Role::MikA},
    {"MikD", "Mikro\r  Diff.", 40, "######0 ", Farbe::Diff, true, false, Role::MikD},
    {"RRohr", "R-Rohr", 50, "0.000 ", Farbe::Keine, true, false, Role::RRohr},
};

// The colour is copied when the column is built, so a later change of the state needs a rebuild;
// Keine gives no colour of its own.
std::optional<QColor> farbe(Farbe f) {
    const ViewState &s = ViewBuilders::state();
    switch (f) {
    case Farbe::Ein: return s.Farbe_Ein;
    case Farbe::Aus: return s.Farbe_Aus;
    case Farbe::Diff: return s.Farbe_Diff;
    case Farbe::Keine: break;
    }
    return std::nullopt;
}

ColumnDef standardSpalte(const MesswertSpalte &m, bool lock) {
    ColumnDef c = column(QString::fromLatin1(m.field), QString::fromLatin1(m.caption), m.width);
    c.numberFormat = QString::fromLatin1(m.format);
    c.foreColor = farbe(m.farbe);
    c.locked = m.immerGesperrt || lock;
    c.fetchStyle = m.style;
    c.allowSizing = true;
    return c;
}

// The column keeps its index, so the positions and roles after it do not shift.
void verstecke(ColumnDef &c) {
    c.width = 0;
    c.visible = false;
}

}  // namespace

int Grid_AddMesswertColumns(ViewDef &v, int f, bool lock, bool korrosionsmeter) {
    const bool selvaro = Programm.KundenProfil == QLatin1String("SELVARO_CV");
    // The profile wins: with SELVARO_CV a fitted corrosion meter changes nothing.
    const bool korrosion = !selvaro && korrosionsmeter;
    // Only grows the list; with f = 5 it needs 17 entries, and columns already at 5 to 16 are
    // overwritten.
    if (static_cast<int>(v.columns.size()) < f + 12)
        v.columns.resize(f + 12);
    for (int i = 0; i < 12; ++i) {
        const MesswertSpalte &m = kStandard[i];
        ColumnDef c = standardSpalte(m, lock);
        Role role = m.role;
        // Both columns read Kan2E, so only the role tells rate and remaining thickness apart.
        if (korrosion && (i == 3 || i == 4)) {
            c.dataField = QStringLiteral("Kan2E");
            c.caption = i == 3 ? QStringLiteral("Korrosions-\rRate")
                               : QStringLiteral("Restdicke\rTestelement");
            c.width = 67;
            c.numberFormat = kFormatTextEvent;
            role = i == 3 ? Role::Korrosion : Role::Restdicke;
        }
        if (selvaro) {
            if (i == 0 || i == 3 || i == 5)
                c.width = 55;
            if (i == 0)
                c.caption = QStringLiteral(" Füllstand\r Sensor 1");
            else if (i == 3) {
                c.caption = QStringLiteral(" Füllstand\r Sensor 2");
                c.numberFormat.clear();
            } else if (i == 5)
                c.caption = QStringLiteral(" Batterie\r Spg.");
            else
                verstecke(c);
            if (i == 4) {
                c.caption.clear();
                c.numberFormat.clear();
            }
        }
        // Must follow the changes above, because the write target takes the final dataField.
        if (!c.locked)
            c.write = writesTo(QStringLiteral("MP_MW"), c.dataField, QStringLiteral("MW_ID"));
        v.columns[f + i] = c;
        v.setRole(role, f + i);
    }
    // Clears the pair of roles not in use, so that no index from an earlier layout remains. With f
    // = 4 and a corrosion meter, Korrosion is 7, Restdicke is 8, and Kan2E and Kan2A name no
    // column.
    v.setRole(korrosion ? Role::Kan2E : Role::Korrosion, kNoColumn);
    v.setRole(korrosion ? Role::Kan2A : Role::Restdicke, kNoColumn);
    return f + 11;
}

}  // namespace views
