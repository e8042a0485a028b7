// The serial range key of the sensor tree's root and group nodes, the
// headings over a range and the value colours of the raw-value view.
#include <QRegularExpression>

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

ViewDef sensorZeilenFrame(int gridTyp, const QString &tabelle) {
    ViewDef v = viewFrame(gridTyp);
    v.bGrafikMoeglich = false;
    Permissions &p = v.permissions;
    p.allowDelete = p.allowRowSelect = true;
    p.delErlaubt = true;
    v.alignment = Rechts;
    v.deleteTarget = {tabelle, QStringLiteral("ID")};
    v.tabStripVisible = true;
    return v;
}

void bereichZeilen(ViewDef &v, const QString &tabelle, const QString &felder, const QString &key,
                   const SerienBereich &b) {
    const QString join = QStringLiteral("Sensoren.ID = %1.Sensor_ID ").arg(tabelle);
    const QString ordnung =
        QStringLiteral("ORDER BY %1.Datum DESC, Sensoren.Serial ASC").arg(tabelle);
    if (key == kSensorWurzel) {
        v.sql.text = felder + QStringLiteral("FROM %1 CROSS JOIN Sensoren ON ").arg(tabelle) +
                     join + ordnung;
        return;
    }
    v.sql.text = felder + QStringLiteral("FROM Sensoren INNER JOIN %1 ON ").arg(tabelle) + join +
                 QStringLiteral("WHERE Sensoren.Serial >= :von AND Sensoren.Serial <= :bis ") +
                 ordnung;
    v.sql.values = {BoundValue::fixed(QStringLiteral("von"), b.von),
                    BoundValue::fixed(QStringLiteral("bis"), b.bis)};
}

ColumnDef serialSpalte() {
    ColumnDef c = column(QStringLiteral("Serial"), QStringLiteral("Sensor"), 45, Zentriert);
    c.numberFormat = QStringLiteral("0000");
    return c;
}

}  // namespace views
