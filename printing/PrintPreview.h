#pragma once
// What the main window does with the print window: the borderless preview
// `PrintTable` that builds the table report or the plot report and lies over
// the main window while it is shown. The program's is
// printing::PrintWindowService; the main window's tests hand the window a
// recording one, as they check when a command opens, places and closes the
// preview, not the report in it.

class QRect;
class QWidget;

class PrintPreview {
public:
    virtual ~PrintPreview() = default;

    // Whether the preview window is shown.
    virtual bool isPreviewVisible() const = 0;
    // Closes (unloads) the preview window.
    virtual void closePreview() = 0;
    // Shows the preview modeless with `owner` as its owner, over `twips`
    // (left, top, width, height in twips), and repaints it.
    virtual void showPreview(QWidget *owner, const QRect &twips) = 0;
    // Lays the shown preview over `twips` again (the main window moved or
    // changed its size) and repaints it; the report in it stays.
    virtual void placePreview(const QRect &twips) = 0;
    // Prepares the preview for the report kind printState().bPrintTable.
    virtual void Init() = 0;
    // Renders the report into the preview (button 0 of the preview).
    virtual void btnPrint_Click(int index) = 0;
};
