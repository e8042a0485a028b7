#include "decoding/LKS.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include "decoding/DecodingLog.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/TextLog.h"
#include "platform/Waiter.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Grenzwerte.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Schema.h"

namespace {

// Switching states sent to sensors that have no programming record, for the
// database they belong to.
QHash<qint32, qint16> &zustandOhneDatensatz() {
    LKSState &z = lksZustand();
    if (z.zustandDatenbank != Programm.sDBPath) {
        z.zustandDatenbank = Programm.sDBPath;
        z.zustandOhneDatensatz.clear();
    }
    return z.zustandOhneDatensatz;
}

template <int N>
void leereTabelle(qint32 (&t)[N][2]) {
    for (auto &z : t) {
        z[0] = -1;
        z[1] = 0;
    }
}

// Marks the row of `id` in error; false when the table does not list it.
template <int N>
bool markiere(qint32 (&t)[N][2], qint32 id) {
    for (auto &z : t) {
        if (z[0] == -1)
            return false;
        if (z[0] == id) {
            z[1] = 1;
            return true;
        }
    }
    return false;
}

bool ausfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte = {}) {
    q.setForwardOnly(true);
    return SqlAusfuehren(q, sql, werte);
}

// Fills column 0 of `t` with the distinct values of `spalte` of MP_Watchdog,
// ascending. Returns the number of distinct values (also those beyond the
// table), -1 when the query failed.
template <int N>
int fuelle(qint32 (&t)[N][2], const char *spalte) {
    QSqlQuery q(dbMain());
    if (!ausfuehren(q, QStringLiteral("SELECT %1 FROM MP_Watchdog GROUP BY %1 ORDER BY %1")
                           .arg(QLatin1String(spalte))))
        return -1;
    int n = 0;
    while (q.next()) {
        if (n < N)
            t[n][0] = q.value(0).toInt();
        ++n;
    }
    return n;
}

QString ansichtSql() {
    const QString q = schema::quoted(kAbMpMwLastWatch);
    return QStringLiteral(
               "CREATE VIEW %1 AS SELECT "
               "Messpunkte.SO_ID AS SO_ID, MP_Watchdog.MP_ID AS MP_ID, Messpunkte.ID AS ID, "
               "Messpunkte.Nummer AS Nummer, Messpunkte.Typ AS Typ, Messpunkte.Meter AS Meter, "
               "Messpunkte.Ort AS Ort, Messpunkte.RRohr AS RRohr, Messpunkte.DN AS DN, "
               "Messpunkte.Section AS Section, Messpunkte.SortIndex AS SortIndex, "
               // The latest value of the watched point, through the index on
               // (MP_ID, Datum) instead of grouping all of its values.
               "(SELECT Max(MP_MW.Datum) FROM MP_MW WHERE MP_MW.MP_ID = Messpunkte.ID) AS Datum "
               "FROM MP_Watchdog LEFT JOIN Messpunkte ON MP_Watchdog.MPWATCH_ID = Messpunkte.ID "
               "GROUP BY Messpunkte.SO_ID, MP_Watchdog.MP_ID, Messpunkte.ID, Messpunkte.Nummer, "
               "Messpunkte.Typ, Messpunkte.Meter, Messpunkte.Ort, Messpunkte.RRohr, Messpunkte.DN, "
               "Messpunkte.Section, Messpunkte.SortIndex")
        .arg(q);
}

// A failure is logged; the query on the view then fails and ends the analysis.
void erzeugeAnsicht() {
    QSqlQuery q(dbMain());
    ausfuehren(q, QStringLiteral("DROP VIEW IF EXISTS %1").arg(schema::quoted(kAbMpMwLastWatch)));
    QSqlQuery neu(dbMain());
    ausfuehren(neu, ansichtSql());
}

QString verletzungSql() {
    QStringList bedingungen;
    for (const char *g : {"Kan1E", "Kan1A", "Kan1AC", "Kan2E", "Kan2A", "StromE", "StromA"})
        bedingungen
            << QStringLiteral("(MP_MW.%1 < G.%1_Up OR MP_MW.%1 > G.%1_Dn)").arg(QLatin1String(g));
    return QStringLiteral("SELECT W.MP_ID, W.ID, W.Datum FROM %1 AS W "
                          "INNER JOIN MP_MW ON MP_MW.MP_ID = W.ID AND MP_MW.Datum = W.Datum "
                          "LEFT JOIN MP_GRENZ_TEMP AS G ON MP_MW.MP_ID = G.MP_ID "
                          "WHERE %2 "
                          "GROUP BY W.MP_ID, W.ID, W.Datum ORDER BY W.MP_ID, W.ID, W.Datum")
        .arg(schema::quoted(kAbMpMwLastWatch), bedingungen.join(QStringLiteral(" OR ")));
}

