#pragma once
// The main window over a fixture database with the real sensor builders
// installed, and a sensor set with readings and status rows: serials 7, 150,
// 199, 200, 19950, 25000 and 31500, each with a reading and a status row on
// a day of its own, and 150 and 199 with one more at the same time.
#include <map>

#include "AreaFixture.h"
#include "views/sensors/SensorBuilders.h"

struct SensorFixture : AreaFixture {
    views::SensorBuilders sensor;
    views::InstalledBuilders installedSensor{nullptr, &sensor};
    std::map<qint32, qint32> ids;  // serial -> Sensoren.ID

    static constexpr qint32 kSerials[] = {7, 150, 199, 200, 19950, 25000, 31500};
    static inline const QString kGleicheZeit = QStringLiteral("2026-06-01 12:00:00");

    qint32 reading(qint32 id, const QString &datum, double dc1e = -1.0) {
        return db.insert("SensorMW", {{"Sensor_ID", id},
                                      {"Datum", datum},
                                      {"DC1E", dc1e},
                                      {"MikE", 500},
                                      {"MikA", 200},
                                      {"Modus", 0},
                                      {"Netz", 0}});
    }
    qint32 status(qint32 id, const QString &datum) {
        return db.insert("SensorStat", {{"Sensor_ID", id},
                                        {"Datum", datum},
                                        {"Funk_KO", 15},
                                        {"Funk_OK", 15},
                                        {"Batterie", 7200},
                                        {"Netz", 0}});
    }
    void sensorenAnlegen() {
        int tag = 1;
        for (qint32 s : kSerials) {
            ids[s] = addSensor(s);
            const QString d = QStringLiteral("2026-05-%1 10:00:00").arg(tag++, 2, 10, QChar('0'));
            reading(ids[s], d);
            status(ids[s], d);
        }
        // Inserted in falling serial order, listed in rising one.
        for (qint32 s : {199, 150}) {
            reading(ids[s], kGleicheZeit);
            status(ids[s], kGleicheZeit);
        }
    }
    QString heading() { return w.lblGrid(0)->text(); }
};
