/*
 * Moves the points of one protected object between the site database and a mask file. The export
 * reads header and points on the connection it is handed and writes them line by line. The import
 * goes through the file twice: a first pass checks the header and judges the metre fields, then a
 * second one, inside a transaction, looks up the point of each point line and inserts it if
 * missing. The verdict of the first pass decides whether the second searches with the metre. Both
 * use the same header reader, which shows the format message itself but leaves a read error to its
 * caller.
 */
#include "exchange/Maskenaustausch.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "exchange/Codepage.h"
#include "exchange/ExchangeLog.h"
#include "exchange/Exportlauf.h"
#include "exchange/Importlauf.h"
#include "exchange/Maskendatei.h"
#include "exchange/Messdatei.h"
#include "exchange/Zeilen.h"
#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Sortierung.h"

namespace exchange {

namespace {

const Importart kArt{QStringLiteral("Masken-Import"), QStringLiteral("Die Maske"), "mask file"};

const QString kExporttitel = QStringLiteral("Masken-Export");

// Reads the columns by position, so the order must stay that of the SELECT in Export_Maske. The
// text field `meter` stays empty here; the line writer takes `meterWert`.
Maskenpunkt punkt(const QSqlQuery &q) {
    Maskenpunkt p;
    p.nummer = q.value(0).toString();
    p.typ = q.value(1).toString();
    p.meterWert = Zahlwert(q.value(2));
    p.ort = q.value(3).toString();
    p.rrohr = Zahlwert(q.value(4));
    p.dn = Zahlwert(q.value(5));
    p.section = Zahlwert(q.value(6));
    p.prioritaet = Zahlwert(q.value(7));
    return p;
}

// The header of a mask as read: comment lines 2 and 3 and the criterion
// text of line 5.
struct Maskenkopfzeilen {
    // zeile5 keeps the first four characters, so "-850 mV" arrives as "-850".
    QString zeile2, zeile3, zeile5;
};

// Reads the header up to the "Daten" line; false (message 2 shown) for a
// file that is no mask.
bool leseKopf(Zeilenleser &leser, Maskenkopfzeilen *kopf) {
    QString zeile;
    int n = 0;
    while (leser.naechste(&zeile)) {
        ++n;
        if (n == 1) {
            // A wrong first line leaves the loop for the same message that an empty file or one
            // without a "Daten" line gets.
            if (zeile != kMaskeKennung)
                break;
            continue;
        }
        if (Ist_Maskendatenkopf(zeile))
            return true;
        if (kopf && n == 2)
            kopf->zeile2 = Konvertiere_DOS2Win(zeile);
        else if (kopf && n == 3)
            kopf->zeile3 = Konvertiere_DOS2Win(zeile);
        else if (kopf && n == 5)
            kopf->zeile5 = zeile.left(4);
    }
    // With a read error message 2 is held back, so the caller can tell the two kinds of false by
    // leser.fehler() and report the error itself.
    if (leser.fehler().isEmpty())
        Zeige_Meldung(meldung::MaskeFormat, QString());
    return false;
}

bool meldeLesefehler(const QString &pfad, const Zeilenleser &leser) {
    if (leser.fehler().isEmpty())
        return false;
    platform::ui().msgBox(Lesefehler(QDir::toNativeSeparators(pfad), leser.fehler()),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION, kArt.titel);
    return true;
}

// One import run over the point lines of a mask.
class Maskenlauf {
public:
    // Maskennummer makes a stored number longer than fifteen characters comparable with the
    // shortened one in the file.
    Maskenlauf(qint32 objektId, int meterCode)
        : m_objekt(objektId), m_meterCode(meterCode), m_nummern(objektId, &Maskennummer) {}
    Schritt lesen(const QString &pfad, Zeilenleser &leser, Fortschritt &fortschritt,
                  QString *fehler);

private:
    Schritt punktzeile(const QString &zeile, QString *fehler);

