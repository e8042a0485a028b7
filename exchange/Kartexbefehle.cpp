#include "exchange/Kartexbefehle.h"

#include <QFileInfo>

#include "exchange/Dateidialoge.h"
#include "exchange/ExchangeState.h"
#include "exchange/Kartexart.h"
#include "exchange/Maskenaustausch.h"
#include "exchange/Messdatei.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "exchange/Tankaustausch.h"
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"

using namespace exchange;

namespace {

// True with message 3 shown when no object is selected.
bool keinObjekt(const Selection &s) {
    if (s.SObjektID != 0)
        return false;
    Zeige_Meldung(meldung::MaskeOhneObjekt, QString());
    return true;
}

}  // namespace

Kartexart exchange::Kartexart_von(const QString &pfad) {
    const QString endung = QFileInfo(pfad).suffix().toLower();
    if (endung == QLatin1String("bez"))
        return Kartexart::Maske;
    if (endung == QLatin1String("sld"))
        return Kartexart::Tank;
    return Kartexart::Messdatei;
}

namespace {

Austauschdatei austauschart(Kartexart art) {
    switch (art) {
    case Kartexart::Maske: return Austauschdatei::Maske;
    case Kartexart::Tank: return Austauschdatei::Tank;
    case Kartexart::Messdatei: break;
    }
    return Austauschdatei::Messdatei;
}

// The folder of `pfad`, or "" when it is empty.
QString ordnerVon(const QString &pfad) {
    return pfad.isEmpty() ? QString() : QFileInfo(pfad).absolutePath();
}

}  // namespace

void Import_KartexDatei(const Selection &sel) {
    const qint32 objekt = sel.SObjektID;
    if (keinObjekt(sel))
        return;
    ExchangeState &stand = exchangeState();
    const bool tank = IsTankAnlage(sel);
    const QString filter =
        QStringLiteral("Ovinta-Dateien (*.OVD)|*.ovd|Masken-Dateien (*.BEZ)|*.bez|"
                       "Alle Dateien (*.*)|*.*");
    // The folder of the last file of the kind offered first; without one
    // the folder of the last handheld file read, never an area file.
    QString start =
        ordnerVon(stand.letzterImportVon(tank ? Austauschdatei::Tank : Austauschdatei::Messdatei));
    if (start.isEmpty())
        start = stand.sImportPath;
    QString vorschlag;
    const QString pfad = GetPathOpen(
        QStringLiteral("Kartex-Datei importieren"),
        tank ? QStringLiteral("Sildor-Dateien (*.SLD)|*.sld|") + filter : filter, start, vorschlag);
    if (pfad.isEmpty())
        return;
    const Kartexart art = Kartexart_von(pfad);
    switch (art) {
    case Kartexart::Maske: Import_MaskenDatei(pfad, objekt); break;
    case Kartexart::Tank: Import_Tankdatei(pfad, objekt); break;
    case Kartexart::Messdatei: Import_Messdatei(pfad, objekt); break;
    }
    if (MainServices *fenster = mainServices()) {
        fenster->fillPoints(objekt, false);
        fenster->clickSelectedNode();
    }
    stand.letzterImportVon(austauschart(art)) = pfad;
    stand.sImportPath = QFileInfo(pfad).absolutePath();
}

bool Export_KartexDatei(const Selection &sel) {
    ExchangeState &stand = exchangeState();
    if (stand.sExportPath.isEmpty())
        stand.sExportPath = Programm.sAppPath + QStringLiteral("Kartex");
    if (keinObjekt(sel))
        return false;
    Selection s = sel;
    const bool tank = IsTankAnlage(s);
    const Austauschdatei art = tank ? Austauschdatei::Tank : Austauschdatei::Messdatei;
    // The folder of the last file of this kind, else of the last export.
    const QFileInfo letzte(stand.sExportPath);
    QString start = ordnerVon(stand.letzterExportVon(art));
    if (start.isEmpty())
        start = letzte.isFile() ? letzte.absolutePath() : stand.sExportPath;
    // The object's handheld name with the extension of its kind.
    QString vorschlag = s.KartexFile.trimmed();
    if (!vorschlag.isEmpty())
        vorschlag += tank ? QStringLiteral(".SLD") : QStringLiteral(".OVD");
    const QString pfad = GetPathSave(
        QStringLiteral("Kartex-Datei exportieren"),
        tank ? QStringLiteral("Kartex-Sildordateien (*.SLD)|*.sld|Alle Dateien (*.*)|*.*")
             : QStringLiteral("Kartex-Messdateien (*.OVD)|*.ovd|Alle Dateien (*.*)|*.*"),
        start, vorschlag);
    if (pfad.isEmpty())
        return false;
    MainServices *fenster = mainServices();
    const bool ohneReihe = !fenster || !fenster->isSeriesViewShown();
    if (ohneReihe)
        s.ohneReihe();
    const Messdateiinhalt inhalt = MainFlags.bLetzteMesswerte ? Messdateiinhalt::LetzteWerte
                                   : s.MessreiheID != 0       ? Messdateiinhalt::Messreihe
                                                              : Messdateiinhalt::Leerformular;
    // The date in the files' own form: the remote values' date and time as
    // they are stored, a series' date from the general date form the
    // selection holds it in, which another machine's reader need not share.
    const QString datum =
        s.FernwerteZeit.isValid() ? Dateidatum(s.FernwerteZeit) : Dateidatum_Aus(s.MessreiheDatum);
    if (tank)
        Export_Tankdatei(s.SObjektID, pfad, datum, s.MessreiheID, inhalt);
    else
        Export_Messdatei(s.SObjektID, pfad, datum, s.MessreiheTitel, s.MessreiheID, 0, inhalt);
    stand.letzterExportVon(art) = pfad;
    stand.sExportPath = pfad;
    return ohneReihe;
}
