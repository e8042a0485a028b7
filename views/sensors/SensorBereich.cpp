// The serial range key of the sensor tree's root and group nodes, the
// headings over a range and the value colours of the raw-value view.
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/ViewFrame.h"
#include "views/sensors/SensorViews.h"

Q_LOGGING_CATEGORY(lcSensorViews, "corvane.views.sensors.tree")

namespace views {

std::optional<SerienBereich> leseSerienBereich(const QString &key) {
    static const QRegularExpression form(QStringLiteral("^S([0-9]+)_([0-9]+)$"));
    const QRegularExpressionMatch m = form.match(key);
    bool vonOk = false;
    bool bisOk = false;
    SerienBereich b;
    if (m.hasMatch()) {
        b.von = m.captured(1).toInt(&vonOk);
        b.bis = m.captured(2).toInt(&bisOk);
    }
    if (!vonOk || !bisOk) {
        qCCritical(lcSensorViews) << "serial range key not understood:" << key;
        return std::nullopt;
    }
    return b;
}

QString bereichTitel(const QString &vorsatz, const std::optional<SerienBereich> &b) {
    if (!b)
        return vorsatz;
    const auto vier = [](qint32 n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
    return vorsatz + vier(b->von) + QStringLiteral(" - ") + vier(b->bis);
}

WertFarben wertFarben() {
    if (!ViewBuilders::options().bOptWertfarbe)
        return {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)};
    return {QColor(0, 0, 192), QColor(192, 0, 0), QColor(0, 128, 0)};
}

namespace {

ViewDef zeilenFrame(const SensorZeilenAnsicht &a) {
    ViewDef v = viewFrame(a.gridTyp);
    v.bGrafikMoeglich = false;
    Permissions &p = v.permissions;
    p.allowDelete = p.allowRowSelect = true;
    p.delErlaubt = true;
    v.alignment = Rechts;
    v.deleteTarget = {a.tabelle, QStringLiteral("ID")};
    v.tabStripVisible = true;
    return v;
}

}  // namespace

std::optional<std::vector<qint32>> sensorenImBereich(const SerienBereich &b) {
    // Another program's lock is not waited for: the range's own query
    // serves where the sensors cannot be read.
    const DbOhneWarten sofort(dbMain());
    QSqlQuery q(dbMain());
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT ID FROM Sensoren WHERE Serial >= ? AND Serial <= ? "
                                      "ORDER BY Serial"),
                       {b.von, b.bis})) {
        qCWarning(lcSensorViews) << "sensors of the range not read:" << q.lastError().text();
        return std::nullopt;
    }
    std::vector<qint32> ids;
    while (q.next())
        ids.push_back(q.value(0).toInt());
    return ids;
}

QString bereichsSql(const SensorZeilenAnsicht &a, bool wurzel, bool datumIndex) {
    const QString t = a.tabelle;
    QString sql = QStringLiteral("SELECT Sensoren.Serial, ") + a.felder;
    if (datumIndex)
        sql += QStringLiteral("FROM %1 CROSS JOIN Sensoren ON ").arg(t);
    else
        sql += QStringLiteral("FROM Sensoren INNER JOIN %1 ON ").arg(t);
    sql += QStringLiteral("Sensoren.ID = %1.Sensor_ID ").arg(t);
    if (!wurzel)
        sql += QStringLiteral("WHERE Sensoren.Serial >= :von AND Sensoren.Serial <= :bis ");
    return sql + QStringLiteral("ORDER BY %1.Datum DESC, Sensoren.Serial ASC").arg(t);
}

