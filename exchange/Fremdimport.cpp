/*
 * Copies a foreign measurement database into one area of the site database and tells the user how
 * that went. The menu command picks a file, wraps it in a reader and hands it to the run, which
 * reads both tables completely, turns them into a plan and only then opens a transaction. Inside
 * it, one Uebernahme object takes the planned points in order, finding or creating the object,
 * then the point, then adding its values. The run shares the point search cache with the rest of
 * the program, so the cache is emptied before the transaction and again after a rollback. Counts,
 * names held by several objects and error texts travel back through FremdErgebnis and a text, and
 * messages are shown once the run has returned.
 */
#include "exchange/Fremdimport.h"
#include "exchange/Fremdimportbefehl.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "exchange/Dateidialoge.h"
#include "exchange/Einfuegung.h"
#include "exchange/ExchangeLog.h"
#include "exchange/MdbLeser.h"
#include "exchange/Messdatei.h"
#include "exchange/Zeilen.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Selection.h"
#include "sitedb/Utils.h"

namespace exchange {

namespace {

const QString kTitel = QStringLiteral("TIRV-Datenbank importieren");

// The writing part of one run, on dbMain inside the run's transaction.
class Uebernahme {
public:
    // The result is borrowed, not owned: it must outlive this object, and its counters rise while
    // the transaction is still open, so they count only once the commit has succeeded.
    Uebernahme(qint32 bereich, FremdErgebnis *e) : m_bereich(bereich), m_e(e) {}

    // Stores one point with its values. False means that fehler() holds the reason and the caller
    // has to roll back, since earlier rows of the same point may already be written.
    bool punkt(const FremdPunkt &p, const std::vector<FremdWert> &werte);
    QString fehler() const { return m_fehler; }

private:
    bool objekt(const QString &name);
    qint32 mehrdeutig(const QString &name);
    bool neuesObjekt(const QString &name);
    bool ausfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte);

