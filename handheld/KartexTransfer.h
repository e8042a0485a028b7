#pragma once
// The handheld transfer as the main window reaches it: opens the transfer
// dialog over the handhelds that the settings name, hides and shows it, and
// keeps it to one at a time.
//
// Settings (per-user store "Corvane", section "Kartex"): "COM1" to "COM4"
// name the folder of a first-generation handheld on that port (its drive
// "C:\"), "Kartex2" the root folder of a second-generation handheld,
// "Install" the install folder that stands for the floppy drive A: (asked
// for once when unset).
#include <QPointer>
#include <QString>

#include <memory>

#include "handheld/HandheldState.h"
#include "handheld/HandheldWindow.h"

namespace kartex {

class Dlg_KartexRcv;
class FolderCeRemote;
class FolderHcom;

struct KartexSettings {
    QString com[4];  // COM1..COM4
    QString kartex2;

    static KartexSettings read();
};

class KartexTransfer : public HandheldWindow {
public:
    KartexTransfer();
    ~KartexTransfer() override;

    // Loads the dialog in receive or send mode (it searches and shows
    // itself). A dialog that is open already is brought to the front
    // instead, in its own mode.
    void showTransferDialog(bool receive) override;
    // The start message, the install folder, then the install onto the
    // first-generation handheld.
    void Kartex_DiskInstall() override;
    void setDialogVisible(bool visible) override;
    void closeTransferDialog() override;
    void setBereichsmeldung(Bereichsmeldung meldung) override;

    // The open dialog, or null.
    Dlg_KartexRcv *dialog() const;

private:
    // The install folder of the settings; when unset, asked for and stored.
    // Empty when the user cancelled.
    static QString installFolder();

    std::unique_ptr<FolderHcom> m_hcom;
    std::unique_ptr<FolderCeRemote> m_ce;
    QPointer<Dlg_KartexRcv> m_dialog;
    Bereichsmeldung m_bereichsmeldung;
};

}  // namespace kartex
