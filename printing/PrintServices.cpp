#include "printing/PrintServices.h"

namespace {

class SilentPrint : public PrintServices {
public:
    bool isPreviewVisible() const override { return false; }
    void closePreview() override {}
    void showPreview(QWidget *, const QRect &) override {}
    void Init() override {}
    void btnPrint_Click(int) override {}
};

SilentPrint g_silent;
PrintServices *g_print = nullptr;
PrintState g_state;

}  // namespace

PrintState &printState() {
    return g_state;
}

qint16 &bPrintTable = g_state.bPrintTable;
qint16 &bPrintMeter = g_state.bPrintMeter;
qint16 &bPrintAC = g_state.bPrintAC;
qint16 &bPrintMikro = g_state.bPrintMikro;
qint16 &bPrintQM = g_state.bPrintQM;
qint32 &lPlotScale = g_state.lPlotScale;
qint16 &iPlotText = g_state.iPlotText;
qint16 &bPlotAC = g_state.bPlotAC;

PrintServices &printWindow() {
    return g_print ? *g_print : g_silent;
}

void setPrintWindow(PrintServices *p) {
    g_print = p;
}
