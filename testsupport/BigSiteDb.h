#pragma once
// A big site database for benchmarks and plan tests, the same for every
// seed, laid out as a running installation's: areas, objects (one of them
// with many points), points with limits, sensors linked to points, and day
// by day, in the order they came in, the readings, statistics and remote
// point values of every sensor and the manual values of the series taken
// that day. Every fifth sensor is a Dualix sensor: its channel A and B
// readings share sensor and second (B goes to a point of its own); every
// fifth, another one, has two radio times and sends two statistics a day;
// every tenth has a six-digit serial. Some sensors stopped sending 30 days
// ago, some lost their mains, some are in continuous clocking, and some
// values break their limits, so that every analysis list finds rows. Made
// by the schema code as FixtureDb does and filled in one transaction; open
// as dbMain while the object lives.
//
//   testsupport::BigSiteDb big;           // the full size (~3 M rows)
//   BigSiteDb::Groesse g; g.tage = 20;    // a small one for a test
//   BigSiteDb wide(BigSiteDb::Groesse::breit());   // 100 000 points, 35 days
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class FixtureDb;

namespace testsupport {

class BigSiteDb {
public:
    struct Groesse {
        int bereiche = 100;
        int objekte = 1000;
        int punkte = 10000;
        // Points of the first object (ID 1, in area 1); the other points go
        // round the other objects.
        int grossesObjekt = 500;
        // Sensors, each linked to one point, spread over all points.
        int sensoren = 500;
        // Days of readings (per sensor and day one SensorMW row and one
        // remote point value, two of each for a Dualix sensor, and one
        // SensorStat row, two for a sensor with two radio times) up to and
        // including `heute`.
        int tage = 1600;
        // Manual series per object, each with one value per point.
        int reihenJeObjekt = 10;
        QDate heute = QDate(2026, 6, 30);
        // Varies the values (not the layout).
        int seed = 1;

        // A small site for tests: 4 areas, 12 objects, 60 points (15 in
        // the big object), 6 sensors, 30 days, 2 series per object.
        static Groesse klein();
        // A wide site: 1 000 areas, 10 000 objects, 100 000 points, 6 000
        // sensors, one series per object, readings of `tage` days (the
        // sensors that stopped sending stopped 30 days ago, so from 31 days
        // on every analysis list finds rows).
        static Groesse breit(int tage = 35);
    };

    BigSiteDb();
    explicit BigSiteDb(const Groesse &g);
    // With a folder `vorrat`: the filled file is kept there, named by its
    // size, and a copy of it is taken the next time instead of filling
    // again (a site of 30 M readings takes some ten minutes to fill).
    // Empty: filled anew. A file kept by an older fill is not recognised:
    // empty the folder when the fill changes.
    BigSiteDb(const Groesse &g, const QString &vorrat);
    // The folder the environment variable CORVANE_BENCH_VORRAT names
    // (made when missing); empty when it is not set.
    static QString vorratAusUmgebung();
    ~BigSiteDb();
    BigSiteDb(const BigSiteDb &) = delete;
    BigSiteDb &operator=(const BigSiteDb &) = delete;

    bool ok() const { return m_ok; }
    const Groesse &groesse() const { return m_g; }
    FixtureDb &fixture() { return *m_db; }
    QSqlDatabase db() const;
    // The object with many points and its area.
    static constexpr qint32 kGrossesObjekt = 1;
    static constexpr qint32 kBereichDesGrossenObjekts = 1;

private:
    QString vorratsName() const;
    bool fuellen();
    bool stammdaten();
    bool tageFuellen();

    Groesse m_g;
    std::unique_ptr<FixtureDb> m_db;
    bool m_ok = false;
};

}  // namespace testsupport