    qint32 m_bereich;
    FremdErgebnis *m_e;
    QString m_fehler;
    QString m_name;  // the object of the previous row
    // 0 until the first object has been found or created, which forces the lookup for the first
    // row.
    qint32 m_objekt = 0;
    // Values are streamed in the order of the placeholders in the SQL text, so a change of columns
    // must be made in both places. The result of ausfuehren is the ID of the new row, with 0
    // meaning failure.
    Einfuegung m_punktNeu{QStringLiteral(
        "INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Ort) VALUES (?, ?, ?, ?)")};
    Einfuegung m_wertNeu{QStringLiteral(
        "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A) VALUES (?, ?, 0, ?, ?)")};
};

bool Uebernahme::punkt(const FremdPunkt &p, const std::vector<FremdWert> &werte) {
    // The plan is sorted by object name without regard to case, so comparing with the previous row
    // is enough: "Nord", "NORD", "Sued" cause two lookups, not three. Unsorted rows would still be
    // stored correctly but would look objects up again and again.
    if (m_objekt == 0 || p.objekt.compare(m_name, Qt::CaseInsensitive) != 0) {
        if (!objekt(p.objekt))
            return false;
        m_name = p.objekt;
    }
    bool ok = true;
    // The position text is left empty, so the point is looked for by its number within the object.
    // An ID of 0 with ok still true means that there is no such point yet.
    qint32 id = Suche_Messpunkt(p.nummer, QString(), m_objekt, &ok);
    if (!ok) {
        m_fehler = QStringLiteral("Die Messpunkte des Schutzobjekts sind nicht lesbar.");
        return false;
    }
    if (id == 0) {
        m_punktNeu << qint64(m_objekt) << p.nummer << p.typ << p.ort;
        id = qint32(m_punktNeu.ausfuehren(&m_fehler));
        if (id == 0)
            return false;
        // A search that found the object without points left the cache as
        // it was; from now on the cache holds this object's points.
        MPSuchCache &cache = mpSuchCache();
        // The cache serves one object at a time. If it still belongs to another, that object's
        // points must go before the new one is entered under this ID.
        if (cache.lMPSuchSOID != m_objekt) {
            cache.leeren();
            cache.lMPSuchSOID = m_objekt;
        }
        // Without this entry a second MESS row with the same number would not find the point and
        // would create it twice. With it, point 7 listed twice counts once in punkteNeu, and both
        // rows add their values to the same ID.
        MPSuchCache_Hinzufuegen(m_objekt, id, p.nummer, 0.0);
        ++m_e->punkteNeu;
    }
    for (const FremdWert &w : werte) {
        m_wertNeu << qint64(id) << Zeitstempeltext(w.tag, QTime(0, 0))
                  << std::optional<double>(w.kan1E) << w.kan1A;
        if (m_wertNeu.ausfuehren(&m_fehler) == 0)
            return false;
        ++m_e->werte;
    }
    return true;
}

// Finds or creates the object and leaves its ID in m_objekt. The lookup yields 0 both for an
// unknown name and for one held several times, so mehrdeutig has to tell these apart before a new
// object may be created.
bool Uebernahme::objekt(const QString &name) {
    bool ok = true;
    m_objekt = Get_SchutzobjektID(m_bereich, name, &ok);
    if (ok && m_objekt == 0)
        m_objekt = mehrdeutig(name);
    if (!ok || m_objekt < 0) {
        // A failed query in mehrdeutig has already left the more exact database message, which
        // must not be overwritten.
        if (m_fehler.isEmpty())
            m_fehler = QStringLiteral("Die Schutzobjekte des Bereichs sind nicht lesbar.");
        return false;
    }
    return m_objekt != 0 || neuesObjekt(name);
}

// With several objects of the name the one with the lowest ID; 0 when there
// is none, -1 on a failed query.
qint32 Uebernahme::mehrdeutig(const QString &name) {
    // An aggregate query without grouping delivers one row even when nothing matches, so a missing
    // row is treated as a failure. The count is tested before the ID because min(ID) is NULL when
    // no object matches.
    QSqlQuery q(dbMain());
    if (!ausfuehren(q,
                    QStringLiteral("SELECT min(ID), count(*) FROM Schutzobjekte "
                                   "WHERE Name = ? COLLATE FOLD AND E_ID = ?"),
                    {name, m_bereich}) ||
        !q.next())
        return -1;
    if (q.value(1).toInt() == 0)
        return 0;
    if (!m_e->mehrdeutig.contains(name, Qt::CaseInsensitive))
        m_e->mehrdeutig << name;
    return q.value(0).toInt();
}

bool Uebernahme::neuesObjekt(const QString &name) {
    // A handheld file name another object has stays unused: names are unique.
    QVariant kartex = Kartexname_Text(name);
    // The search covers the objects of all areas, not just the one imported into. If the name is
    // taken or empty, the new object is stored with NULL instead and the import goes on.
    QSqlQuery q(dbMain());
    if (!ausfuehren(q,
                    QStringLiteral("SELECT 1 FROM Schutzobjekte WHERE KartexFile = ? "
                                   "COLLATE FOLD"),
                    {kartex}))
        return false;
    if (q.next() || kartex.toString().isEmpty())
        kartex = QVariant();
    if (!ausfuehren(q,
                    QStringLiteral("INSERT INTO Schutzobjekte (E_ID, Name, Kommentar, KartexFile, "
                                   "Skrit, SortCrit) VALUES (?, ?, ?, ?, 850, 2)"),
                    {m_bereich, name, name, kartex}))
        return false;
    m_objekt = q.lastInsertId().toInt();
    ++m_e->objekteNeu;
    return m_objekt != 0;
}

bool Uebernahme::ausfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte) {
    if (SqlAusfuehren(q, sql, werte))
        return true;
    m_fehler = DB_Fehler(q.lastError()).meldung();
    return false;
}

