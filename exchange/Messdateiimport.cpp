#include "exchange/Messdateiimport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

#include "exchange/Codepage.h"
#include "exchange/Importlauf.h"
#include "exchange/Messdatei.h"
#include "exchange/Zeilen.h"
#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Typen.h"
#include "sitedb/Utils.h"

namespace exchange {

namespace {

const QString kFortschritt = QStringLiteral("Messdaten importieren ...");

// A missing number is bound as NULL, which keeps it distinct from a real 0.
QVariant wert(const std::optional<double> &v) {
    return v ? QVariant(*v) : QVariant();
}

QVariant text(const QString &s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

const Importart kArt{QStringLiteral("Messdatei-Import"), QStringLiteral("Die Messdatei"),
                     "measurement file"};

bool oeffne(QFile &datei) {
    return Oeffne_Importdatei(datei, kArt.titel);
}

// Shows the message of a refused version line; false for such a line.
bool versionGilt(Messdateiversion v) {
    if (v == Messdateiversion::Neuer)
        Zeige_Meldung(meldung::Kartex2Format, QString());
    else if (v == Messdateiversion::Ungueltig)
        Zeige_Meldung(meldung::MessdateiFormat, QString());
    return v != Messdateiversion::Neuer && v != Messdateiversion::Ungueltig;
}

// One import run: the header lines, the new series and the choices the user
// made so far.
class Importlauf {
public:
    // `meterCode` is the non-zero result of Pruefe_Messdatei for the same file; only the value 3
    // changes how points are searched.
    Importlauf(const QString &pfad, qint32 objektId, int meterCode)
        : m_pfad(pfad), m_objekt(objektId), m_meterCode(meterCode) {}

    Schritt lesen(Zeilenleser &leser, Fortschritt &fortschritt);
    QString dbFehler() const { return m_dbFehler; }

private:
    Schritt zeile(int n, const QString &zeile);
    Schritt frageDatum();
    Schritt frageTitel();
    Schritt fuelleObjekt();
    Schritt punktzeile(const QString &zeile);
    Schritt findeOderLegeAn(const Messdateipunkt &p, const QString &typ, qint32 *id, bool *neu);
    Schritt vergleiche(qint32 id, const Messdateipunkt &p, const QString &typ);
    Schritt speichereWert(qint32 id, const Messdateipunkt &p);
    Schritt ausfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte);

    QString m_pfad;
    qint32 m_objekt;
    int m_meterCode;
    Messdateiversion m_version = Messdateiversion::Ungueltig;
    QString m_kopf[11];  // header lines 2 to 9 as read
    QDateTime m_datum;
    QString m_datumText;  // as the database holds it
    qint32 m_reihe = 0;
    // Lives as long as the run and is handed to each point search by address, so an answer given
    // at one line can hold for the lines after it.
    bool m_alleAnlegen = false;
    qint32 m_sortIndex = 0;
    bool m_hatMeter = false;
    QString m_dbFehler;
    Einfuegung m_punktNeu{kPunktEinfuegen};
    // Values are bound by position: the order in speichereWert must follow these columns, with
    // Messtyp left out because it is the constant 1.
    Einfuegung m_wertNeu{QStringLiteral(
        "INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, Kan1E, Kan1A, Kan1AC, Kan2E, "
        "Kan2A, StromE, StromA, MikE, MikA, Res, RRohr, Kommentar, QM) "
        "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
};

Schritt Importlauf::lesen(Zeilenleser &leser, Fortschritt &fortschritt) {
    QString text;
    int n = 0;
    while (leser.naechste(&text)) {
        const Schritt s = zeile(++n, text);
        if (s != Schritt::Weiter)
            return s;
        fortschritt.weiter(leser.gelesen());
    }
    // The loop also ends when reading fails, so without this check a file that broke off in the
    // middle would be stored as if complete.
    if (!leser.fehler().isEmpty()) {
        m_dbFehler = leser.fehler();
        return Schritt::Fehler;
    }
    QSqlQuery q(dbMain());
    // Done once after the last line. A single point line with a metre text is enough, even one
    // whose point the user declined to create, because punktzeile sets the flag before it
    // searches.
    if (m_hatMeter)
        return ausfuehren(q,
                          QStringLiteral("UPDATE Schutzobjekte SET SortCrit = 4 WHERE ID = ?"),
                          {m_objekt});
    return Schritt::Weiter;
}

// Dispatches by line number, counted from 1. The header lines are only kept until a question needs
// them, so the order of the branches follows the order in which the file supplies the answers.
Schritt Importlauf::zeile(int n, const QString &text) {
    if (n == 1) {
        m_version = Lies_Messdateiversion(text);
        return versionGilt(m_version) ? Schritt::Weiter : Schritt::Abbruch;
    }
    if (n <= 9) {
        // The QM information keeps every character but the eleven letters.
        m_kopf[n] = n == 8 ? Konvertiere_DOS2Win_Buchstaben(text) : Konvertiere_DOS2Win(text);
        return n == 4 ? frageDatum() : Schritt::Weiter;
    }
    if (n == 10) {
        const Schritt s = frageTitel();
        if (s == Schritt::Weiter)
            platform::progress().show();
        return s;
    }
    return Ist_Punktzeile(text) && m_reihe != 0 ? punktzeile(text) : Schritt::Weiter;
}

Schritt Importlauf::frageDatum() {
    const Schritt s = Frage_Messreihendatum(m_objekt, m_kopf[4], &m_datum, &m_dbFehler);
    // Formed once here and bound to each value row, so all values of the run carry the same time
    // as the series.
    m_datumText = m_datum.toString(kDbZeit);
    return s;
}

Schritt Importlauf::frageTitel() {
    if (!m_datum.isValid())  // a file of fewer than four lines asked no date
        return Schritt::Abbruch;
    const Schritt s = Lege_Messreihe_an(m_datum, m_kopf[5], m_kopf[8], &m_reihe, &m_dbFehler);
    return s == Schritt::Weiter ? fuelleObjekt() : s;
}

Schritt Importlauf::fuelleObjekt() {
    return Update_SchutzobjektKopf(m_objekt, m_pfad, m_kopf[2] + QStringLiteral(", ") + m_kopf[3],
                                   Lies_Schutzkriterium(m_kopf[6]), &m_dbFehler);
}

Schritt Importlauf::punktzeile(const QString &zeile) {
    const Messdateipunkt p = Lies_Punktzeile(zeile, m_version);
    if (!p.meter.isEmpty())
        m_hatMeter = true;
    // The type map's translation counts alike for creating, comparing and
    // overwriting.
    const QString typ = Trim_Links(Trim_Rechts(Typ_StandardZuUser(p.typ)));
    qint32 id = 0;
    bool neu = false;
    // The point must exist before the value row, which refers to its ID. Weiter with an ID of 0
    // means the user declined the new point, and the line is dropped without ending the import.
    const Schritt s = findeOderLegeAn(p, typ, &id, &neu);
    if (s != Schritt::Weiter || id == 0)
        return s;
    // A point created from this very line cannot differ from it, so only points found in the
    // database are compared.
    if (!neu) {
        const Schritt v = vergleiche(id, p, typ);
        if (v != Schritt::Weiter)
            return v;
    }
    return speichereWert(id, p);
}

// Leaves three outcomes to the caller: a found point (ID set, `neu` false), a created one (ID set,
// `neu` true) or a declined one (ID 0, Weiter).
Schritt Importlauf::findeOderLegeAn(const Messdateipunkt &p, const QString &typ, qint32 *id,
                                    bool *neu) {
    // A point without a number can only be found by its metre. A numbered one is searched by metre
    // too if the pre-scan gave 3; with code 1 or 2 the number alone decides, and a changed metre
    // then shows up in vergleiche.
    const bool mitMeter = p.nummer.isEmpty() || m_meterCode == 3;
    const QString meter = mitMeter ? Suchlage(p.meterWert) : QString();
    bool anlegen = false;
    const Schritt s = Finde_oderFrage_Punkt(p.nummer, meter, m_objekt, &m_alleAnlegen, id,
                                            &anlegen, &m_dbFehler);
    if (s != Schritt::Weiter || !anlegen)
        return s;  // without consent the line is skipped
    // The order must match the placeholders of kPunktEinfuegen, which the tank import binds in the
    // same order.
    m_punktNeu << qint64(m_objekt) << p.nummer << typ << p.meterWert << p.dn << p.section
               << p.rrohr << p.ort << qint64(m_sortIndex) << p.prioritaet;
    *id = qint32(m_punktNeu.ausfuehren(&m_dbFehler));
    if (*id == 0)
        return Schritt::Fehler;
    // Points created in this run get 0, 10, 20 and so on in file order; found points keep their
    // sort index and do not advance the counter.
    m_sortIndex += 10;
    *neu = true;
    // The cache was emptied before the run, and a later line may name this point again, so it is
    // entered at once. A missing metre is entered as 0.
    MPSuchCache_Hinzufuegen(m_objekt, *id, p.nummer, p.meterWert.value_or(0.0));
    return Schritt::Weiter;
}

// Asks before changing an existing point. A "no" also returns Weiter: the point keeps its data,
// and punktzeile still stores the measured values for it.
Schritt Importlauf::vergleiche(qint32 id, const Messdateipunkt &p, const QString &typ) {
    QSqlQuery q(dbMain());
    if (ausfuehren(q, QStringLiteral("SELECT Typ, Ort, RRohr, Meter FROM Messpunkte WHERE ID = ?"),
                   {id}) != Schritt::Weiter)
        return Schritt::Fehler;
    if (!q.next())
        return Schritt::Weiter;
    // Numbers are compared in their text form, so differences that Zahltext does not show raise no
    // question, while NULL (empty text) and 0 remain different.
    const auto zahlText = [](const QVariant &v) {
        return v.isNull() ? QString() : Zahltext(v.toDouble());
    };
    const QString typAlt = Trim_Links(Trim_Rechts(q.value(0).toString()));
    // Only the first 20 characters of the location count for the comparison and the message. A
    // change from character 21 on raises no question, yet an agreed overwrite stores the full
    // text.
    const QString ortAlt = q.value(1).toString().left(20);
    const QString rrohrAlt = zahlText(q.value(2)), meterAlt = zahlText(q.value(3));
    const QString ortNeu = p.ort.left(20);
    const QString rrohrNeu = zahlText(wert(p.rrohr)), meterNeu = zahlText(wert(p.meterWert));
    if (typAlt == typ && ortAlt == ortNeu && rrohrAlt == rrohrNeu && meterAlt == meterNeu)
        return Schritt::Weiter;

    const auto teil = [&](const QString &kopf, const QString &meter, const QString &t,
                          const QString &ort, const QString &rrohr) {
        QString s = kopf + p.nummer + QStringLiteral("  ");
        if (meterAlt != meterNeu)
            s += meter + QStringLiteral("  ");
        s += t + QStringLiteral("  ") + ort;
        if (!rrohr.isEmpty())
            s += QStringLiteral("  RRohr: ") + rrohr;
        return s + QStringLiteral("\r\n");
    };
    const QString einschub = p.nummer + QLatin1Char(';') +
                             teil(QStringLiteral("Bisher  : "), meterAlt, typAlt, ortAlt, rrohrAlt) +
                             teil(QStringLiteral("Import : "), meterNeu, typ, ortNeu, rrohrNeu) +
                             QStringLiteral("\r\n");
    platform::progress().hide();
    const bool ueberschreiben = Zeige_Meldung(meldung::ImportAenderung, einschub) == platform::ID_YES;
    platform::progress().show();
    if (!ueberschreiben)
        return Schritt::Weiter;
    // The old values were copied into strings above, so the query can be used again. Fields
    // missing in the file are written as NULL and thus clear what the point held.
    return ausfuehren(q,
                      QStringLiteral("UPDATE Messpunkte SET Ort = ?, RRohr = ?, Typ = ?, Meter = ? "
                                     "WHERE ID = ?"),
                      {text(p.ort), wert(p.rrohr), text(typ), wert(p.meterWert), id});
}

Schritt Importlauf::speichereWert(qint32 id, const Messdateipunkt &p) {
    // RRohr is kept with the value as well as with the point, so the reading retains it even when
    // the user refuses to change the point. QM is bound as text with a decimal point.
    m_wertNeu << qint64(id) << qint64(m_reihe) << m_datumText << p.kan1E << p.kan1A
              << p.kan1AC << p.kan2E << p.kan2A << p.stromE << p.stromA << p.mikE << p.mikA
              << p.res << p.rrohr << p.kommentar << Zahltext(p.qm, QLatin1Char('.'));
    return m_wertNeu.ausfuehren(&m_dbFehler) != 0 ? Schritt::Weiter : Schritt::Fehler;
}

Schritt Importlauf::ausfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte) {
    return Sql_Schritt(q, sql, werte, &m_dbFehler);
}

}  // namespace

// Stores nothing. It needs a pass of its own because the metre code depends on all point lines,
// while the import must know it at the first one.
int Pruefe_Messdatei(const QString &pfad) {
    QFile datei(pfad);
    if (!oeffne(datei))
        return 0;
    Fortschritt fortschritt(datei.size(), kFortschritt);
    Zeilenleser leser(&datei);
    Meterpruefung meter;
    QString zeile;
    int n = 0;
    while (leser.naechste(&zeile)) {
        ++n;
        if (n == 1 && !versionGilt(Lies_Messdateiversion(zeile)))
            return 0;
        if (n == 10)
            platform::progress().show();
        // Section index 2 is the third field, the metre, taken as raw text without parsing the
        // rest of the line.
        if (n > 10 && Ist_Punktzeile(zeile))
            meter.zeile(zeile.section(QLatin1Char(';'), 2, 2));
        fortschritt.weiter(leser.gelesen());
    }
    if (!leser.fehler().isEmpty()) {
        platform::ui().msgBox(Lesefehler(QDir::toNativeSeparators(pfad), leser.fehler()),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION, kArt.titel);
        return 0;
    }
    if (n == 0) {  // not even a version line
        versionGilt(Messdateiversion::Ungueltig);
        return 0;
    }
    return meter.code();
}

}  // namespace exchange

namespace exchange {

namespace {

bool importiere(const QString &pfad, qint32 objektId) {
    const int meterCode = Pruefe_Messdatei(pfad);
    if (meterCode == 0)
        return false;
    QFile datei(pfad);
    if (!oeffne(datei))
        return false;
    Fortschritt fortschritt(datei.size(), kFortschritt);
    // Must come before the first point line is read, since punktzeile translates each type through
    // this map.
    Lade_Typenliste_zu(pfad, objektId);
    mpSuchCache().leeren();
    return Importiere_in_Transaktion(pfad, kArt, [&](QString *fehler) {
        // The run object is created inside the transaction callback, so its series ID, answers and
        // prepared inserts belong to this one transaction.
        Importlauf lauf(pfad, objektId, meterCode);
        Zeilenleser leser(&datei);
        const Schritt s = lauf.lesen(leser, fortschritt);
        *fehler = lauf.dbFehler();
        return s;
    });
}

}  // namespace

bool Import_Messdatei(const QString &pfad, qint32 objektId) {
    // Needs a name: an unnamed temporary would be destroyed at the end of its statement, before
    // the scan and the import have run.
    const Importrahmen rahmen;
    return importiere(pfad, objektId);
}

}  // namespace exchange
