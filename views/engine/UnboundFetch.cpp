// Values of the columns without a data field: the clock mode of the row's
// sensor on the row's day, the sensor of a point, the point counts of an
// object, the description and symbol of a type, the battery consumption, the
// confirmation of the last programming and the state of a watchdog point.

#include "calibration/Kalibrierung.h"
#include "decoding/LKS.h"
#include "sitedb/Lookups.h"
#include "sitedb/Typen.h"
#include "views/engine/CellRules.h"
#include "views/engine/CellWerte.h"
#include "views/engine/ViewBuilders.h"

namespace views {

using namespace zelle;

namespace {

QVariant feld(const RowRef &row, const char *name) {
    return row.field(QLatin1String(name));
}

// A: the clock mode of the row's sensor in its statistics row of the row's
// day (at midnight): the field TaktModus when the view's query reads it with
// its rows (Null without statistics), else asked per sensor and day.
QVariant taktModus(const CellKontext &k, const RowRef &row) {
    if (!row.hasField(QStringLiteral("VL_ID")))
        return 0;
    if (row.hasField(QStringLiteral("TaktModus"))) {
        const QVariant m = feld(row, "TaktModus");
        return m.isNull() ? QVariant(0) : QVariant(text(m));
    }
    const qint32 sensor = ganz(feld(row, "VL_ID"));
    if (sensor == 0 || !k.taktModus)
        return 0;
    const QDate tag = leseDatumZeit(feld(row, "Datum")).datum;
    if (!tag.isValid())
        return 0;
    const QVariant m = k.taktModus(sensor, tag);
    return m.isValid() ? QVariant(text(m)) : QVariant(0);
}

// B: the sensor of the row's point in the object's point-sensor table.
QVariant punktSensor(const RowRef &row) {
    const qint32 p = ganz(feld(row, "ID"));
    const auto &tabelle = mpSensorTabelle().lMPSensor;
    int i = 1;
    while (i < kMPSensorZeilen - 1 && tabelle[i][0] != p && tabelle[i][0] != 0)
        ++i;
    return tabelle[i][0] == p ? QVariant(tabelle[i][1]) : QVariant(QString());
}

// C: the point counts of the row's object.
QVariant objektZahl(const ViewState &st, const RowRef &row, int col) {
    const auto z = ViewBuilders::area().SO_Zaehler(ganz(feld(row, "ID")));
    if (!z)
        return QStringLiteral("0");
    if (st.is(col, Role::AnzahlMP))
        return z->anzahlMP;
    if (st.is(col, Role::AnzahlLA))
        return z->anzahlLA;
    return z->anzahlDFU;
}

// D: the description or the symbol key of the row's standard type code.
QVariant typSpalte(const ViewState &st, const RowRef &row, int col) {
    const QString c = text(feld(row, "Standard"));
    int i = 1;
    while (Typen.TypTabelle[i][1] != c && i < kTypZeilen - 1)
        ++i;
    if (Typen.TypTabelle[i][1] != c)
        return QString();
    if (!st.is(col, Role::Symbol))
        return Typen.TypTabelle[i][2];
    static const char *const schluessel[][2] = {
        {"LA", "RA"},   {"LAF", "LAF"}, {"LAS", "LAS"}, {"LAG", "LAG"}, {"LAD", "LAD"},
        {"LAA", "LAA"}, {"LAP", "LAP"}, {"RA", "RA"},   {"M", "M"},     {"B", "M"}};
    for (const auto &s : schluessel)
        if (c == QLatin1String(s[0]))
            return QString::fromLatin1(s[1]);
    return QString();
}

// E: the battery consumption in mAh with a blank.
QVariant verbrauch(const RowRef &row) {
    bool ok = false;
    const qint32 v = Berechne_Verbrauch(ganz(feld(row, "PWR_Base")), ganz(feld(row, "PWR_Funk")),
                                        ganz(feld(row, "PWR_Mess")), &ok);
    if (!ok)
        return QStringLiteral("0");
    if (v >= 0)
        return QString::number(v) + QLatin1Char(' ');
    return v;
}

// F: the last programming date, or its confirmation by the hour it holds.
QVariant programmiert(const RowRef &row) {
    const QString t = text(feld(row, "PgmDatum"));
    if (t.isEmpty())
        return t;
    const DbZeit d = leseDatumZeit(feld(row, "PgmDatum"));
    if (!d.isValid())
        return t;
    if (d.zeit.hour() == 1)
        return QStringLiteral("0");
    if (d.zeit.hour() == 2)
        return QStringLiteral("-1");
    return t;
}

// G: the state of the watched point after the last analysis.
QVariant watchdog(const RowRef &row) {
    const qint32 w = ganz(feld(row, "MPWATCH_ID"));
    const auto &punkte = lksZustand().LKS_Watchpunkte;
    for (int i = 0; i < kLKSWatchpunkteZeilen; ++i) {
        if (punkte[i][0] == -1)
            break;
        if (punkte[i][0] == w) {
            if (punkte[i][1] == 1)
                return QStringLiteral("FEHLER");
            if (punkte[i][1] == 0)
                return QStringLiteral("OK");
            break;
        }
    }
    return QStringLiteral("?");
}

}  // namespace

QString statistikTag(const QDate &tag) {
    return tag.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}


DbZeit leseDatumZeit(const QVariant &v) {
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return leseDbZeit(v);
    QString s = text(v).trimmed().left(19);
    if (s.size() == 19 && s.at(10) == QLatin1Char('T'))
        s[10] = QLatin1Char(' ');
    DbZeit z;
    if (!Lies_Zeitstempel(s, &z.datum, &z.zeit))
        return DbZeit();
    return z;
}

QVariant Grid_UnboundColumnFetch(const CellKontext &k, const RowRef &row, int col,
                                 const QVariant &value) {
    const ViewState &st = k.st;
    const int t = st.GridTyp;
    if ((t == 15 || t == 16) && st.is(col, Role::Takt))
        return taktModus(k, row);
    if ((t == 5 || t == 7) && st.is(col, Role::Sym))
        return punktSensor(row);
    const bool bereich = st.GridModus == 0;
    if (t == 1 && bereich &&
        (st.is(col, Role::AnzahlMP) || st.is(col, Role::AnzahlLA) || st.is(col, Role::AnzahlDFU)))
        return objektZahl(st, row, col);
    if (t == 2 && bereich && (st.is(col, Role::Beschreibung) || st.is(col, Role::Symbol)))
        return typSpalte(st, row, col);
    if ((t == 11 || t == 20) && st.is(col, Role::Verbrauch))
        return verbrauch(row);
    // The sensor programming view's columns after the confirmation picture
    // only take up the free width.
    if (t == 13 && st.role(Role::PgmDatum) != kNoColumn && col > st.role(Role::PgmDatum) + 1)
        return value;
    // The object programming view shows the confirmation only in the column
    // after the date; its filler at the end stays empty.
    const int datum = st.role(Role::PgmDatum);
    if (t == 6 && bereich && (datum < 0 || col != datum + 1))
        return value;
    if (t == 6 || t == 13 || t == 17)
        return programmiert(row);
    if (t == 9 && st.is(col, Role::Watchdog))
        return watchdog(row);
    return value;
}

}  // namespace views
