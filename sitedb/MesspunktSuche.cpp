#include "sitedb/MesspunktSuche.h"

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

enum class Geladen {
    Punkte,
    KeinePunkte,
    Fehler
};

// Reads the points of object `soId` into the cache; the cache stays untouched
// when the object has no points or the query failed.
Geladen ladeCache(qint32 soId) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(
            q, QStringLiteral("SELECT ID, Nummer, Meter FROM Messpunkte WHERE SO_ID = ?"), {soId}))
        return Geladen::Fehler;
    std::vector<MPSuchZeile> zeilen(1);
    while (q.next()) {
        MPSuchZeile z;
        z.ID = q.value(0).toInt();
        z.Nummer = NullToStr(q.value(1)).toString();
        z.NummerL = Trim_Links(z.Nummer);
        z.NummerR = Trim_Rechts(z.Nummer);
        z.NummerT = Trim_Links(z.NummerR);
        z.Meter = q.value(2).isNull() ? 0 : vb::CLng(q.value(2).toDouble());
        zeilen.push_back(std::move(z));
    }
    if (q.lastError().isValid())
        return Geladen::Fehler;
    if (zeilen.size() == 1)
        return Geladen::KeinePunkte;
    mpSuchCache().zeilen.swap(zeilen);
    return Geladen::Punkte;
}

}  // namespace

qint16 Vergleiche_Messpunkt(qint32 zeile, const QString &nummer, const QString &meter) {
    const std::vector<MPSuchZeile> &zeilen = mpSuchCache().zeilen;
    if (zeile < 1 || size_t(zeile) >= zeilen.size())
        return 0;
    const MPSuchZeile &z = zeilen[size_t(zeile)];
    if (nummer != z.NummerL && nummer != z.Nummer && nummer != z.NummerR && nummer != z.NummerT)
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
        cache.lMPSuchSOID = soId;
    }

    // Every cached point takes part, whatever its position (the cache keeps
    // its row count; no position value marks its end).
    qint32 andereLage = 0;
    const qint32 anzahl = qint32(cache.zeilen.size()) - 1;
    for (qint32 i = 1; i <= anzahl; ++i) {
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
