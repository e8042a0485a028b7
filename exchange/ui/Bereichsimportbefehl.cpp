/*
 * Imports an area file into the selected area and remembers where it came from. The start place is
 * worked out from the last import, the last export or the area's name, then split into folder and
 * file name for the open dialog. The chosen path replaces the remembered one before the import
 * runs, and the tree is rebuilt afterwards.
 */
#include "exchange/ui/Bereichsimportbefehl.h"

#include <QWidget>

#include "exchange/Bereichsimport.h"
#include "exchange/Dateidialoge.h"
#include "exchange/ExchangeState.h"
#include "exchange/ui/BereichsexportDialog.h"
#include "platform/Waiter.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Utils.h"

namespace exchangeui {

QString Bereichsimport_Startpfad(const QString &letzterImport, const QString &letzterExport,
                                 const QString &bereichName, const QString &programmOrdner) {
    if (!letzterImport.isEmpty())
        return letzterImport;
    // Returns the folder alone, so the caller finds no file name and proposes just ".cvd" there:
    // "/aus/x.cvd" gives "/aus/".
    if (!letzterExport.isEmpty())
        return Get_PathfromFilePath(letzterExport);
    return Bereichsexport_Vorschlag(bereichName, QString(), programmOrdner);
}

void Import_Bereich() {
    const qint32 bereich = auswahl().BereichID;
    if (bereich == 0)
        return;
    ExchangeState &stand = exchangeState();
    // The last area file read or written; the handheld files keep their own.
    QString &letzter = stand.letzterImportVon(Austauschdatei::Bereich);
    // `letzter` is a reference into the state, so the start place is stored even if the dialog is
    // then cancelled. Being non-empty, it takes precedence over the export target next time.
    letzter = Bereichsimport_Startpfad(letzter, stand.letzterExportVon(Austauschdatei::Bereich),
                                       auswahl().BereichName, Programm.sAppPath);
    // The remembered place is a file or a folder (with its trailing separator).
    QString vorschlag = Get_FileNamefromPath(letzter) + QStringLiteral(".cvd");
    const QString pfad =
        exchange::GetPathOpen(QStringLiteral("Bereich/Kunde importieren"),
                              QStringLiteral("Bereichsdatei (*.cvd)|*.cvd|Alle Dateien (*.*)|*.*"),
                              Get_PathfromFilePath(letzter), vorschlag);
    MainServices *fenster = mainServices();
    // Done before the check for a cancel, so the main window comes back to the front either way.
    if (fenster && fenster->window())
        fenster->window()->activateWindow();
    if (pfad.isEmpty())
        return;
    letzter = pfad;
    // The busy cursor lasts until the tree is built again.
    if (fenster)
        fenster->setBusyCursor(true);
    platform::pumpEvents();
    exchange::Import_Bereichsdatei(bereich, pfad);
    // The tree is rebuilt whatever the import did. Without main services the import still runs,
    // just without cursor and tree.
    if (fenster) {
        fenster->buildTree();
        fenster->setBusyCursor(false);
    }
}

}  // namespace exchangeui