void melde(const QString &text, int icon) {
    platform::ui().msgBox(text, platform::MB_OK | icon, kTitel);
}

void meldeFehler(const QString &datei, FremdStatus s, const QString &fehler) {
    qCWarning(lcExchange) << "customer database not imported:" << datei << fehler;
    const QString was = s == FremdStatus::Lesefehler ? QStringLiteral("kann nicht gelesen werden")
                                                     : QStringLiteral("kann nicht importiert werden");
    // All three texts go into one arg call, which replaces the markers in a single pass: a "%1"
    // inside a file name or database message stays as it is.
    melde(QStringLiteral("Die Datenbank\r\n%1\r\n%2:\r\n%3\r\n\r\nEs wurde nichts importiert.")
              .arg(QDir::toNativeSeparators(datei), was, fehler),
          platform::MB_ICONEXCLAMATION);
}

// The closing note when rows were left out or names were not unique.
void meldeAbschluss(const FremdErgebnis &e) {
    QStringList teile;
    if (e.ohneSchluessel > 0)
        teile << QStringLiteral("%1 Zeile(n) der Tabelle MESS ohne Objektname oder "
                                "Messstellennummer wurden übersprungen.")
                     .arg(e.ohneSchluessel);
    if (!e.mehrdeutig.isEmpty())
        teile << QStringLiteral("Im Bereich gibt es mehrere Schutzobjekte mit dem Namen:\r\n"
                                "%1\r\nIhre Messpunkte und Werte wurden jeweils dem zuerst "
                                "angelegten Schutzobjekt zugeordnet.")
                     .arg(e.mehrdeutig.join(QStringLiteral("\r\n")));
    // Nothing is shown when no row was left out and no name was ambiguous.
    if (!teile.isEmpty())
        melde(QStringLiteral("Der Import ist abgeschlossen.\r\n\r\n") +
                  teile.join(QStringLiteral("\r\n\r\n")),
              platform::MB_ICONEXCLAMATION);
}

// The area selected in the main window; 0, with the message that says so,
// when there is none.
qint32 gewaehlterBereich() {
    MainServices *fenster = mainServices();
    const qint32 bereich = fenster ? fenster->auswahl().BereichID : 0;
    if (bereich == 0)
        melde(QStringLiteral("Kein Bereich gewählt !\r\n\r\nBitte wählen Sie vor dem Import "
                             "einer TIRV-Datenbank\r\neinen Bereich mit dem Corvane-Explorer aus."),
              platform::MB_ICONEXCLAMATION);
    return bereich;
}

}  // namespace

FremdStatus Uebernimm_Fremddatenbank(FremdLeser &leser, qint32 bereichId,
                                     const std::function<void(int)> &fortschritt,
                                     FremdErgebnis *ergebnis, QString *fehler) {
    *ergebnis = FremdErgebnis();
    Fremdzeilen mess, potmess;
    if (!leser.lesen(kMessTabelle, kMessSpalten, &mess, fehler))
        return FremdStatus::Lesefehler;
    // An empty MESS ends the run before POTMESS is read and before a transaction is opened.
    if (mess.empty())
        return FremdStatus::Leer;
    if (!leser.lesen(kPotmessTabelle, kPotmessSpalten, &potmess, fehler))
        return FremdStatus::Lesefehler;
    const FremdPlan plan = Plane_Fremdimport(mess, potmess);
    // The plan holds all that the writing needs, so the raw rows are dropped here.
    mess.clear();
    potmess.clear();
    ergebnis->ohneSchluessel = plan.ohneSchluessel;

    mpSuchCache().leeren();
    // Both tables have been read by now, so a read error never needs a rollback and the
    // transaction is not held open while the foreign file is read.
    DbTransaktion t(dbMain());
    if (!t.ok()) {
        *fehler = DB_LetzterFehler().meldung();
        return FremdStatus::Datenbankfehler;
    }
    Uebernahme u(bereichId, ergebnis);
    const size_t n = plan.punkte.size();
    bool gut = true;
    for (size_t i = 0; i < n && gut; ++i) {
        // The percentage counts points already finished: with 3 points the calls are 0, 33 and 66.
        if (fortschritt)
            fortschritt(int(i * 100 / n));
        gut = u.punkt(plan.punkte[i], plan.werte(plan.punkte[i]));
    }
    // The commit is tried only when every point was stored. If this test fails, gut tells where
    // the reason lies: still true means the commit itself failed, false means Uebernahme has the
    // text.
    if (gut && t.commit())
        return FremdStatus::Gespeichert;
    *fehler = gut ? DB_LetzterFehler().meldung() : u.fehler();
    t.rollback();
    // Points created in the transaction are gone again.
    mpSuchCache().leeren();
    // The counters describe rows that the rollback removed, so they return to zero. The number of
    // skipped MESS rows comes from reading alone and stays valid.
    const int rest = ergebnis->ohneSchluessel;
    *ergebnis = FremdErgebnis();
    ergebnis->ohneSchluessel = rest;
    return FremdStatus::Datenbankfehler;
}

