#pragma once
// What the table shows in a cell: the display text of the columns formatted
// by the engine, the cell colours and picture, the cell tips and the values
// of the unbound columns. Each answer is a pure function of the view state
// (view number, context, roles, palette), the row and the tables the view
// builders filled; nothing is written and nothing is shown.
#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

#include "platform/Clock.h"
#include "sitedb/DbZeit.h"
#include "views/engine/IGridEvents.h"
#include "views/engine/RowRef.h"
#include "views/engine/ViewState.h"

namespace views {

// Today's date by the program's clock, read when a rule first asks for it:
// few rules do, and reading the clock looks at the time zone file each time
// (a context is made for every cell painted). A date given (not explicit:
// `k.heute = datum`) is taken as it is.
class Heute {
public:
    Heute() = default;
    Heute(const QDate &datum) : m_datum(datum) {}
    QDate operator()() const {
        if (!m_datum.isValid())
            m_datum = platform::today();
        return m_datum;
    }

private:
    mutable QDate m_datum;
};

// Inputs of the per-cell rules besides the row.
struct CellKontext {
    explicit CellKontext(const ViewState &s) : st(s) {}

    const ViewState &st;
    // Table option "Messwerte runden": fewer decimals.
    bool bOptRunden = false;
    // Protection criterion of the shown object in mV, as text (auswahl().Skrit).
    QString skrit;
    // Today's date.
    Heute heute;
    // Clock mode of sensor `sensorId` in the statistics row of day `tag`;
    // an invalid QVariant when there is none or the query failed.
    std::function<QVariant(qint32 sensorId, const QDate &tag)> taktModus;
};

// Grey text of the system palette (a target the sensor does not send to).
inline const QColor kFarbeGrauText = QColor(109, 109, 109);
// Watchdog state texts.
inline const QColor kFarbeWatchFehler = QColor(196, 0, 0);
inline const QColor kFarbeWatchOK = QColor(0, 196, 0);

// The sensor number: the whole serial with four digits at least, seven
// characters wide ("   0123", "  20001", " 103508"), then "A"/"B" for a sensor with the Dualix add-on (by the row's
// channel-B flag) or "N"/"X" for a doubled sensor (by the row's channel-X
// flag).
QString Format_SensorNr(const QString &serial, bool dualix, bool kanalB, bool verdoppelt,
                        bool kanalX);

// A raw reading of the sensor views with its range code in the last digit.
QString Format_Rohwert(const QVariant &value, bool runden);
// A micro-volt value: "Over " beyond 99999, else the value and a blank.
QString Format_Mikrovolt(const QVariant &value);

// The display text of column `col` of a column with the number format
// "FormatText Event"; `value` is the cell's value (bound or unbound).
QString Grid_FormatText(const CellKontext &k, const RowRef &row, int col, const QVariant &value);
// The colours and picture of a cell of a fetch-style column.
CellStyle Grid_FetchCellStyle(const CellKontext &k, const RowRef &row, int col);
// The tip of a cell; empty: none.
QString Grid_FetchCellTips(const CellKontext &k, const RowRef &row, int col);
// The value of unbound column `col`; `value` is what the table holds (kept
// for a column without a rule).
QVariant Grid_UnboundColumnFetch(const CellKontext &k, const RowRef &row, int col,
                                 const QVariant &value = QVariant());

// The day a statistics row is stored under: "yyyy-MM-dd 00:00:00".
QString statistikTag(const QDate &tag);
// Reads a stored date or date and time (ISO text, anything after the seconds
// left out, or a date value) by its digits; invalid when it is none.
DbZeit leseDatumZeit(const QVariant &v);

}  // namespace views
