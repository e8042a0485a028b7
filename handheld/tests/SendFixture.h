#pragma once
// A small site for the send lists and the transfers: objects with a handheld
// file name, points, sensor assignments and series with values.
#include <QString>
#include <QVariantMap>

#include "testsupport/FixtureDb.h"

namespace handheld_test {

struct Site {
    FixtureDb db;
    int nextSerial = 1000;

    qint32 area(const QString &name) { return db.addBereich(name); }
    // An object with `file` as its handheld file name (a Null one for a
    // null text).
    qint32 object(qint32 area, const QString &name, const QString &file) {
        QVariantMap v{{QStringLiteral("E_ID"), area},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("Skrit"), 850.0},
                      {QStringLiteral("SortCrit"), 0}};
        if (!file.isNull())
            v.insert(QStringLiteral("KartexFile"), file);
        return db.insert(QStringLiteral("Schutzobjekte"), v);
    }
    // A point with `sensors` sensor assignments and an optional priority.
    qint32 point(qint32 object, const QString &nummer, int sensors = 0, int priority = -1) {
        QVariantMap v{{QStringLiteral("SO_ID"), object},
                      {QStringLiteral("Nummer"), nummer},
                      {QStringLiteral("Typ"), QStringLiteral("P")},
                      {QStringLiteral("Meter"), 0.0}};
        if (priority >= 0)
            v.insert(QStringLiteral("Priority"), priority);
        const qint32 p = db.insert(QStringLiteral("Messpunkte"), v);
        for (int i = 0; i < sensors; ++i)
            db.addZuordnung(db.addSensor(nextSerial++), p);
        return p;
    }
    qint32 series(const QString &title, const QString &datum) {
        return db.insert(QStringLiteral("Messreihen"),
                         {{QStringLiteral("Titel"), title}, {QStringLiteral("Datum"), datum}});
    }
    // A value of series `series` at point `point`.
    qint32 value(qint32 series, qint32 point, double kan1E, const QString &datum) {
        return db.insert(QStringLiteral("MP_MW"), {{QStringLiteral("MP_ID"), point},
                                                   {QStringLiteral("MessreiheID"), series},
                                                   {QStringLiteral("Datum"), datum},
                                                   {QStringLiteral("Messtyp"), 1},
                                                   {QStringLiteral("Kan1E"), kan1E}});
    }
};

}  // namespace handheld_test
