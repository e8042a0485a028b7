#pragma once
// An object of 100,000 points with one series holding a value of each, the
// source of the handheld file benchmarks (measurement and tank files).
#include <QSqlQuery>
#include <QString>

#include <functional>

#include "sitedb/Datenbank.h"
#include "testsupport/FixtureDb.h"

namespace bench {

constexpr int kGrossePunktzahl = 100000;

// The site database with object `objekt` of kGrossePunktzahl points, numbered
// by `nummer` (0 to n - 1), and series `reihe` with a value of each point.
struct Grossobjekt {
    FixtureDb db;
    qint32 bereich = 0, objekt = 0, reihe = 0;

    explicit Grossobjekt(const std::function<QString(int)> &nummer) {
        bereich = db.addBereich(QStringLiteral("Nord"));
        objekt = db.addSchutzobjekt(bereich, QStringLiteral("Gross"), 4);
        reihe = db.insert(QStringLiteral("Messreihen"),
                          {{"Titel", "Reihe"}, {"Datum", "2024-03-05 10:00:00"}, {"QMInfo", "QM"}});
        DbTransaktion t(dbMain());
        QSqlQuery punkt(dbMain()), wert(dbMain());
        SqlVorbereiten(punkt,
                       QStringLiteral("INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Meter, "
                                      "Ort, RRohr, SortIndex) VALUES (?, ?, 'P', ?, ?, ?, ?)"));
        SqlVorbereiten(wert,
                       QStringLiteral("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, "
                                      "Messtyp, Kan1E, Kan1A, StromE, StromA, Res, Kommentar) "
                                      "VALUES (?, ?, '2024-03-05 10:00:00', 1, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kGrossePunktzahl; ++i) {
            SqlAusfuehren(punkt, {objekt, nummer(i), i * 12.5,
                                  QStringLiteral("Strasse %1").arg(i % 100), 2.5, i});
            SqlAusfuehren(wert, {punkt.lastInsertId(), reihe, -0.85 - i % 7 * 0.01, -0.8, 1.25, 0.5,
                                 1.5, QStringLiteral("ok")});
        }
        t.commit();
    }
};

}  // namespace bench
