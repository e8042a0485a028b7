#include "handheld/KartexTransfer.h"

#include "handheld/DlgKartexRcv.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "platform/UserSettings.h"
#include "platform/ui/Ui.h"

namespace kartex {

KartexSettings KartexSettings::read() {
    const QString app = QStringLiteral("Corvane");
    const QString section = QStringLiteral("Kartex");
    KartexSettings s;
    for (int n = 0; n < 4; ++n)
        s.com[n] = platform::GetSetting(app, section, QStringLiteral("COM%1").arg(n + 1));
    s.kartex2 = platform::GetSetting(app, section, QStringLiteral("Kartex2"));
    return s;
}

KartexTransfer::KartexTransfer() = default;

KartexTransfer::~KartexTransfer() {
    delete m_dialog.data();
}

Dlg_KartexRcv *KartexTransfer::dialog() const {
    return (m_dialog && !m_dialog->isUnloaded()) ? m_dialog.data() : nullptr;
}

void KartexTransfer::showTransferDialog(bool receive) {
    if (Dlg_KartexRcv *open = dialog()) {
        handheldState().bIsKartexDlg = true;
        open->raise();
        return;
    }
    delete m_dialog.data();  // one that closed and awaits its deletion
    const KartexSettings s = KartexSettings::read();
    m_hcom = std::make_unique<FolderHcom>();
    for (int n = 0; n < 4; ++n)
        m_hcom->setPortFolder(n + 1, s.com[n]);
    m_ce = std::make_unique<FolderCeRemote>(s.kartex2);
    m_dialog = new Dlg_KartexRcv(*m_hcom, *m_ce, platform::ui().owner());
    m_dialog->bIsRcvDlg = receive;
    m_dialog->bIsSendDlg = !receive;
    m_dialog->Form_Load();
}

void KartexTransfer::Kartex_DiskInstall() {
    handheldState().bIsKartexDlg = false;
    notContained(QStringLiteral("Die Installation von Diskette"));
}

void KartexTransfer::setDialogVisible(bool visible) {
    if (Dlg_KartexRcv *d = dialog()) {
        if (visible)
            d->show();
        else
            d->hide();
    }
}

void KartexTransfer::notContained(const QString &) {}

}  // namespace kartex
