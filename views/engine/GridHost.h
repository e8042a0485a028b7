#pragma once
// What the table engine needs of the window that carries the table: the grid,
// the tab strip, the header line, the controls beside the table and a few of
// the window's own routines. The main window implements it; tests use the
// bare host of testsupport/.
#include "views/engine/ViewDef.h"

namespace views {

class GridView;
class ViewTabs;

class GridHost {
public:
    virtual ~GridHost() = default;

    // The table (Grid1) and the tab strip (TabStrip1).
    virtual GridView *grid() = 0;
    virtual ViewTabs *tabs() = 0;

    // Shows the header line above the table (lblGrid / txtGrid 0 to 4).
    virtual void showHeader(const HeaderDef &header) = 0;
    // Shows or hides the heading label lblGrid(0) alone.
    virtual void setHeadingVisible(bool visible) = 0;
    virtual void setControlVisible(GridControl control, bool visible) = 0;
    // Gives a check box or button beside the table its caption (`width` px,
    // 0: as the text needs).
    virtual void setControlCaption(GridControl control, const QString &caption, int width) {
        Q_UNUSED(control);
        Q_UNUSED(caption);
        Q_UNUSED(width);
    }
    // The controls' state at the table's one-time set-up: chkGrid hidden and
    // unchecked, chkGrid2 hidden and set from the remote-values flag, chkGrid3
    // and the info fields hidden, the date picker on today in the date format.
    virtual void resetGridControls() = 0;

    // The window's own routines the engine and the builders call.
    virtual void Menu_Refresh() = 0;
    virtual void TabStrip1_Resize() = 0;
    virtual void chkGrid2_Click() = 0;
    // The series controls of the series view: set up, filled for the shown
    // object and the first entry chosen (which loads the rows).
    virtual void showSeriesRow() {}
    // The series box on series `messreiheId`, chosen as by the user (which
    // loads its rows); nothing where the box does not hold it.
    virtual void waehleMessreihe(qint32 messreiheId) { Q_UNUSED(messreiheId); }
    // 9999 above 8 bits per pixel, else 0.
    virtual int Get_MaxColors() = 0;
    // The table's row selection changed (the window's delete tool follows).
    virtual void Grid1_SelChange() {}
    // A write of the table waits for another program's lock (true) and no
    // longer (false): the window shows the wait meanwhile.
    virtual void showLockWait(bool waiting) { Q_UNUSED(waiting); }
    // What the window's status line says of a write of the table that
    // waits for another program's lock without holding the window up
    // (empty: none waits); `fehler`: the user was told it is not stored yet.
    virtual void zeigeSchreibstand(const QString &text, bool fehler) {
        Q_UNUSED(text);
        Q_UNUSED(fehler);
    }
    // What the window's status line says of the table's rows (empty:
    // nothing); `fehler`: reading the rows failed.
    virtual void zeigeTabellenstand(const QString &text, bool fehler) {
        Q_UNUSED(text);
        Q_UNUSED(fehler);
    }
    // The view asked for began or ended to wait for another program's
    // lock, or to be shown as not read (TableEngine::wartetAufAnsicht(),
    // ansichtNichtGelesen()): the window's Esc and F5 follow.
    virtual void ansichtsstandGeaendert() {}
    // What a view or an edit of the table found for the current selection:
    // the window, which owns the selection, takes it over.
    virtual void auswahlUebernehmen(const Selection &sel) = 0;
};

}  // namespace views
