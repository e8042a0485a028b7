#pragma once
// The number records of a programming: the three target numbers and the
// service centre (031000 to 034000) with the acceptance switch 011A00, the
// four mobile numbers (036000 to 039000) with the acceptance switch 011901.
//
// A cell holds 1 to 15 digits: a count byte (for targets 2 and 3 + 0x10
// without send release), the digits two a byte, F after an odd count, then
// FF (target, service centre) or FF FF (mobile). An empty target or service
// centre is FF FF, an empty mobile FF FF FF FF.
#include <QString>
#include <QStringList>

#include <array>

namespace programmierung {

// The number of a list entry "number, comment" (or a bare number): its part
// before the first comma with every blank removed.
QString nummerAusEintrag(const QString &eintrag);

// The texts of the target-number tab's boxes.
struct ZielEingabe {
    QString service;
    std::array<QString, 3> ziel;
    bool senden2 = false;  // send release of target 2
    bool senden3 = false;
    bool nurProgrammierte = true;  // "Sensor reagiert nur auf programmierte Nummern"
};

// The records and the values recorded. `fehler` holds the label of every box
// whose number is no 1 to 15 digits ("SMSC :", "Nr. 1 :" ...); the records
// are empty then.
struct ZielNummern {
    QString saetze;  // five records, each followed by "0D"
    QString service;
    std::array<QString, 3> ziel;
    bool bSenden2 = false, bSenden3 = false;
    bool bAllOffice = false;
    QStringList fehler;
};
ZielNummern Kombiniere_GSMNummern(const ZielEingabe &e);

// The texts of the mobile-number tab's four shown boxes.
struct MobilEingabe {
    std::array<QString, 4> mobil;
    bool spezielle = false;  // "Spezielle Nummen" chosen
};

// The records and the values recorded; the fifth mobile is recorded empty.
// `fehler` as above ("Nr. 1 :" to "Nr. 4 :").
struct MobilNummern {
    QString saetze;  // five records, each followed by "0D"
    std::array<QString, 5> mobil;
    bool bAllMobil = true;
    QStringList fehler;
};
MobilNummern Kombiniere_MobilNummern(const MobilEingabe &e);

// The label of target, mobile box i (0-based) and of the service centre.
QString nummerFeld(int i);
inline constexpr char kServiceFeld[] = "SMSC :";

}  // namespace programmierung