void Import_FremdDatenbank(const QString &datei, FremdLeser &leser) {
    const qint32 bereich = gewaehlterBereich();
    if (bereich == 0)
        return;
    MainServices *fenster = mainServices();
    // Held by its scope until the function returns, and so also while the closing message is open.
    const Importsperre sperre;
    fenster->setBusyCursor(true);
    platform::Progress &p = platform::progress();
    p.setText(QStringLiteral("Importiere TIRV-Datenbank ..."));
    p.setRange(0, 100);
    p.setValue(0);
    p.show();
    platform::pumpEvents();
    int zuletzt = 0;
    // Called once per point but passes on changes only: for 5000 points the window gets at most 99
    // updates. The starting value 0 matches the one already set above.
    const auto weiter = [&](int prozent) {
        if (prozent == zuletzt)
            return;
        zuletzt = prozent;
        p.setValue(prozent);
        platform::pumpEvents();
    };
    FremdErgebnis e;
    QString fehler;
    const FremdStatus s = Uebernimm_Fremddatenbank(leser, bereich, weiter, &e, &fehler);
    if (s == FremdStatus::Gespeichert) {
        qCInfo(lcExchange) << "customer database imported:" << datei << e.objekteNeu << "objects"
                           << e.punkteNeu << "points" << e.werte << "values";
        fenster->buildTree();
    }
    // The progress window and the busy cursor go before a message box can open.
    p.hide();
    fenster->setBusyCursor(false);
    if (s == FremdStatus::Lesefehler || s == FremdStatus::Datenbankfehler)
        meldeFehler(datei, s, fehler);
    else if (s == FremdStatus::Gespeichert)
        meldeAbschluss(e);
}

void Import_FremdDatenbank(const QString &importPfad) {
    if (gewaehlterBereich() == 0)
        return;
    // The import place is a folder or, after an area import, a file.
    const QFileInfo ort(importPfad);
    QString vorschlag = Get_FileNamefromPath(importPfad) + QStringLiteral(".mdb");
    const QString datei =
        GetPathOpen(kTitel,
                    QStringLiteral("Access-Datenbank (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*"),
                    importPfad.isEmpty() || ort.isDir() ? importPfad : ort.absolutePath(),
                    vorschlag);
    // An empty name means that no file was chosen, and the command ends without a message.
    if (datei.isEmpty())
        return;
    MdbLeser leser(datei, Programm.sAppPath + kMdbLeseprogramm);
    Import_FremdDatenbank(datei, leser);
}

}  // namespace exchange

void Fremddatenbank_Importieren(const QString &importPfad) {
    exchange::Import_FremdDatenbank(importPfad);
}
