/*
 * Runs a handheld file export off the window thread and reports how it ended.
 * Schreibe_Exportdatei() has an Exportfaden open the output file and a connection of its own, call
 * the content function inside one transaction and finish the file only if nothing failed. The
 * results come back in that object: losses become Exporthinweise, a failure becomes its reason,
 * and both are either shown or handed to the caller. The query helpers return SQL text and append
 * its values to a list, so placeholders and values must stay in the same order.
 */
#include "exchange/Exportlauf.h"

#include <QDir>
#include <QSqlQuery>

#include "exchange/ExchangeLog.h"
#include "exchange/Zeilen.h"
#include "platform/Hintergrund.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sortierung.h"

namespace exchange {

std::optional<double> Zahlwert(const QVariant &v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

std::optional<Objektkopf> Lies_Objektkopf(QSqlDatabase db, qint32 objektId) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Kommentar, Skrit, SortCrit FROM Schutzobjekte "
                                      "WHERE ID = ?"),
                       {objektId}))
        return std::nullopt;
    Objektkopf o;
    if (q.next()) {
        o.gefunden = true;
        o.kommentar = q.value(0).toString();
        o.skrit = Zahlwert(q.value(1));
        o.sortCrit = q.value(2).toInt();
    } else if (!SqlZuEnde(q)) {
        // next() returns false at the end of the rows as well as on an error; only a proper end
        // may leave as an object that is not `gefunden`.
        return std::nullopt;
    }
    return o;
}

QString Prioritaetsfilter(int prioritaet, const QString &tabelle, QVariantList *werte) {
    if (prioritaet >= 1 && prioritaet <= 3) {
        // Appended only in the branch whose text has a "?", so the list keeps matching the
        // placeholders. Points with a Null priority drop out here, since a comparison with Null is
        // not true.
        werte->append(prioritaet);
        return QStringLiteral(" AND %1.Priority >= ?").arg(tabelle);
    }
    // The IS NULL part is needed because `Priority <> 3` is not true for Null in SQL and would
    // drop the points without a priority.
    if (prioritaet == 4)
        return QStringLiteral(" AND (%1.Priority <> 3 OR %1.Priority IS NULL)").arg(tabelle);
    return QString();
}

QString Exportquelle(Messdateiinhalt inhalt, qint32 objektId, qint32 messreiheId, int sortCrit,
                     QVariantList *werte) {
    const QString ordnung = QLatin1Char(' ') + Sortierklausel(sortCrit, QStringLiteral("P"));
    switch (inhalt) {
    // The values follow the order of the "?" below: the series first, then the object. The inner
    // join leaves out points that have no value row in this series.
    case Messdateiinhalt::Messreihe:
        *werte << messreiheId << objektId;
        return QStringLiteral(" FROM Messpunkte AS P INNER JOIN MP_MW AS W ON W.MP_ID = P.ID "
                              "WHERE W.MessreiheID = ? AND P.SO_ID = ?") +
               ordnung;
    // The date is compared in the join condition, not in WHERE, so a point without a matching
    // value row still gives a row, with Null in the columns of W.
    case Messdateiinhalt::LetzteWerte:
        *werte << objektId;
        return QStringLiteral(" FROM %1 AS P LEFT JOIN MP_MW AS W ON W.MP_ID = P.ID "
                              "AND W.Datum = P.Datum WHERE P.SO_ID = ?")
                   .arg(kAbMpMwLast) +
               ordnung;
    case Messdateiinhalt::Leerformular: break;
    }
    *werte << objektId;
    return QStringLiteral(" FROM Messpunkte AS P WHERE P.SO_ID = ?") + ordnung;
}

void Durchmesserverluste::punkt(const QString &nummer, double dn) {
    // Both texts go into one arg() call, so a "%2" inside a point number is not taken for a
    // placeholder. The entry is compared as a whole: the same number with another diameter is
    // named again.
    const QString genannt = QStringLiteral("„%1“ (DN %2)").arg(nummer, Zahltext(dn));
    if (!m_punkte.contains(genannt))
        m_punkte << genannt;
}

