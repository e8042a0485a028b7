/*
 * Keeps the main window's parts in place when it is resized or moved or its splitter is released.
 * A resize runs through Form_Resize, which enforces the minimum size, lets SizeControls set the
 * panes, then arranges chart or table by iExplorerViewType and moves the preview along. The
 * splitter position is kept in twips in m_lSplitterPos and converted to pixels when applied.
 */
#include "mainwindow/Layout.h"

#include <QResizeEvent>

#include "chart/ChartCommands.h"
#include "chart/ChartState.h"
#include "handheld/HandheldState.h"
#include "handheld/HandheldWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Splitter.h"
#include "platform/ScreenMetrics.h"
#include "printing/PrintPreview.h"
#include "printing/PrintState.h"
#include "views/engine/GridView.h"
#include "views/engine/ViewTabs.h"

namespace mainwindow {

// The upper bound is applied last and so wins in a narrow window: at a width of 3000, a position
// of 500 is raised to 2000 and then lowered to 1000.
void clampSplitterTwips(qint32 &pos, qint32 widthTwips) {
    if (pos < kSplitterRandTwips)
        pos = kSplitterRandTwips;
    if (pos > widthTwips - kSplitterRandTwips)
        pos = widthTwips - kSplitterRandTwips;
}

int tabStripWidthPx(int tabs) {
    return 42 * tabs + 30;
}

QRect previewPlace(const QRect &w) {
    return QRect(w.left() + 60, w.top() + 350, w.width() - 125, w.height() - 720);
}

// --- the window's layout services -----------------------------------------

QSplitter *MainWindow::splitter() const {
    return m_splitter;
}

void MainWindow::Form_Resize() {
    const int minPx = platform::twipsToPixels(kMinWindowTwips);
    if (minimumWidth() != minPx || minimumHeight() != minPx)
        setMinimumSize(minPx, minPx);
    // This resize leads back here through resizeEvent; it ends there because both sides then reach
    // the minimum.
    if (!isMinimized() && (width() < minPx || height() < minPx))
        resize(qMax(width(), minPx), qMax(height(), minPx));
    // A minimised window's size says nothing about the layout, so the splitter position is left
    // alone.
    if (!isMinimized())
        SizeControls(m_lSplitterPos);
    if (iExplorerViewType == 1) {
        if (m_chart)
            m_chart->Graphic_SizeControls();
        m_grid->hide();
    } else {
        if (m_picGraphic)
            m_picGraphic->hide();
        TabStrip1_Resize();
    }
    followPreview();
    // Timer1_Timer hides this dialog while the window is minimised; a later resize shows it again.
    if (handheldState().bIsKartexDlg && m_handheld)
        m_handheld->setDialogVisible(true);
}

// `pos` returns clamped to the caller. It is stored before the early return, so it is remembered
// even when the panes are not set.
void MainWindow::SizeControls(qint32 &pos) {
    const qint32 w = platform::pixelsToTwips(width());
    const qint32 h = platform::pixelsToTwips(height());
    clampSplitterTwips(pos, w);
    m_lSplitterPos = pos;
    if (m_splitter->dragging() || w <= kMinWindowTwips || h <= 1000)
        return;
    if (iExplorerViewType != 1)
        m_grid->show();
    const int left = platform::twipsToPixels(pos);
    // What remains for the right pane after the handle. It gets at least 1 pixel below, since
    // QSplitter hides a pane of size 0.
    const int rest = m_splitter->width() - left - m_splitter->handleWidth();
    m_splitter->setSizes({left, qMax(1, rest)});
}

void MainWindow::TabStrip1_Resize() {
    m_tabs->setMinimumWidth(tabStripWidthPx(m_tabs->count()));
}

QRect MainWindow::previewTwips() const {
    const QRect g = frameGeometry();
    return previewPlace(QRect(platform::pixelsToTwips(g.x()), platform::pixelsToTwips(g.y()),
                              platform::pixelsToTwips(g.width()),
                              platform::pixelsToTwips(g.height())));
}

void MainWindow::followPreview() {
    if (m_preview && m_preview->isPreviewVisible())
        m_preview->placePreview(previewTwips());
}

// Selecting the current node again runs its click handling with the new pane widths.
void MainWindow::splitterReleased(int px) {
    qint32 pos = platform::pixelsToTwips(px);
    SizeControls(pos);
    if (QTreeWidgetItem *n = m_tree->selectedNode())
        TreeView1_NodeClick(n);
}

void MainWindow::resizeEvent(QResizeEvent *e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

// Moving changes no sizes, so only the preview, placed from the frame's screen position, has to
// follow.
void MainWindow::moveEvent(QMoveEvent *e) {
    QMainWindow::moveEvent(e);
    followPreview();
}

}  // namespace mainwindow
