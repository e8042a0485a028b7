#pragma once
// What the main window needs of the handheld transfer dialog `Dlg_KartexRcv`
// (modeless, topmost; receive or send mode). Until the handheld transfer is
// built, the program installs a stand-in that says so; tests install the
// recording fake of testsupport/.
#include <QString>

#include <functional>

// The handheld transfer's program-wide state.
struct HandheldState {
    // The transfer dialog is open: set by the handheld tool commands,
    // cleared by the dialog when it closes and by Kartex_DiskInstall.
    bool bIsKartexDlg = false;

    void reset() { *this = HandheldState(); }
};
HandheldState &handheldState();

class HandheldServices {
public:
    virtual ~HandheldServices() = default;

    // Loads the transfer dialog in receive (true) or send mode; it looks for
    // a handheld first and shows itself when it found one.
    virtual void showTransferDialog(bool receive) = 0;
    // Installs the handheld software from floppy onto a first-generation
    // handheld; clears handheldState().bIsKartexDlg.
    virtual void Kartex_DiskInstall() = 0;
    // Hides / shows the open transfer dialog again (the main window hides it
    // while it is minimised).
    virtual void setDialogVisible(bool visible) = 0;
    // Where the dialog reports the area the user chooses in it (ID and
    // name): the main window's selection follows the choice.
    using Bereichsmeldung = std::function<void(qint32 bereichId, const QString &name)>;
    virtual void setBereichsmeldung(Bereichsmeldung meldung) { Q_UNUSED(meldung); }
};

// The program-wide instance; a silent one (does nothing) until a program or a
// test installs its own.
HandheldServices &handheld();
// Installs `h` (not owned; null restores the silent one).
void setHandheld(HandheldServices *h);
