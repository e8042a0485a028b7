#pragma once
// The handheld transfer's program-wide state.

struct HandheldState {
    // The transfer dialog is open: set by the handheld tool commands,
    // cleared by the dialog when it closes and by Kartex_DiskInstall.
    bool bIsKartexDlg = false;

    void reset() { *this = HandheldState(); }
};
HandheldState &handheldState();
