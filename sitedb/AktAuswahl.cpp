/*
 * Holds the one selection object and binds a reference to each of its fields, so that a write
 * through either name changes the same storage. The references are bound once and are never
 * redirected.
 */
#include "sitedb/AktAuswahl.h"

AktuelleAuswahl Akt;

void AktAuswahl_Leeren() {
    // Assigns a fresh object's values into the existing one, which gives every field its default
    // from the struct. Akt stays at its address, so the references below remain valid.
    Akt = AktuelleAuswahl();
}

qint32 &Akt_BereichID = Akt.BereichID;
qint32 &Akt_SObjektID = Akt.SObjektID;
qint32 &Akt_MPID = Akt.MPID;
qint32 &Akt_MessreiheID = Akt.MessreiheID;
qint32 &Akt_SensorID = Akt.SensorID;
qint32 &Akt_Serial = Akt.Serial;
QString &Akt_Telefon = Akt.Telefon;
QString &Akt_SensorBereich = Akt.SensorBereich;
QString &Akt_BereichName = Akt.BereichName;
QString &Akt_SObjektName = Akt.SObjektName;
QString &Akt_SObjektKommentar = Akt.SObjektKommentar;
QString &Akt_KartexFile = Akt.KartexFile;
QString &Akt_Skrit = Akt.Skrit;
qint16 &Akt_SortCrit = Akt.SortCrit;
QString &Akt_MessreiheTitel = Akt.MessreiheTitel;
QString &Akt_MessreiheDatum = Akt.MessreiheDatum;
QString &Akt_QMInfo = Akt.QMInfo;
QString &Akt_MPNummer = Akt.MPNummer;
QString &Akt_MPTyp = Akt.MPTyp;
QString &Akt_MPOrt = Akt.MPOrt;
QString &Akt_MPRRohr = Akt.MPRRohr;
QString &Akt_MPMeter = Akt.MPMeter;
qint32 &Akt_BereichID_B = Akt.BereichID_B;
qint32 &Akt_SObjektID_B = Akt.SObjektID_B;
qint32 &Akt_MPID_B = Akt.MPID_B;
QString &Akt_BereichName_B = Akt.BereichName_B;
QString &Akt_SObjektName_B = Akt.SObjektName_B;
QString &Akt_MPNummer_B = Akt.MPNummer_B;
QString &Akt_MPOrt_B = Akt.MPOrt_B;
qint16 &Akt_Korrosionsmeter = Akt.Korrosionsmeter;
