#pragma once
// What the main window does with the handheld transfer dialog
// `Dlg_KartexRcv` (modeless, topmost; receive or send mode). The program's
// is kartex::KartexTransfer; the main window's tests hand it a recording one,
// as the real one searches the handhelds' ports and folders.
#include <QString>

#include <functional>

class HandheldWindow {
public:
    virtual ~HandheldWindow() = default;

    // Loads the transfer dialog in receive (true) or send mode; it looks for
    // a handheld first and shows itself when it found one.
    virtual void showTransferDialog(bool receive) = 0;
    // Installs the handheld software from floppy onto a first-generation
    // handheld; clears handheldState().bIsKartexDlg.
    virtual void Kartex_DiskInstall() = 0;
    // Hides / shows the open transfer dialog again (the main window hides it
    // while it is minimised).
    virtual void setDialogVisible(bool visible) = 0;
    // Closes the open transfer dialog (the main window's database is gone:
    // nothing it would receive or send can be read or stored).
    virtual void closeTransferDialog() {}
    // Where the dialog reports the area the user chooses in it (ID and
    // name): the main window's selection follows the choice.
    using Bereichsmeldung = std::function<void(qint32 bereichId, const QString &name)>;
    virtual void setBereichsmeldung(Bereichsmeldung meldung) { (void)meldung; }
};
