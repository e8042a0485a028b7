/*
 * Fills the chart's series store from the database, either with a sensor's raw readings or with a
 * measuring point's values. Both loaders reset the source and scale flags, read the filters, empty
 * the store, open the query through oeffne() and store row by row with setze(). The largest AC
 * value and, for points, oversized currents are noted during the loop, since the scale flags can
 * only be settled after the last row. A failed query or read ends in fehlschlag(), which empties
 * the store again.
 */
#include "chart/ChartLaden.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSqlQuery>

#include <cstdlib>

#include "chart/ChartState.h"
#include "chart/Log.h"
#include "platform/Vb.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

Q_LOGGING_CATEGORY(lcChart, "corvane.chart", QtInfoMsg)

namespace grafik {

namespace {

// Readings taken from 00:00 up to but not including 05:00, on the stored text.
const QString kStundenFilter = QStringLiteral("substr(%1, 12, 2) < '05'");
// Largest current value (after scaling) before the current rows are divided.
constexpr qint32 kStromGrenze = 100000000;
// The AC row at or above this holds tenths of the chart scale.
constexpr qint32 kACZehntelAb = 1000000;

// The date of a point whose value carries none.
QDateTime datumOhneWert() {
    return QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::UTC);
}

// Reads `n` digits from position `von`; the caller must have checked that the text is long enough.
// `ok` is only ever cleared, so one flag can collect the outcome of several calls.
int ziffern(QStringView s, int von, int n, bool *ok) {
    int v = 0;
    for (int i = von; i < von + n; ++i) {
        const QChar c = s[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// The field times `faktor`, rounded half to even, into row `reihe` of point
// `n`; a Null, a non-number or a result beyond 32 bits leaves the slot empty.
void setze(ChartDaten &d, int reihe, int n, const QVariant &feld, double faktor) {
    if (feld.isNull())
        return;
    bool ok = false;
    const double v = feld.toDouble(&ok);
    qint32 r = 0;
    // Nothing is written on failure, so the slot is empty only because leeren() ran before the
    // load. Example: 0.85 times 1,000,000 is stored as 850,000.
    if (ok && vb::toCLng(v * faktor, &r))
        d.ChartWerte(reihe, n) = r;
}

// The AC decision after a stored point: the largest non-empty row-5 value.
void merkeAC(ChartDaten &d, int n) {
    const qint32 ac = d.ChartWerte(5, n);
    // kLeer is 99,999,999, so without the first test a single empty slot would count as the
    // largest AC value.
    if (ac != kLeer && ac > d.lChartACMax)
        d.lChartACMax = ac;
}

// The newest `kPunkte` rows of `innen` (which orders by Datum DESC, ID DESC
// and ends in "LIMIT ?"), read oldest first.
bool oeffne(QSqlQuery &q, const QString &spalten, const QString &innen, const QVariantList &werte) {
    q.setForwardOnly(true);
    QVariantList alle = werte;
    // The limit is bound last because its placeholder is the last one in `innen`. The inner query
    // picks the newest rows and the outer one turns them round, so `innen` must deliver Datum and
    // WertID.
    alle << kPunkte;
    return SqlAusfuehren(
        q, QStringLiteral("SELECT %1 FROM (%2) ORDER BY Datum ASC, WertID ASC").arg(spalten, innen),
        alle);
}

// Why a load watched by `wache` failed; the store is left empty.
DbFehler fehlschlag(ChartDaten &d, const DbFehlerWache &wache) {
    // Rows stored before the failure go too, so no partial series is drawn.
    d.leeren();
    d.ChartAnzahl = 0;
    DbFehler f = wache.gestoert() ? wache.stoerung() : wache.erster();
    if (!f.vorhanden())
        f = DB_LetzterFehler();
    // Both loaders return an empty DbFehler for success, so a failure without a known cause still
    // gets a kind.
    if (!f.vorhanden())
        f.art = DbFehlerart::Anderer;
    qCWarning(lcChart) << "values not loaded:" << f.text;
    return f;
}

}  // namespace

QDateTime datumAusFeld(const QVariant &feld) {
    if (feld.isNull())
        return {};
    const QString text = feld.toString();
    const QStringView s(text);
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return {};
    bool ok = true;
    const QDate tag(ziffern(s, 0, 4, &ok), ziffern(s, 5, 2, &ok), ziffern(s, 8, 2, &ok));
    QTime zeit(0, 0);
    // A text without a full time part keeps midnight, and characters after the seconds are
    // ignored: "2020-03-01 04:30:00.5" gives 04:30:00.
    if (s.size() >= 19 && s[13] == QLatin1Char(':') && s[16] == QLatin1Char(':'))
        zeit = QTime(ziffern(s, 11, 2, &ok), ziffern(s, 14, 2, &ok), ziffern(s, 17, 2, &ok));
    if (!ok || !tag.isValid() || !zeit.isValid())
        return {};
    return QDateTime(tag, zeit, Qt::UTC);
}

qint32 korrosionsKlasse(qint32 r) {
    struct Klasse {
        qint32 ab;
        qint32 wert;
    };
    static const Klasse klassen[] = {
        {950000, kLeer},   {850000, kKorrosionOberklasse},
        {750000, 3000000}, {650000, 1000000},
        {550000, 500000},  {450000, 200000},
        {350000, 100000},  {250000, 50000},
        {150000, 20000},
    };
    // The bounds fall from row to row, so the first hit is the right class. Example: 700,000
    // misses the first three bounds, reaches 650,000 and gives 1,000,000; below 150,000 the result
    // is 0.
    for (const Klasse &k : klassen)
        if (r >= k.ab)
            return k.wert;
    return 0;
}

DbFehler ladeSensorwerte(ChartDaten &d, const ChartHost &host) {
    chartState().bGrafikSensor = true;
    d.bChartACZehntel = true;
    d.bChartStromZehntel = false;
    d.lChartACMax = 0;
    const bool stundenFilter = host.chkGrid && host.chkGrid->isChecked();
    if (host.chkGrid2) {
        // Hidden first, so that its click handling cannot reload.
        host.chkGrid2->hide();
        const QSignalBlocker sperre(host.chkGrid2);
        host.chkGrid2->setChecked(false);
    }
    if (host.chkGrid3)
        host.chkGrid3->hide();
    d.leeren();
    d.ChartAnzahl = 0;

    const QString innen =
        QStringLiteral("SELECT ID AS WertID, Datum, DC1E, DC1A, DC2E, DC2A, AC1, MikE, MikA, "
                       "MikE - MikA AS MikD, Modus FROM SensorMW WHERE Sensor_ID = ?%1 "
                       "ORDER BY Datum DESC, ID DESC LIMIT ?")
            .arg(stundenFilter
                     ? QStringLiteral(" AND ") + kStundenFilter.arg(QStringLiteral("Datum"))
                     : QString());
    // Both objects last until the loader returns, so they span the opening and the row loop;
    // fehlschlag() asks `wache` for the cause.
    const DbOhneWarten ohneWarten(dbMain());
    const DbFehlerWache wache;
    QSqlQuery q(dbMain());
    if (!oeffne(q, QStringLiteral("Datum, DC1E, DC1A, DC2E, DC2A, AC1, MikE, MikA, MikD, Modus"),
                innen, {auswahl().SensorID}))
        return fehlschlag(d, wache);

    // For the other sensors rows 5 to 8 stay empty and the AC maximum stays 0.
    const bool mitAC = auswahl().Serial < kSerialOhneAC;
    bool gelesen = false;
    int n = 0;
    while (q.next()) {
        gelesen = true;
        const QDateTime datum = datumAusFeld(q.value(0));
        // Written before the row is accepted, hence n + 1. The date of a skipped row is
        // overwritten by the next row or stays beyond ChartAnzahl. The index stays in range
        // because the query returns at most kPunkte rows.
        d.ChartDatum(n + 1) = datum.isValid() ? datum : datumOhneWert();
        const QVariant modus = q.value(9);
        // Both bits, 32 and 64, must be set: 100 is skipped, 64 is kept, and so is a Null. The row
        // limit counts skipped rows too, so fewer than kPunkte points may remain.
        if (!modus.isNull() && (modus.toInt() & 96) == 96)
            continue;  // channel B of the add-on
        ++n;
        // The factor 10 brings readings to the scale of point values: a reading of 85,000 becomes
        // 850,000, as 0.85 does in a point load.
        setze(d, 1, n, q.value(1), 10);
        setze(d, 2, n, q.value(2), 10);
        setze(d, 3, n, q.value(3), 10);
        setze(d, 4, n, q.value(4), 10);
        if (mitAC) {
            setze(d, 5, n, q.value(5), 1);
            setze(d, 6, n, q.value(6), 1000);
            setze(d, 7, n, q.value(7), 1000);
            setze(d, 8, n, q.value(8), 1000);
            merkeAC(d, n);
        }
    }
    // next() returns false at the end and on a read error alike, so the two must be told apart
    // here.
    if (!SqlZuEnde(q))
        return fehlschlag(d, wache);
    d.ChartAnzahl = n;
    // Skipped rows count as read here. With no row at all the flag keeps its starting value, true.
    if (gelesen && d.lChartACMax < kACZehntelAb)
        d.bChartACZehntel = false;
    qCDebug(lcChart) << "sensor" << auswahl().SensorID << "loaded," << n << "readings";
    return {};
}

namespace {

// The chkGrid2 / chkGrid3 / series box 3 set-up of a point load.
void richtePunktKaestchenEin(const ChartHost &host, bool nurSensor) {
    if (host.chkGrid2) {
        // Hidden first, so that its click handling cannot reload.
        host.chkGrid2->hide();
        {
            const QSignalBlocker sperre(host.chkGrid2);
            host.chkGrid2->setChecked(nurSensor);
        }
        host.chkGrid2->setText(QStringLiteral("nur Vantrel-Werte"));
        host.chkGrid2->show();
    }
    if (host.chkGrid3) {
        host.chkGrid3->setText(QStringLiteral("Kommentare"));
        host.chkGrid3->show();
    }
    // Its click handling redraws a shown chart, still from the old store.
    if (auswahl().Korrosionsmeter && host.chkChart[3])
        host.chkChart[3]->setChecked(true);
}

// Row 3 of a corrosion meter: the rate class of |Kan2E|.
void setzeKorrosion(ChartDaten &d, int n, const QVariant &kan2E) {
    if (kan2E.isNull())
        return;
    bool ok = false;
    const double v = kan2E.toDouble(&ok);
    qint32 r = 0;
    // The sign is dropped before classing: -0.7 becomes 700,000 and is stored as 1,000,000.
    if (ok && vb::toCLng(std::abs(v * 1000000.0), &r))
        d.ChartWerte(3, n) = korrosionsKlasse(r);
}

// Marks the current rows for division once a row-6/7 value is too large.
void pruefeStrom(ChartDaten &d, int reihe, int n) {
    const qint32 v = d.ChartWerte(reihe, n);
    // Widened to 64 bits because the magnitude of the smallest 32-bit value does not fit in 32
    // bits. Example: a current of 150,000 is stored as 150,000,000 and sets the flag.
    if (!d.bChartStromZehntel && v != kLeer && std::abs(qint64(v)) > kStromGrenze)
        d.bChartStromZehntel = true;
}

void teileStromDurchZehn(ChartDaten &d) {
    for (int reihe = 6; reihe <= 8; ++reihe)
        for (int n = 1; n <= d.ChartAnzahl; ++n) {
            qint32 &v = d.ChartWerte(reihe, n);
            // An empty slot must stay kLeer; divided, it would look like a real value of about
            // 10,000,000.
            if (v != kLeer)
                v = vb::CLng(v / 10.0);
        }
}

}  // namespace

DbFehler ladePunktwerte(ChartDaten &d, const ChartHost &host) {
    d.lChartACMax = 0;
    d.bChartACZehntel = true;
    chartState().bGrafikSensor = false;
    d.bChartStromZehntel = false;
    // Both filters are read before any box is changed, so the query and the chkGrid2 tick follow
    // the same choice.
    const bool stundenFilter = host.chkGrid && host.chkGrid->isChecked();
    const bool nurSensor = host.bNurSensorwerte && *host.bNurSensorwerte;
    // Must come before leeren(), so that a redraw set off by series box 3 still finds the earlier
    // values.
    richtePunktKaestchenEin(host, nurSensor);
    d.leeren();
    d.ChartAnzahl = 0;

    QString filter;
    if (stundenFilter)
        filter += QStringLiteral(" AND ") + kStundenFilter.arg(QStringLiteral("MP_MW.Datum"));
    if (nurSensor)
        filter += QStringLiteral(" AND MP_MW.Messtyp = 2");
    // The LEFT JOIN yields one all-Null row for a point without values, which is stored as one
    // empty point dated 1980-01-01. With a filter on, the WHERE clause drops that row.
    const QString innen =
        QStringLiteral("SELECT MP_MW.ID AS WertID, MP_MW.Datum AS Datum, MP_MW.Kan1E AS Kan1E, "
                       "MP_MW.Kan1A AS Kan1A, MP_MW.Kan1AC AS Kan1AC, MP_MW.Kan2E AS Kan2E, "
                       "MP_MW.Kan2A AS Kan2A, MP_MW.StromE AS StromE, MP_MW.StromA AS StromA, "
                       "MP_MW.StromE - MP_MW.StromA AS StromD, MP_MW.Kommentar AS Kommentar "
                       "FROM Messpunkte LEFT JOIN MP_MW ON Messpunkte.ID = MP_MW.MP_ID "
                       "WHERE Messpunkte.ID = ?%1 "
                       "ORDER BY MP_MW.Datum DESC, MP_MW.ID DESC LIMIT ?")
            .arg(filter);
    const DbOhneWarten ohneWarten(dbMain());
    const DbFehlerWache wache;
    QSqlQuery q(dbMain());
    if (!oeffne(q,
                QStringLiteral("Datum, Kan1E, Kan1A, Kan1AC, Kan2E, Kan2A, StromE, StromA, "
                               "StromD, Kommentar"),
                innen, {auswahl().MPID}))
        return fehlschlag(d, wache);

    const bool korrosion = auswahl().Korrosionsmeter != 0;
    int n = 0;
    while (q.next()) {
        ++n;
        const QDateTime datum = datumAusFeld(q.value(0));
        d.ChartDatum(n) = datum.isValid() ? datum : datumOhneWert();
        setze(d, 1, n, q.value(1), 1000000);
        setze(d, 2, n, q.value(2), 1000000);
        // A corrosion meter fills row 3 with rate classes and leaves row 4 empty.
        if (korrosion) {
            setzeKorrosion(d, n, q.value(4));
        } else {
            setze(d, 3, n, q.value(4), 1000000);
            setze(d, 4, n, q.value(5), 1000000);
        }
        // A tenth of the factor for the DC rows. Example: 12.5 gives 1,250,000 and the row stays
        // in tenths; if the largest is 4.2, giving 420,000, the flag is cleared below.
        setze(d, 5, n, q.value(3), 100000);
        setze(d, 6, n, q.value(6), 1000);
        pruefeStrom(d, 6, n);
        setze(d, 7, n, q.value(7), 1000);
        pruefeStrom(d, 7, n);
        setze(d, 8, n, q.value(8), 1000);
        const QVariant kommentar = q.value(9);
        if (!kommentar.isNull())
            d.ChartKommentar(n) = kommentar.toString();
        merkeAC(d, n);
    }
    if (!SqlZuEnde(q))
        return fehlschlag(d, wache);
    d.ChartAnzahl = n;
    if (n > 0 && d.lChartACMax < kACZehntelAb)
        d.bChartACZehntel = false;
    // Done after the loop because the flag may come up at a late point, and the points before it
    // need dividing too. ChartAnzahl must already be set, as it bounds the division.
    if (d.bChartStromZehntel)
        teileStromDurchZehn(d);
    qCDebug(lcChart) << "point" << auswahl().MPID << "loaded," << n << "values";
    return {};
}

}  // namespace grafik
