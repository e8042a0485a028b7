#include "handheld/HandheldServices.h"

#include "platform/Installed.h"

namespace {

class SilentHandheld : public HandheldServices {
public:
    void showTransferDialog(bool) override {}
    // The flag is cleared even here; otherwise the dialog would still count as open.
    void Kartex_DiskInstall() override { handheldState().bIsKartexDlg = false; }
    void setDialogVisible(bool) override {}
};

platform::Installed<HandheldServices, SilentHandheld> g_handheld;
HandheldState g_state;

}  // namespace

HandheldState &handheldState() {
    return g_state;
}

HandheldServices &handheld() {
    return g_handheld.get();
}

void setHandheld(HandheldServices *h) {
    g_handheld.install(h);
}