SqlDef bereichsSqlJeSensor(const SensorZeilenAnsicht &a, const SerienBereich &b,
                           const std::vector<qint32> &ids) {
    const QString t = a.tabelle;
    const QString kopf = QStringLiteral("SELECT Sensoren.Serial, ") + a.felder;
    const QString imBereich =
        QStringLiteral("Sensoren.Serial >= :von AND Sensoren.Serial <= :bis");
    SqlDef sql;
    sql.values = serienGrenzen(b);
    QStringList teile;
    QStringList namen;
    for (size_t i = 0; i < ids.size(); ++i) {
        const QString name = QStringLiteral("s%1").arg(i);
        sql.values.push_back(BoundValue::fixed(name, ids[i]));
        namen << QLatin1Char(':') + name;
        // Led by the sensor's (Sensor_ID, Datum) index: newest first
        // without sorting its rows.
        teile << kopf +
                     QStringLiteral("FROM %1 CROSS JOIN Sensoren ON Sensoren.ID = %1.Sensor_ID "
                                    "WHERE %1.Sensor_ID = :%2 AND ")
                         .arg(t, name) +
                     imBereich;
    }
    // Sensors that came into the range after the view was built: none,
    // unless the view is refreshed after new ones were stored.
    teile << kopf +
                 QStringLiteral("FROM Sensoren INNER JOIN %1 ON Sensoren.ID = %1.Sensor_ID WHERE ")
                     .arg(t) +
                 imBereich +
                 (namen.isEmpty() ? QString()
                                  : QStringLiteral(" AND Sensoren.ID NOT IN (%1)")
                                        .arg(namen.join(QStringLiteral(", "))));
    sql.text = teile.join(QStringLiteral(" UNION ALL ")) +
               QStringLiteral(" ORDER BY Datum DESC, Serial ASC");
    return sql;
}

ViewDef bereichsAnsicht(const SensorZeilenAnsicht &a, const QString &key) {
    const std::optional<SerienBereich> b = leseSerienBereich(key);
    ViewDef v = zeilenFrame(a);
    headingOnly(v.header, bereichTitel(a.titel, b), 340);
    v.addColumn(serialSpalte(), a.serialRolle);
    a.spalten(v);
    if (!b)
        return v;
    // The root takes every serial, walked along the table's Datum index. A
    // group is read per sensor, each through its own index, and merged:
    // its first screen costs a few rows per sensor however its rows lie in
    // the table. A range of very many sensors walks the Datum index like
    // the root, where they are most of the rows.
    if (key == kAlleSensoren) {
        v.sql.text = bereichsSql(a, true, true);
        return v;
    }
    const std::optional<std::vector<qint32>> ids = sensorenImBereich(*b);
    if (ids && static_cast<int>(ids->size()) <= kJeSensorGrenze) {
        v.sql = bereichsSqlJeSensor(a, *b, *ids);
        return v;
    }
    v.sql.text = bereichsSql(a, false, true);
    v.sql.values = serienGrenzen(*b);
    return v;
}

ViewDef sensorAnsicht(const SensorZeilenAnsicht &a, qint32 sensorId) {
    Selection sel = auswahl();
    sel.SensorID = sensorId;
    ViewDef v = zeilenFrame(a);
    v.gridModus = 3;
    v.bDruckTabelle = true;
    v.callMenuRefresh = true;
    Grid_SetInfoSensor(v.header, sel);
    a.spalten(v);
    v.sql.text = QStringLiteral("SELECT %2FROM %1 WHERE %1.Sensor_ID = :id "
                                "ORDER BY %1.Datum DESC")
                     .arg(a.tabelle, a.felder);
    v.sql.values = {BoundValue::fixed(QStringLiteral("id"), sensorId)};
    zeigeSensorOrt(v.header, sel);
    v.auswahl = sel;
    return v;
}

ViewDef sensorListe(int gridTyp, const QString &titel, const std::optional<SerienBereich> &b) {
    ViewDef v = viewFrame(gridTyp);
    v.bGrafikMoeglich = false;
    v.tabStripVisible = true;
    headingOnly(v.header, bereichTitel(titel, b), 340);
    return v;
}

std::vector<BoundValue> serienGrenzen(const SerienBereich &b) {
    return {BoundValue::fixed(QStringLiteral("von"), b.von),
            BoundValue::fixed(QStringLiteral("bis"), b.bis)};
}

ColumnDef serialSpalte() {
    ColumnDef c = column(QStringLiteral("Serial"), QStringLiteral("Sensor"), 45, Zentriert);
    c.numberFormat = QStringLiteral("0000");
    return c;
}

}  // namespace views