    qint32 m_objekt;
    int m_meterCode;
    Dateinummern m_nummern;
    qint32 m_sortIndex = 1;
    bool m_hatMeter = false;
    Einfuegung m_punktNeu{kPunktEinfuegen};
};

Schritt Maskenlauf::lesen(const QString &pfad, Zeilenleser &leser, Fortschritt &fortschritt,
                          QString *fehler) {
    Maskenkopfzeilen kopf;
    if (!leseKopf(leser, &kopf)) {
        *fehler = leser.fehler();
        // A file that is no mask ends as Abbruch because leseKopf has already told the user;
        // Fehler would bring a second message. Either way the transaction is rolled back.
        return fehler->isEmpty() ? Schritt::Abbruch : Schritt::Fehler;
    }
    QString zeile;
    while (leser.naechste(&zeile)) {
        fortschritt.weiter(leser.gelesen());
        // The end line starts with "##" and is skipped here like an empty line; reading goes on to
        // the end of the file.
        if (!Ist_Maskenpunkt(zeile))
            continue;
        const Schritt s = punktzeile(zeile, fehler);
        if (s != Schritt::Weiter)
            return s;
    }
    // naechste() also returns false on a read error. Without this check a file read halfway would
    // be committed as a complete import.
    if (!leser.fehler().isEmpty()) {
        *fehler = leser.fehler();
        return Schritt::Fehler;
    }
    const Schritt s =
        Update_SchutzobjektKopf(m_objekt, pfad, kopf.zeile2 + QStringLiteral(", ") + kopf.zeile3,
                                Lies_Kurzkriterium(kopf.zeile5), fehler);
    // Reached with the header stored; the object is switched to metre order just when some point
    // line had text in its metre field, even if that point already existed.
    if (s != Schritt::Weiter || !m_hatMeter)
        return s;
    QSqlQuery q(dbMain());
    return Sql_Schritt(q, QStringLiteral("UPDATE Schutzobjekte SET SortCrit = 4 WHERE ID = ?"),
                       {m_objekt}, fehler);
}

Schritt Maskenlauf::punktzeile(const QString &zeile, QString *fehler) {
    const Maskenpunkt p = Lies_Maskenzeile(zeile);
    if (!p.meter.isEmpty())
        m_hatMeter = true;
    // `nummer` serves the search alone. A new point is stored under p.nummer, the number as the
    // file gives it.
    QString nummer;
    if (m_nummern.gespeichert(p.nummer, &nummer, fehler) != Schritt::Weiter)
        return Schritt::Fehler;
    // With any verdict but 3 the search gets an empty metre and goes by the number. With 3 the
    // position is rounded as the stored ones are, so 12.4 is searched as 12.
    const QString meter = m_meterCode == 3 ? Suchlage(p.meterWert) : QString();
    bool ok = true;
    const qint32 id = Suche_Messpunkt(nummer, meter, m_objekt, &ok);
    if (!ok) {
        *fehler = QStringLiteral("Die Messpunkte des Schutzobjekts sind nicht lesbar.");
        return Schritt::Fehler;
    }
    // The index advances before the check for an existing point, so known points use up their
    // place too: if lines one and two exist already, the point of line three still gets 21.
    const qint32 sortIndex = m_sortIndex;
    m_sortIndex += 10;
    if (id != 0)
        return Schritt::Weiter;
    // The values must follow the column order of kPunktEinfuegen, where diameter and section come
    // before pipe resistance and location, unlike in the mask line.
    m_punktNeu << qint64(m_objekt) << p.nummer << p.typ << p.meterWert << p.dn << p.section
               << p.rrohr << p.ort << qint64(sortIndex) << p.prioritaet;
    return m_punktNeu.ausfuehren(fehler) != 0 ? Schritt::Weiter : Schritt::Fehler;
}

}  // namespace

bool Export_Maske(qint32 objektId, const QString &pfad, int prioritaet, Exporthinweise *hinweise) {
    return Schreibe_Exportdatei(
        pfad, kExporttitel, "mask", hinweise,
        [&](QSqlDatabase db, Zeilenschreiber &s, Exportbefund &befund) {
            const std::optional<Objektkopf> objekt = Lies_Objektkopf(db, objektId);
            // No value means the header could not be read and ends the export. An object that was
            // merely not found still gets a header, with its own lines empty.
            if (!objekt)
                return false;
            for (const QString &z : Maskenkopf(objekt->gefunden, objekt->kommentar, objekt->skrit))
                s.zeile(z);
            // The object ID has to be first, as its placeholder comes first in the SQL.
            // Prioritaetsfilter gets the list while the text is built, so the query may run only
            // afterwards.
            QVariantList werte{objektId};
            const QString sql =
                QStringLiteral("SELECT Nummer, Typ, Meter, Ort, RRohr, DN, Section, Priority "
                               "FROM Messpunkte WHERE SO_ID = ?") +
                Prioritaetsfilter(prioritaet, QStringLiteral("Messpunkte"), &werte) +
                QLatin1Char(' ') + Sortierklausel(objekt->sortCrit, QStringLiteral("Messpunkte"));
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!SqlAusfuehren(q, sql, werte))
                return false;
            befund.durchmesser = Durchmesserverluste(kMaskeDnBreite);
            befund.ohnePunkt = true;
            while (q.next()) {
                befund.ohnePunkt = false;
                const Maskenpunkt p = punkt(q);
                bool dnLeer = false;
                s.zeile(Schreibe_Maskenzeile(p, &dnLeer));
                // dnLeer becomes true only for a diameter that is present but too wide, so p.dn
                // holds a value here.
                if (dnLeer)
                    befund.durchmesser.punkt(p.nummer, *p.dn);
            }
            // next() ends the loop on an error as well as after the last row; a broken query must
            // not pass for a short point list.
            if (!SqlZuEnde(q))
                return false;
            if (befund.ohnePunkt)
                s.zeile(kMaskePlatzhalter);
            s.zeile(kMaskeEnde);
            return true;
        });
}

