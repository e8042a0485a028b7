// The info fields above the raw-value and status views of one sensor: where
// the sensor is installed, or for a Dualix sensor one summary per channel.
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "views/sensors/SensorViews.h"

namespace views {

namespace {

// One channel's point in a field: the joined texts and the tooltip.
void kanal(HeaderSlot &s, const QString &bereich, const QString &objekt, const QString &nummer,
           const QString &ort) {
    const QString trenner = QStringLiteral("   |   ");
    s.text = bereich + trenner + objekt + trenner + nummer + trenner + ort;
    s.tooltip = QStringLiteral("Bereich: ") + bereich + QStringLiteral("    Objekt: ") + objekt +
                QStringLiteral("   Messpunkt: ") + nummer + QStringLiteral("   Ort: ") + ort;
}

}  // namespace

void Grid_SetInfoSensor(HeaderDef &h, const Selection &sel) {
    h = HeaderDef();
    h.layout = HeaderLayout::Object;
    auto &p = h.pairs;
    p[0].fill(QStringLiteral("Bereich/Kunde"), 80, sel.BereichName, 80);
    p[1].fill(QStringLiteral("Schutzobjekt"), 80, sel.SObjektName, 70);
    // The names are free texts: whole where the line has room, else cut
    // with "…".
    p[0].kuerzbar = p[1].kuerzbar = true;
    p[2].fill(QStringLiteral("Messpunkt"), 65, sel.MPNummer, 50);
    p[3].fill(QString(), 70, QString(), 100);
    for (int i = 0; i < 3; ++i)
        p[i].labelShown = p[i].fieldShown = true;

    if (!sensorKanalFlags().bSensorDualix(sel.Serial))
        return;
    p[0].caption = QStringLiteral("Dualix A");
    p[0].fieldWidth = 300;
    p[0].kuerzbar = false;
    p[4].fill(QStringLiteral("Dualix B"), 65, QString(), 300);
    p[4].labelShown = p[4].fieldShown = true;
    // Area, object, point and location of each channel shown whole, as the
    // other sensors show them in their fields.
    p[0].textGanz = p[4].textGanz = true;
    p[4].eigeneZeile = true;
    if (!sel.BereichName_B.isEmpty())
        kanal(p[4], sel.BereichName_B, sel.SObjektName_B, sel.MPNummer_B, sel.MPOrt_B);
    if (!sel.BereichName.isEmpty())
        kanal(p[0], sel.BereichName, sel.SObjektName, sel.MPNummer, sel.MPOrt);
    for (int i = 1; i <= 3; ++i)
        p[i].labelShown = p[i].fieldShown = false;
}

void zeigeSensorOrt(HeaderDef &h, const Selection &sel) {
    if (sensorKanalFlags().bSensorDualix(sel.Serial))
        return;
    HeaderSlot &s = h.pairs[3];
    s.caption = QStringLiteral("Örtlichkeit");
    s.labelShown = true;
    s.text = s.tooltip = sel.MPOrt;
    s.fieldWidth = 200;
    s.fieldShown = true;
    s.kuerzbar = true;
}

}  // namespace views
