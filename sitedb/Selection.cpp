/*
 * Compares selections and copies looked-up records into their fields. The setters differ in what a
 * missing record does: some fields are emptied, others keep their value. Both channels share one
 * copying routine through KanalFelder.
 */
#include "sitedb/Selection.h"

#include <tuple>

namespace {

// Ties references, so nothing is copied. A field not listed here does not count in operator==.
auto felder(const Selection &s) {
    return std::tie(s.BereichID, s.SObjektID, s.MPID, s.MessreiheID, s.SensorID, s.Serial,
                    s.Telefon, s.SensorBereich, s.BereichName, s.SObjektName, s.SObjektKommentar,
                    s.KartexFile, s.Skrit, s.SortCrit, s.MessreiheTitel, s.MessreiheDatum, s.QMInfo,
                    s.FernwerteZeit, s.MPNummer, s.MPTyp, s.MPOrt, s.MPRRohr, s.MPMeter,
                    s.BereichID_B, s.SObjektID_B, s.MPID_B, s.BereichName_B, s.SObjektName_B,
                    s.MPNummer_B, s.MPOrt_B, s.Korrosionsmeter);
}

}  // namespace

bool Selection::operator==(const Selection &o) const {
    return felder(*this) == felder(o);
}

void Selection::setzeSensor(const SensorVonMP &s) {
    SensorID = s.sensorId;
    Serial = s.serial;
    Telefon = s.telefon;
}

namespace {

// References into a Selection, valid only while it lives. The order of the members is the order of
// the initialisers in kanalA and kanalB; swapping two of the same type would still compile.
struct KanalFelder {
    qint32 &mpId, &soId, &eId;
    QString &nummer, &ort, &objektName, &bereichName;

    void setze(const Kanalpunkt &p) const {
        mpId = p.mpId;
        soId = p.soId;
        eId = p.eId;
        nummer = p.nummer;
        ort = p.ort;
        objektName = p.objektName;
        bereichName = p.bereichName;
    }
};

KanalFelder kanalA(Selection &s) {
    return {s.MPID, s.SObjektID, s.BereichID, s.MPNummer, s.MPOrt, s.SObjektName, s.BereichName};
}

KanalFelder kanalB(Selection &s) {
    return {s.MPID_B,  s.SObjektID_B,   s.BereichID_B,  s.MPNummer_B,
            s.MPOrt_B, s.SObjektName_B, s.BereichName_B};
}

}  // namespace

void Selection::setzeKanaele(const SensorKanaele &k) {
    kanalA(*this).setze(k.a);
    kanalB(*this).setze(k.b);
}

// Without a point the B fields keep their values.
void Selection::setzeKanalB(const std::optional<Kanalpunkt> &b) {
    if (b)
        kanalB(*this).setze(*b);
}

// Without a record only MPOrt is emptied; number, type and the rest stay.
void Selection::setzeMesspunkt(const std::optional<MesspunktDaten> &m) {
    if (!m) {
        MPOrt.clear();
        return;
    }
    MPNummer = m->nummer;
    MPTyp = m->typ;
    MPOrt = m->ort;
    MPRRohr = m->rrohr;
    MPMeter = m->meter;
}

// Without an object, name and SortCrit stay.
void Selection::setzeSchutzobjekt(const std::optional<SchutzobjektDaten> &o) {
    KartexFile.clear();
    Skrit.clear();
    SObjektKommentar.clear();
    if (!o)
        return;
    SObjektName = o->name;
    KartexFile = o->kartexFile;
    Skrit = o->skrit;
    SObjektKommentar = o->kommentar;
    SortCrit = o->sortCrit;
    // MessreiheID has to be set beforehand: at 0 the series fields stay untouched.
    if (MessreiheID == 0)
        return;
    MessreiheTitel.clear();
    MessreiheDatum.clear();
    if (!o->reihe)
        return;
    MessreiheTitel = o->reihe->titel;
    MessreiheDatum = o->reihe->datum;
    QMInfo = o->reihe->qmInfo;
}
