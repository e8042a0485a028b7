#pragma once
// The builders of the sensor tree's views and the analysis lists, on the
// frame of views/objects/ViewFrame.h.
//
// Each entry point is a member defined in the view's own source file. main()
// installs one SensorBuilders for the program (views::InstalledBuilders).
#include "views/engine/ViewBuilders.h"

namespace views {

class SensorBuilders : public SensorViewBuilders {
public:
    ViewDef Grid_ShowSensorMesswerte(const QString &bereich) override;       // view 10
    ViewDef Grid_ShowSensorStatus(const QString &bereich) override;          // view 11
    ViewDef Grid_ShowSensorBasis(const QString &bereich) override;           // view 12
    ViewDef Grid_ShowSensorProgrammierung(const QString &bereich) override;  // view 13
    ViewDef Grid_ShowSensorMesswerteID(qint32 sensorId) override;            // view 10
    ViewDef Grid_ShowSensorStatusID(qint32 sensorId) override;               // view 11

    ViewDef Grid_ShowGrenzwerte1Stufe() override;  // view 15
    ViewDef Grid_ShowGrenzwertanalyse() override;  // view 16
    ViewDef Grid_ShowSensorausfaelle() override;   // view 17
    ViewDef Grid_ShowNetzausfaelle() override;     // view 18
    ViewDef Grid_ShowDCFProbleme() override;       // view 19
    ViewDef Grid_ShowBatterieProbleme() override;  // view 20
    ViewDef Grid_ShowDauertakt() override;         // view 21
};

}  // namespace views
