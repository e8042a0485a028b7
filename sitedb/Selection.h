#pragma once
// The current selection of the main program: the area, protected object,
// measuring point, series and sensor that the user (or an operation the user
// started) is working on. The main window owns the one selection and alone
// writes it: from the chosen tree node, from what the lookups of the data
// layer (Lookups.h) return, and from what view builders (ViewDef::auswahl),
// table edits and commands report they found. The data layer never reads
// it: commands get the IDs and names they need as arguments. Views, reports
// and dialogs read it as the context of their queries and captions, through
// the window's services (auswahl() in MainServices.h). Background work
// (decoding, LKS supervision) never touches it.
// Numbers and dates held as text are in the system's number and date formats.
#include <QString>

#include <optional>

#include "sitedb/DbZeit.h"
#include "sitedb/Lookups.h"

// The serial range key of all sensors: every serial of up to six digits.
inline const QString kAlleSensoren = QStringLiteral("S0_999999");

struct Selection {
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
    // While the remote values of one time are shown (MessreiheID 0), the
    // date holds that time's date and "HH:mm" instead, and FernwerteZeit
    // the date and time as the values are stored; else FernwerteZeit is
    // invalid.
    QString MessreiheTitel;
    QString MessreiheDatum;
    QString QMInfo;
    DbZeit FernwerteZeit;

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

    // Every field back to 0 / empty.
    void leeren() { *this = Selection(); }
    // No series and no remote values: MessreiheID 0, title, date and remote
    // values' time emptied (the QM text stays).
    void ohneReihe() {
        MessreiheID = 0;
        MessreiheTitel.clear();
        MessreiheDatum.clear();
        FernwerteZeit = DbZeit();
    }

    // Every field equal.
    bool operator==(const Selection &o) const;
    bool operator!=(const Selection &o) const { return !(*this == o); }

    // --- taking over what a lookup returned ----------------------------------
    // Sensor ID, serial and phone of a point (Get_SensorVonMP).
    void setzeSensor(const SensorVonMP &s);
    // Channel A and channel B of a sensor (Get_MPVonSensor): both are
    // written; a channel without a point gives 0 and empty texts.
    void setzeKanaele(const SensorKanaele &k);
    // Channel B only (Get_MPVonSensorKanalB); nothing changes without one.
    void setzeKanalB(const std::optional<Kanalpunkt> &b);
    // Number, type, location, pipe resistance and position of a point
    // (Get_Messpunkt). Without a point only the location text is emptied.
    void setzeMesspunkt(const std::optional<MesspunktDaten> &m);
    // The object and, when a series is shown (MessreiheID not 0), its title,
    // date and QM text (Get_Schutzobjekt with MessreiheID). Handheld file,
    // criterion and comment are emptied first; a missing object leaves the
    // name, the order and the series fields as they were; a missing series
    // leaves its title and date empty and the QM text as it was.
    void setzeSchutzobjekt(const std::optional<SchutzobjektDaten> &o);
};
