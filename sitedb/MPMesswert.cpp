#include "sitedb/MPMesswert.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <optional>
#include <utility>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Utils.h"

namespace {

using Wert = std::optional<double>;

// A correction value of MP_DFU in single precision; Null reads as 0.
float korrektur(const QVariant &v) {
    return v.isNull() ? 0.0f : float(v.toDouble());
}

// A value of the reading; Null stays Null.
Wert messwert(const QVariant &v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// value x factor + constant; Null when the value is Null.
Wert linear(const Wert &v, float faktor, float konstante) {
    if (!v)
        return std::nullopt;
    return *v * double(faktor) + double(konstante);
}

QVariant alsFeld(const Wert &v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

struct Kanal {
    Wert ein, aus, ac;
};

// One potential channel from its source values, or empty when switched off.
Kanal kanal(const Wert &ein, const Wert &aus, const Wert &ac, float faktor, float konstante) {
    Kanal k;
    if (faktor == 0.0f)
        return k;
    k.ein = linear(ein, faktor, konstante);
    k.aus = linear(aus, faktor, konstante);
    k.ac = linear(ac, std::fabs(faktor), 0.0f);
    return k;
}

}  // namespace

bool Speichere_MPMesswert(qint32 sensorId, qint32 mwIndex, const QDateTime &datum, qint16 messtyp,
                          bool kanalB, bool kanalX) {
    // The assignment.
    QSqlQuery zu(dbMain());
    QString wo;
    if (kanalB)
        wo = QStringLiteral("DX_B <> 0");
    else
        wo = kanalX ? QStringLiteral("DX_B = 0 AND VD_X <> 0")
                    : QStringLiteral("DX_B = 0 AND VD_X = 0");
    zu.prepare(
        QStringLiteral("SELECT MP_ID, Kan1F, Kan2F, MikF, Kan1K, Kan2K, MikK, DX_B FROM MP_DFU "
                       "WHERE VL_ID = ? AND ") +
        wo);
    zu.addBindValue(sensorId);
    if (!zu.exec())
        return false;
    if (!zu.next())
        return true;
    const qint32 mpId = zu.value(0).toInt();
    const float kan1F = korrektur(zu.value(1));
    const float kan2F = korrektur(zu.value(2));
    const float mikF = korrektur(zu.value(3));
    const float kan1K = korrektur(zu.value(4));
    const float kan2K = korrektur(zu.value(5));
    const float mikK = korrektur(zu.value(6));

    // The point.
    QSqlQuery mp(dbMain());
    mp.prepare(QStringLiteral("SELECT RRohr, Ort, Kommentar FROM Messpunkte WHERE ID = ?"));
    mp.addBindValue(mpId);
    if (!mp.exec())
        return false;
    if (!mp.next())
        return true;
    const Wert rRohr = messwert(mp.value(0));
    bool tausche = false;
    if (KundenProfil == QLatin1String("OSTVALDA")) {
        const QString wort = QStringLiteral("SELVARO");
        tausche = NullToStr(mp.value(1)).toString().toUpper().contains(wort) ||
                  NullToStr(mp.value(2)).toString().toUpper().contains(wort);
    }

    // The reading (the last one stored when there are several).
    QSqlQuery mw(dbMain());
    mw.prepare(QStringLiteral(
        "SELECT DC1E, DC1A, DC2E, DC2A, AC1, AC2, MikE, MikA FROM SensorMW "
        "WHERE Sensor_ID = ? AND MWIndex = ? AND Datum = ? ORDER BY ID DESC LIMIT 1"));
    mw.addBindValue(sensorId);
    mw.addBindValue(mwIndex);
    mw.addBindValue(datum.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!mw.exec())
        return false;
    if (!mw.next())
        return true;
    const Wert dc1E = messwert(mw.value(0)), dc1A = messwert(mw.value(1));
    const Wert dc2E = messwert(mw.value(2)), dc2A = messwert(mw.value(3));
    const Wert ac1 = messwert(mw.value(4)), ac2 = messwert(mw.value(5));
    const Wert mikE = messwert(mw.value(6)), mikA = messwert(mw.value(7));

    const float f1 = kan1F / 100000.0f;
    const float f2 = kan2F / 100000.0f;
    Kanal k1 = kanalX ? kanal(dc2E, dc2A, ac2, f1, kan1K) : kanal(dc1E, dc1A, ac1, f1, kan1K);
    Kanal k2 = kanalX ? kanal(dc1E, dc1A, ac1, f2, kan2K) : kanal(dc2E, dc2A, ac2, f2, kan2K);

    Wert mikEOut, mikAOut, stromE, stromA;
    if (mikF != 0.0f) {
        const Wert m1 = linear(mikE, mikF, mikK);
        const Wert m2 = linear(mikA, mikF, mikK);
        if (rRohr) {
            mikEOut = m1;
            mikAOut = m2;
            const double r = *rRohr;
            if (r != 0.0) {
                if (m1)
                    stromE = (*m1 / 1000.0) / (r / 1000.0);
                if (m2)
                    stromA = (*m2 / 1000.0) / (r / 1000.0);
            }
        } else {
            stromE = m1;
            stromA = m2;
        }
    }

    if (tausche)
        std::swap(k1, k2);

    QSqlQuery ins(dbMain());
    ins.prepare(QStringLiteral(
        "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, Kan1AC, "
        "Kan2AC, MikE, MikA, StromE, StromA, RRohr) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    ins.addBindValue(mpId);
    ins.addBindValue(datum.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ins.addBindValue(messtyp);
    ins.addBindValue(alsFeld(k1.ein));
    ins.addBindValue(alsFeld(k1.aus));
    ins.addBindValue(alsFeld(k2.ein));
    ins.addBindValue(alsFeld(k2.aus));
    ins.addBindValue(alsFeld(k1.ac));
    ins.addBindValue(alsFeld(k2.ac));
    ins.addBindValue(alsFeld(mikEOut));
    ins.addBindValue(alsFeld(mikAOut));
    ins.addBindValue(alsFeld(stromE));
    ins.addBindValue(alsFeld(stromA));
    ins.addBindValue(alsFeld(rRohr));
    return ins.exec();
}
