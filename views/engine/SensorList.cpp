#include "views/engine/SensorList.h"

#include <QHash>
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

// The kinds of assignment of every serial that has one, from the list of
// assignments (a sensor without serial matches none), so that each sensor of
// the list is looked up once instead of going through every assignment.
QHash<qint64, Belegung> zuordnungen(QSqlDatabase db) {
    QHash<qint64, Belegung> z;
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Sensoren.Serial, Sensoren.ID, MP_DFU.MP_ID, "
                                         "Sensoren.DX, Sensoren.VD, MP_DFU.VD_X, MP_DFU.DX_B, "
                                         "MP_DFU.VL_ID FROM Sensoren INNER JOIN MP_DFU ON "
                                         "Sensoren.ID = MP_DFU.VL_ID ORDER BY Sensoren.Serial")))
        return z;
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        Belegung &b = z[q.value(0).toLongLong()];
        (gesetzt(q.value(6)) ? b.dxbEin : b.dxbAus) = true;
        (gesetzt(q.value(5)) ? b.vdxEin : b.vdxAus) = true;
    }
    return z;
}

// The list's settings with the empty entry (no sensor).
ValueList listenkopf() {
    ValueList liste;
    liste.translate = true;
    liste.dropDown = true;
    liste.maxVisible = 10;
    liste.items.push_back({QString(), QString(), QString()});
    return liste;
}

}  // namespace

QString sensorListSerial(const QVariant &serial) {
    return Sensor_Text(NullToStr(serial).toString());
}

ValueList sensorListe(QSqlDatabase db, bool nurFreie) {
    ValueList liste = listenkopf();
    const QHash<qint64, Belegung> belegt = nurFreie ? zuordnungen(db) : QHash<qint64, Belegung>();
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
            if (zahl)
                b = belegt.value(serial);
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

ValueList sensorListeBeiBedarf(QSqlDatabase db) {
    ValueList liste = listenkopf();
    // The connection is named, not held: a list still shown never keeps it
    // from being closed and removed; one gone by then gives no entries.
    liste.spaeter = std::make_shared<SpaeteEintraege>([name = db.connectionName()] {
        const QSqlDatabase verbindung = QSqlDatabase::database(name, false);
        if (!verbindung.isOpen())
            return std::vector<ValueItem>();
        // All but the empty entry, which the list holds already.
        std::vector<ValueItem> eintraege = sensorListe(verbindung, false).items;
        eintraege.erase(eintraege.begin());
        return eintraege;
    });
    return liste;
}

void Grid_FillSensorList(ColumnDef &col, bool nurFreie) {
    col.values = nurFreie ? sensorListe(dbMain(), true) : sensorListeBeiBedarf(dbMain());
}

}  // namespace views
