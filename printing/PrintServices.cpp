/*
 * Holds the program-wide print options and the installed print window, with SilentPrint answering
 * calls while none is installed.
 */
#include "printing/PrintServices.h"

#include "platform/Installed.h"

namespace {

// placePreview() is not overridden, as the base already does nothing.
class SilentPrint : public PrintServices {
public:
    bool isPreviewVisible() const override { return false; }
    void closePreview() override {}
    void showPreview(QWidget *, const QRect &) override {}
    void Init() override {}
    void btnPrint_Click(int) override {}
};

platform::Installed<PrintServices, SilentPrint> g_print;
PrintState g_state;

}  // namespace

PrintState &printState() {
    return g_state;
}

PrintServices &printWindow() {
    return g_print.get();
}

void setPrintWindow(PrintServices *p) {
    g_print.install(p);
}
