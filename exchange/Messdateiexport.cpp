/*
 * Writes one object's measuring points to a handheld measurement file, as text that
 * Lies_Punktzeile can read back. The chosen content decides the query: the points of one series,
 * the latest values, or a blank form with master data and no readings. Within the callback given
 * to Schreibe_Exportdatei, object header and QM information are read first, then the header lines
 * are written, then each row goes from query to Messdateiwerte to point line. The queries and the
 * row reader share a fixed column order, so they must change together. A failed read makes the
 * callback return false.
 */
#include "exchange/Messdateiexport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <optional>

#include "exchange/Codepage.h"
#include "exchange/ExchangeLog.h"
#include "exchange/Exportlauf.h"
#include "exchange/Messdatei.h"
#include "exchange/Zeilen.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Sortierung.h"

namespace exchange {

namespace {

// The QM information of series `messreiheId` (none: empty); nothing when
// it cannot be read.
std::optional<QString> leseQmInfo(QSqlDatabase db, qint32 messreiheId) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT QMInfo FROM Messreihen WHERE ID = ?"),
                       {messreiheId}))
        return std::nullopt;
    if (q.next())
        return q.value(0).toString();
    // next() returns false on an error as well as at the end, so an empty result counts as "no
    // information" only after this check.
    if (!SqlZuEnde(q))
        return std::nullopt;
    return QString();
}

// The value columns, in the order Werte() reads them.
const QString kWertspalten = QStringLiteral(
    "W.Kan1E, W.Kan1A, W.Kan2E, W.Kan2A, W.Kan1AC, W.StromE, W.StromA, W.MikE, W.MikA, "
    "W.RRohr, W.Res, W.Kommentar, W.QM");

// The query of `inhalt` and the values bound to it.
QString auswahl(Messdateiinhalt inhalt, int prioritaet, int sortCrit, QVariantList *werte,
                qint32 objektId, qint32 messreiheId) {
    switch (inhalt) {
    // The placeholders are positional: the series comes first because W.MessreiheID precedes SO_ID
    // in the WHERE clause.
    case Messdateiinhalt::Messreihe:
        *werte = {messreiheId, objektId};
        return QStringLiteral("SELECT Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Meter, "
                              "Messpunkte.Ort, Messpunkte.Section, Messpunkte.DN, "
                              "Messpunkte.Priority, ") +
               kWertspalten +
               QStringLiteral(" FROM Messpunkte INNER JOIN MP_MW AS W ON W.MP_ID = Messpunkte.ID "
                              "WHERE W.MessreiheID = ? AND Messpunkte.SO_ID = ? ") +
               Sortierklausel(sortCrit, QStringLiteral("Messpunkte"));
    case Messdateiinhalt::LetzteWerte:
        *werte = {objektId};
        // The literal NULL holds the priority's place, so that the values still begin at column 7.
        // The date condition belongs to the LEFT JOIN; in the WHERE clause it would drop points
        // without a matching value row.
        return QStringLiteral("SELECT L.Nummer, L.Typ, L.Meter, L.Ort, L.Section, L.DN, NULL, ") +
               kWertspalten +
               QStringLiteral(" FROM %1 AS L LEFT JOIN MP_MW AS W ON W.MP_ID = L.ID "
                              "AND W.Datum = L.Datum WHERE L.SO_ID = ? ")
                   .arg(kAbMpMwLast) +
               Sortierklausel(sortCrit, QStringLiteral("L"));
    case Messdateiinhalt::Leerformular: break;
    }
    *werte = {objektId};
    // The object's id is already in the list here, as its placeholder stands before the filter
    // text.
    const QString filter = Prioritaetsfilter(prioritaet, QStringLiteral("Messpunkte"), werte);
    return QStringLiteral("SELECT Nummer, Typ, Meter, Ort, Section, DN, Priority, RRohr, "
                          "Kommentar FROM Messpunkte WHERE SO_ID = ?") +
           filter + QLatin1Char(' ') + Sortierklausel(sortCrit, QStringLiteral("Messpunkte"));
}

