// The technical status reports of the sensors (view 11), newest first: for a
// serial range and for one sensor. Rows can be deleted, not edited.
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/ViewFrame.h"
#include "views/sensors/SensorBuilders.h"
#include "views/sensors/SensorViews.h"

namespace views {

namespace {

// SensorStat.ID has to stay first and the closing blank has to stay last, as SensorZeilenAnsicht
// asks. The list holds more fields than the grid has columns, among them STIndex and the RST and
// PWR values, so a field without a column is no sign that it can go.
const QString kStatusFelder = QStringLiteral(
    "SensorStat.ID, SensorStat.Sensor_ID, SensorStat.Datum, SensorStat.STIndex, "
    "SensorStat.RST_WD, SensorStat.RST_PWR, SensorStat.RST_RAM, SensorStat.RTC, "
    "SensorStat.DCF_OK, SensorStat.DCF_KO, SensorStat.DCF_DiffMax, SensorStat.DCF_DiffMin, "
    "SensorStat.DCF_SxsMed, SensorStat.PWR_Mess, SensorStat.PWR_Funk, SensorStat.PWR_Base, "
    "SensorStat.Funk_OK, SensorStat.Funk_KO, SensorStat.Funk_IRMed, SensorStat.Batterie, "
    "SensorStat.Temperatur, SensorStat.Taktmodus, SensorStat.Netz ");
}  // namespace

// Appends 15 columns: Datum, the ten of the table, Takt, Netz, Verbrauch and the filler. The index
// returned is the filler's, so with one column already in `v` it is 15.
int Grid_AddStatusColumns(ViewDef &v) {
    // The date is shown without the time and the column carries no role, unlike the Datum column
    // of the raw readings.
    ColumnDef datum = column(QStringLiteral("Datum"), QStringLiteral("Datum"),
                             ViewBuilders::state().GridBreite_Datum, Zentriert);
    datum.numberFormat = Programm.sDateFormat;
    v.addColumn(datum);

    const QString ft = kFormatTextEvent;
    const QString ganz = QStringLiteral("0  ");
    // `format`, `stil` and `rolle` are independent of each other: Funk_KO has the plain number
    // format and still asks for a cell style, while Temperatur has the text format and asks for
    // none. RTC and Funk_IRMed have no role.
    const struct {
        const char *feld;
        const char *titel;
        int breite;
        QString format;
        bool stil;
        std::optional<Role> rolle;
    } spalten[] = {
        {"DCF_OK", "DCF/GPS\rErfolge", 54, ft, true, Role::DCFOK},
        {"DCF_KO", "DCF/GPS\rAusfälle", 54, ft, true, Role::DCFKO},
        {"DCF_DiffMax", "DCF/GPS\rDiff. Max", 61, ft, true, Role::DCFDiffMax},
        {"DCF_DiffMin", "DCF/GPS\rDiff. Min", 61, ft, true, Role::DCFDiffMin},
        {"RTC", "Quarz", 37, ganz, false, std::nullopt},
        {"Funk_OK", "Funk\rErfolge", 45, ft, true, Role::FunkOK},
        {"Funk_KO", "Funk\rAusfälle", 45, ganz, true, Role::FunkKO},
        {"Funk_IRMed", "Funk\rImpulse", 45, ganz, false, std::nullopt},
        {"Batterie", "Batterie", 50, ft, true, Role::Batterie},
        {"Temperatur", "Temp\r[°C]", 45, ft, false, Role::Temperatur},
    };
    // fromUtf8 is needed for the headings: "Ausfälle" and "[°C]" hold characters of two bytes,
    // which a Latin-1 reading would show as two wrong ones.
    for (const auto &s : spalten) {
        ColumnDef c = column(QString::fromUtf8(s.feld), QString::fromUtf8(s.titel), s.breite);
        c.numberFormat = s.format;
        c.fetchStyle = s.stil;
        v.addColumn(c, s.rolle);
    }
    ColumnDef takt = column(QStringLiteral("TaktModus"), QStringLiteral("Takt"), 55, Zentriert);
    takt.numberFormat = ft;
    takt.fetchStyle = true;
    v.addColumn(takt, Role::Takt);
    ColumnDef netz = column(QStringLiteral("Netz"), QStringLiteral("Netz"), 40, Zentriert);
    SetValueItems_Netz(netz);
    v.addColumn(netz, Role::Netz);
    // The consumption comes from the engine; the 1 px filler takes the rest.
    ColumnDef verbrauch = unboundColumn(QStringLiteral("Verbrauch\r[mAh]"), 60);
    // The column has no field in the query, so its role is what identifies it.
    verbrauch.fetchStyle = true;
    v.addColumn(verbrauch, Role::Verbrauch);
    return v.addColumn(unboundColumn(QString(), 1));
}

namespace {

// The lambda drops the index that Grid_AddStatusColumns() returns, and captures nothing because
// these columns take no value colours. The last entry leaves the serial column of the range form
// without a role, where the raw readings pass Role::Sensor.
SensorZeilenAnsicht statusAnsicht() {
    return {11,
            QStringLiteral("SensorStat"),
            QStringLiteral("Sensoren: Status für "),
            kStatusFelder,
            [](ViewDef &v) { Grid_AddStatusColumns(v); },
            std::nullopt};
}

}  // namespace

// The key is passed on unchecked: bereichsAnsicht() tells the root from a group and gives no rows
// for a malformed one.
ViewDef SensorBuilders::Grid_ShowSensorStatus(const QString &key) {
    return bereichsAnsicht(statusAnsicht(), key);
}

// Shares its description with the range form, so a change to the fields or columns reaches both.
// The chart flag is left as sensorAnsicht() gives it.
ViewDef SensorBuilders::Grid_ShowSensorStatusID(qint32 sensorId) {
    return sensorAnsicht(statusAnsicht(), sensorId);
}

}  // namespace views