void fensterSchliessen(platform::Progress &w) {
    if (w.isVisible())
        w.hide();
}

// The TaktMode of the first programming record of `sensor`; -1 when it has
// none, 0 for a Null field.
qint16 taktModeVonSensor(qint32 sensor) {
    QSqlQuery q(dbMain());
    if (!ausfuehren(
            q, QStringLiteral("SELECT TaktMode FROM VL_PGM WHERE VL_ID = ? ORDER BY ID LIMIT 1"),
            {sensor}))
        return -1;
    if (!q.next())
        return -1;
    return q.value(0).isNull() ? 0 : qint16(q.value(0).toInt());
}

// The switching state the reaction goes by: the programming record's, or,
// for a sensor without one, the state last sent to it in this run.
qint16 wirksamerTaktMode(qint32 mpId) {
    const qint32 sensor = Get_SensorVonMP(mpId).sensorId;
    const qint16 t = taktModeVonSensor(sensor);
    if (t == -1 && sensor != 0)
        return zustandOhneDatensatz().value(sensor, -1);
    return t;
}

// Switches the station `mpId` open (`offen`) or back to its measuring cycle.
void schalte(qint32 mpId, bool offen) {
    const SensorVonMP sensor = Get_SensorVonMP(mpId);
    const SensorKanaele kanaele = Get_MPVonSensor(sensor.sensorId, sensor.serial);
    const QString serial = QStringLiteral("VL") + QString::number(sensor.serial);
    LKS_Logbuch(
        QStringLiteral("LKS ") + kanaele.a.objektName + QStringLiteral(", ") + kanaele.a.nummer +
        (offen ? QStringLiteral(" : Watchdog Fehler") : QStringLiteral(" : Watchdog wieder OK")));
    LKS_Logbuch(serial +
                (offen ? QStringLiteral(": SMS Offen") : QStringLiteral(": SMS Messtakt")));
    if (sensor.telefon.isEmpty())
        return;
    if (GSM_SendSMS(sensor.telefon + QLatin1Char(',') +
                    (offen ? QLatin1Char('D') : QLatin1Char('B'))))
        Set_TaktMode(mpId, offen);
    else
        LKS_Logbuch(serial + QStringLiteral(": SMS nicht in die Sendewarteschlange aufgenommen"));
}

}  // namespace

void LKSState::tabellenLeeren() {
    leereTabelle(LKS_Stationen);
    leereTabelle(LKS_Watchpunkte);
}

void LKSState::leeren() {
    tabellenLeeren();
    LKS_AnalyseAktuell = 0;
    zustandDatenbank.clear();
    zustandOhneDatensatz.clear();
}

LKSState &lksZustand() {
    static LKSState zustand;
    return zustand;
}

QString LKS_LogbuchDatei() {
    return Programm.sAppPath + QStringLiteral("LKS-Logbuch.txt");
}

void LKS_Logbuch(const QString &text) {
    platform::appendLogLine(LKS_LogbuchDatei(),
                            platform::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                                QStringLiteral(" :  ") + text);
}

namespace {

// Marks the stations and watched points of the violation rows `q` stands on
// (ordered by station and point) and logs how many there were.
void markiereVerletzungen(QSqlQuery &q) {
    qint32 letzteStation = -999999;
    qint32 letzterPunkt = -999999;
    int stationsZaehler = 0;
    int punktZaehler = 0;
    do {
        const qint32 station = q.value(0).toInt();
        const qint32 punkt = q.value(1).toInt();
        if (station != letzteStation) {
            letzteStation = station;
            markiere(lksZustand().LKS_Stationen, station);
            ++stationsZaehler;
        }
        // Counted again whenever it follows a row of another point.
        if (punkt != letzterPunkt) {
            letzterPunkt = punkt;
            markiere(lksZustand().LKS_Watchpunkte, punkt);
            ++punktZaehler;
        }
    } while (q.next());
    LKS_Logbuch(QStringLiteral("LKS-Fehlerzahl: ") + QString::number(stationsZaehler));
    LKS_Logbuch(QStringLiteral("WD-Fehlerzahl : ") + QString::number(punktZaehler));
}

}  // namespace

namespace {

bool g_analyseLaeuft = false;

// The flag for the lifetime of one analysis.
class LaufMarke {
public:
    LaufMarke() { g_analyseLaeuft = true; }
    ~LaufMarke() { g_analyseLaeuft = false; }
    LaufMarke(const LaufMarke &) = delete;
    LaufMarke &operator=(const LaufMarke &) = delete;
};

// Fills the tables and marks what is in error; false when the database
// refused a step (the tables then stand for no analysis).
bool analysiere(platform::Progress &w);

}  // namespace

