#include "views/engine/ViewBuilders.h"

#include "sitedb/Selection.h"

namespace views {

namespace {

enum class Auswahl {
    Keine,
    Einzeln,
    Mehrere,
    Offen
};
enum class Reiter {
    Keine,
    Objekt,
    Punkt,
    Sensor
};

struct Ansicht {
    std::optional<int> kontext;  // set by the view itself
    Basis basis;
    bool vorher;  // number recorded before the base set-up
    bool u, a, d;
    Auswahl auswahl;
    std::optional<bool> menuLoeschen;
    Reiter reiter;
};

// The view table: context, base, U/A/D, row selection, menu deletion, tabs.
const Ansicht &ansicht(int gridTyp) {
    using A = Auswahl;
    using R = Reiter;
    static const Ansicht tabelle[kAnsichtFehlerlisten + 1] = {
        {0, Basis::KKS, true, true, true, true, A::Einzeln, true, R::Keine},           // 0
        {0, Basis::KKS, true, true, true, true, A::Einzeln, true, R::Keine},           // 1
        {0, Basis::KKS, true, true, false, true, A::Keine, false, R::Keine},           // 2
        {0, Basis::KKS, true, true, true, true, A::Einzeln, true, R::Objekt},          // 3
        {0, Basis::KKS, true, true, false, false, A::Keine, false, R::Objekt},         // 4
        {0, Basis::KKS, true, true, false, false, A::Keine, false, R::Objekt},         // 5
        {0, Basis::KKS, true, false, false, false, A::Keine, false, R::Objekt},        // 6
        {0, Basis::KKS, true, true, false, true, A::Keine, false, R::Objekt},          // 7
        {0, Basis::KKS, true, true, false, true, A::Mehrere, true, R::Punkt},          // 8
        {0, Basis::KKS, true, false, false, true, A::Mehrere, true, R::Punkt},         // 9
        {{}, Basis::Sensor, true, false, false, true, A::Mehrere, true, R::Sensor},    // 10
        {{}, Basis::Sensor, true, false, false, true, A::Mehrere, true, R::Sensor},    // 11
        {{}, Basis::Sensor, true, true, false, true, A::Mehrere, true, R::Sensor},     // 12
        {2, Basis::Sensor, false, false, false, false, A::Einzeln, false, R::Sensor},  // 13
        {4, Basis::KKS, false, true, true, true, A::Offen, {}, R::Keine},              // 14
        {5, Basis::KKS, false, true, true, true, A::Keine, false, R::Keine},           // 15
        {5, Basis::KKS, false, true, true, true, A::Keine, false, R::Keine},           // 16
        {5, Basis::KKS, false, false, true, false, A::Keine, false, R::Keine},         // 17
        {5, Basis::KKS, false, true, false, true, A::Keine, false, R::Keine},          // 18
        {5, Basis::KKS, false, false, false, false, A::Keine, false, R::Keine},        // 19
        {5, Basis::KKS, false, false, false, false, A::Keine, false, R::Keine},        // 20
        {5, Basis::KKS, false, false, false, false, A::Keine, false, R::Keine},        // 21
        {5, Basis::KKS, false, false, false, false, A::Keine, false, R::Keine},        // 22
    };
    return tabelle[gridTyp < 0 || gridTyp > kAnsichtFehlerlisten ? 0 : gridTyp];
}

AreaViewBuilders *g_area = nullptr;
SensorViewBuilders *g_sensor = nullptr;
const ViewState *g_state = nullptr;
const TabellenOptionen *g_options = nullptr;

}  // namespace

ViewDef viewFrame(int gridTyp) {
    const Ansicht &a = ansicht(gridTyp);
    ViewDef v;
    v.gridTyp = gridTyp;
    v.gridModus = a.kontext;
    v.basis = a.basis;
    v.recordBeforeBasis = a.vorher;
    Permissions &p = v.permissions;
    p.allowUpdate = a.u;
    p.allowAddNew = a.a;
    p.allowDelete = a.d;
    switch (a.auswahl) {
    case Auswahl::Keine: p.allowRowSelect = false; break;
    case Auswahl::Einzeln:
        p.allowRowSelect = true;
        p.multiSelect = 0;
        break;
    case Auswahl::Mehrere:
        p.allowRowSelect = true;
        p.multiSelect = 1;
        break;
    case Auswahl::Offen: break;
    }
    p.delErlaubt = a.menuLoeschen;
    v.tabStripVisible = a.reiter != Reiter::Keine;
    v.pointTabs = a.reiter == Reiter::Punkt;
    return v;
}

ViewDef Grid_ShowFehlerlisten() {
    ViewDef v = viewFrame(kAnsichtFehlerlisten);
    v.bDruckTabelle = false;
    v.bGrafikMoeglich = false;
    v.header.setHeading(QStringLiteral("Fehlerlisten: bitte wählen Sie eine Liste"), 340);
    return v;
}

ViewDef standInView(int gridTyp, const QString &builder) {
    ViewDef v = viewFrame(gridTyp);
    v.header.setHeading(builder + QStringLiteral(": noch nicht enthalten"), 340);
    return v;
}

// --- stand-ins ---------------------------------------------------------------

ViewDef AreaViewBuilders::Grid_ShowEigentuemer() {
    return standInView(0, QStringLiteral("Grid_ShowEigentuemer"));
}
ViewDef AreaViewBuilders::Grid_ShowSchutzobjekte(qint32) {
    return standInView(1, QStringLiteral("Grid_ShowSchutzobjekte"));
}
ViewDef AreaViewBuilders::Grid_ShowTypen(qint32) {
    return standInView(2, QStringLiteral("Grid_ShowTypen"));
}
ViewDef AreaViewBuilders::Grid_ShowMaskendaten(qint32) {
    return standInView(3, QStringLiteral("Grid_ShowMaskendaten"));
}
ViewDef AreaViewBuilders::Grid_ShowKorrekturwerte(qint32) {
    return standInView(4, QStringLiteral("Grid_ShowKorrekturwerte"));
}
ViewDef AreaViewBuilders::Grid_ShowGrenzwerte(qint32) {
    return standInView(5, QStringLiteral("Grid_ShowGrenzwerte"));
}
ViewDef AreaViewBuilders::Grid_ShowProgrammierung(qint32) {
    return standInView(6, QStringLiteral("Grid_ShowProgrammierung"));
}
ViewDef AreaViewBuilders::Grid_ShowMesswerte(qint32) {
    return standInView(7, QStringLiteral("Grid_ShowMesswerte"));
}
ViewDef AreaViewBuilders::Grid_ShowMPHistorie(qint32) {
    return standInView(8, QStringLiteral("Grid_ShowMPHistorie"));
}
ViewDef AreaViewBuilders::Grid_ShowWatchdogs(qint32) {
    return standInView(9, QStringLiteral("Grid_ShowWatchdogs"));
}
ViewDef AreaViewBuilders::Grid_ShowGSM() {
    return standInView(14, QStringLiteral("Grid_ShowGSM"));
}
SqlDef AreaViewBuilders::Grid_LoadMessreihe(qint32, Selection &) {
    return {};
}
QStringList AreaViewBuilders::Messzeiten(qint32, const QDate &) {
    return {};
}
std::optional<ObjektZaehler> AreaViewBuilders::SO_Zaehler(qint32) const {
    return std::nullopt;
}

namespace {
ViewDef sensorStandIn(int gridTyp, const QString &builder, const QString &bereich) {
    ViewDef v = standInView(gridTyp, builder);
    if (!v.gridModus)
        v.gridModus = bereich == kAlleSensoren ? 1 : 2;
    return v;
}
}  // namespace

ViewDef SensorViewBuilders::Grid_ShowSensorMesswerte(const QString &bereich) {
    return sensorStandIn(10, QStringLiteral("Grid_ShowSensorMesswerte"), bereich);
}
ViewDef SensorViewBuilders::Grid_ShowSensorStatus(const QString &bereich) {
    return sensorStandIn(11, QStringLiteral("Grid_ShowSensorStatus"), bereich);
}
ViewDef SensorViewBuilders::Grid_ShowSensorBasis(const QString &bereich) {
    return sensorStandIn(12, QStringLiteral("Grid_ShowSensorBasis"), bereich);
}
ViewDef SensorViewBuilders::Grid_ShowSensorProgrammierung(const QString &bereich) {
    return sensorStandIn(13, QStringLiteral("Grid_ShowSensorProgrammierung"), bereich);
}
ViewDef SensorViewBuilders::Grid_ShowSensorMesswerteID(qint32) {
    ViewDef v = standInView(10, QStringLiteral("Grid_ShowSensorMesswerteID"));
    v.gridModus = 3;
    return v;
}
ViewDef SensorViewBuilders::Grid_ShowSensorStatusID(qint32) {
    ViewDef v = standInView(11, QStringLiteral("Grid_ShowSensorStatusID"));
    v.gridModus = 3;
    return v;
}
ViewDef SensorViewBuilders::Grid_ShowGrenzwerte1Stufe() {
    return standInView(15, QStringLiteral("Grid_ShowGrenzwerte1Stufe"));
}
ViewDef SensorViewBuilders::Grid_ShowGrenzwertanalyse() {
    return standInView(16, QStringLiteral("Grid_ShowGrenzwertanalyse"));
}
ViewDef SensorViewBuilders::Grid_ShowSensorausfaelle() {
    return standInView(17, QStringLiteral("Grid_ShowSensorausfaelle"));
}
ViewDef SensorViewBuilders::Grid_ShowNetzausfaelle() {
    return standInView(18, QStringLiteral("Grid_ShowNetzausfaelle"));
}
ViewDef SensorViewBuilders::Grid_ShowDCFProbleme() {
    return standInView(19, QStringLiteral("Grid_ShowDCFProbleme"));
}
ViewDef SensorViewBuilders::Grid_ShowBatterieProbleme() {
    return standInView(20, QStringLiteral("Grid_ShowBatterieProbleme"));
}
ViewDef SensorViewBuilders::Grid_ShowDauertakt() {
    return standInView(21, QStringLiteral("Grid_ShowDauertakt"));
}
std::optional<ViewDef> SensorViewBuilders::Grid_RefreshGrenzListe(int gridTyp) {
    if (gridTyp == 16)
        return Grid_ShowGrenzwertanalyse();
    if (gridTyp == 15)
        return Grid_ShowGrenzwerte1Stufe();
    return std::nullopt;
}

// --- the program-wide builders ----------------------------------------------

AreaViewBuilders &ViewBuilders::area() {
    static AreaViewBuilders standIns;
    return g_area ? *g_area : standIns;
}

SensorViewBuilders &ViewBuilders::sensor() {
    static SensorViewBuilders standIns;
    return g_sensor ? *g_sensor : standIns;
}

AreaViewBuilders *ViewBuilders::setArea(AreaViewBuilders *b) {
    AreaViewBuilders *vorher = g_area;
    g_area = b;
    return vorher;
}

SensorViewBuilders *ViewBuilders::setSensor(SensorViewBuilders *b) {
    SensorViewBuilders *vorher = g_sensor;
    g_sensor = b;
    return vorher;
}

const ViewState &ViewBuilders::state() {
    static const ViewState start = [] {
        ViewState s;
        s.GridBreite_Ort = {150, 100};
        s.GridBreite_Datum = 65;
        s.GridBreite_DatumZeit = 90;
        return s;
    }();
    return g_state ? *g_state : start;
}

void ViewBuilders::setState(const ViewState *s) {
    g_state = s;
}

const TabellenOptionen &ViewBuilders::options() {
    static const TabellenOptionen aus;
    return g_options ? *g_options : aus;
}

void ViewBuilders::setOptions(const TabellenOptionen *o) {
    g_options = o;
}

InstalledBuilders::InstalledBuilders(AreaViewBuilders *area, SensorViewBuilders *sensor)
    : m_area(area != nullptr), m_sensor(sensor != nullptr) {
    if (m_area)
        m_areaVorher = ViewBuilders::setArea(area);
    if (m_sensor)
        m_sensorVorher = ViewBuilders::setSensor(sensor);
}

InstalledBuilders::~InstalledBuilders() {
    if (m_area)
        ViewBuilders::setArea(m_areaVorher);
    if (m_sensor)
        ViewBuilders::setSensor(m_sensorVorher);
}

}  // namespace views
