#pragma once
// Recording forms of what the main window drives besides its own widgets:
// the chart, the print preview and the handheld transfer dialog. Each notes
// every call in `calls` (as "name(arg,...)") and answers its getters with
// settable values; a test hands them to the window (MainWindow::setChart,
// setPrintPreview, setHandheld).
#include <QString>

#include <vector>

#include "chart/ChartCommands.h"
#include "handheld/HandheldWindow.h"
#include "printing/PrintPreview.h"

namespace testsupport {

class CallLog {
public:
    mutable std::vector<QString> calls;
    bool called(const QString &call) const;
    int count(const QString &name) const;

protected:
    void note(const QString &call) const { calls.push_back(call); }
};

class FakeChart : public ChartCommands, public CallLog {
public:
    void Graphic_Init() override { note(QStringLiteral("Graphic_Init()")); }
    void Graphic_Draw() override { note(QStringLiteral("Graphic_Draw()")); }
    void Graphic_HScroll() override { note(QStringLiteral("Graphic_HScroll()")); }
    void Graphic_VScroll() override { note(QStringLiteral("Graphic_VScroll()")); }
    void Graphic_LoadMP_MW() override { note(QStringLiteral("Graphic_LoadMP_MW()")); }
    void Graphic_LoadSensorMW() override { note(QStringLiteral("Graphic_LoadSensorMW()")); }
    void Graphic_SizeControls() override { note(QStringLiteral("Graphic_SizeControls()")); }
    void Graphic_ZoomXIn() override { note(QStringLiteral("Graphic_ZoomXIn()")); }
    void Graphic_ZoomXOut() override { note(QStringLiteral("Graphic_ZoomXOut()")); }
    void Graphic_ZoomYIn() override { note(QStringLiteral("Graphic_ZoomYIn()")); }
    void Graphic_ZoomYOut() override { note(QStringLiteral("Graphic_ZoomYOut()")); }
    void Chart_Hide() override { note(QStringLiteral("Chart_Hide()")); }
};

class FakePrintWindow : public PrintPreview, public CallLog {
public:
    // What isPreviewVisible() answers; closePreview() clears it.
    bool previewVisible = false;

    bool isPreviewVisible() const override;
    void closePreview() override;
    void showPreview(QWidget *owner, const QRect &twips) override;
    void placePreview(const QRect &twips) override;
    void Init() override;
    void btnPrint_Click(int index) override;
};

class FakeHandheld : public HandheldWindow, public CallLog {
public:
    void showTransferDialog(bool receive) override;
    void Kartex_DiskInstall() override;
    void setDialogVisible(bool visible) override;
    void closeTransferDialog() override;
};

}  // namespace testsupport
