#include "views/engine/SensorList.h"

#include <QSqlQuery>

#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Utils.h"

namespace views {

namespace {

bool gesetzt(const QVariant &v) {
    return !v.isNull() && v.toInt() != 0;
}

// Assignments of one sensor, by kind.
struct Belegung {
    bool dxbAus = false;
    bool dxbEin = false;
    bool vdxAus = false;
    bool vdxEin = false;
};

struct ZuordnungZeile {
    qint64 serial = 0;
    bool serialNull = true;
    bool vdx = false;
    bool dxb = false;
};

std::vector<ZuordnungZeile> zuordnungen(QSqlDatabase db) {
    std::vector<ZuordnungZeile> z;
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Sensoren.Serial, Sensoren.ID, MP_DFU.MP_ID, "
                                         "Sensoren.DX, Sensoren.VD, MP_DFU.VD_X, MP_DFU.DX_B, "
                                         "MP_DFU.VL_ID FROM Sensoren INNER JOIN MP_DFU ON "
                                         "Sensoren.ID = MP_DFU.VL_ID ORDER BY Sensoren.Serial")))
        return z;
    while (q.next())
        z.push_back({q.value(0).toLongLong(), q.value(0).isNull(), gesetzt(q.value(5)),
                     gesetzt(q.value(6))});
    return z;
}

}  // namespace

QString sensorListSerial(const QVariant &serial) {
    return Sensor_Text(NullToStr(serial).toString());
}

ValueList sensorListe(QSqlDatabase db, bool nurFreie) {
    ValueList liste;
    liste.translate = true;
    liste.dropDown = true;
    liste.maxVisible = 10;
    liste.items.push_back({QString(), QString(), QString()});
    const std::vector<ZuordnungZeile> belegt =
        nurFreie ? zuordnungen(db) : std::vector<ZuordnungZeile>();
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Sensoren.Serial, Sensoren.ID, "
                                         "Sensoren.Kommentar, Sensoren.NetzSoll, Sensoren.Netz, "
                                         "Sensoren.DX, Sensoren.VD, MP_DFU.VD_X, MP_DFU.DX_B "
                                         "FROM Sensoren LEFT JOIN MP_DFU ON Sensoren.ID = "
                                         "MP_DFU.VL_ID ORDER BY Sensoren.Serial")))
        return liste;
    while (q.next()) {
        const QString text = sensorListSerial(q.value(0));
        const QVariant id = q.value(1);
        Belegung b;
        if (nurFreie) {
            bool zahl = false;
            const qint64 serial = text.trimmed().toLongLong(&zahl);
            for (const ZuordnungZeile &z : belegt) {
                if (!zahl || z.serialNull || z.serial != serial)
                    continue;
                (z.dxb ? b.dxbEin : b.dxbAus) = true;
                (z.vdx ? b.vdxEin : b.vdxAus) = true;
            }
        }
        auto add = [&](const QString &suffix, bool weg) {
            if (!weg)
                liste.items.push_back({id, text + suffix, QString()});
        };
        if (gesetzt(q.value(5))) {
            add(QStringLiteral("A"), b.dxbAus);
            add(QStringLiteral("B"), b.dxbEin);
        } else if (gesetzt(q.value(6))) {
            add(QStringLiteral("N"), b.vdxAus);
            add(QStringLiteral("X"), b.vdxEin);
        } else {
            add(QString(), b.dxbAus);
        }
    }
    return liste;
}

void Grid_FillSensorList(ColumnDef &col, bool nurFreie) {
    col.values = sensorListe(dbMain(), nurFreie);
}

}  // namespace views
