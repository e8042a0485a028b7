/*
 * Creates the transfer dialog over two device layers built from the stored settings, and runs the
 * program install over a separate link. The settings are read anew for each new dialog and each
 * install, so a changed folder takes effect with the next one. The device layers belong to this
 * object and the dialog is built on them, so an old dialog has to go before they are replaced.
 */
#include "handheld/KartexTransfer.h"

#include "handheld/DeviceList.h"
#include "handheld/DlgKartexRcv.h"
#include "handheld/KartexInstall.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "platform/UserSettings.h"
#include "platform/ui/Ui.h"
#include "sitedb/Utils.h"

namespace kartex {

KartexSettings KartexSettings::read() {
    const QString app = QStringLiteral("Corvane");
    const QString section = QStringLiteral("Kartex");
    KartexSettings s;
    // The array counts from 0 and the keys from 1: com[0] holds "COM1", com[3] holds "COM4".
    for (int n = 0; n < 4; ++n)
        s.com[n] = platform::GetSetting(app, section, QStringLiteral("COM%1").arg(n + 1));
    s.kartex2 = platform::GetSetting(app, section, QStringLiteral("Kartex2"));
    return s;
}

KartexTransfer::KartexTransfer() = default;

KartexTransfer::~KartexTransfer() {
    // Runs before the members are destroyed, so the dialog goes while its device layers still
    // exist; the pointer is null when the dialog is already gone.
    delete m_dialog.data();
}

Dlg_KartexRcv *KartexTransfer::dialog() const {
    // An unloaded dialog can still await its deletion; it counts as closed here.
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
    // This assignment frees the previous device layer, hence the deletion of the old dialog above.
    m_hcom = std::make_unique<FolderHcom>();
    for (int n = 0; n < 4; ++n)
        m_hcom->setPortFolder(n + 1, s.com[n]);
    m_ce = std::make_unique<FolderCeRemote>(s.kartex2);
    m_dialog = new Dlg_KartexRcv(*m_hcom, *m_ce, platform::ui().owner());
    // Mode and callback have to be set before Form_Load, which starts the dialog's work.
    m_dialog->bIsRcvDlg = receive;
    m_dialog->bIsSendDlg = !receive;
    m_dialog->bereichGewaehlt = m_bereichsmeldung;
    m_dialog->Form_Load();
}

void KartexTransfer::setBereichsmeldung(Bereichsmeldung meldung) {
    m_bereichsmeldung = std::move(meldung);
    // Kept for later dialogs as well, since showTransferDialog hands the stored callback to each
    // new one.
    if (m_dialog)
        m_dialog->bereichGewaehlt = m_bereichsmeldung;
}

void KartexTransfer::Kartex_DiskInstall() {
    handheldState().bIsKartexDlg = false;
    // Cancel is the default button, so a hasty Enter does not start the install.
    const int answer = platform::ui().msgBox(
        QStringLiteral("Legen Sie die Diskette für die\r\nKartex Installation in das\r\n"
                       "Diskettenlaufwerk [A:] ein.\r\n\r\nStarten Sie HCOM auf dem Husky."),
        platform::MB_OKCANCEL | platform::MB_ICONINFORMATION | platform::MB_DEFBUTTON2,
        QStringLiteral("Kartex Programminstallation"));
    if (answer != platform::ID_OK)
        return;
    const QString source = installFolder();
    if (source.isEmpty())
        return;
    // The install needs the channel for itself: an open dialog goes first.
    if (Dlg_KartexRcv *open = dialog())
        open->Form_Unload();
    FolderHcom hcom;
    const KartexSettings s = KartexSettings::read();
    for (int n = 0; n < 4; ++n)
        hcom.setPortFolder(n + 1, s.com[n]);
    KartexInstall(hcom, source, receiveFolder()).run();
}

QString KartexTransfer::installFolder() {
    const QString app = QStringLiteral("Corvane");
    const QString section = QStringLiteral("Kartex");
    const QString key = QStringLiteral("Install");
    QString folder = platform::GetSetting(app, section, key);
    if (!folder.isEmpty())
        return folder;
    folder = Util_BrowseFolder(QStringLiteral("Ordner mit den Installationsdateien der Kartex [A:]"));
    // A result that begins with a blank is treated like a cancel: nothing is stored, and the next
    // install asks again.
    if (folder.isEmpty() || folder.startsWith(QLatin1Char(' ')))
        return QString();
    platform::SaveSetting(app, section, key, folder);
    return folder;
}

void KartexTransfer::closeTransferDialog() {
    if (Dlg_KartexRcv *d = dialog())
        d->Form_Unload();
}

void KartexTransfer::setDialogVisible(bool visible) {
    if (Dlg_KartexRcv *d = dialog()) {
        if (visible)
            d->show();
        else
            d->hide();
    }
}

}  // namespace kartex
