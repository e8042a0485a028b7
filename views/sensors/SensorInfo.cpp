// The info fields above the raw-value and status views of one sensor: where
// the sensor is installed, or for a Dualix sensor one summary per channel.
#include "sitedb/AktAuswahl.h"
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

void Grid_SetInfoSensor(HeaderDef &h) {
    h = HeaderDef();
    h.layout = HeaderLayout::Object;
    auto &p = h.pairs;
    p[0].fill(QStringLiteral("Bereich/Kunde"), 80, Akt_BereichName, 80);
    p[1].fill(QStringLiteral("Schutzobjekt"), 80, Akt_SObjektName, 70);
    p[2].fill(QStringLiteral("Messpunkt"), 65, Akt_MPNummer, 50);
    p[3].fill(QString(), 70, QString(), 100);
    for (int i = 0; i < 3; ++i)
        p[i].labelShown = p[i].fieldShown = true;

    // The add-on table knows serials 0 to 30999; any other is an ordinary
    // sensor.
    if (!bSensorDualix(Akt_Serial))
        return;
    p[0].caption = QStringLiteral("Dualix A");
    p[0].fieldWidth = 300;
    p[4].fill(QStringLiteral("Dualix B"), 65, QString(), 300);
    p[4].labelShown = p[4].fieldShown = true;
    if (!Akt_BereichName_B.isEmpty())
        kanal(p[4], Akt_BereichName_B, Akt_SObjektName_B, Akt_MPNummer_B, Akt_MPOrt_B);
    if (!Akt_BereichName.isEmpty())
        kanal(p[0], Akt_BereichName, Akt_SObjektName, Akt_MPNummer, Akt_MPOrt);
    for (int i = 1; i <= 3; ++i)
        p[i].labelShown = p[i].fieldShown = false;
}

void zeigeSensorOrt(HeaderDef &h) {
    if (bSensorDualix(Akt_Serial))
        return;
    HeaderSlot &s = h.pairs[3];
    s.caption = QStringLiteral("Örtlichkeit");
    s.labelShown = true;
    s.text = s.tooltip = Akt_MPOrt;
    s.fieldWidth = 200;
    s.fieldShown = true;
}

}  // namespace views
