#include "testsupport/BigSiteDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <vector>

#include "sitedb/Datenbank.h"
#include "testsupport/FixtureDb.h"
#include "views/engine/ViewDef.h"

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

namespace {

// `rest` over the numbers 1 to :n (table n, column i).
QString ueberZahlen(const QString &rest) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < :n) ") +
           rest;
}

struct Schritt {
    QString sql;
    QVariantMap werte;
};

}  // namespace

BigSiteDb::BigSiteDb() : BigSiteDb(Groesse()) {}

BigSiteDb::BigSiteDb(const Groesse &g) : m_g(g), m_db(std::make_unique<FixtureDb>()) {
    m_ok = m_db->ok() && fuellen();
}

BigSiteDb::~BigSiteDb() = default;

QSqlDatabase BigSiteDb::db() const {
    return m_db->db();
}

bool BigSiteDb::fuellen() {
    const Groesse &g = m_g;
    const QString heute = g.heute.toString(Qt::ISODate);
    const auto L = [](const char *t) { return QString::fromLatin1(t); };
    // Point i belongs to object 1 up to grossesObjekt, else goes round the
    // others; sensor s is linked to point 1 + (s - 1) * step.
    const QString soVonPunkt = L("CASE WHEN i <= :gross THEN 1 "
                                 "ELSE 2 + ((i - :gross - 1) % (:objekte - 1)) END");
    const int step = std::max(1, g.punkte / std::max(1, g.sensoren));
    const QString tagVor = L("date(:heute, '-' || (n.i - 1) || ' days')");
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
           "SELECT ID, -0.85, 1, -1.2, 2 FROM Messpunkte"),
         {}},
        {ueberZahlen(L("INSERT INTO Sensoren (ID, Serial, Telefon, NetzSoll, Netz, Modus) "
                       "SELECT i, 1000 + i, '+49170' || printf('%07d', i), -1, -1, 1 FROM n")),
         {{"n", g.sensoren}}},
        {L("INSERT INTO MP_DFU (VL_ID, MP_ID, Kan1F, Kan1K, Kan2F, Kan2K) "
           "SELECT ID, 1 + (ID - 1) * :step, 100000.0, 0.0, 100000.0, 0.0 FROM Sensoren"),
         {{"step", step}}},
        {ueberZahlen(L("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, "
                       "Modus, Netz) SELECT s.ID, ") +
                     tagVor +
                     L(" || printf(' 06:%02d:00', s.ID % 60), 800 + ((s.ID * 7 + n.i * :seed) % "
                       "400), 900, 700 + ((s.ID + n.i) % 300), 850, 10, 12, 1, -1 "
                       "FROM Sensoren s, n")),
         {{"n", g.tage}, {"heute", heute}, {"seed", g.seed}}},
        {ueberZahlen(L("INSERT INTO SensorStat (Sensor_ID, Datum, DCF_OK, DCF_KO, DCF_DiffMax, "
                       "DCF_DiffMin, PWR_Mess, PWR_Funk, PWR_Base, Funk_OK, Funk_KO, Batterie, "
                       "Temperatur, TaktModus, Netz) SELECT s.ID, ") +
                     tagVor +
                     L(" || ' 00:00:00', 20, (s.ID + n.i * :seed) % 3, 60, 50, 100, 200, 300, 5, "
                       "0, 7000 - ((s.ID + n.i) % 900), 15, 1, -1 FROM Sensoren s, n")),
         {{"n", g.tage}, {"heute", heute}, {"seed", g.seed}}},
        {ueberZahlen(L("INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, "
                       "StromE, StromA) SELECT d.MP_ID, ") +
                     tagVor +
                     L(" || printf(' 06:%02d:00', d.VL_ID % 60), 2, -1.0 - ((d.VL_ID + n.i * "
                       ":seed) % 50) / 100.0, -0.9, -1.1, -0.95, 0.5, 0.4 FROM MP_DFU d, n")),
         {{"n", g.tage}, {"heute", heute}, {"seed", g.seed}}},
        {ueberZahlen(L("INSERT INTO Messreihen (ID, Titel, Datum) SELECT i, 'Reihe ' || i, "
                       "date(:heute, '-' || (i % 1800) || ' days') || ' 10:00:00' FROM n")),
         {{"n", g.objekte * g.reihenJeObjekt}, {"heute", heute}}},
        // Series r belongs to object 1 + (r - 1) / reihenJeObjekt.
        {L("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, Kan1E, Kan1A, RRohr, "
           "Kommentar) SELECT m.ID, r.ID, r.Datum, 1, -1.05, -0.92, 10.0, 'manuell' "
           "FROM Messreihen r JOIN Messpunkte m ON m.SO_ID = 1 + (r.ID - 1) / :reihen"),
         {{"reihen", g.reihenJeObjekt}}},
    };

    QSqlDatabase db = m_db->db();
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    for (const Schritt &s : schritte) {
        views::SqlDef def{s.sql, {}};
        for (auto it = s.werte.begin(); it != s.werte.end(); ++it)
            def.values.push_back(views::BoundValue::fixed(it.key(), it.value()));
        QVariantList werte;
        const QString text = def.positional(&werte);
        QSqlQuery q(db);
        if (!SqlAusfuehren(q, text, werte)) {
            qWarning() << "big site database not filled:" << q.lastError().text();
            return false;
        }
    }
    if (!t.commit())
        return false;
    QSqlQuery q(db);
    return SqlAusfuehren(q, QStringLiteral("ANALYZE"));
}

}  // namespace testsupport
