#include "exchange/Tankaustausch.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "exchange/Codepage.h"
#include "exchange/ExchangeLog.h"
#include "exchange/Exportlauf.h"
#include "exchange/Importlauf.h"
#include "exchange/Messdatei.h"
#include "exchange/Tankdatei.h"
#include "exchange/Zeilen.h"
#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Utils.h"

namespace exchange {

namespace {

const Importart kArt{QStringLiteral("Tankdatei-Import"), QStringLiteral("Die Tankdatei"),
                     "tank file"};

// Reads by column position, so the SELECT in Export_Tankdatei must deliver number, type, DN and
// location first and then the seven value columns 4 to 10.
Tankpunkt punkt(const QSqlQuery &q) {
    Tankpunkt p;
    p.nummer = q.value(0).toString();
    p.typ = q.value(1).toString();
    p.dn = Zahlwert(q.value(2));
    p.ort = q.value(3).toString();
    p.kan1E = Zahlwert(q.value(4));
    p.kan1A = Zahlwert(q.value(5));
    p.kan2E = Zahlwert(q.value(6));
    p.kan2A = Zahlwert(q.value(7));
    p.stromE = Zahlwert(q.value(8));
    p.stromA = Zahlwert(q.value(9));
    p.kommentar = q.value(10).toString();
    return p;
}

// What a data line is compared with: a point's type (trimmed) and its
// cleaned location, as Get_Messpunkt gives them.
struct Punktstand {
    QString typ;
    QString ort;
};

// Database rows and freshly written values both pass through here, so the entries of m_stand are
// cleaned alike wherever they come from.
Punktstand punktstand(const QVariant &typ, const QVariant &ort) {
    return {NullToStr(typ).toString().trimmed(), Bereinige_Ort(NullToStr(ort).toString())};
}

// One import run: the header lines, the new series and the choices the user
// made so far.
class Tanklauf {
public:
    // Tanknummer is handed over as the rule by which stored numbers are shortened: a stored
    // "ABCD-1234567-9" appears in the file as "ABCD 1234567-9", so the file's text alone would not
    // find it.
    Tanklauf(const QString &pfad, qint32 objektId)
        : m_pfad(pfad), m_objekt(objektId), m_nummern(objektId, &Tanknummer) {}
    Schritt lesen(Zeilenleser &leser, Fortschritt &fortschritt, QString *fehler);

private:
    Schritt zeile(int n, const QString &zeile);
    Schritt legeReiheAn();
    Schritt datenzeile(const QString &zeile);
    Schritt findeOderLegeAn(const Tankpunkt &p, qint32 *id, bool *neu);
    Schritt vergleiche(qint32 id, const Tankpunkt &p);
    Schritt ladeStand(const Tankpunkt &p);

