#pragma once
// What the chart needs of the main window: its controls (the real widgets,
// owned by the window) and the two window variables the chart reads or sets.
// Any pointer may be null; the chart then leaves that control alone.
#include <QtGlobal>

#include <array>

class QAbstractButton;
class QCheckBox;
class QScrollBar;
class QWidget;

struct ChartHost {
    // The picture the chart is drawn in.
    QWidget *picGraphic = nullptr;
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
    // The table and the tree, whose place and size the chart takes.
    QWidget *Grid1 = nullptr;
    QWidget *TreeView1 = nullptr;
    // The table's edit labels and fields, hidden while the chart is shown.
    std::array<QWidget *, 5> lblGrid{};
    std::array<QWidget *, 5> txtGrid{};

    // The window's view kind (1 chart, 2 table).
    qint16 *iExplorerViewType = nullptr;
    // The window's flag "only values that came from a sensor" (the series
    // view's remote-values flag); read by the point loader.
    bool *bNurSensorwerte = nullptr;
};