Messdateiwerte zeilenwerte(const QSqlQuery &q, Messdateiinhalt inhalt) {
    Messdateiwerte w;
    w.nummer = q.value(0).toString();
    w.typ = q.value(1).toString();
    w.meter = Zahlwert(q.value(2));
    w.ort = q.value(3).toString();
    w.section = Zahlwert(q.value(4));
    w.dn = Zahlwert(q.value(5));
    w.prioritaet = Zahlwert(q.value(6));
    // From column 7 on the layouts differ: here 7 is the pipe resistance, otherwise Kan1E. The
    // readings stay unset and become empty fields.
    if (inhalt == Messdateiinhalt::Leerformular) {
        w.rrohr = Zahlwert(q.value(7));
        w.kommentar = q.value(8).toString();
        return w;
    }
    w.kan1E = Zahlwert(q.value(7));
    w.kan1A = Zahlwert(q.value(8));
    w.kan2E = Zahlwert(q.value(9));
    w.kan2A = Zahlwert(q.value(10));
    w.kan1AC = Zahlwert(q.value(11));
    // On- and off-values stay separate here; Schreibe_Punktzeile forms the difference. Currents of
    // 1.25 and 0.25 give 100 in field 10 and 25 in field 20.
    w.stromE = Zahlwert(q.value(12));
    w.stromA = Zahlwert(q.value(13));
    w.mikE = Zahlwert(q.value(14));
    w.mikA = Zahlwert(q.value(15));
    w.rrohr = Zahlwert(q.value(16));
    w.res = Zahlwert(q.value(17));
    w.kommentar = q.value(18).toString();
    w.qm = q.value(19).toString();
    return w;
}

void schreibeKopf(Zeilenschreiber &s, const Objektkopf &o, const QString &datum,
                  const QString &titel, const QString &qmInfo) {
    // "Nord, Abschnitt 3, alt" gives "Nord" and "Abschnitt 3"; text after the second comma is not
    // written.
    const Kommentarteile teile = Teile_Kommentar(o.kommentar);
    // The version must suit the scales of Schreibe_Punktzeile: currents go out times 100, which
    // the reader undoes for V3.4, while for V3.5 it divides by 1000.
    s.zeile(kMessdateiVersion);
    s.zeile(Konvertiere_Win2DOS(teile.zeile2));
    s.zeile(Konvertiere_Win2DOS(teile.zeile3));
    s.zeile(datum);
    s.zeile(Konvertiere_Win2DOS(titel));
    s.zeile(o.gefunden ? Konvertiere_Win2DOS(Schutzkriteriumzeile(o.skrit)) : QString());
    s.zeile(QString());
    s.zeile(qmInfo);
    s.zeile(QString());
    s.zeile(kMessdateiVersion);
    s.zeile(QString());
}

const QString kMesstitel = QStringLiteral("Messdatei-Export");

}  // namespace

bool Export_Messdatei(qint32 objektId, const QString &pfad, const QString &datum,
                      const QString &titel, qint32 messreiheId, int prioritaet,
                      Messdateiinhalt inhalt, Exporthinweise *hinweise) {
    return Schreibe_Exportdatei(
        pfad, kMesstitel, "measurement file", hinweise,
        [&](QSqlDatabase db, Zeilenschreiber &s, Exportbefund &) {
            const std::optional<Objektkopf> objekt = Lies_Objektkopf(db, objektId);
            // Stays empty when the object could not be read either, so the one check below covers
            // both and makes *objekt valid.
            const std::optional<QString> qmInfo =
                objekt ? leseQmInfo(db, messreiheId) : std::nullopt;
            if (!qmInfo)
                return false;
            schreibeKopf(s, *objekt, datum, titel, *qmInfo);
            QVariantList werte;
            const QString sql =
                auswahl(inhalt, prioritaet, objekt->sortCrit, &werte, objektId, messreiheId);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!SqlAusfuehren(q, sql, werte))
                return false;
            bool zeilen = false;
            while (q.next()) {
                zeilen = true;
                s.zeile(Schreibe_Punktzeile(zeilenwerte(q, inhalt)));
            }
            // Checked before the end line, so a result that broke off midway is not closed like a
            // complete one.
            if (!SqlZuEnde(q))
                return false;
            // Without a point the file holds the header alone.
            if (zeilen)
                s.zeile(kMessdateiEnde);
            return true;
        });
}

}  // namespace exchange
