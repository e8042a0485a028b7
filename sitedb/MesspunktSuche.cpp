/*
 * Finds the stored point an imported record belongs to by searching cached rows of one object. A
 * search for another object first reloads rows and index from the database, then looks the number
 * up in the index and compares each hit's position. Rows, index and held object ID live in one
 * shared cache and must change together, because the index stores row numbers.
 */
#include "sitedb/MesspunktSuche.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Utils.h"

MPSuchCache &mpSuchCache() {
    static MPSuchCache cache;
    return cache;
}

namespace {

// For " 12 " this gives NummerL "12 ", NummerR " 12" and NummerT "12"; only NummerT serves as
// index key.
MPSuchZeile suchZeile(qint32 id, const QString &nummer, double meter) {
    MPSuchZeile z;
    z.ID = id;
    z.Nummer = nummer;
    z.NummerL = Trim_Links(z.Nummer);
    z.NummerR = Trim_Rechts(z.Nummer);
    z.NummerT = Trim_Links(z.NummerR);
    z.Meter = vb::CLng(meter);
    return z;
}

// Numbers are compared without blanks at either end: a file may pad a
// number or cut its blanks, and the stored one may hold them.
QString nummernschluessel(const QString &nummer) {
    // Must trim exactly as suchZeile does for NummerT, or lookups in the index miss.
    return Trim_Links(Trim_Rechts(nummer));
}

void indiziere(MPSuchCache &cache, qint32 zeile) {
    cache.nachNummer[cache.zeilen[size_t(zeile)].NummerT].push_back(zeile);
}

void indiziereAlle(MPSuchCache &cache) {
    cache.nachNummer.clear();
    for (qint32 i = 1; i < qint32(cache.zeilen.size()); ++i)
        indiziere(cache, i);
}

enum class Geladen {
    Punkte,
    KeinePunkte,
    Fehler
};

// Reads the points of object `soId` into the cache; the cache stays untouched
// when the object has no points or the query failed.
Geladen ladeCache(qint32 soId) {
    QSqlQuery q(dbMain());
    q.setForwardOnly(true);  // read once: no copy of the rows kept
    if (!SqlAusfuehren(
            q, QStringLiteral("SELECT ID, Nummer, Meter FROM Messpunkte WHERE SO_ID = ?"), {soId}))
        return Geladen::Fehler;
    // Starts with the unused row 0, so a size of 1 after reading means no points.
    std::vector<MPSuchZeile> zeilen(1);
    while (q.next())
        zeilen.push_back(suchZeile(q.value(0).toInt(), NullToStr(q.value(1)).toString(),
                                   q.value(2).isNull() ? 0.0 : q.value(2).toDouble()));
    // next() also returns false on an error, so without this check a partly read list would be
    // cached as complete.
    if (q.lastError().isValid())
        return Geladen::Fehler;
    if (zeilen.size() == 1)
        return Geladen::KeinePunkte;
    // Swapped in only after every check has passed; the old index refers to the old rows and has
    // to be rebuilt at once.
    mpSuchCache().zeilen.swap(zeilen);
    indiziereAlle(mpSuchCache());
    return Geladen::Punkte;
}

}  // namespace

qint16 Vergleiche_Messpunkt(qint32 zeile, const QString &nummer, const QString &meter) {
    const std::vector<MPSuchZeile> &zeilen = mpSuchCache().zeilen;
    if (zeile < 1 || size_t(zeile) >= zeilen.size())
        return 0;
    const MPSuchZeile &z = zeilen[size_t(zeile)];
    if (nummernschluessel(nummer) != z.NummerT)
        return 0;
    if (meter.isEmpty())
        return 1;
    return vb::Val(meter) == double(z.Meter) ? 2 : 3;
}

qint32 Suche_Messpunkt(const QString &nummer, const QString &meter, qint32 soId, bool *ok) {
    if (ok)
        *ok = true;

    MPSuchCache &cache = mpSuchCache();
    if (soId != cache.lMPSuchSOID) {
        switch (ladeCache(soId)) {
        case Geladen::Punkte: break;
        case Geladen::KeinePunkte: return 0;
        case Geladen::Fehler:
            if (ok)
                *ok = false;
            Zeige_Meldung(meldung::DatenbankZugriff, nummer);
            return 0;
        }
        // Set only after a successful load, so the ID never names an object whose rows were not
        // read.
        cache.lMPSuchSOID = soId;
    }

    // Every cached point with this number takes part, whatever its position.
    qint32 andereLage = 0;
    const auto treffer = cache.nachNummer.constFind(nummernschluessel(nummer));
    if (treffer == cache.nachNummer.constEnd())
        return 0;
    // With hits at 100 and 250, "250" returns the second although the first set andereLage; "300"
    // leaves the second in andereLage for the question below.
    for (const qint32 i : *treffer) {
        switch (Vergleiche_Messpunkt(i, nummer, meter)) {
        case 1:
        case 2: return cache.zeilen[size_t(i)].ID;
        case 3: andereLage = cache.zeilen[size_t(i)].ID; break;
        default: break;
        }
    }

    if (andereLage == 0)
        return 0;
    return Zeige_Meldung(meldung::MessstelleAndererMeter, nummer) == platform::ID_NO ? andereLage
                                                                                     : 0;
}

void MPSuchCache_Hinzufuegen(qint32 soId, qint32 id, const QString &nummer, double meter) {
    MPSuchCache &cache = mpSuchCache();
    if (soId == 0 || soId != cache.lMPSuchSOID)
        return;
    cache.zeilen.push_back(suchZeile(id, nummer, meter));
    // Runs after the push_back, when size minus one is the new row.
    indiziere(cache, qint32(cache.zeilen.size()) - 1);
}
