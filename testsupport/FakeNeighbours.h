#pragma once
// Recording stand-ins for the neighbours of the main window that are not
// built yet: chart, print window, sensor programming, data exchange and
// handheld transfer. Each notes every call in `calls` (as "name(arg,...)")
// and answers its getters with settable values. The Scoped... forms install
// themselves as the program-wide instance for their lifetime.
#include <QString>

#include <vector>

#include "chart/ChartServices.h"
#include "exchange/ExchangeServices.h"
#include "handheld/HandheldServices.h"
#include "printing/PrintServices.h"
#include "programming/ProgrammingServices.h"

namespace testsupport {

class CallLog {
public:
    mutable std::vector<QString> calls;
    bool called(const QString &call) const;
    int count(const QString &name) const;

protected:
    void note(const QString &call) const { calls.push_back(call); }
};

class FakeChart : public ChartServices, public CallLog {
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

class FakePrintWindow : public PrintServices, public CallLog {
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

class FakeProgramming : public ProgrammingServices, public CallLog {
public:
    // What Dlg_Pgmieren() hands out (not owned; may be null).
    QDialog *dialog = nullptr;
    // The main window handed over last.
    MainServices *mainform = nullptr;

    QDialog *Dlg_Pgmieren(MainServices *mainform) override;
};

class FakeExchange : public ExchangeServices, public CallLog {
public:
    // What the handheld export answers: the file holds no series.
    bool exportOhneReihe = false;

    // Each call with the object or area it was given.
    void Import_KartexDatei(const Selection &sel) override;
    bool Export_KartexDatei(const Selection &sel) override;
    void Import_Bereich(qint32 bereichId, const QString &name) override;
    void Export_Bereich(qint32 bereichId, const QString &name) override;
    void Import_FremdDatenbank(qint32 bereichId) override;
};

class FakeHandheld : public HandheldServices, public CallLog {
public:
    void showTransferDialog(bool receive) override;
    void Kartex_DiskInstall() override;
    void setDialogVisible(bool visible) override;
};

// Each installs itself as the program-wide instance for its lifetime and
// puts the silent default back afterwards.
class ScopedFakeChart : public FakeChart {
public:
    ScopedFakeChart() { setChart(this); }
    ~ScopedFakeChart() { setChart(nullptr); }
};
class ScopedFakePrintWindow : public FakePrintWindow {
public:
    ScopedFakePrintWindow() { setPrintWindow(this); }
    ~ScopedFakePrintWindow() { setPrintWindow(nullptr); }
};
class ScopedFakeProgramming : public FakeProgramming {
public:
    ScopedFakeProgramming() { setProgramming(this); }
    ~ScopedFakeProgramming() { setProgramming(nullptr); }
};
class ScopedFakeExchange : public FakeExchange {
public:
    ScopedFakeExchange() { setExchange(this); }
    ~ScopedFakeExchange() { setExchange(nullptr); }
};
class ScopedFakeHandheld : public FakeHandheld {
public:
    ScopedFakeHandheld() { setHandheld(this); }
    ~ScopedFakeHandheld() { setHandheld(nullptr); }
};

}  // namespace testsupport