int Pruefe_MaskenDatei(const QString &pfad) {
    QFile datei(pfad);
    if (!Oeffne_Importdatei(datei, kArt.titel))
        return 0;
    Fortschritt fortschritt(datei.size(), QStringLiteral("Maske auf Kilometrierung testen ..."));
    platform::progress().show();
    Zeilenleser leser(&datei);
    if (!leseKopf(leser, nullptr)) {
        // Shows nothing for a wrong format, which leseKopf has already reported.
        meldeLesefehler(pfad, leser);
        return 0;
    }
    Meterpruefung meter;
    QString zeile;
    while (leser.naechste(&zeile)) {
        fortschritt.weiter(leser.gelesen());
        // section() counts from zero, so index 2 is the third field: "12;P;350;" gives "350".
        if (Ist_Maskenpunkt(zeile))
            meter.zeile(zeile.section(QLatin1Char(';'), 2, 2));
    }
    return meldeLesefehler(pfad, leser) ? 0 : meter.code();
}

void Import_MaskenDatei(const QString &pfad, qint32 objektId) {
    // Created before the pre-scan so that it covers both passes, and hides the progress window on
    // the early returns too.
    const Importrahmen rahmen;
    mpSuchCache().leeren();
    const int meterCode = Pruefe_MaskenDatei(pfad);
    if (meterCode == 0)
        return;
    QFile datei(pfad);
    if (!Oeffne_Importdatei(datei, kArt.titel))
        return;
    Lade_Typenliste_zu(pfad, objektId);
    Fortschritt fortschritt(datei.size(), QStringLiteral("Maske importieren ..."));
    platform::progress().show();
    Importiere_in_Transaktion(pfad, kArt, [&](QString *fehler) {
        // Built inside the run, so the sort index starts at 1 and the reader begins at the start
        // of the newly opened file.
        Maskenlauf lauf(objektId, meterCode);
        Zeilenleser leser(&datei);
        return lauf.lesen(pfad, leser, fortschritt, fehler);
    });
}

}  // namespace exchange