bool LKS_AnalyseLaeuft() {
    return g_analyseLaeuft;
}

bool LKS_Analyse() {
    if (g_analyseLaeuft)
        return false;
    const LaufMarke marke;
    // Not current until the tables are whole again.
    lksZustand().LKS_AnalyseAktuell = 0;
    LKS_Logbuch(QStringLiteral("LKS-Analyse"));

    platform::Progress &w = platform::progress();
    w.setText(QStringLiteral("LKS Analyse vorbereiten ..."));
    w.setRange(0, 100);
    w.setValue(0);
    if (Ist_Hauptfenster_aktiv())
        w.show();
    platform::pumpEventsWithoutInput();

    if (analysiere(w))
        lksZustand().LKS_AnalyseAktuell = -1;
    return true;
}

namespace {

bool analysiere(platform::Progress &w) {
    LKSState &z = lksZustand();
    z.tabellenLeeren();

    const int stationen = fuelle(z.LKS_Stationen, "MP_ID");
    if (stationen <= 0) {
        if (stationen == 0)
            LKS_Logbuch(QStringLiteral("Keine LKS-Stationen gefunden"));
        fensterSchliessen(w);
        return stationen == 0;
    }
    const int punkte = fuelle(z.LKS_Watchpunkte, "MPWATCH_ID");
    if (punkte <= 0) {
        if (punkte == 0)
            LKS_Logbuch(QStringLiteral("Keine Watchdogs gefunden"));
        fensterSchliessen(w);
        return punkte == 0;
    }
    if (stationen > kLKSStationenZeilen)
        LKS_Logbuch(QStringLiteral("LKS-Stationen: %1, überwacht werden nur die ersten %2")
                        .arg(stationen)
                        .arg(kLKSStationenZeilen));
    if (punkte > kLKSWatchpunkteZeilen)
        LKS_Logbuch(QStringLiteral("Watchdogs: %1, überwacht werden nur die ersten %2")
                        .arg(punkte)
                        .arg(kLKSWatchpunkteZeilen));

    Erzeuge_GrenzwertTabelle();

    w.setValue(50);
    w.setText(QStringLiteral("Watchdog Fehler finden ..."));

    erzeugeAnsicht();

    QSqlQuery q(dbMain());
    if (!ausfuehren(q, verletzungSql())) {
        fensterSchliessen(w);
        return false;
    }
    if (!q.next())
        LKS_Logbuch(QStringLiteral("LKS-Fehler: 0"));
    w.setValue(75);
    if (q.isValid())
        markiereVerletzungen(q);
    q.finish();

    LKS_Logbuch(QString());
    if (w.isVisible())
        w.hide();
    return true;
}

}  // namespace

void LKS_Reaktion() {
    const auto &stationen = lksZustand().LKS_Stationen;
    for (int k = 0; k < kLKSStationenZeilen; ++k) {
        const qint32 id = stationen[k][0];
        if (id == -1)
            continue;
        const qint32 zustand = stationen[k][1];
        const qint16 takt = wirksamerTaktMode(id);
        if (zustand == 0 && takt == 3)
            schalte(id, false);
        else if (zustand == 1 && takt != 3)
            schalte(id, true);
    }
    LKS_Logbuch(QString());
}

void Set_TaktMode(qint32 mpId, bool offen) {
    const qint32 sensor = Get_SensorVonMP(mpId).sensorId;
    const qint16 zustand = offen ? 3 : 1;

    QSqlQuery q(dbMain());
    if (!ausfuehren(q, QStringLiteral("SELECT ID FROM VL_PGM WHERE VL_ID = ? ORDER BY ID LIMIT 1"),
                    {sensor}))
        return;
    if (!q.next()) {
        if (sensor != 0)
            zustandOhneDatensatz().insert(sensor, zustand);
        return;
    }
    const QVariant zeile = q.value(0);
    q.finish();
    const QString pgmDatum =
        platform::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 01:01:01");
    QSqlQuery u(dbMain());
    if (ausfuehren(u, QStringLiteral("UPDATE VL_PGM SET TaktMode = ?, PgmDatum = ? WHERE ID = ?"),
                   {zustand, pgmDatum, zeile}))
        zustandOhneDatensatz().remove(sensor);
}

qint16 Get_TaktMode(qint32 mpId) {
    return taktModeVonSensor(Get_SensorVonMP(mpId).sensorId);
}