QString Durchmesserverluste::meldung() const {
    if (m_punkte.isEmpty())
        return QString();
    constexpr int kGenannt = 10;
    QString text =
        m_punkte.size() == 1
            ? QStringLiteral("1 Messpunkt hat einen Nenndurchmesser, der nicht in die %1 Zeichen "
                             "seines Felds passt; das Feld ist leer geblieben: ")
                  .arg(m_breite)
            : QStringLiteral("%1 Messpunkte haben einen Nenndurchmesser, der nicht in die %2 "
                             "Zeichen seines Felds passt; diese Felder sind leer geblieben: ")
                  .arg(m_punkte.size())
                  .arg(m_breite);
    // With 12 points the text counts 12, names the first ten and ends in an ellipsis; with exactly
    // ten there is no ellipsis. The names are appended after the arg() calls, so a percent sign in
    // them stays as it is.
    text += m_punkte.mid(0, kGenannt).join(QStringLiteral(", "));
    if (m_punkte.size() > kGenannt)
        text += QStringLiteral(", …");
    return text + QLatin1Char('.');
}

Sanduhr::Sanduhr() {
    // Without main services there is no cursor to set, and the export runs all the same.
    if (MainServices *m = mainServices())
        m->setBusyCursor(true);
}

Sanduhr::~Sanduhr() {
    if (MainServices *m = mainServices())
        m->setBusyCursor(false);
}

QString Datenbank_Lesefehler(const DbFehler &fehler, const QString &datenbank) {
    QString text = QStringLiteral("Die Datenbank kann nicht gelesen werden.");
    if (fehler.vorhanden())
        text += QLatin1Char(' ') + fehler.meldung();
    if (!datenbank.isEmpty())
        text += QStringLiteral(" (Datenbank: %1)").arg(QDir::toNativeSeparators(datenbank));
    return text;
}

QString Exportlesefehler(const QString &pfad, const QString &grund) {
    return Schreibfehler(QDir::toNativeSeparators(pfad), grund) +
           QStringLiteral("\r\n\r\nEine Datei dieses Namens bleibt unverändert.");
}

namespace {

// One run of Schreibe_Exportdatei on the work's thread.
struct Exportfaden {
    // References to the arguments of Schreibe_Exportdatei(), which have to outlive the run. The
    // worker fills the members below, and the calling thread reads them once the run is over.
    const QString &pfad;
    const Exportinhalt &inhalt;
    Exportbefund befund;
    DbFehler lesefehler;
    platform::Schreibfehler schreibfehler;
    Zeichenverluste verluste;

    bool laufe(const EigeneVerbindung::Ziel &ziel) {
        // Sees every statement of this thread that fails, the opening of
        // the connection included.
        const DbFehlerWache wache;
        Zeilenschreiber s(pfad);
        // The file is opened before the database, so a path that cannot be written ends the run
        // without a connection or a query.
        if (!s.oeffnen()) {
            schreibfehler = s.fehler();
            return false;
        }
        const EigeneVerbindung verbindung(ziel, DbZugriff::Lesen);
        bool gelesen = verbindung.ok();
        if (gelesen) {
            // The header and the rows of one state of the database; a read
            // that fails leaves the transaction to the connection's closing.
            QSqlQuery lesen(verbindung.db());
            gelesen = SqlAusfuehren(lesen, QStringLiteral("BEGIN")) &&
                      inhalt(verbindung.db(), s, befund) &&
                      SqlAusfuehren(lesen, QStringLiteral("COMMIT"));
        }
        // The watch is asked even when `inhalt` returned true: a failed statement whose result it
        // ignored must still keep the file from being finished.
        if (!gelesen || wache.erster().vorhanden()) {
            // The first error is preferred because later ones may only follow from it; the last
            // error serves when the watch noted none.
            lesefehler = wache.erster().vorhanden() ? wache.erster() : DB_LetzterFehler();
            return false;  // the temporary file goes with the writer
        }
        // Reached only after COMMIT and a watch without errors, so that an incomplete read cannot
        // replace an existing file.
        if (!s.abschliessen()) {
            schreibfehler = s.fehler();
            return false;
        }
        // Taken over here because the writer ends with this function.
        verluste = s.verluste();
        return true;
    }
};

}  // namespace

