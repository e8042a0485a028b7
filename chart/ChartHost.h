#pragma once
// What the chart needs of the main window: its controls (the real widgets,
// owned by the window) and the two window variables the chart reads or sets.
// Any pointer may be null; the chart then leaves that control alone.
#include <QRect>
#include <QtGlobal>

#include <array>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QScrollBar;
class QWidget;

namespace grafik {
class ChartWidget;
}

struct ChartHost {
    // The area the chart takes over and the parent of its controls; the
    // positions below are in its coordinates, its top standing for the
    // tree's top and its height for the tree's height.
    QWidget *Bereich = nullptr;
    // The picture the chart is drawn in.
    grafik::ChartWidget *picGraphic = nullptr;
    // Series boxes 0 to 8 (DC1E, DC1A, AC1, DC2E, DC2A, AC2, MikE, MikA, MikD).
    std::array<QCheckBox *, 9> chkChart{};
    // The table's filter boxes, used by the chart as hour filter, sensor
    // values filter and comment box.
    QCheckBox *chkGrid = nullptr;
    QCheckBox *chkGrid2 = nullptr;
    QCheckBox *chkGrid3 = nullptr;
    // Time and value scroll bars.
    QScrollBar *HScroll1 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QAbstractButton *btnZoomXPlus = nullptr;
    QAbstractButton *btnZoomXMinus = nullptr;
    QAbstractButton *btnZoomYPlus = nullptr;
    QAbstractButton *btnZoomYMinus = nullptr;
    // The table (hidden while the chart is shown) and the place it takes
    // in the area, which the chart covers (may be the table itself).
    QWidget *Grid1 = nullptr;
    QWidget *GridPlatz = nullptr;
    // The tree, given the keyboard focus after a start.
    QWidget *TreeView1 = nullptr;
    // The table's edit labels and fields, hidden while the chart is shown.
    std::array<QWidget *, 5> lblGrid{};
    std::array<QWidget *, 5> txtGrid{};

    // The window's view kind (1 chart, 2 table).
    qint16 *iExplorerViewType = nullptr;
    // The window's flag "only values that came from a sensor" (the series
    // view's remote-values flag); read by the point loader.
    bool *bNurSensorwerte = nullptr;
    // The colour depth the table engine keeps (9999 when null).
    const int *lMaxColors = nullptr;
    // Shows the state of the chart's load in the window's status bar (an
    // empty text: nothing to say; `fehler`: in red). May be unset.
    std::function<void(const QString &text, bool fehler)> standZeigen;
    // Puts a filter box at `pixels` (area coordinates) over the chart; when
    // not set, the chart moves and raises the box itself.
    std::function<void(QCheckBox *, const QRect &pixels)> filterKastenSetzen;
};

namespace grafik {

// Creates the chart's own controls as hidden children of `bereich`, outside
// any layout: the picture, series boxes 0 to 8 (design captions DC1E ...
// MikD), both scroll bars and the four zoom buttons with their captions and
// tips; sets them and Bereich in `host`.
void chartSteuerelementeAnlegen(QWidget *bereich, ChartHost &host);

}  // namespace grafik
