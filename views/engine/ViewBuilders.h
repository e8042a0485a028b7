#pragma once
// The view builders the table engine and the main window call: the views of
// the area tree and the phone book (AreaViewBuilders, views/objects/) and the
// sensor views and analysis lists (SensorViewBuilders, views/sensors/). Each
// builder reads the current selection, writes the selection fields its view
// stands for and returns the view for TableEngine::apply(); it touches no widget.
// The program installs its builders in main(); tests install their own.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

#include <optional>

#include "views/engine/ViewDef.h"
#include "views/engine/ViewState.h"

namespace views {

// Counts of one protected object in the object list (view 1).
struct ObjektZaehler {
    qint32 anzahlMP = 0;   // points
    qint32 anzahlDFU = 0;  // points with a sensor channel
    qint32 anzahlLA = 0;   // LA points
};

class AreaViewBuilders {
public:
    virtual ~AreaViewBuilders() = default;

    virtual ViewDef Grid_ShowEigentuemer() = 0;                    // view 0
    virtual ViewDef Grid_ShowSchutzobjekte(qint32 bereichId) = 0;  // view 1
    virtual ViewDef Grid_ShowTypen(qint32 bereichId) = 0;          // view 2
    virtual ViewDef Grid_ShowMaskendaten(qint32 objektId) = 0;     // view 3
    virtual ViewDef Grid_ShowKorrekturwerte(qint32 objektId) = 0;  // view 4
    virtual ViewDef Grid_ShowGrenzwerte(qint32 objektId) = 0;      // view 5
    virtual ViewDef Grid_ShowProgrammierung(qint32 objektId) = 0;  // view 6
    virtual ViewDef Grid_ShowMesswerte(qint32 objektId) = 0;       // view 7
    virtual ViewDef Grid_ShowMPHistorie(qint32 punktId) = 0;       // view 8
    virtual ViewDef Grid_ShowWatchdogs(qint32 punktId) = 0;        // view 9
    virtual ViewDef Grid_ShowGSM() = 0;                            // view 14

    // The rows of the series view for series `messreiheId` (0: the latest
    // value of every point) of the object of `sel`, whose series fields
    // (title, date, QM text) the loader sets; the engine keeps the table
    // position around it and hands `sel` to the window
    // (TableEngine::loadMessreihe).
    virtual SqlDef Grid_LoadMessreihe(qint32 messreiheId, Selection &sel) = 0;
    // The times of day, as stored and latest first, at which object `soId`
    // has remote values on `datum`, for the series view's time list.
    virtual QList<QTime> Messzeiten(qint32 soId, const QDate &datum);

    // The counts of object `objektId` taken for the object list shown;
    // none when the object is not in it.
    virtual std::optional<ObjektZaehler> SO_Zaehler(qint32 objektId) const;
    // The series view shows the latest value of every point.
    virtual bool bLetzteMesswerte() const { return false; }
};

class SensorViewBuilders {
public:
    virtual ~SensorViewBuilders() = default;

    // Serial range key "S" + first + "_" + last (kAlleSensoren: all sensors).
    virtual ViewDef Grid_ShowSensorMesswerte(const QString &bereich) = 0;       // view 10
    virtual ViewDef Grid_ShowSensorStatus(const QString &bereich) = 0;          // view 11
    virtual ViewDef Grid_ShowSensorBasis(const QString &bereich) = 0;           // view 12
    virtual ViewDef Grid_ShowSensorProgrammierung(const QString &bereich) = 0;  // view 13
    virtual ViewDef Grid_ShowSensorMesswerteID(qint32 sensorId) = 0;            // view 10, one sensor
    virtual ViewDef Grid_ShowSensorStatusID(qint32 sensorId) = 0;               // view 11, one sensor

    virtual ViewDef Grid_ShowGrenzwerte1Stufe() = 0;  // view 15
    virtual ViewDef Grid_ShowGrenzwertanalyse() = 0;  // view 16
    virtual ViewDef Grid_ShowSensorausfaelle() = 0;   // view 17
    virtual ViewDef Grid_ShowNetzausfaelle() = 0;     // view 18
    virtual ViewDef Grid_ShowDCFProbleme() = 0;       // view 19
    virtual ViewDef Grid_ShowBatterieProbleme() = 0;  // view 20
    virtual ViewDef Grid_ShowDauertakt() = 0;         // view 21

    // The limit list shown again: view 16 or 15 rebuilt when `gridTyp` is
    // one of them, nothing otherwise.
    virtual std::optional<ViewDef> Grid_RefreshGrenzListe(int gridTyp);
};

// The program-wide builders. Asking for a kind that nobody installed ends
// the program: main() installs both before the window starts.
struct ViewBuilders {
    static AreaViewBuilders &area();
    static SensorViewBuilders &sensor();
    // Install `b` (not owned; null: none); return the one before.
    static AreaViewBuilders *setArea(AreaViewBuilders *b);
    static SensorViewBuilders *setSensor(SensorViewBuilders *b);

    // The view state of the table the builders build for (the engine that
    // ran Grid_Init last): the view shown before and the remembered column
    // widths. Until an engine is set up, a state with the start widths.
    static const ViewState &state();
    // Set by TableEngine::Grid_Init (null: back to the start state).
    static void setState(const ViewState *s);
    // The table options of that engine (coloured values, ...); until an
    // engine is set up, all off.
    static const TabellenOptionen &options();
    static void setOptions(const TabellenOptionen *o);
};

// Installs a pair of builders for its lifetime (either may be null: that
// kind stays as it is); the ones before come back on destruction. The
// program installs its real builders this way in main().
class InstalledBuilders {
public:
    InstalledBuilders(AreaViewBuilders *area, SensorViewBuilders *sensor);
    ~InstalledBuilders();
    InstalledBuilders(const InstalledBuilders &) = delete;
    InstalledBuilders &operator=(const InstalledBuilders &) = delete;

private:
    bool m_area;
    bool m_sensor;
    AreaViewBuilders *m_areaVorher = nullptr;
    SensorViewBuilders *m_sensorVorher = nullptr;
};

// The frame of view `gridTyp` as the view table gives it: number, context
// where the view sets one, base set-up and when the number is recorded,
// permissions, row selection, menu deletion and tabs. Builders start from it.
ViewDef viewFrame(int gridTyp);

// The view of the analysis lists' root "Fehlerlisten": no rows, its heading
// asks for a list; nothing of the view shown before stays.
inline constexpr int kAnsichtFehlerlisten = 22;
ViewDef Grid_ShowFehlerlisten();

}  // namespace views
