#include "testsupport/BigSiteDb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <vector>

#include "sitedb/Datenbank.h"
#include "testsupport/FixtureDb.h"

namespace testsupport {

BigSiteDb::Groesse BigSiteDb::Groesse::klein() {
    Groesse g;
    g.bereiche = 4;
    g.objekte = 12;
    g.punkte = 60;
    g.grossesObjekt = 15;
    g.sensoren = 6;
    g.tage = 30;
    g.reihenJeObjekt = 2;
    return g;
}

BigSiteDb::Groesse BigSiteDb::Groesse::breit(int tage) {
    Groesse g;
    g.bereiche = 1000;
    g.objekte = 10000;
    g.punkte = 100000;
    g.sensoren = 6000;
    g.tage = tage;
    g.reihenJeObjekt = 1;
    return g;
}

namespace {

// `rest` over the numbers 1 to :n (table n, column i).
QString ueberZahlen(const QString &rest) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < :n) ") +
           rest;
}

// The page cache while the database is filled, in KB.
constexpr int kFuellCacheKb = 512 * 1024;

struct Schritt {
    QString sql;
    QVariantMap werte;
};

}  // namespace

BigSiteDb::BigSiteDb() : BigSiteDb(Groesse()) {}

BigSiteDb::BigSiteDb(const Groesse &g) : BigSiteDb(g, QString()) {}

BigSiteDb::BigSiteDb(const Groesse &g, const QString &vorrat)
    : m_g(g), m_db(std::make_unique<FixtureDb>()) {
    if (!m_db->ok())
        return;
    const QString datei = vorrat.isEmpty() ? QString() : QDir(vorrat).filePath(vorratsName());
    if (!datei.isEmpty() && QFileInfo::exists(datei)) {
        m_ok = m_db->ersetzeDurch(datei);
        if (!m_ok)
            qWarning() << "big site database not taken from" << datei;
        return;
    }
    m_ok = fuellen();
    if (m_ok && !datei.isEmpty() && !m_db->kopiereNach(datei))
        qWarning() << "big site database not kept in" << datei;
}

QString BigSiteDb::vorratAusUmgebung() {
    const QString ordner = qEnvironmentVariable("CORVANE_BENCH_VORRAT");
    if (ordner.isEmpty() || !QDir().mkpath(ordner))
        return QString();
    return ordner;
}

QString BigSiteDb::vorratsName() const {
    const Groesse &g = m_g;
    return QStringLiteral("bigsite-b%1-o%2-p%3-g%4-s%5-t%6-r%7-%8-seed%9.mdb")
        .arg(g.bereiche)
        .arg(g.objekte)
        .arg(g.punkte)
        .arg(g.grossesObjekt)
        .arg(g.sensoren)
        .arg(g.tage)
        .arg(g.reihenJeObjekt)
        .arg(g.heute.toString(QStringLiteral("yyyyMMdd")))
        .arg(g.seed);
}

BigSiteDb::~BigSiteDb() = default;

QSqlDatabase BigSiteDb::db() const {
    return m_db->db();
}

namespace {

const auto L = [](const char *t) { return QString::fromLatin1(t); };

// Runs `sql` with its named values (":name", never inside a quoted text of
// these statements) on `q`, prepared anew only when its text changed.
bool ausfuehren(QSqlQuery &q, const QString &sql, const QVariantMap &werte) {
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QVariantList geordnet;
    QString text;
    qsizetype bis = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += QStringView(sql).mid(bis, m.capturedStart() - bis);
        text += QLatin1Char('?');
        geordnet << werte.value(m.captured(1));
        bis = m.capturedEnd();
    }
    text += QStringView(sql).mid(bis);
    if ((q.lastQuery() != text && !SqlVorbereiten(q, text)) || !SqlAusfuehren(q, geordnet)) {
        qWarning() << "big site database not filled:" << q.lastError().text();
        return false;
    }
    return true;
}

// The day's rows, with :tag the day ("yyyy-MM-dd"), :n its number (1 is
// today), :seed the seed. Sensor s is a Dualix sensor when s % 5 = 0, has two
// radio times when s % 5 = 2, stopped sending 30 days ago when s % 50 = 7.
const QString kSendet = L("NOT (s.ID % 50 = 7 AND :n <= 30)");
const QString kKanal = L("(SELECT 0 AS b UNION ALL SELECT 1) k");

QString sensorwerteDesTages() {
    return L("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, Modus, "
             "Netz, MWIndex) SELECT s.ID, :tag || printf(' 06:%02d:00', s.ID % 60), "
             "CASE k.b WHEN 0 THEN 800 + ((s.ID * 7 + :n * :seed) % 400) "
             "ELSE 600 + ((s.ID * 3 + :n * :seed) % 300) END, 900, 700 + ((s.ID + :n) % 300) - "
             "100 * k.b, 850, 10, 12, CASE WHEN k.b = 1 THEN 229 WHEN s.DX <> 0 THEN 197 "
             "ELSE 133 END, -1, (2 * :n) % 32768 FROM Sensoren s CROSS JOIN ") +
           kKanal + L(" WHERE (k.b = 0 OR s.DX <> 0) AND ") + kSendet + L(" ORDER BY s.ID, k.b");
}

