#pragma once
// What the main window needs of the print window: the borderless preview
// `PrintTable` that builds the table report or the plot report and lies over
// the main window while it is shown. Until printing is built, the program
// installs a stand-in that says so; tests install the recording fake of
// testsupport/.
#include <QtGlobal>

class QRect;
class QWidget;

// Report kind and print options, program-wide.
struct PrintState {
    // The report PrintTable builds: -1 the table report, 0 the plot report.
    qint16 bPrintTable = -1;
    // Print options of the reports (-1 on, 0 off).
    qint16 bPrintMeter = -1;
    qint16 bPrintAC = -1;
    qint16 bPrintMikro = -1;
    qint16 bPrintQM = -1;
    qint32 lPlotScale = 100000;
    qint16 iPlotText = 0;
    qint16 bPlotAC = 0;

    void reset() { *this = PrintState(); }
};
PrintState &printState();

class PrintServices {
public:
    virtual ~PrintServices() = default;

    // Whether the preview window is shown.
    virtual bool isPreviewVisible() const = 0;
    // Closes (unloads) the preview window.
    virtual void closePreview() = 0;
    // Shows the preview modeless with `owner` as its owner, over `twips`
    // (left, top, width, height in twips), and repaints it.
    virtual void showPreview(QWidget *owner, const QRect &twips) = 0;
    // Lays the shown preview over `twips` again (the main window moved or
    // changed its size) and repaints it; the report in it stays.
    virtual void placePreview(const QRect &twips) { Q_UNUSED(twips) }
    // Prepares the preview for the report kind printState().bPrintTable.
    virtual void Init() = 0;
    // Renders the report into the preview (button 0 of the preview).
    virtual void btnPrint_Click(int index) = 0;
};

// The program-wide instance; a silent one (never visible, does nothing)
// until a program or a test installs its own.
PrintServices &printWindow();
// Installs `p` (not owned; null restores the silent one).
void setPrintWindow(PrintServices *p);
