#pragma once
// The tool states that follow from the selection, the shown view and the
// modem: worked out as a list of changes from the flags, then applied.
#include <QString>

#include <optional>
#include <vector>

#include "mainwindow/ViewFlags.h"

namespace mainwindow {

class ToolRegistry;

struct MenuInputs {
    ViewFlags flags;
    QString kundenProfil;
    int gridTyp = 0;           // the shown view number
    bool gridVisible = false;  // the table is shown
};

struct ToolChange {
    QString key;
    std::optional<bool> enabled;
    std::optional<bool> checked;
    std::optional<QString> text;
    std::optional<QString> toolTip;
};

struct MenuChanges {
    std::vector<ToolChange> tools;
    // With no table shown, row deletion is off for the view state as well.
    bool clearGridDelErlaubt = false;
};

// Every state the selection decides; tools not named keep their state
// (miDel while the table is shown, tlModem, miCom, miWatch, and the
// table/chart pair while the chart is shown).
MenuChanges menuRefresh(const MenuInputs &in);

// Applies the changes to the tools (unknown keys are skipped).
void applyMenuChanges(ToolRegistry &tools, const MenuChanges &changes);

// 9999 when the display has more than 8 bits per pixel, else 0.
int maxColorsForDepth(int bitsPerPixel);

}  // namespace mainwindow
