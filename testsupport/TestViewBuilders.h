#pragma once
// View builders for tests: every entry point notes its call (as
// "Grid_ShowMaskendaten(5)") and returns its view's frame with a few columns
// over the fixture tables, so the table engine can be driven without the
// real views. Installed for their lifetime by ScopedTestViewBuilders.
#include <QString>

#include <vector>

#include "views/engine/ViewBuilders.h"

namespace testsupport {

class TestViewBuilders : public views::AreaViewBuilders, public views::SensorViewBuilders {
public:
    using ViewDef = views::ViewDef;

    // Every builder call in order.
    std::vector<QString> calls;
    void clear() { calls.clear(); }

    ViewDef Grid_ShowEigentuemer() override;
    ViewDef Grid_ShowSchutzobjekte(qint32 bereichId) override;
    ViewDef Grid_ShowTypen(qint32 bereichId) override;
    ViewDef Grid_ShowMaskendaten(qint32 objektId) override;
    ViewDef Grid_ShowKorrekturwerte(qint32 objektId) override;
    ViewDef Grid_ShowGrenzwerte(qint32 objektId) override;
    ViewDef Grid_ShowProgrammierung(qint32 objektId) override;
    ViewDef Grid_ShowMesswerte(qint32 objektId) override;
    ViewDef Grid_ShowMPHistorie(qint32 punktId) override;
    ViewDef Grid_ShowWatchdogs(qint32 punktId) override;
    ViewDef Grid_ShowGSM() override;
    views::SqlDef Grid_LoadMessreihe(qint32 messreiheId, Selection &sel) override;

    ViewDef Grid_ShowSensorMesswerte(const QString &bereich) override;
    ViewDef Grid_ShowSensorStatus(const QString &bereich) override;
    ViewDef Grid_ShowSensorBasis(const QString &bereich) override;
    ViewDef Grid_ShowSensorProgrammierung(const QString &bereich) override;
    ViewDef Grid_ShowSensorMesswerteID(qint32 sensorId) override;
    ViewDef Grid_ShowSensorStatusID(qint32 sensorId) override;
    ViewDef Grid_ShowGrenzwerte1Stufe() override;
    ViewDef Grid_ShowGrenzwertanalyse() override;
    ViewDef Grid_ShowSensorausfaelle() override;
    ViewDef Grid_ShowNetzausfaelle() override;
    ViewDef Grid_ShowDCFProbleme() override;
    ViewDef Grid_ShowBatterieProbleme() override;
    ViewDef Grid_ShowDauertakt() override;

private:
    void note(const QString &call) { calls.push_back(call); }
};

// Installs itself as the program-wide builders of both kinds; the builders
// installed before come back on destruction.
class ScopedTestViewBuilders : public TestViewBuilders {
public:
    ScopedTestViewBuilders();
    ~ScopedTestViewBuilders() override;
    ScopedTestViewBuilders(const ScopedTestViewBuilders &) = delete;
    ScopedTestViewBuilders &operator=(const ScopedTestViewBuilders &) = delete;

private:
    views::AreaViewBuilders *m_area;
    views::SensorViewBuilders *m_sensor;
};

// The views the test builders return, for tests that apply them directly.
namespace testviews {
// View 0 over Eigentuemer: hidden ID, Name and Kommentar written by ID.
views::ViewDef bereiche();
// View 3 over the points of object `objektId`: hidden ID, Nummer, Meter, Ort,
// in the object's point order.
views::ViewDef messpunkte(qint32 objektId);
// View 10 over SensorMW, newest first (all sensors, or sensor `sensorId`).
views::ViewDef sensorMesswerte(qint32 sensorId = 0);
}  // namespace testviews

}  // namespace testsupport
