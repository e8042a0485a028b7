/*
 * Works out tool states as a pure list of changes and applies them in a second step, so the
 * decision needs no window or tool objects. menuRefresh reads flags, profile and view number and
 * appends entries through three small helpers, each filling one optional field besides the key.
 * applyMenuChanges then walks the list in order and touches just the fields that are set, so a
 * later entry for the same key and field wins. A tool without an entry keeps its state.
 */
#include "mainwindow/MenuRefresh.h"

#include "mainwindow/ToolRegistry.h"

namespace mainwindow {

namespace {

void enable(MenuChanges &c, const char *key, bool on) {
    ToolChange t;
    t.key = QString::fromLatin1(key);
    t.enabled = on;
    c.tools.push_back(t);
}

void check(MenuChanges &c, const char *key, bool on) {
    ToolChange t;
    t.key = QString::fromLatin1(key);
    t.checked = on;
    c.tools.push_back(t);
}

void tip(MenuChanges &c, const char *key, const QString &text) {
    ToolChange t;
    t.key = QString::fromLatin1(key);
    t.toolTip = text;
    c.tools.push_back(t);
}

}  // namespace

MenuChanges menuRefresh(const MenuInputs &in) {
    const ViewFlags &f = in.flags;
    MenuChanges c;

    // With another profile no entry is made, so the tool keeps its state instead of being
    // disabled.
    if (in.kundenProfil == QLatin1String("ZEB"))
        enable(c, "miEditLKSWatch", in.gridTyp == 9);
    enable(c, "miDBcomp", true);

    ToolChange kartex;
    kartex.key = QStringLiteral("tlKartex");
    kartex.text = f.bKartexEmpfang ? QStringLiteral("Empfang") : QStringLiteral("Senden");
    kartex.toolTip = f.bKartexEmpfang ? QStringLiteral("Daten von Kartex empfangen/löschen")
                                      : QStringLiteral("Daten zur Kartex senden");
    c.tools.push_back(kartex);

    if (!in.gridVisible) {
        // applyMenuChanges doesn't read this flag; the caller has to carry it over to the view
        // state.
        c.clearGridDelErlaubt = true;
        enable(c, "miDel", false);
    }

    const bool selected = f.bObjektGewaehlt || f.bBereichGewaehlt;
    enable(c, "tlExport", selected);
    enable(c, "miExport", selected);
    enable(c, "miNewMeter", selected && f.bKKSTabAktiv && f.bObjektGewaehlt);
    // Without a selection the tip is a set but empty text, which clears the old one; leaving the
    // field unset would keep it. With both an area and an object chosen, the area's text wins.
    tip(c, "tlExport",
        !selected            ? QString()
        : f.bBereichGewaehlt ? QStringLiteral("Kunde/Bereich exportieren")
                             : QStringLiteral("Messreihe exportieren"));
    enable(c, "tlImport", selected);
    enable(c, "miImport", selected);
    tip(c, "tlImport",
        !selected            ? QString()
        : f.bBereichGewaehlt ? QStringLiteral("Kunde/Bereich importieren")
                             : QStringLiteral("Messreihe oder Maske importieren"));

    enable(c, "tlSensor", f.bSensorPgmErlaubt);
    // Unchecked as well as disabled, so the tool can't stay pressed once programming is not
    // allowed; when it is allowed, the check mark is left alone.
    if (!f.bSensorPgmErlaubt)
        check(c, "tlSensor", false);
    enable(c, "miSensor", f.bSensorPgmErlaubt);

    if (in.gridVisible) {
        check(c, "tlViewTable", true);
        check(c, "tlViewGraphic", false);
    }
    // The older chart box is not part of this program, so it is never shown.

    enable(c, "tlViewGraphic", f.bGrafikMoeglich);
    enable(c, "miViewGraphic", f.bGrafikMoeglich);
    // Also enabled when just the chart can be printed, unlike tlPrintGraphic, which needs
    // bDruckGrafik itself.
    enable(c, "tlPrintTable", f.bDruckGrafik || f.bDruckTabelle);
    enable(c, "miPrintTable", f.bDruckGrafik || f.bDruckTabelle);
    enable(c, "tlPrintGraphic", f.bDruckGrafik);
    enable(c, "miPrintGraphic", f.bDruckGrafik);
    enable(c, "miGetNewSMS", f.bModemAktiv);
    return c;
}

void applyMenuChanges(ToolRegistry &tools, const MenuChanges &changes) {
    for (const ToolChange &t : changes.tools) {
        if (t.enabled)
            tools.setEnabled(t.key, *t.enabled);
        if (t.checked)
            tools.setChecked(t.key, *t.checked);
        if (t.text)
            tools.setText(t.key, *t.text);
        if (t.toolTip)
            tools.setToolTip(t.key, *t.toolTip);
    }
}

int maxColorsForDepth(int bitsPerPixel) {
    // The limit is exclusive: 8 bits give 0, 24 bits give 9999.
    return bitsPerPixel > 8 ? 9999 : 0;
}

}  // namespace mainwindow
