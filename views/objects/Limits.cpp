// The limits view (view 5): per point of one protected object, seven limit
// pairs, each a direction picture (a click steps off, up, down) and the
// limit value. The point's own fields are locked; the limits go to the
// point's MP_GRENZ row, which the first limit typed for a point without one
// creates.
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ValueItems.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/ObjectHeader.h"
#include "views/objects/ViewFrame.h"

namespace views {

namespace {

struct Grenzpaar {
    const char *feld;  // MP_GRENZ.<feld>_G and <feld>_GUD
    Role richtung;
    Role wert;
    const char *titel;
    int breite;
    // The fill-level profile: caption at 55 px, or nullptr for hidden.
    const char *fuellstandTitel;
    const char *format;  // empty: the engine's display text
};

const Grenzpaar kPaare[] = {
    {"Kan1E", Role::Kan1E_GUD, Role::Kan1E, "Pot.\rEin", 35, "Füllstand\rSensor 1", ""},
    {"Kan1A", Role::Kan1A_GUD, Role::Kan1A, "Pot.\rAus", 35, nullptr, ""},
    {"Kan1AC", Role::Kan1AC_GUD, Role::Kan1AC, " Pot.\r  AC", 35, nullptr, "#0.0 "},
    {"Kan2E", Role::Kan2E_GUD, Role::Kan2E, "Spg\rEin", 35, "Füllstand\rSensor 2", ""},
    {"Kan2A", Role::Kan2A_GUD, Role::Kan2A, "Spg.\r Aus", 35, nullptr, ""},
    {"StromE", Role::StromE_GUD, Role::StromE, "Strom\r  Ein", 45, "Batterie\rSpg.", ""},
    {"StromA", Role::StromA_GUD, Role::StromA, "Strom\r  Aus", 45, nullptr, ""},
};

// A column of MP_GRENZ.`feld` of the row's point, the point's row made when
// it has none.
ColumnDef grenzSpalte(const QString &feld, const QString &caption, int width) {
    ColumnDef c = column(feld, caption, width, Zentriert);
    c.write =
        writesTo(QStringLiteral("MP_GRENZ"), feld, QStringLiteral("ID"), QStringLiteral("MP_ID"));
    c.write.insertWhenMissing = true;
    c.write.linkColumn = QStringLiteral("MP_ID");
    c.write.linkField = QStringLiteral("ID");
    return c;
}

ColumnDef gesperrt(ColumnDef c) {
    c.locked = true;
    return c;
}

void punktSpalten(ViewDef &v) {
    ColumnDef soId = column(QStringLiteral("SO_ID"), QStringLiteral("ID"), 0, Zentriert);
    soId.visible = false;
    v.addColumn(soId);
    ColumnDef mpId = column(QStringLiteral("ID"), QStringLiteral("ID"), 0, Zentriert);
    mpId.visible = false;
    v.addColumn(mpId);
    ColumnDef nummer = gesperrt(
        column(QStringLiteral("Nummer"), QStringLiteral("Nummer"), Get_KundenWert(55, 100, *v.auswahl), Links));
    nummer.allowSizing = true;
    v.addColumn(nummer, Role::Nummer);
    v.addColumn(gesperrt(column(QStringLiteral("Typ"), QStringLiteral("Typ"), 45, Links)),
                Role::Typ);
    ColumnDef sym = unboundColumn(QStringLiteral("Sym"), 30, Zentriert);
    sym.numberFormat = kFormatTextEvent;
    SetValueItems_TypSymbol(sym);
    v.addColumn(sym, Role::Sym);
    ColumnDef meter =
        gesperrt(column(QStringLiteral("Meter"), QStringLiteral("Meter"), 50, Rechts));
    meter.numberFormat = QStringLiteral("###,###0 ");
    v.addColumn(meter, Role::Meter);
    ColumnDef ort = gesperrt(
        column(QStringLiteral("Ort"), QStringLiteral("Örtlichkeit"), GridBreite_Ort(0), Links));
    ort.allowSizing = ort.freeText = true;
    v.addColumn(ort, Role::Ort2);
}

void grenzSpalten(ViewDef &v) {
    const bool fuellstand = Programm.KundenProfil == QLatin1String("SELVARO_CV");
    for (const Grenzpaar &g : kPaare) {
        const QString feld = QString::fromLatin1(g.feld);
        const bool weg = fuellstand && !g.fuellstandTitel;
        ColumnDef richtung = grenzSpalte(feld + QStringLiteral("_GUD"), QString(), 16);
        SetValueItems_GrenzRichtung(richtung);
        QString titel = QString::fromUtf8(g.titel);
        int breite = g.breite;
        if (fuellstand && g.fuellstandTitel) {
            titel = QString::fromUtf8(g.fuellstandTitel);
            breite = 55;
        }
        ColumnDef wert = grenzSpalte(feld + QStringLiteral("_G"), titel, breite);
        wert.numberFormat = *g.format ? QString::fromLatin1(g.format) : kFormatTextEvent;
        if (weg) {
            richtung.width = wert.width = 0;
            richtung.visible = wert.visible = false;
        }
        v.addColumn(richtung, g.richtung);
        v.addColumn(wert, g.wert);
    }
    ColumnDef rest = unboundColumn(QString(), 1, Zentriert);
    rest.locked = false;
    v.addColumn(rest);
    // No column of this view shows the difference current.
    v.setRole(Role::StromD, 23);
}

}  // namespace

ViewDef AreaBuilders::Grid_ShowGrenzwerte(qint32 objektId) {
    Fill_MPSensoren(objektId);
    Selection sel = auswahl();
    ViewDef v = objectTab(5, objektId, sel);
    v.bGrafikMoeglich = false;
    Permissions &p = v.permissions;
    p.allowAddNew = p.allowDelete = p.allowRowSelect = p.delErlaubt = false;
    p.allowUpdate = true;
    v.alignment = Zentriert;
    punktSpalten(v);
    grenzSpalten(v);

    QStringList felder;
    for (const Grenzpaar &g : kPaare)
        felder << QStringLiteral("MP_GRENZ.%1_G, MP_GRENZ.%1_GUD").arg(QLatin1String(g.feld));
    v.sql.text = QStringLiteral("SELECT Messpunkte.ID, Messpunkte.Ort, Messpunkte.Typ, "
                                "Messpunkte.Meter, Messpunkte.Nummer, ") +
                 felder.join(QStringLiteral(", ")) +
                 QStringLiteral(", MP_GRENZ.StromD_G, MP_GRENZ.StromD_GUD "
                                "FROM Messpunkte LEFT JOIN MP_GRENZ "
                                "ON Messpunkte.ID = MP_GRENZ.MP_ID "
                                "WHERE Messpunkte.SO_ID = :SO_ID ");
    return v;
}

}  // namespace views
