#include "exchange/Messdateiimport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <optional>

#include "exchange/Codepage.h"
#include "exchange/Einfuegung.h"
#include "exchange/ExchangeLog.h"
#include "exchange/Messdatei.h"
#include "exchange/Typenliste.h"
#include "exchange/Zeilen.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Typen.h"
#include "sitedb/Utils.h"

namespace exchange {

namespace {

const QString kTitel = QStringLiteral("Messdaten importieren");
const QString kFortschritt = QStringLiteral("Messdaten importieren ...");
const QString kDbZeit = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Least time between two progress updates.
constexpr qint64 kFortschrittMs = 100;

QVariant wert(const std::optional<double> &v) {
    return v ? QVariant(*v) : QVariant();
}

QVariant wert(const std::optional<int> &v) {
    return v ? QVariant(*v) : QVariant();
}

QVariant text(const QString &s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The progress of a run over a file: set up for its length, advanced with
// the bytes read, at most every 100 ms, with pending events let run.
class Fortschritt {
public:
    explicit Fortschritt(qint64 groesse) {
        platform::Progress &p = platform::progress();
        p.setText(kFortschritt);
        p.setRange(0, int(std::min<qint64>(groesse / 10 + 1, INT_MAX)));
        p.setValue(0);
        m_uhr.start();
    }
    void weiter(qint64 gelesen) {
        if (m_uhr.elapsed() < kFortschrittMs)
            return;
        m_uhr.restart();
        platform::progress().setValue(int(std::min<qint64>(gelesen / 10, INT_MAX)));
        platform::pumpEvents();
    }

private:
    QElapsedTimer m_uhr;
};

bool oeffne(QFile &datei) {
    if (datei.open(QIODevice::ReadOnly))
        return true;
    platform::ui().msgBox(Lesefehler(QDir::toNativeSeparators(datei.fileName()),
                                     datei.errorString()),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Messdatei-Import"));
    return false;
}

// Shows the message of a refused version line; false for such a line.
bool versionGilt(Messdateiversion v) {
    if (v == Messdateiversion::Neuer)
        Zeige_Meldung(meldung::Kartex2Format, QString());
    else if (v == Messdateiversion::Ungueltig)
        Zeige_Meldung(meldung::MessdateiFormat, QString());
    return v != Messdateiversion::Neuer && v != Messdateiversion::Ungueltig;
}

enum class Schritt {
    Weiter,
    Abbruch,  // the user cancelled: nothing is kept
    Fehler    // the database refused: nothing is kept, the user is told
};

// One import run: the header lines, the new series and the choices the user
// made so far.
class Importlauf {
public:
    Importlauf(const QString &pfad, qint32 objektId, int meterCode)
        : m_pfad(pfad), m_objekt(objektId), m_meterCode(meterCode) {}

    Schritt lesen(Zeilenleser &leser, Fortschritt &fortschritt);
    bool hatMeter() const { return m_hatMeter; }
    QString dbFehler() const { return m_dbFehler; }

private:
    Schritt zeile(int n, const QString &zeile);
    Schritt frageDatum();
    Schritt frageTitel();
    Schritt legeReiheAn(const QString &titel);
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
    bool m_alleAnlegen = false;
    qint32 m_sortIndex = 0;
    bool m_hatMeter = false;
    QString m_dbFehler;
    Einfuegung m_punktNeu{QStringLiteral(
        "INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Meter, DN, Section, RRohr, Ort, "
        "SortIndex, Priority) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")};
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
    if (!leser.fehler().isEmpty()) {
        m_dbFehler = leser.fehler();
        return Schritt::Fehler;
    }
    QSqlQuery q(dbMain());
    if (m_hatMeter)
        return ausfuehren(q,
                          QStringLiteral("UPDATE Schutzobjekte SET SortCrit = 4 WHERE ID = ?"),
                          {m_objekt});
    return Schritt::Weiter;
}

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
    platform::progress().hide();
    for (;;) {
        const QDate vorschlag = Lies_Datumsvorschlag(m_kopf[4], QDate::currentDate());
        const QString antwort = platform::ui().inputBox(
            QStringLiteral("Bitte geben Sie ein\rgültiges Datum für die Messreihe ein :"), kTitel,
            Datum_Allgemein(QDateTime(vorschlag, QTime(0, 0))));
        if (antwort.isEmpty())
            return Schritt::Abbruch;
        const QDateTime datum = Lies_Datum(antwort);
        if (!datum.isValid())
            continue;
        QSqlQuery q(dbMain());
        if (!SqlAusfuehren(q,
                           QStringLiteral("SELECT 1 FROM Messpunkte "
                                          "INNER JOIN MP_MW ON MP_MW.MP_ID = Messpunkte.ID "
                                          "INNER JOIN Messreihen ON Messreihen.ID = MP_MW.MessreiheID "
                                          "WHERE Messpunkte.SO_ID = ? AND Messreihen.Datum = ? "
                                          "LIMIT 1"),
                           {m_objekt, datum.toString(kDbZeit)})) {
            m_dbFehler = q.lastError().text();
            return Schritt::Fehler;
        }
        if (q.next()) {
            Zeige_Meldung(meldung::MessreiheDoppelt, antwort);
            continue;
        }
        m_datum = datum;
        m_datumText = datum.toString(kDbZeit);
        return Schritt::Weiter;
    }
}

Schritt Importlauf::frageTitel() {
    if (!m_datum.isValid())  // a file of fewer than four lines asked no date
        return Schritt::Abbruch;
    const QString vorschlag = m_kopf[5].isEmpty() ? QStringLiteral("(unbenannt)") : m_kopf[5];
    const QString antwort = platform::ui().inputBox(
        QStringLiteral("Bitte geben Sie einen\rTitel für die Messreihe ein :"), kTitel, vorschlag);
    if (antwort.isEmpty())
        return Schritt::Abbruch;
    const Schritt s = legeReiheAn(Trim_Rechts(antwort));
    return s == Schritt::Weiter ? fuelleObjekt() : s;
}

Schritt Importlauf::legeReiheAn(const QString &titel) {
    QSqlQuery q(dbMain());
    const Schritt s = ausfuehren(
        q, QStringLiteral("INSERT INTO Messreihen (Titel, Datum, QMInfo) VALUES (?, ?, ?)"),
        {titel, m_datum.toString(kDbZeit), m_kopf[8]});
    m_reihe = q.lastInsertId().toInt();
    return s;
}

Schritt Importlauf::fuelleObjekt() {
    QSqlQuery q(dbMain());
    if (ausfuehren(q,
                   QStringLiteral("SELECT Kommentar, Skrit, KartexFile FROM Schutzobjekte "
                                  "WHERE ID = ?"),
                   {m_objekt}) != Schritt::Weiter)
        return Schritt::Fehler;
    if (!q.next())
        return Schritt::Weiter;
    QVariant kommentar = q.value(0), skrit = q.value(1), kartex = q.value(2);
    if (kommentar.toString().isEmpty())
        kommentar = m_kopf[2] + QStringLiteral(", ") + m_kopf[3];
    if (skrit.isNull())
        skrit = wert(Lies_Schutzkriterium(m_kopf[6]));
    if (kartex.toString().isEmpty()) {
        // A name another object has already stays unused: file names are unique.
        const QString name = Kartexname(m_pfad);
        if (ausfuehren(q,
                       QStringLiteral("SELECT 1 FROM Schutzobjekte WHERE KartexFile = ? "
                                      "AND ID <> ?"),
                       {name, m_objekt}) != Schritt::Weiter)
            return Schritt::Fehler;
        kartex = q.next() ? QVariant() : text(name);
    }
    return ausfuehren(q,
                      QStringLiteral("UPDATE Schutzobjekte SET Kommentar = ?, Skrit = ?, "
                                     "KartexFile = ? WHERE ID = ?"),
                      {kommentar, skrit, kartex, m_objekt});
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
    const Schritt s = findeOderLegeAn(p, typ, &id, &neu);
    if (s != Schritt::Weiter || id == 0)
        return s;
    if (!neu) {
        const Schritt v = vergleiche(id, p, typ);
        if (v != Schritt::Weiter)
            return v;
    }
    return speichereWert(id, p);
}

Schritt Importlauf::findeOderLegeAn(const Messdateipunkt &p, const QString &typ, qint32 *id,
                                    bool *neu) {
    const bool mitMeter = p.nummer.isEmpty() || m_meterCode == 3;
    bool ok = true;
    *id = Suche_Messpunkt(p.nummer, mitMeter ? p.meter : QString(), m_objekt, &ok);
    if (!ok) {
        m_dbFehler = QStringLiteral("Die Messpunkte des Schutzobjekts sind nicht lesbar.");
        return Schritt::Fehler;
    }
    if (*id != 0)
        return Schritt::Weiter;
    if (!m_alleAnlegen) {
        platform::progress().hide();
        const int antwort = Zeige_Meldung(meldung::MessstelleFehlt, p.nummer);
        if (antwort == platform::ID_CANCEL)
            return Schritt::Abbruch;
        platform::progress().show();
        if (antwort != platform::ID_YES)
            return Schritt::Weiter;  // this line is skipped
        m_alleAnlegen = true;
    }
    m_punktNeu << qint64(m_objekt) << p.nummer << typ << p.meterWert << p.dn << p.section
               << p.rrohr << p.ort << qint64(m_sortIndex) << p.prioritaet;
    *id = qint32(m_punktNeu.ausfuehren(&m_dbFehler));
    if (*id == 0)
        return Schritt::Fehler;
    m_sortIndex += 10;
    *neu = true;
    MPSuchCache_Hinzufuegen(m_objekt, *id, p.nummer, p.meterWert.value_or(0.0));
    return Schritt::Weiter;
}

Schritt Importlauf::vergleiche(qint32 id, const Messdateipunkt &p, const QString &typ) {
    QSqlQuery q(dbMain());
    if (ausfuehren(q, QStringLiteral("SELECT Typ, Ort, RRohr, Meter FROM Messpunkte WHERE ID = ?"),
                   {id}) != Schritt::Weiter)
        return Schritt::Fehler;
    if (!q.next())
        return Schritt::Weiter;
    const auto zahlText = [](const QVariant &v) {
        return v.isNull() ? QString() : Zahltext(v.toDouble());
    };
    const QString typAlt = Trim_Links(Trim_Rechts(q.value(0).toString()));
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
    return ausfuehren(q,
                      QStringLiteral("UPDATE Messpunkte SET Ort = ?, RRohr = ?, Typ = ?, Meter = ? "
                                     "WHERE ID = ?"),
                      {text(p.ort), wert(p.rrohr), text(typ), wert(p.meterWert), id});
}

Schritt Importlauf::speichereWert(qint32 id, const Messdateipunkt &p) {
    m_wertNeu << qint64(id) << qint64(m_reihe) << m_datumText << p.kan1E << p.kan1A
              << p.kan1AC << p.kan2E << p.kan2A << p.stromE << p.stromA << p.mikE << p.mikA
              << p.res << p.rrohr << p.kommentar << Zahltext(p.qm, QLatin1Char('.'));
    return m_wertNeu.ausfuehren(&m_dbFehler) != 0 ? Schritt::Weiter : Schritt::Fehler;
}

Schritt Importlauf::ausfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte) {
    if (SqlAusfuehren(q, sql, werte))
        return Schritt::Weiter;
    m_dbFehler = q.lastError().text();
    return Schritt::Fehler;
}

}  // namespace

int Pruefe_Messdatei(const QString &pfad) {
    QFile datei(pfad);
    if (!oeffne(datei))
        return 0;
    Fortschritt fortschritt(datei.size());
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
        if (n > 10 && Ist_Punktzeile(zeile))
            meter.zeile(zeile.section(QLatin1Char(';'), 2, 2));
        fortschritt.weiter(leser.gelesen());
    }
    if (!leser.fehler().isEmpty()) {
        platform::ui().msgBox(Lesefehler(QDir::toNativeSeparators(pfad), leser.fehler()),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Messdatei-Import"));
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

qint32 bereichVon(qint32 objektId) {
    QSqlQuery q(dbMain());
    if (SqlAusfuehren(q, QStringLiteral("SELECT E_ID FROM Schutzobjekte WHERE ID = ?"), {objektId}) &&
        q.next())
        return q.value(0).toInt();
    return 0;
}

void meldeNichtGespeichert(const QString &pfad, const QString &grund) {
    qCWarning(lcExchange) << "measurement file not imported:" << pfad << grund;
    platform::ui().msgBox(QStringLiteral("Die Messdatei\r\n%1\r\nkann nicht importiert werden:"
                                         "\r\n%2\r\n\r\nEs wurde nichts gespeichert.")
                              .arg(QDir::toNativeSeparators(pfad), grund),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Messdatei-Import"));
}

void importiere(const QString &pfad, qint32 objektId) {
    const int meterCode = Pruefe_Messdatei(pfad);
    if (meterCode == 0)
        return;
    QFile datei(pfad);
    if (!oeffne(datei))
        return;
    Fortschritt fortschritt(datei.size());
    Lade_TypenTxt(QFileInfo(pfad).absolutePath() + QLatin1Char('/') + kTypenDatei,
                  bereichVon(objektId));
    mpSuchCache().leeren();

    DbTransaktion t(dbMain());
    if (!t.ok()) {
        meldeNichtGespeichert(pfad, dbMain().lastError().text());
        return;
    }
    Importlauf lauf(pfad, objektId, meterCode);
    Zeilenleser leser(&datei);
    const Schritt s = lauf.lesen(leser, fortschritt);
    if (s == Schritt::Weiter && t.commit()) {
        qCInfo(lcExchange) << "measurement file imported:" << pfad;
        return;
    }
    t.rollback();
    // Points created in the transaction are gone again.
    mpSuchCache().leeren();
    if (s == Schritt::Fehler)
        meldeNichtGespeichert(pfad, lauf.dbFehler());
    else if (s == Schritt::Weiter)
        meldeNichtGespeichert(pfad, dbMain().lastError().text());
}

}  // namespace

void Import_Messdatei(const QString &pfad, qint32 objektId) {
    const Importsperre sperre;
    MainServices *fenster = mainServices();
    if (fenster)
        fenster->setBusyCursor(true);
    importiere(pfad, objektId);
    if (fenster) {
        fenster->refreshData();
        fenster->setBusyCursor(false);
    }
    platform::progress().hide();
}

}  // namespace exchange