bool Schreibe_Exportdatei(const QString &pfad, const QString &titel, const char *art,
                          Exporthinweise *hinweise, const Exportinhalt &inhalt) {
    const Sanduhr sanduhr;
    // Taken on the calling thread, since a Qt SQL connection may only be used on the thread that
    // created it; the worker gets just the target and opens its own connection.
    const EigeneVerbindung::Ziel ziel = EigeneVerbindung::vonDbMain();
    Exportfaden lauf{pfad, inhalt, {}, {}, {}, {}};
    if (platform::imHintergrund([&](platform::Arbeitsstand &) { return lauf.laufe(ziel); })) {
        qCInfo(lcExchange) << art << "written:" << pfad;
        Exporthinweise h =
            Zeichenverlusthinweise(lauf.verluste, pfad, titel, lauf.befund.durchmesser);
        // Zeichenverlusthinweise() knows only texts and diameters, so the mask's finding is added
        // here before the notes are told.
        h.ohnePunkt = lauf.befund.ohnePunkt;
        Melde_Exporthinweise(h, pfad, hinweise);
        return true;
    }
    Exporthinweise h;
    h.titel = titel;
    QString meldung;
    // laufe() sets either the write error or the read error, never both, so this test decides
    // which message applies.
    if (lauf.schreibfehler.vorhanden()) {
        h.grund = meldung = lauf.schreibfehler.meldung();
    } else {
        qCWarning(lcExchange) << art << "not written, the database could not be read:" << pfad
                              << lauf.lesefehler.text;
        h.datenbank = true;
        h.grund = Datenbank_Lesefehler(lauf.lesefehler, ziel.pfad());
        meldung = Exportlesefehler(pfad, h.grund);
    }
    // A caller that passes `hinweise` gets no box and has to tell the failure itself from `grund`.
    if (hinweise)
        *hinweise = h;
    else
        platform::ui().msgBox(meldung, platform::MB_OK | platform::MB_ICONEXCLAMATION, titel);
    return false;
}

Exporthinweise Zeichenverlusthinweise(const Zeichenverluste &verluste, const QString &pfad,
                                      const QString &titel,
                                      const Durchmesserverluste &durchmesser) {
    Exporthinweise h;
    h.titel = titel;
    QStringList teile;
    if (!verluste.leer()) {
        qCInfo(lcExchange) << "file written with characters lost to its code page:" << pfad;
        teile << verluste.meldung();
    }
    if (!durchmesser.leer()) {
        qCInfo(lcExchange) << "file written with diameters left out that its field cannot hold:"
                           << pfad;
        teile << durchmesser.meldung();
    }
    // Joining an empty list gives an empty text, which Melde_Exporthinweise() takes as nothing to
    // tell.
    h.verluste = teile.join(QStringLiteral("\r\n\r\n"));
    return h;
}

void Melde_Exporthinweise(const Exporthinweise &hinweise, const QString &pfad) {
    // `grund` is not looked at here: the box says the file was written, so notes of a failed
    // export must not be told through this function.
    if (!hinweise.verluste.isEmpty())
        platform::ui().msgBox(QStringLiteral("Die Datei\r\n%1\r\nwurde geschrieben.\r\n\r\n")
                                      .arg(QDir::toNativeSeparators(pfad)) +
                                  hinweise.verluste,
                              platform::MB_OK | platform::MB_ICONINFORMATION, hinweise.titel);
    if (hinweise.ohnePunkt)
        Zeige_Meldung(meldung::KartexPrioritaet, QString());
}

void Melde_Exporthinweise(const Exporthinweise &hinweise, const QString &pfad,
                          Exporthinweise *aufgeschoben) {
    if (aufgeschoben)
        *aufgeschoben = hinweise;
    else
        Melde_Exporthinweise(hinweise, pfad);
}

void Melde_Zeichenverluste(const Zeichenverluste &verluste, const QString &pfad,
                           const QString &titel, const Durchmesserverluste &durchmesser) {
    // `ohnePunkt` keeps its default false on this way, so message 30 cannot appear.
    Melde_Exporthinweise(Zeichenverlusthinweise(verluste, pfad, titel, durchmesser), pfad);
}

}  // namespace exchange
