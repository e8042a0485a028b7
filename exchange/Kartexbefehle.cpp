#include "exchange/Kartexbefehle.h"

#include <QFileInfo>

#include "exchange/Dateidialoge.h"
#include "exchange/Kartexart.h"
#include "exchange/ExchangeState.h"
#include "exchange/Maskenaustausch.h"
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

void Import_KartexDatei() {
    const qint32 objekt = auswahl().SObjektID;
    if (keinObjekt(auswahl()))
        return;
    const QString filter =
        QStringLiteral("Ovinta-Dateien (*.OVD)|*.ovd|Masken-Dateien (*.BEZ)|*.bez|"
                       "Alle Dateien (*.*)|*.*");
    QString vorschlag;
    const QString pfad = GetPathOpen(
        QStringLiteral("Kartex-Datei importieren"),
        IsTankAnlage() ? QStringLiteral("Sildor-Dateien (*.SLD)|*.sld|") + filter : filter,
        exchangeState().sImportPath, vorschlag);
    if (pfad.isEmpty())
        return;
    switch (Kartexart_von(pfad)) {
    case Kartexart::Maske: Import_MaskenDatei(pfad, objekt); break;
    case Kartexart::Tank: Import_Tankdatei(pfad, objekt); break;
    case Kartexart::Messdatei: Import_Messdatei(pfad, objekt); break;
    }
    if (MainServices *fenster = mainServices()) {
        fenster->fillPoints(objekt, false);
        fenster->clickSelectedNode();
    }
    exchangeState().sImportPath = QFileInfo(pfad).absolutePath();
}

void Export_KartexDatei() {
    ExchangeState &stand = exchangeState();
    if (stand.sExportPath.isEmpty())
        stand.sExportPath = Programm.sAppPath + QStringLiteral("Kartex");
    Selection &s = auswahl();
    if (keinObjekt(s))
        return;
    const bool tank = IsTankAnlage();
    const QFileInfo letzte(stand.sExportPath);
    QString vorschlag = s.KartexFile;
    const QString pfad = GetPathSave(
        QStringLiteral("Kartex-Datei exportieren"),
        tank ? QStringLiteral("Kartex-Sildordateien (*.SLD)|*.sld|Alle Dateien (*.*)|*.*")
             : QStringLiteral("Kartex-Messdateien (*.OVD)|*.ovd|Alle Dateien (*.*)|*.*"),
        letzte.isFile() ? letzte.absolutePath() : stand.sExportPath, vorschlag);
    if (pfad.isEmpty())
        return;
    MainServices *fenster = mainServices();
    if (!fenster || !fenster->isSeriesViewShown()) {
        s.MessreiheID = 0;
        s.MessreiheTitel.clear();
        s.MessreiheDatum.clear();
    }
    const Messdateiinhalt inhalt = MainFlags.bLetzteMesswerte ? Messdateiinhalt::LetzteWerte
                                   : s.MessreiheID != 0       ? Messdateiinhalt::Messreihe
                                                              : Messdateiinhalt::Leerformular;
    if (tank)
        Export_Tankdatei(s.SObjektID, pfad, s.MessreiheDatum, s.MessreiheID, inhalt);
    else
        Export_Messdatei(s.SObjektID, pfad, s.MessreiheDatum, s.MessreiheTitel, s.MessreiheID, 0,
                         inhalt);
    stand.sExportPath = pfad;
}