QString statistikenDesTages() {
    return L("INSERT INTO SensorStat (Sensor_ID, Datum, DCF_OK, DCF_KO, DCF_DiffMax, "
             "DCF_DiffMin, PWR_Mess, PWR_Funk, PWR_Base, Funk_OK, Funk_KO, Batterie, "
             "Temperatur, TaktModus, Netz, STIndex) SELECT s.ID, :tag || ' 00:00:00', 20, "
             "(s.ID + :n * :seed) % 3, 60 + ((s.ID + :n) % 50), 50, 100, 200 + 10 * k.b, 300, "
             "5 + k.b, 0, 7000 - ((s.ID * 13 + :n) % 600), 15, 1, -1, (2 * :n + k.b) % 256 "
             "FROM Sensoren s CROSS JOIN ") +
           kKanal + L(" WHERE (k.b = 0 OR s.ID % 5 = 2) AND ") + kSendet + L(" ORDER BY s.ID, k.b");
}

// Channel A's point (DX_B 0) first, then channel B's.
QString fernwerteDesTages() {
    return L("INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, StromE, "
             "StromA) SELECT d.MP_ID, :tag || printf(' 06:%02d:00', d.VL_ID % 60), 2, "
             "-0.5 - ((d.VL_ID * 7 + :n * :seed) % 40) / 100.0 + 0.1 * d.DX_B, "
             "-0.95 + ((d.VL_ID * 3 + :n) % 12) / 100.0, -1.1, -0.95, 0.5, 0.4 "
             "FROM MP_DFU d JOIN Sensoren s ON s.ID = d.VL_ID WHERE ") +
           kSendet + L(" ORDER BY d.VL_ID, d.DX_B DESC");
}

// The series by the day they were taken, for the day's values below.
const QString kReihenTage =
    L("CREATE TEMP TABLE ReihenTage (Tag TEXT, ID INTEGER, PRIMARY KEY (Tag, ID)) WITHOUT ROWID");
const QString kReihenTageFuellen =
    L("INSERT INTO temp.ReihenTage (Tag, ID) SELECT substr(Datum, 1, 10), ID FROM Messreihen");

// The series of the day :tag by their ID, each with one value per point of
// its object.
const QString kReihenwerte =
    L("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, Kan1E, Kan1A, RRohr, Kommentar) "
      "SELECT m.ID, r.ID, r.Datum, 1, -1.05, -0.92, 10.0, 'manuell' FROM temp.ReihenTage t "
      "JOIN Messreihen r ON r.ID = t.ID JOIN Messpunkte m ON m.SO_ID = 1 + (r.ID - 1) / :reihen "
      "WHERE t.Tag = :tag ORDER BY r.ID, m.ID");

}  // namespace

bool BigSiteDb::fuellen() {
    QSqlDatabase db = m_db->db();
    QSqlQuery q(db);
    // The indexes of the readings are filled sensor by sensor and point by
    // point, all over the file: with the connection's small page cache most
    // of the time would go into writing pages out and reading them back.
    if (!SqlAusfuehren(q, L("PRAGMA cache_size")) || !q.next())
        return false;
    const QVariant seiten = q.value(0);
    q.finish();
    if (!SqlAusfuehren(q, L("PRAGMA cache_size = -%1").arg(kFuellCacheKb)))
        return false;
    bool ok = false;
    {
        DbTransaktion t(db);
        ok = t.ok() && stammdaten() && tageFuellen() && t.commit();
    }
    ok = SqlAusfuehren(q, L("PRAGMA cache_size = %1").arg(seiten.toLongLong())) && ok;
    return ok && SqlAusfuehren(q, QStringLiteral("ANALYZE"));
}