    QString m_pfad;
    qint32 m_objekt;
    Dateinummern m_nummern;
    QString m_kopf[7];  // header lines 1 to 6 as read (3, 4 and 6 converted)
    QDateTime m_datum;
    QString m_datumText;
    qint32 m_reihe = 0;
    // Keeps the user's answer across lines; each search gets its address.
    bool m_alleAnlegen = false;
    qint32 m_sortIndex = 0;
    QString m_fehler;
    // The type and location of the object's points by ID, read once at the
    // first comparison and kept up to date with the points this run creates
    // or overwrites.
    QHash<qint32, Punktstand> m_stand;
    // Kept apart from the map because an empty map can also be a complete one, for an object
    // without points.
    bool m_standGeladen = false;
    Einfuegung m_punktNeu{kPunktEinfuegen};
    Einfuegung m_wertNeu{QStringLiteral(
        "INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, "
        "StromE, StromA, Kommentar) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?)")};
};

Schritt Tanklauf::lesen(Zeilenleser &leser, Fortschritt &fortschritt, QString *fehler) {
    QString text;
    int n = 0;
    Schritt s = Schritt::Weiter;
    // `s` is tested before the next line is fetched, so after a refusal or failure nothing more is
    // read.
    while (s == Schritt::Weiter && leser.naechste(&text)) {
        s = zeile(++n, text);
        fortschritt.weiter(leser.gelesen());
    }
    // The end of the file and a read error both stop the loop. An earlier result has priority, so
    // a reader error never replaces the message of a failed step.
    if (s == Schritt::Weiter && !leser.fehler().isEmpty()) {
        m_fehler = leser.fehler();
        s = Schritt::Fehler;
    }
    *fehler = m_fehler;
    return s;
}

Schritt Tanklauf::zeile(int n, const QString &text) {
    if (n <= 6)
        m_kopf[n] = n == 3 || n == 4 || n == 6 ? Konvertiere_DOS2Win(text) : text;
    // Checked as soon as both lines are there, before any question is asked or anything is
    // written.
    if (n == 2 && !Ist_Tankkopf(m_kopf[1], m_kopf[2])) {
        Zeige_Meldung(meldung::MessdateiFormatSildor, QString());
        return Schritt::Abbruch;
    }
    if (n == 5) {
        const Schritt s = Frage_Messreihendatum(m_objekt, text, &m_datum, &m_fehler);
        m_datumText = m_datum.toString(kDbZeit);
        return s;
    }
    // Any line from 7 to 13 would do, as all header texts are known by then and the data starts at
    // 14; without the series, data lines are passed over.
    if (n == 10)
        return legeReiheAn();
    if (n >= kTankErsteDatenzeile && m_reihe != 0 && Ist_Punktzeile(text))
        return datenzeile(text);
    return Schritt::Weiter;
}

Schritt Tanklauf::legeReiheAn() {
    Schritt s = Lege_Messreihe_an(m_datum, m_kopf[4], QString(), &m_reihe, &m_fehler);
    if (s == Schritt::Weiter)
        s = Update_SchutzobjektKopf(m_objekt, m_pfad, m_kopf[3] + QStringLiteral(", "),
                                    Lies_Kurzkriterium(m_kopf[6]), &m_fehler);
    if (s == Schritt::Weiter)
        platform::progress().show();
    return s;
}

Schritt Tanklauf::datenzeile(const QString &zeile) {
    const Tankpunkt p = Lies_Tankzeile(zeile);
    qint32 id = 0;
    bool neu = false;
    Schritt s = findeOderLegeAn(p, &id, &neu);
    if (s != Schritt::Weiter || id == 0)
        return s;
    // A new point was written from this line, so a comparison is needed only for a found one.
    // Declining the change gives Weiter, and the value is still stored.
    if (!neu && (s = vergleiche(id, p)) != Schritt::Weiter)
        return s;
    m_wertNeu << qint64(id) << qint64(m_reihe) << m_datumText << p.kan1E << p.kan1A << p.kan2E
              << p.kan2A << p.stromE << p.stromA << p.kommentar;
    return m_wertNeu.ausfuehren(&m_fehler) != 0 ? Schritt::Weiter : Schritt::Fehler;
}

// Returns Weiter with an ID of 0 when the user does not want the point; datenzeile then drops the
// line.
Schritt Tanklauf::findeOderLegeAn(const Tankpunkt &p, qint32 *id, bool *neu) {
    bool anlegen = false;
    QString nummer;
    if (m_nummern.gespeichert(p.nummer, &nummer, &m_fehler) != Schritt::Weiter)
        return Schritt::Fehler;
    // The search uses the stored number, not the file's, and no metre, since a tank file has none.
    const Schritt s =
        Finde_oderFrage_Punkt(nummer, QString(), m_objekt, &m_alleAnlegen, id, &anlegen, &m_fehler);
    if (s != Schritt::Weiter || !anlegen)
        return s;  // without consent the line is skipped
    // The new point gets the number as the file gives it. The empty optionals hold the places of
    // metre, section, RRohr and priority, so that the values still match kPunktEinfuegen.
    m_punktNeu << qint64(m_objekt) << p.nummer << p.typ << std::optional<double>() << p.dn
               << std::optional<double>() << std::optional<double>() << p.ort << qint64(m_sortIndex)
               << std::optional<double>();
    *id = qint32(m_punktNeu.ausfuehren(&m_fehler));
    if (*id == 0)
        return Schritt::Fehler;
    m_sortIndex += 10;
    *neu = true;
    // If the map is not loaded yet, nothing is missed: ladeStand will later read the table with
    // this point in it. Once loaded, the map must be told, or a second line for the point would
    // find no entry and skip the comparison.
    if (m_standGeladen)
        m_stand.insert(*id, punktstand(p.typ, p.ort));
    MPSuchCache_Hinzufuegen(m_objekt, *id, p.nummer, 0.0);
    return Schritt::Weiter;
}

// One query for the whole object replaces a query per data line. `p` only supplies the number for
// the error message, even though the failure concerns all points.
Schritt Tanklauf::ladeStand(const Tankpunkt &p) {
    QSqlQuery q(dbMain());
    q.setForwardOnly(true);
    if (SqlAusfuehren(q, QStringLiteral("SELECT ID, Typ, Ort FROM Messpunkte WHERE SO_ID = ?"),
                      {m_objekt})) {
        while (q.next())
            m_stand.insert(q.value(0).toInt(), punktstand(q.value(1), q.value(2)));
        // next() returns false at the end and on an error alike. A map read only in part must not
        // count as loaded, because vergleiche takes a missing entry for "nothing to compare".
        if (!q.lastError().isValid()) {
            m_standGeladen = true;
            return Schritt::Weiter;
        }
    }
    m_fehler = QStringLiteral("Der Messpunkt %1 ist nicht lesbar.").arg(p.nummer);
    return Schritt::Fehler;
}

Schritt Tanklauf::vergleiche(qint32 id, const Tankpunkt &p) {
    if (!m_standGeladen && ladeStand(p) != Schritt::Weiter)
        return Schritt::Fehler;
    // Looked up only after loading, since inserting into a QHash can invalidate iterators; it
    // stays valid down to the assignment below.
    const auto alt = m_stand.find(id);
    // Locations that differ only after character 20 count as equal; the type must match in full.
    if (alt == m_stand.end() ||
        (QStringView(alt->ort).left(20) == QStringView(p.ort).left(20) && alt->typ == p.typ))
        return Schritt::Weiter;
    platform::progress().hide();
    const bool ueberschreiben =
        Zeige_Meldung(meldung::ImportAenderung, p.nummer + QLatin1Char(';')) == platform::ID_YES;
    platform::progress().show();
    if (!ueberschreiben)
        return Schritt::Weiter;
    const QVariant ort = p.ort.isEmpty() ? QVariant() : QVariant(p.ort);
    const QVariant typ = p.typ.isEmpty() ? QVariant() : QVariant(p.typ);
    QSqlQuery q(dbMain());
    const Schritt s =
        Sql_Schritt(q, QStringLiteral("UPDATE Messpunkte SET Ort = ?, Typ = ? WHERE ID = ?"),
                    {ort, typ, id}, &m_fehler);
    // A later line for the same point is thus compared with what was just written. After a "no"
    // the entry stays, so another differing line asks again.
    if (s == Schritt::Weiter)
        *alt = punktstand(typ, ort);
    return s;
}

}  // namespace

bool Export_Tankdatei(qint32 objektId, const QString &pfad, const QString &datum,
                      qint32 messreiheId, Messdateiinhalt inhalt) {
    return Schreibe_Exportdatei(
        pfad, QStringLiteral("Tankdatei-Export"), "tank file", nullptr,
        [&](QSqlDatabase db, Zeilenschreiber &s, Exportbefund &befund) {
            const std::optional<Objektkopf> objekt = Lies_Objektkopf(db, objektId);
            if (!objekt)
                return false;
            for (const QString &z : Tankkopf(objekt->kommentar, datum, objekt->skrit))
                s.zeile(z);
            QVariantList werte;
            // The empty form selects seven NULLs in place of the seven value columns, so punkt
            // finds each field at the same position for every content.
            const QString spalten = inhalt == Messdateiinhalt::Leerformular
                                        ? QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL")
                                        : QStringLiteral("W.Kan1E, W.Kan1A, W.Kan2E, W.Kan2A, "
                                                         "W.StromE, W.StromA, W.Kommentar");
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!SqlAusfuehren(
                    q,
                    QStringLiteral("SELECT P.Nummer, P.Typ, P.DN, P.Ort, ") + spalten +
                        Exportquelle(inhalt, objektId, messreiheId, objekt->sortCrit, &werte),
                    werte))
                return false;
            bool zeilen = false;
            befund.durchmesser = Durchmesserverluste(kTankDnBreite);
            while (q.next()) {
                zeilen = true;
                const Tankpunkt p = punkt(q);
                bool dnLeer = false;
                s.zeile(Schreibe_Tankzeile(p, &dnLeer));
                // `dnLeer` is set only if a diameter exists but does not fit, so p.dn can be
                // dereferenced here. A point without a diameter is no loss and is not reported.
                if (dnLeer)
                    befund.durchmesser.punkt(p.nummer, *p.dn);
            }
            // Tells a finished query from one that broke off; false keeps a partial file from
            // replacing the earlier one.
            if (!SqlZuEnde(q))
                return false;
            // Without a row the file holds the header alone.
            if (zeilen)
                s.zeile(kMessdateiEnde);
            return true;
        });
}

void Import_Tankdatei(const QString &pfad, qint32 objektId) {
    const Importrahmen rahmen;
    QFile datei(pfad);
    if (!Oeffne_Importdatei(datei, kArt.titel))
        return;
    // Emptied before the first search, so no entry from before this import decides whether a point
    // exists.
    mpSuchCache().leeren();
    Fortschritt fortschritt(datei.size(), QStringLiteral("Messdaten importieren ..."));
    Importiere_in_Transaktion(pfad, kArt, [&](QString *fehler) {
        Tanklauf lauf(pfad, objektId);
        Zeilenleser leser(&datei);
        return lauf.lesen(leser, fortschritt, fehler);
    });
}

}  // namespace exchange
