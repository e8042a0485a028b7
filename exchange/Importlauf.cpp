/*
 * Provides the steps an import run is put together from, and the frame that makes the run all or
 * nothing. Importiere_in_Transaktion opens a transaction on the program's connection, calls the
 * run and commits only if it ends with Schritt::Weiter. The steps answer in the same terms: Weiter
 * to go on, Abbruch when the user cancelled, Fehler with a text for the message, and a run has to
 * pass the last two up unchanged for the rollback to happen. Questions to the user are asked in
 * the middle of the open transaction, with the progress window hidden meanwhile. The search cache
 * for points is shared with the rest of the program and is emptied after a rollback.
 */
#include "exchange/Importlauf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cmath>

#include "exchange/ExchangeLog.h"
#include "exchange/Messdatei.h"
#include "exchange/Typenliste.h"
#include "exchange/Zeilen.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Utils.h"
#include "sitedb/MesspunktSuche.h"

namespace exchange {

namespace {

const QString kTitel = QStringLiteral("Messdaten importieren");
// Least time between two progress updates: the window's events run at
// least every 100 ms with a record's work between two of them.
constexpr qint64 kFortschrittMs = 25;

}  // namespace

// Progress is counted in tenths of the size so that large files fit the int range. A size of 2500
// gives the range 0 to 251, and the added 1 keeps the range from being empty for an empty file.
Fortschritt::Fortschritt(qint64 groesse, const QString &text) {
    platform::Progress &p = platform::progress();
    p.setText(text);
    p.setRange(0, int(std::min<qint64>(groesse / 10 + 1, INT_MAX)));
    p.setValue(0);
    m_uhr.start();
}

// May be called for every record, since calls that come too early return at once. The last call
// can be among those, so the bar need not reach the final position.
void Fortschritt::weiter(qint64 gelesen) {
    if (m_uhr.elapsed() < kFortschrittMs)
        return;
    m_uhr.restart();
    platform::progress().setValue(int(std::min<qint64>(gelesen / 10, INT_MAX)));
    // The import's transaction is open on the program's connection: what the
    // user starts waits for its end, so no typed value joins it.
    platform::pumpEventsWithoutInput();
}

// On success the file stays open for the caller. On failure the user has already seen the reason,
// so the caller only has to stop.
bool Oeffne_Importdatei(QFile &datei, const QString &titel) {
    if (datei.open(QIODevice::ReadOnly))
        return true;
    platform::ui().msgBox(Lesefehler(QDir::toNativeSeparators(datei.fileName()),
                                     datei.errorString()),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION, titel);
    return false;
}

// After Weiter the query is executed but stands before its first row, so the caller still calls
// next(). The error text is written on failure only.
Schritt Sql_Schritt(QSqlQuery &q, const QString &sql, const QVariantList &werte, QString *fehler) {
    if (SqlAusfuehren(q, sql, werte))
        return Schritt::Weiter;
    *fehler = DB_Fehler(q.lastError()).meldung();
    return Schritt::Fehler;
}

// Fills gaps in the object's record and leaves what is already there: the comment if it is empty,
// the criterion if it is NULL, the file name if it is empty. An object ID that does not exist is
// no error and changes nothing.
Schritt Update_SchutzobjektKopf(qint32 objektId, const QString &pfad, const QString &kommentarNeu,
                                const std::optional<double> &skritNeu, QString *fehler) {
    QSqlQuery q(dbMain());
    if (Sql_Schritt(q,
                    QStringLiteral("SELECT Kommentar, Skrit, KartexFile FROM Schutzobjekte "
                                   "WHERE ID = ?"),
                    {objektId}, fehler) != Schritt::Weiter)
        return Schritt::Fehler;
    if (!q.next())
        return Schritt::Weiter;
    // The three values are copied out first because the same query object is used again below,
    // which discards the row.
    QVariant kommentar = q.value(0), skrit = q.value(1), kartex = q.value(2);
    if (kommentar.toString().isEmpty())
        kommentar = kommentarNeu;
    // Only NULL counts as missing here. A stored criterion of 0 is kept, unlike an empty comment,
    // which is replaced.
    if (skrit.isNull() && skritNeu)
        skrit = *skritNeu;
    if (kartex.toString().isEmpty()) {
        // A name another object has already stays unused: file names are unique.
        const QString name = Kartexname(pfad);
        if (Sql_Schritt(q,
                        QStringLiteral("SELECT 1 FROM Schutzobjekte WHERE KartexFile = ? "
                                       "AND ID <> ?"),
                        {name, objektId}, fehler) != Schritt::Weiter)
            return Schritt::Fehler;
        // Without a usable name the column is written as NULL and the rest of the record is still
        // updated.
        kartex = q.next() || name.isEmpty() ? QVariant() : QVariant(name);
    }
    return Sql_Schritt(q,
                       QStringLiteral("UPDATE Schutzobjekte SET Kommentar = ?, Skrit = ?, "
                                      "KartexFile = ? WHERE ID = ?"),
                       {kommentar, skrit, kartex, objektId}, fehler);
}

// Asks until the date is valid and not yet used for this object, or the user cancels. The date is
// written only on Weiter. The progress window is hidden here and not shown again, which is left to
// the caller.
Schritt Frage_Messreihendatum(qint32 objektId, const QString &zeile, QDateTime *datum,
                              QString *fehler) {
    platform::progress().hide();
    for (;;) {
        const QDate vorschlag = Lies_Datumsvorschlag(zeile, platform::today());
        const QString antwort = platform::ui().inputBox(
            QStringLiteral("Bitte geben Sie ein\rgültiges Datum für die Messreihe ein :"), kTitel,
            Datum_Allgemein(Wandzeit(vorschlag, QTime(0, 0))));
        // An emptied field confirmed with OK ends the import just as Cancel does, as both arrive
        // as an empty text.
        if (antwort.isEmpty())
            return Schritt::Abbruch;
        // Read in the form the proposal is shown in first: under a short date
        // such as M/d/yyyy the program's own date format (dd/MM/yy) would
        // read "10/11/2024" as another day than the one proposed.
        QDateTime gewaehlt = Datum_AusAllgemein(antwort);
        if (!gewaehlt.isValid())
            gewaehlt = Lies_Datum(antwort);
        if (!gewaehlt.isValid()) {
            // Says what it holds and how a date is written, then asks again.
            QDate unbenutzt;
            Lies_Datumsfeld(antwort, QStringLiteral("Datum der Messreihe"), &unbenutzt);
            continue;
        }
        // A date counts as used only if a series of that date has values at points of this very
        // object, so several objects can have series of the same date. The date is compared as
        // text in the kDbZeit form, the one Lege_Messreihe_an stores, and both must keep the same
        // format for the match to work.
        QSqlQuery q(dbMain());
        if (Sql_Schritt(q,
                        QStringLiteral("SELECT 1 FROM Messpunkte "
                                       "INNER JOIN MP_MW ON MP_MW.MP_ID = Messpunkte.ID "
                                       "INNER JOIN Messreihen ON Messreihen.ID = MP_MW.MessreiheID "
                                       "WHERE Messpunkte.SO_ID = ? AND Messreihen.Datum = ? "
                                       "LIMIT 1"),
                        {objektId, gewaehlt.toString(kDbZeit)}, fehler) != Schritt::Weiter)
            return Schritt::Fehler;
        if (q.next()) {
            Zeige_Meldung(meldung::MessreiheDoppelt, antwort);
            continue;
        }
        *datum = gewaehlt;
        return Schritt::Weiter;
    }
}

// Asks for the title and inserts the series. The ID is meaningful only after Weiter: a cancelled
// question leaves it untouched, and a failed insert sets it without a row behind it.
Schritt Lege_Messreihe_an(const QDateTime &datum, const QString &vorschlag, const QString &qmInfo,
                          qint32 *reihe, QString *fehler) {
    const QString antwort = platform::ui().inputBox(
        QStringLiteral("Bitte geben Sie einen\rTitel für die Messreihe ein :"), kTitel,
        vorschlag.isEmpty() ? QStringLiteral("(unbenannt)") : vorschlag);
    if (antwort.isEmpty())
        return Schritt::Abbruch;
    QSqlQuery q(dbMain());
    const Schritt s = Sql_Schritt(
        q, QStringLiteral("INSERT INTO Messreihen (Titel, Datum, QMInfo) VALUES (?, ?, ?)"),
        {Trim_Rechts(antwort), datum.toString(kDbZeit), qmInfo}, fehler);
    *reihe = q.lastInsertId().toInt();
    return s;
}

// Decides whether a missing point is to be created. Yes holds for all further missing points,
// because the caller keeps alleAnlegen between calls. No skips this point only, and the next
// missing one brings the question again.
Schritt Frage_Punkt_anlegen(const QString &nummer, bool *alleAnlegen, bool *anlegen) {
    if (!*alleAnlegen) {
        platform::progress().hide();
        const int antwort = Zeige_Meldung(meldung::MessstelleFehlt, nummer);
        if (antwort == platform::ID_CANCEL)
            return Schritt::Abbruch;
        platform::progress().show();
        *alleAnlegen = antwort == platform::ID_YES;
    }
    *anlegen = *alleAnlegen;
    return Schritt::Weiter;
}

// Weiter has three meanings the caller must tell apart: an ID other than 0 is the point found, 0
// with anlegen set asks the caller to create it, and 0 without it means to skip the record.
Schritt Finde_oderFrage_Punkt(const QString &nummer, const QString &meter, qint32 objekt,
                              bool *alleAnlegen, qint32 *id, bool *anlegen, QString *fehler) {
    *anlegen = false;
    bool ok = true;
    *id = Suche_Messpunkt(nummer, meter, objekt, &ok);
    if (!ok) {
        *fehler = QStringLiteral("Die Messpunkte des Schutzobjekts sind nicht lesbar.");
        return Schritt::Fehler;
    }
    if (*id != 0)
        return Schritt::Weiter;
    return Frage_Punkt_anlegen(nummer, alleAnlegen, anlegen);
}

// Rounds to whole metres as text, without exponent; no position gives an empty text. In the
// default rounding mode halves go to the even number, so 12.5 becomes "12" and 13.5 becomes "14".
QString Suchlage(const std::optional<double> &meter) {
    return meter ? QString::number(std::nearbyint(*meter), 'f', 0) : QString();
}

// Translates a number from the file into the one stored for the object. A stored number that
// matches exactly wins, then one whose file form matches, and otherwise the number comes back
// unchanged. Blanks at both ends do not count in the comparison.
Schritt Dateinummern::gespeichert(const QString &nummer, QString *gesucht, QString *fehler) {
    const auto getrimmt = [](const QString &n) { return Trim_Links(Trim_Rechts(n)); };
    if (!m_geladen) {
        QSqlQuery q(dbMain());
        // The rows are read once from front to back, so Qt need not keep them. This must be set
        // before the query is executed.
        q.setForwardOnly(true);
        if (Sql_Schritt(q, QStringLiteral("SELECT Nummer FROM Messpunkte WHERE SO_ID = ?"),
                        {m_objekt}, fehler) != Schritt::Weiter)
            return Schritt::Fehler;
        while (q.next()) {
            const QString n = NullToStr(q.value(0)).toString();
            m_nummern.insert(getrimmt(n));
            const QString form = getrimmt(m_dateiform(n));
            // Several stored numbers can share one file form, and the first one read keeps it. If
            // the forms of "12A" and "12B" were both "12", a "12" in the file would go to
            // whichever row came first.
            if (!m_nachForm.contains(form))
                m_nachForm.insert(form, n);
        }
        // Set only after all rows were read, so a failed query is tried again at the next call.
        // Numbers stored after that are not picked up by this object.
        m_geladen = true;
    }
    const QString n = getrimmt(nummer);
    *gesucht = m_nummern.contains(n) ? nummer : m_nachForm.value(n, nummer);
    return Schritt::Weiter;
}

// Loads the type list lying in the same folder as the import file. If the object or its area
// cannot be found, the list is loaded for area 0.
void Lade_Typenliste_zu(const QString &pfad, qint32 objektId) {
    qint32 bereich = 0;
    QSqlQuery q(dbMain());
    if (SqlAusfuehren(q, QStringLiteral("SELECT E_ID FROM Schutzobjekte WHERE ID = ?"), {objektId}) &&
        q.next())
        bereich = q.value(0).toInt();
    Lade_TypenTxt(QFileInfo(pfad).absolutePath() + QLatin1Char('/') + kTypenDatei, bereich);
}

Importrahmen::Importrahmen() {
    if (MainServices *fenster = mainServices())
        fenster->setBusyCursor(true);
}

// Runs on every way out of the import, including early returns, so the busy cursor and the
// progress window cannot be left behind. The main window may be absent, hence the test here and in
// the constructor.
Importrahmen::~Importrahmen() {
    if (MainServices *fenster = mainServices()) {
        fenster->refreshData();
        fenster->setBusyCursor(false);
    }
    platform::progress().hide();
}

// True only when the run ended with Weiter and the commit succeeded. The run must do its writing
// on dbMain(), or the rollback would not undo it.
bool Importiere_in_Transaktion(const QString &pfad, const Importart &art,
                               const std::function<Schritt(QString *fehler)> &lauf) {
    const auto melde = [&](const QString &grund) {
        qCWarning(lcExchange) << art.log << "not imported:" << pfad << grund;
        platform::ui().msgBox(QStringLiteral("%1\r\n%2\r\nkann nicht importiert werden:"
                                             "\r\n%3\r\n\r\nEs wurde nichts gespeichert.")
                                  .arg(art.datei, QDir::toNativeSeparators(pfad), grund),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION, art.titel);
    };
    DbTransaktion t(dbMain());
    if (!t.ok()) {
        melde(DB_LetzterFehler().meldung());
        return false;
    }
    QString fehler;
    const Schritt s = lauf(&fehler);
    // The commit writes and syncs what the run wrote while the window's
    // events run, on a thread of its own to which the connection is lent:
    // the main loop and the modem wait for it (DbLeihe).
    if (s == Schritt::Weiter && t.commitImHintergrund()) {
        qCInfo(lcExchange) << art.log << "imported:" << pfad;
        return true;
    }
    // The rollback comes before the message box, so the transaction does not stay open while the
    // user reads.
    t.rollback();
    // Points created in the transaction are gone again.
    mpSuchCache().leeren();
    if (s == Schritt::Fehler)
        melde(fehler);
    else if (s == Schritt::Weiter)
        melde(DB_LetzterFehler().meldung());
    // A cancelled run gets here without a message, because the user ended it. Weiter at this point
    // can only mean that the commit failed.
    return false;
}

}  // namespace exchange
