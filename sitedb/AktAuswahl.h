#pragma once
// The current selection of the main program: the area, protected object,
// measuring point, series and sensor that the user (or a running operation)
// is working on. The tree sets most of it when a node is chosen; the lookups
// of the data layer fill parts of it from the database; views, reports,
// dialogs and the LKS supervision read it as the context of their queries
// and captions.
//
// The selection is one program-wide object, `Akt`. Every field is also
// reachable under its program-wide name (`Akt_BereichID` is `Akt.BereichID`),
// so code can read and write single variables, and a caller that must not
// disturb the user's selection can copy `Akt` and put it back afterwards.
// Numbers and dates held as text are in the system's number and date formats.
#include <QString>

// The serial range key of all sensors: every serial of up to six digits.
inline const QString kAlleSensoren = QStringLiteral("S0_999999");

struct AktuelleAuswahl {
    // Area (Eigentuemer.ID), protected object (Schutzobjekte.ID) and
    // measuring point (Messpunkte.ID); 0 = none.
    qint32 BereichID = 0;
    qint32 SObjektID = 0;
    qint32 MPID = 0;
    // Series shown (Messreihen.ID); 0 = the latest values of every point.
    qint32 MessreiheID = 0;
    // Current sensor: Sensoren.ID, its serial and its stored phone; 0 = none.
    qint32 SensorID = 0;
    qint32 Serial = 0;
    QString Telefon;
    // Serial range of the sensor views (kAlleSensoren, or a group key).
    QString SensorBereich;

    // Names; empty when nothing is chosen.
    QString BereichName;
    QString SObjektName;
    QString SObjektKommentar;
    // Handheld file name of the object (no leading or trailing blanks), its
    // protection criterion in mV as text and its point order (SortCrit code).
    QString KartexFile;
    QString Skrit;
    qint16 SortCrit = 0;

    // Title, date (general date form) and QM text of the series MessreiheID.
    QString MessreiheTitel;
    QString MessreiheDatum;
    QString QMInfo;

    // The current point: number, type code (trimmed), cleaned location text,
    // pipe resistance and position as text.
    QString MPNummer;
    QString MPTyp;
    QString MPOrt;
    QString MPRRohr;
    QString MPMeter;

    // Channel B (Dualix add-on) of the current sensor; 0 / empty = none.
    qint32 BereichID_B = 0;
    qint32 SObjektID_B = 0;
    qint32 MPID_B = 0;
    QString BereichName_B;
    QString SObjektName_B;
    QString MPNummer_B;
    QString MPOrt_B;

    // A corrosion meter is fitted at the current point (-1 yes, 0 no).
    qint16 Korrosionsmeter = 0;
};

// The program-wide selection.
extern AktuelleAuswahl Akt;

// Puts every field of the selection back to 0 / empty.
void AktAuswahl_Leeren();

// The fields under their program-wide names.
extern qint32 &Akt_BereichID;
extern qint32 &Akt_SObjektID;
extern qint32 &Akt_MPID;
extern qint32 &Akt_MessreiheID;
extern qint32 &Akt_SensorID;
extern qint32 &Akt_Serial;
extern QString &Akt_Telefon;
extern QString &Akt_SensorBereich;
extern QString &Akt_BereichName;
extern QString &Akt_SObjektName;
extern QString &Akt_SObjektKommentar;
extern QString &Akt_KartexFile;
extern QString &Akt_Skrit;
extern qint16 &Akt_SortCrit;
extern QString &Akt_MessreiheTitel;
extern QString &Akt_MessreiheDatum;
extern QString &Akt_QMInfo;
extern QString &Akt_MPNummer;
extern QString &Akt_MPTyp;
extern QString &Akt_MPOrt;
extern QString &Akt_MPRRohr;
extern QString &Akt_MPMeter;
extern qint32 &Akt_BereichID_B;
extern qint32 &Akt_SObjektID_B;
extern qint32 &Akt_MPID_B;
extern QString &Akt_BereichName_B;
extern QString &Akt_SObjektName_B;
extern QString &Akt_MPNummer_B;
extern QString &Akt_MPOrt_B;
extern qint16 &Akt_Korrosionsmeter;
