// The point order an object keeps (Schutzobjekte.SortCrit), chosen by a
// click on the Nummer or Meter heading of its point views, and stored
// without the window waiting for another program's lock.
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

#include <sqlite3.h>

#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"
#include "sitedb/MainServices.h"
#include "sitedb/Schema.h"
#include "sitedb/Selection.h"
#include "views/engine/EngineLog.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/TableEngine.h"

namespace views {

namespace {

// The point order of a SortCrit code, as the user chose it by the heading.
QString reihenfolgeName(int code) {
    switch (code) {
    case 2: return QStringLiteral("nach Nummer aufsteigend");
    case 3: return QStringLiteral("nach Nummer absteigend");
    case 4: return QStringLiteral("nach Meter aufsteigend");
    case 5: return QStringLiteral("nach Meter absteigend");
    default: return QStringLiteral("in der festgelegten Reihenfolge");
    }
}

// The picture the Nummer (or Meter) heading shows for order `code`.
HeadingStyle bildFuer(int code, bool nummer) {
    if (code == (nummer ? 2 : 4))
        return HeadingStyle::Ascending;
    if (code == (nummer ? 3 : 5))
        return HeadingStyle::Descending;
    return HeadingStyle::Heading;
}

// The order a click on the heading showing `jetzt` chooses.
int naechsteOrdnung(HeadingStyle jetzt, bool nummer) {
    switch (jetzt) {
    case HeadingStyle::Heading: return nummer ? 2 : 4;
    case HeadingStyle::Ascending: return nummer ? 3 : 5;
    default: return 0;
    }
}

QString dbMainDatei() {
    return dbMain().isOpen() ? EigeneVerbindung::vonDbMain().pfad() : QString();
}

// Whether the window thread may write to dbMain now: it is not lent to a
// commit's thread, and no transaction of other work is open on it (an
// import's, a row write waiting for a lock), which would take the write in
// and might roll it back.
bool dbMainFrei() {
    if (DB_MainVerliehen() || Importsperre::aktiv())
        return false;
    QSqlDatabase db = dbMain();
    sqlite3 *h = schema::nativeHandle(db);
    return h && sqlite3_get_autocommit(h) != 0;
}

}  // namespace

void TableEngine::Grid_HeadClickSort(int col) {
    const int typ = m_state.GridTyp;
    if (typ < 3 || typ > 7 || col < 0)
        return;
    const bool nummer = m_state.is(col, Role::Nummer);
    const bool meter = m_state.is(col, Role::Meter);
    if (!nummer && !meter)
        return;
    if (!mayLeaveView())
        return;
    const qint32 objekt = auswahl().SObjektID;
    // An order still waiting is the one the next click steps on from.
    auto offen = std::find_if(m_offeneOrdnungen.begin(), m_offeneOrdnungen.end(),
                              [objekt](const OffeneOrdnung &o) { return o.objekt == objekt; });
    const bool wartet = offen != m_offeneOrdnungen.end();
    const int code = naechsteOrdnung(
        wartet ? bildFuer(offen->code, nummer) : m_model->headingStyle(col), nummer);
    OffeneOrdnung neu;
    if (wartet) {
        neu = *offen;
        m_offeneOrdnungen.erase(offen);
    } else {
        neu.objekt = objekt;
        neu.gespeichert = auswahl().SortCrit;
        neu.name = auswahl().SObjektName.trimmed();
        neu.datei = dbMainDatei();
        neu.wartezeit = DbOhneWarten(dbMain()).wartezeitVorher();
        neu.seit.start();
    }
    neu.code = code;
    // Back to the order the object keeps, which the table shows.
    if (wartet && code == neu.gespeichert) {
        zeigeOrdnungsstand();
        return;
    }
    // The rows follow the order the object keeps: the new one once it is stored.
    int ordnung = auswahl().SortCrit;
    if (code != ordnung) {
        DbFehler fehler;
        const Ordnungsschreiben r =
            dbMainFrei() ? schreibeOrdnung(objekt, code, &fehler) : Ordnungsschreiben::Gesperrt;
        switch (r) {
        case Ordnungsschreiben::Gespeichert: {
            Selection s = auswahl();
            s.SortCrit = static_cast<qint16>(code);
            auswahlMelden(s);
            ordnung = code;
            break;
        }
        case Ordnungsschreiben::ObjektFehlt: break;
        case Ordnungsschreiben::Gesperrt:
            // The table stays as it is until the order is stored.
            neu.grund = fehler.meldung();
            m_offeneOrdnungen.push_back(neu);
            zeigeOrdnungsstand();
            m_ordnungsTakt->start();
            return;
        case Ordnungsschreiben::Fehler:
            meldeReihenfolge(neu, QStringLiteral("wurde nicht gespeichert."), fehler.meldung(),
                             QStringLiteral("Die Tabelle zeigt die Messpunkte weiter in der "
                                            "gespeicherten Reihenfolge (%1).")
                                 .arg(reihenfolgeName(neu.gespeichert)));
            break;
        }
    }
    zeigeOrdnungsstand();
    SqlDef sql = m_data->sql();
    Grid_SetSortOrder(sql.text, ordnung);
    setRecordSource(sql);
}

TableEngine::Ordnungsschreiben TableEngine::schreibeOrdnung(qint32 objekt, int code,
                                                            DbFehler *fehler) {
    QSqlDatabase db = dbMain();
    const DbOhneWarten sofort(db);
    const DbFehlerWache wache;
    QSqlQuery q(db);
    if (SqlAusfuehren(q, QStringLiteral("UPDATE Schutzobjekte SET SortCrit = ? WHERE ID = ?"),
                      {code, objekt}))
        return q.numRowsAffected() > 0 ? Ordnungsschreiben::Gespeichert
                                       : Ordnungsschreiben::ObjektFehlt;
    // A connection lent to a commit's thread refuses as a lock does.
    *fehler = wache.erster().vorhanden() ? wache.erster() : DB_Fehler(q);
    return fehler->art == DbFehlerart::Gesperrt ? Ordnungsschreiben::Gesperrt
                                                : Ordnungsschreiben::Fehler;
}

void TableEngine::versucheOffeneOrdnungen() {
    if (m_offeneOrdnungen.empty())
        return;
    // A view being built reads on dbMain: what fails here is not its to see.
    if (!dbMainFrei() || m_aufbau) {
        m_ordnungsTakt->start();
        return;
    }
    struct Meldung {
        OffeneOrdnung ordnung;
        QString grund;
        bool endgueltig;
    };
    std::vector<Meldung> meldungen;
    std::vector<OffeneOrdnung> gespeichert;
    {
        // The lock that lasts is told once, not logged at every try.
        const DbOhneLog still;
        const QString datei = dbMainDatei();
        for (auto it = m_offeneOrdnungen.begin(); it != m_offeneOrdnungen.end();) {
            // Never into another database than the object's.
            if (it->datei != datei) {
                meldungen.push_back({*it,
                                     QStringLiteral("Die Datenbank des Objekts ist nicht mehr "
                                                    "geöffnet."),
                                     true});
                it = m_offeneOrdnungen.erase(it);
                continue;
            }
            DbFehler fehler;
            const Ordnungsschreiben r = schreibeOrdnung(it->objekt, it->code, &fehler);
            if (r == Ordnungsschreiben::Gesperrt) {
                it->grund = fehler.meldung();
                if (!it->gesagt && it->seit.elapsed() >= it->wartezeit) {
                    it->gesagt = true;
                    meldungen.push_back({*it, it->grund, false});
                }
                ++it;
                continue;
            }
            if (r == Ordnungsschreiben::Gespeichert)
                gespeichert.push_back(*it);
            else if (r == Ordnungsschreiben::Fehler)
                meldungen.push_back({*it, fehler.meldung(), true});
            else
                meldungen.push_back(
                    {*it, QStringLiteral("Das Objekt ist nicht mehr in der Datenbank."), true});
            it = m_offeneOrdnungen.erase(it);
        }
    }
    // Nothing below runs while the list above is gone through: a box or a
    // row written may run the window's events, a click among them.
    zeigeOrdnungsstand();
    if (!m_offeneOrdnungen.empty())
        m_ordnungsTakt->start();
    for (const OffeneOrdnung &o : gespeichert)
        ordnungGespeichert(o.objekt, o.code);
    for (const Meldung &m : meldungen) {
        const QString alt = reihenfolgeName(m.ordnung.gespeichert);
        if (m.endgueltig)
            meldeReihenfolge(
                m.ordnung, QStringLiteral("wurde nicht gespeichert."), m.grund,
                QStringLiteral("Das Objekt behält die gespeicherte Reihenfolge (%1).").arg(alt));
        else
            meldeReihenfolge(m.ordnung, QStringLiteral("ist noch nicht gespeichert."), m.grund,
                             QStringLiteral("Sie wird gespeichert, sobald die Datenbank frei "
                                            "ist, und die Tabelle zeigt die Messpunkte dann in "
                                            "ihr; bis dahin gilt die gespeicherte Reihenfolge "
                                            "(%1).")
                                 .arg(alt));
    }
}

void TableEngine::ordnungGespeichert(qint32 objekt, int code) {
    if (auswahl().SObjektID != objekt)
        return;
    Selection s = auswahl();
    s.SortCrit = static_cast<qint16>(code);
    auswahlMelden(s);
    // The object's point view shown comes in the new order; while a cell is
    // edited it stays as it is, until the rows are read again.
    const int typ = m_state.GridTyp;
    const bool punktAnsicht = typ >= 3 && typ <= 7 && m_state.role(Role::Nummer) != kNoColumn;
    if (!punktAnsicht || ansichtNichtGelesen() || m_data->sql().empty() ||
        !mayLeaveView(Wechsel::Aktualisierung))
        return;
    SqlDef sql = m_data->sql();
    Grid_SetSortOrder(sql.text, code);
    setRecordSource(sql);
}

void TableEngine::zeigeOrdnungsstand() {
    if (!m_form)
        return;
    if (m_offeneOrdnungen.empty()) {
        m_form->zeigeSchreibstand(QString(), false);
        return;
    }
    const bool gesagt = std::any_of(m_offeneOrdnungen.cbegin(), m_offeneOrdnungen.cend(),
                                    [](const OffeneOrdnung &o) { return o.gesagt; });
    m_form->zeigeSchreibstand(
        QStringLiteral("Neue Reihenfolge der Messpunkte: wird gespeichert, sobald die Datenbank "
                       "frei ist …"),
        gesagt);
}

void TableEngine::beendeReihenfolgen() {
    m_ordnungsTakt->stop();
    // A last try, told as one at a later tick would be.
    for (OffeneOrdnung &o : m_offeneOrdnungen)
        o.gesagt = true;
    versucheOffeneOrdnungen();
    m_ordnungsTakt->stop();
    std::vector<OffeneOrdnung> verloren;
    verloren.swap(m_offeneOrdnungen);
    zeigeOrdnungsstand();
    for (const OffeneOrdnung &o : verloren)
        meldeReihenfolge(o, QStringLiteral("wurde nicht gespeichert."), o.grund,
                         QStringLiteral("Das Objekt behält die gespeicherte Reihenfolge (%1).")
                             .arg(reihenfolgeName(o.gespeichert)));
}

void TableEngine::meldeReihenfolge(const OffeneOrdnung &o, const QString &stand,
                                   const QString &grund, const QString &folge) {
    qCWarning(lcEngine).noquote() << "point order" << o.code << "of object" << o.objekt << stand
                                  << grund;
    QString text = QStringLiteral("Die neue Reihenfolge der Messpunkte (") +
                   reihenfolgeName(o.code) + QStringLiteral(")");
    if (!o.name.isEmpty())
        text += QStringLiteral(" von „") + o.name + QStringLiteral("“");
    text += QLatin1Char(' ') + stand + QStringLiteral("\r\n\r\nGrund: ");
    text += grund.isEmpty() ? QStringLiteral("Die Datenbank meldet einen Fehler.") : grund;
    text += QStringLiteral("\r\n\r\n") + folge;
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Corvane"));
}

}  // namespace views