bool BigSiteDb::stammdaten() {
    const Groesse &g = m_g;
    // Point i belongs to object 1 up to grossesObjekt, else goes round the
    // others; sensor s is linked to point 1 + (s - 1) * step, its channel B
    // to the point after it.
    const QString soVonPunkt = L("CASE WHEN i <= :gross THEN 1 "
                                 "ELSE 2 + ((i - :gross - 1) % (:objekte - 1)) END");
    const int step = std::max(1, g.punkte / std::max(1, g.sensoren));
    const std::vector<Schritt> schritte = {
        {ueberZahlen(L("INSERT INTO Eigentuemer (ID, Name, Kommentar) SELECT i, 'Bereich ' || "
                       "printf('%03d', i), 'Kunde ' || i FROM n")),
         {{"n", g.bereiche}}},
        {ueberZahlen(L("INSERT INTO Schutzobjekte (ID, E_ID, Name, Kommentar, KartexFile, Skrit, "
                       "SortCrit) SELECT i, 1 + ((i - 1) % :bereiche), 'Objekt ' || "
                       "printf('%04d', i), 'Leitung ' || i, 'K' || i, 850, 0 FROM n")),
         {{"n", g.objekte}, {"bereiche", g.bereiche}}},
        {ueberZahlen(L("INSERT INTO Typen (E_ID, Standard, User, SortIndex) SELECT i, c.s, c.s, "
                       "c.k FROM n, (SELECT 'LA' AS s, 1 AS k UNION ALL SELECT 'RA', 2 UNION ALL "
                       "SELECT 'M', 3 UNION ALL SELECT 'LAA', 4) c")),
         {{"n", g.bereiche}}},
        {ueberZahlen(L("INSERT INTO Messpunkte (ID, SO_ID, Nummer, Typ, Meter, Ort, SortIndex) "
                       "SELECT i, ") +
                     soVonPunkt +
                     L(", CAST(i AS TEXT), CASE i % 4 WHEN 0 THEN 'LA' WHEN 1 THEN 'RA' WHEN 2 "
                       "THEN 'M' ELSE 'LAA' END, (i % 997) * 10.0, 'Ort ' || i, i FROM n")),
         {{"n", g.punkte}, {"gross", g.grossesObjekt}, {"objekte", g.objekte}}},
        {L("INSERT INTO MP_GRENZ (MP_ID, Kan1E_G, Kan1E_GUD, Kan1A_G, Kan1A_GUD) "
           "SELECT ID, -0.85, 1, -0.85, 2 FROM Messpunkte"),
         {}},
        // Sensors in continuous clocking (Modus 3) and without their mains.
        {ueberZahlen(L("INSERT INTO Sensoren (ID, Serial, Telefon, NetzSoll, Netz, Modus, DX) "
                       "SELECT i, CASE WHEN i % 10 = 0 THEN 100000 + i ELSE 1000 + i END, "
                       "'+49170' || printf('%07d', i), -1, CASE WHEN i % 40 = 3 THEN 0 ELSE -1 "
                       "END, CASE WHEN i % 25 = 4 THEN 3 ELSE 1 END, CASE WHEN i % 5 = 0 THEN -1 "
                       "ELSE 0 END FROM n")),
         {{"n", g.sensoren}}},
        {L("INSERT INTO MP_DFU (VL_ID, MP_ID, Kan1F, Kan1K, Kan2F, Kan2K, DX_B) "
           "SELECT ID, 1 + (ID - 1) * :step, 100000.0, 0.0, 100000.0, 0.0, 0 FROM Sensoren "
           "UNION ALL SELECT ID, 2 + (ID - 1) * :step, 100000.0, 0.0, 100000.0, 0.0, -1 "
           "FROM Sensoren WHERE DX <> 0"),
         {{"step", step}}},
        // Series r belongs to object 1 + (r - 1) / reihenJeObjekt; its date
        // lies within the days of readings.
        {ueberZahlen(L("INSERT INTO Messreihen (ID, Titel, Datum) SELECT i, 'Reihe ' || i, "
                       "date(:heute, '-' || (((i - 1) * 37) % :tage) || ' days') || ' 10:00:00' "
                       "FROM n")),
         {{"n", g.objekte * g.reihenJeObjekt},
          {"heute", g.heute.toString(Qt::ISODate)},
          {"tage", std::max(1, g.tage)}}},
    };
    for (const Schritt &s : schritte) {
        QSqlQuery q(m_db->db());
        if (!ausfuehren(q, s.sql, s.werte))
            return false;
    }
    return true;
}

bool BigSiteDb::tageFuellen() {
    const Groesse &g = m_g;
    QSqlDatabase db = m_db->db();
    QSqlQuery r(db);
    if (!SqlAusfuehren(r, kReihenTage) || !SqlAusfuehren(r, kReihenTageFuellen))
        return false;
    QSqlQuery mw(db), stat(db), fern(db), reihe(db);
    for (int n = g.tage; n >= 1; --n) {
        const QString tag = g.heute.addDays(1 - n).toString(Qt::ISODate);
        const QVariantMap werte{{"tag", tag}, {"n", n}, {"seed", g.seed}};
        if (!ausfuehren(mw, sensorwerteDesTages(), werte) ||
            !ausfuehren(stat, statistikenDesTages(), werte) ||
            !ausfuehren(fern, fernwerteDesTages(), werte) ||
            !ausfuehren(reihe, kReihenwerte, {{"reihen", g.reihenJeObjekt}, {"tag", tag}}))
            return false;
    }
    reihe.finish();
    return SqlAusfuehren(r, L("DROP TABLE temp.ReihenTage"));
}

}  // namespace testsupport
