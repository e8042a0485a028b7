#include "sitedb/MPMesswert.h"

#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <utility>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Utils.h"

namespace {

using Wert = std::optional<double>;

// A correction value of MP_DFU in single precision; Null reads as 0.
float korrektur(sqlite3_stmt *s, int spalte) {
    return sqlite3_column_type(s, spalte) == SQLITE_NULL ? 0.0f
                                                         : float(sqlite3_column_double(s, spalte));
}

// A value of the reading; Null stays Null.
Wert messwert(const QVariant &v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

Wert messwert(sqlite3_stmt *s, int spalte) {
    if (sqlite3_column_type(s, spalte) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(s, spalte);
}

// value x factor + constant; Null when the value is Null.
Wert linear(const Wert &v, float faktor, float konstante) {
    if (!v)
        return std::nullopt;
    return *v * double(faktor) + double(konstante);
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

// The correction of a sensor's assignment to its point.
struct Zuordnung {
    qint32 mpId = 0;
    float kan1F = 0, kan2F = 0, mikF = 0;
    float kan1K = 0, kan2K = 0, mikK = 0;
};

struct Punkt {
    Wert rRohr;
    bool tausche = false;  // the two potential channels change places
};

// The assignment of the sensor's channel and its point, read together.
// False when the query failed; `gefunden` says whether there are both.
bool leseZuordnung(qint32 sensorId, bool kanalB, bool kanalX, Zuordnung &z, Punkt &p,
                   bool &gefunden) {
    QString wo;
    if (kanalB)
        wo = QStringLiteral("MP_DFU.DX_B <> 0");
    else
        wo = kanalX ? QStringLiteral("MP_DFU.DX_B = 0 AND MP_DFU.VD_X <> 0")
                    : QStringLiteral("MP_DFU.DX_B = 0 AND MP_DFU.VD_X = 0");
    GemerkteAnweisung q(
        dbMain(),
        QStringLiteral("SELECT MP_DFU.MP_ID, MP_DFU.Kan1F, MP_DFU.Kan2F, MP_DFU.MikF, "
                       "MP_DFU.Kan1K, MP_DFU.Kan2K, MP_DFU.MikK, Messpunkte.ID, "
                       "Messpunkte.RRohr, Messpunkte.Ort, Messpunkte.Kommentar FROM MP_DFU "
                       "LEFT JOIN Messpunkte ON Messpunkte.ID = MP_DFU.MP_ID "
                       "WHERE MP_DFU.VL_ID = ? AND ") +
            wo);
    // The first assignment counts, with or without its point.
    gefunden = false;
    return q.laufe({sensorId}, [&](sqlite3_stmt *s) {
        gefunden = sqlite3_column_type(s, 7) != SQLITE_NULL;
        if (!gefunden)
            return false;
        z = {sqlite3_column_int(s, 0), korrektur(s, 1), korrektur(s, 2), korrektur(s, 3),
             korrektur(s, 4),          korrektur(s, 5), korrektur(s, 6)};
        p.rRohr = messwert(s, 8);
        if (Programm.KundenProfil == QLatin1String("OSTVALDA")) {
            const QString wort = QStringLiteral("SELVARO");
            p.tausche = SqlSpaltenText(s, 9).toUpper().contains(wort) ||
                        SqlSpaltenText(s, 10).toUpper().contains(wort);
        }
        return false;
    });
}

// The sensor's reading: DC1E, DC1A, DC2E, DC2A, AC1, AC2, MikE, MikA.
struct Messung {
    Wert w[8];
};

// The reading (the last one stored when there are several).
bool leseMessung(qint32 sensorId, qint32 mwIndex, const QDateTime &datum, Messung &m,
                 bool &gefunden) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(
            q,
            QStringLiteral(
                "SELECT DC1E, DC1A, DC2E, DC2A, AC1, AC2, MikE, MikA FROM SensorMW "
                "WHERE Sensor_ID = ? AND MWIndex = ? AND Datum = ? ORDER BY ID DESC LIMIT 1"),
            {sensorId, mwIndex, datum.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}))
        return false;
    gefunden = q.next();
    for (int i = 0; gefunden && i < 8; ++i)
        m.w[i] = messwert(q.value(i));
    return true;
}

// The point value: both potential channels, micro values and currents.
struct Punktwert {
    Kanal k1, k2;
    Wert mikE, mikA, stromE, stromA;
};

Punktwert berechne(const Zuordnung &z, const Punkt &p, const Messung &m, bool kanalX) {
    const Wert &dc1E = m.w[0], &dc1A = m.w[1], &dc2E = m.w[2], &dc2A = m.w[3];
    const Wert &ac1 = m.w[4], &ac2 = m.w[5], &mikE = m.w[6], &mikA = m.w[7];
    Punktwert r;
    const float f1 = z.kan1F / 100000.0f;
    const float f2 = z.kan2F / 100000.0f;
    r.k1 = kanalX ? kanal(dc2E, dc2A, ac2, f1, z.kan1K) : kanal(dc1E, dc1A, ac1, f1, z.kan1K);
    r.k2 = kanalX ? kanal(dc1E, dc1A, ac1, f2, z.kan2K) : kanal(dc2E, dc2A, ac2, f2, z.kan2K);

    if (z.mikF != 0.0f) {
        const Wert m1 = linear(mikE, z.mikF, z.mikK);
        const Wert m2 = linear(mikA, z.mikF, z.mikK);
        if (p.rRohr) {
            r.mikE = m1;
            r.mikA = m2;
            const double rr = *p.rRohr;
            if (rr != 0.0) {
                if (m1)
                    r.stromE = (*m1 / 1000.0) / (rr / 1000.0);
                if (m2)
                    r.stromA = (*m2 / 1000.0) / (rr / 1000.0);
            }
        } else {
            r.stromE = m1;
            r.stromA = m2;
        }
    }
    if (p.tausche)
        std::swap(r.k1, r.k2);
    return r;
}

}  // namespace

namespace {

// The assignment, its point and the point value of a reading; `m` is given
// or, when null, read from SensorMW.
bool speichere(qint32 sensorId, qint32 mwIndex, const QDateTime &datum, qint16 messtyp, bool kanalB,
               bool kanalX, const Messung *gegeben) {
    Zuordnung z;
    Punkt p;
    Messung m;
    bool gefunden = false;
    if (!leseZuordnung(sensorId, kanalB, kanalX, z, p, gefunden))
        return false;
    if (gefunden && gegeben)
        m = *gegeben;
    else if (gefunden && !leseMessung(sensorId, mwIndex, datum, m, gefunden))
        return false;
    if (!gefunden)
        return true;

    const Punktwert w = berechne(z, p, m, kanalX);
    GemerkteAnweisung ins(
        dbMain(),
        QStringLiteral("INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, "
                       "Kan1AC, Kan2AC, MikE, MikA, StromE, StromA, RRohr) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    return ins.laufe({z.mpId, datum.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), int(messtyp),
                      w.k1.ein, w.k1.aus, w.k2.ein, w.k2.aus, w.k1.ac, w.k2.ac, w.mikE, w.mikA,
                      w.stromE, w.stromA, p.rRohr});
}

}  // namespace

bool Speichere_MPMesswert(qint32 sensorId, qint32 mwIndex, const QDateTime &datum, qint16 messtyp,
                          bool kanalB, bool kanalX) {
    return speichere(sensorId, mwIndex, datum, messtyp, kanalB, kanalX, nullptr);
}

bool Speichere_MPMesswert(qint32 sensorId, const QDateTime &datum, qint16 messtyp, bool kanalB,
                          bool kanalX, const MPRohwerte &werte) {
    Messung m;
    // A value the database keeps as Null (NaN) reads back as Null.
    for (int i = 0; i < 8; ++i)
        if (werte.w[i] && !std::isnan(*werte.w[i]))
            m.w[i] = werte.w[i];
    return speichere(sensorId, 0, datum, messtyp, kanalB, kanalX, &m);
}
