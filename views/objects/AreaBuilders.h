#pragma once
// The builders of the area tree's views: the area list and the
// phone book, the object list with its point counts, the type list, the
// five object tabs, the point history and the watchdog list.
//
// Each entry point is a member defined in the view's own source file
// (AreaList.cpp, ObjectList.cpp, TypeList.cpp, ...) on the frame of
// ViewFrame.h. main() installs one AreaBuilders for the program
// (views::InstalledBuilders); tests install their own.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "views/engine/ViewBuilders.h"

namespace views {

class AreaBuilders : public AreaViewBuilders {
public:
    ViewDef Grid_ShowEigentuemer() override;                    // view 0, AreaList.cpp
    ViewDef Grid_ShowSchutzobjekte(qint32 bereichId) override;  // view 1, ObjectList.cpp
    ViewDef Grid_ShowTypen(qint32 bereichId) override;          // view 2, TypeList.cpp
    ViewDef Grid_ShowMaskendaten(qint32 objektId) override;     // view 3
    ViewDef Grid_ShowKorrekturwerte(qint32 objektId) override;  // view 4
    ViewDef Grid_ShowGrenzwerte(qint32 objektId) override;      // view 5
    ViewDef Grid_ShowProgrammierung(qint32 objektId) override;  // view 6
    ViewDef Grid_ShowMesswerte(qint32 objektId) override;       // view 7
    ViewDef Grid_ShowMPHistorie(qint32 punktId) override;       // view 8
    ViewDef Grid_ShowWatchdogs(qint32 punktId) override;        // view 9
    ViewDef Grid_ShowGSM() override;                            // view 14, AreaList.cpp
    SqlDef Grid_LoadMessreihe(qint32 messreiheId, Selection &sel) override;
    QList<QTime> Messzeiten(qint32 soId, const QDate &datum) override;
    bool bLetzteMesswerte() const override;

    // The counts the last object list took, by object ID.
    std::optional<ObjektZaehler> SO_Zaehler(qint32 objektId) const override;

    // The six type codes of the object list's LA count for the loaded type
    // table: the area's codes for "LAF", "LA", "LAG", "LAS", "LAD" (counted)
    // and "LAA" (never counted); empty where the area has none.
    static std::array<QString, 6> laCodes();

    // The latest value of every point of object `soId` (one row per point,
    // empty values for a point without any).
    static SqlDef letzteMesswerte(qint32 soId);

private:
    // Counts of the shown area's objects, taken before its rows.
    void zaehleObjekte(qint32 bereichId);

    QHash<qint32, ObjektZaehler> m_zaehler;
};

}  // namespace views
