#include "handheld/HandheldServices.h"

bool bIsKartexDlg = false;

namespace {

class SilentHandheld : public HandheldServices {
public:
    void showTransferDialog(bool) override {}
    void Kartex_DiskInstall() override { bIsKartexDlg = false; }
    void setDialogVisible(bool) override {}
};

SilentHandheld g_silent;
HandheldServices *g_handheld = nullptr;

}  // namespace

HandheldServices &handheld() {
    return g_handheld ? *g_handheld : g_silent;
}

void setHandheld(HandheldServices *h) {
    g_handheld = h;
}
