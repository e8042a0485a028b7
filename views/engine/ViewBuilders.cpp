/*
 * Holds the fixed frame of each view and the program-wide pointers to the installed builders, the
 * table state and the options. A builder takes its frame from viewFrame(), which translates one
 * row of the view table into a ViewDef, and then adds its own content, as Grid_ShowFehlerlisten()
 * does. The pointers are not owned, so an installed object must live until it is replaced.
 * Builders have to be installed before they are asked for, while state and options fall back to
 * built-in defaults.
 */
#include "views/engine/ViewBuilders.h"

#include "sitedb/Selection.h"

namespace views {

namespace {

// Offen leaves both selection permissions unset, so the table keeps what it had; Keine switches
// row selection off explicitly.
enum class Auswahl {
    Keine,
    Einzeln,
    Mehrere,
    Offen
};
// viewFrame() tells apart no strip, the point tabs and the rest; Objekt and Sensor both give a
// visible strip without point tabs.
enum class Reiter {
    Keine,
    Objekt,
    Punkt,
    Sensor
};

// The table rows fill these fields by position. Four bools stand side by side, so swapping two of
// them would still compile and change the permissions of the views unnoticed.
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
    // The row index is the view number, so rows must stay in order and a new last view needs a
    // larger kAnsichtFehlerlisten. An empty {} means unset: views 10 to 12 leave the context
    // alone, view 14 the menu deletion. Row 2 reads: recorded before the base set-up, update yes,
    // add no, delete yes.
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
    // A number outside 0 to 22 gets row 0, which keeps the array access in range; viewFrame()
    // still records the number it was given.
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
    // Copied as an optional, so an unset entry stays unset and does not turn into false.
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

QList<QTime> AreaViewBuilders::Messzeiten(qint32, const QDate &) {
    return {};
}

// This default knows no counts; the unbound column fetch then shows "0".
std::optional<ObjektZaehler> AreaViewBuilders::SO_Zaehler(qint32) const {
    return std::nullopt;
}

// Rebuilds through the virtual builders, so an installed subclass supplies the view; other numbers
// run no builder.
std::optional<ViewDef> SensorViewBuilders::Grid_RefreshGrenzListe(int gridTyp) {
    if (gridTyp == 16)
        return Grid_ShowGrenzwertanalyse();
    if (gridTyp == 15)
        return Grid_ShowGrenzwerte1Stufe();
    return std::nullopt;
}

// --- the program-wide builders ----------------------------------------------

AreaViewBuilders &ViewBuilders::area() {
    // qFatal() does not return, so the dereference below is reached only with a builder installed.
    if (!g_area)
        qFatal("no area view builders installed");
    return *g_area;
}

SensorViewBuilders &ViewBuilders::sensor() {
    if (!g_sensor)
        qFatal("no sensor view builders installed");
    return *g_sensor;
}

// Hands back the previous pointer, possibly null, so that the caller can put it back later;
// InstalledBuilders relies on this.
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
    // Built once, on the first call, and shared by later calls that find no state set.
    static const ViewState start = [] {
        ViewState s;
        s.GridBreite_Ort = {150, 100};
        s.GridBreite_Datum = 65;
        s.GridBreite_DatumZeit = 90;
        return s;
    }();
    // The pointer is looked up at each call. A reference obtained earlier does not follow a later
    // setState().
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

// The flags record whether a kind was replaced at all. The saved pointer cannot tell, because null
// is also a valid previous value meaning that none was installed.
InstalledBuilders::InstalledBuilders(AreaViewBuilders *area, SensorViewBuilders *sensor)
    : m_area(area != nullptr), m_sensor(sensor != nullptr) {
    if (m_area)
        m_areaVorher = ViewBuilders::setArea(area);
    if (m_sensor)
        m_sensorVorher = ViewBuilders::setSensor(sensor);
}

// Puts back what was there at construction, whatever is installed now. Nested instances must
// therefore end in reverse order; ending the outer one first would let the inner one bring the
// outer's builders back.
InstalledBuilders::~InstalledBuilders() {
    if (m_area)
        ViewBuilders::setArea(m_areaVorher);
    if (m_sensor)
        ViewBuilders::setSensor(m_sensorVorher);
}

}  // namespace views
