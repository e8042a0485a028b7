#include "exchange/Bereichsexport.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "exchange/Bereichsdatei.h"
#include "exchange/ExchangeLog.h"
#include "exchange/Exportlauf.h"
#include "exchange/Zeilen.h"
#include "platform/Hintergrund.h"
#include "platform/KillPoint.h"
#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Sortierung.h"

namespace exchange {

namespace {

const QString kTitel = QStringLiteral("Bereich/Kunde exportieren");

// Where Wertfelder() has the value's kind (field 15).
constexpr size_t kMesstypFeld = 14;

QString spalten(const Feldliste &felder) {
    QString s;
    for (const Feld &f : felder) {
        if (!s.isEmpty())
            s += QStringLiteral(", ");
        s += QLatin1String(f.spalte);
    }
    return s;
}

// The values of the current row from column `ab` on, one per field.
std::vector<QVariant> zeilenwerte(const QSqlQuery &q, int ab, size_t anzahl) {
    std::vector<QVariant> w(anzahl);
    for (size_t i = 0; i < anzahl; ++i)
        w[i] = q.value(ab + int(i));
    return w;
}

// The point order of an object; a code that names none is taken as 0.
int punktordnung(int sortCrit) {
    switch (sortCrit) {
    case 2:
    case 3:
    case 4:
    case 5: return sortCrit;
    default: return 0;
    }
}

struct Objekt {
    qint32 id = 0;
    int sortCrit = 0;
    QString zeile;
};

// A series as its values carry it: the fields after a value's own and the
// QM info line.
struct Reihe {
    QString felder;
    QString qmInfo;
};

// One run of the export on the connection `db` of the work's thread: writes
// the records and keeps the IDs of the values it wrote; what the window
// shows goes through `stand`. A failed read ends the run (fehler() says
// why).
class Exportlauf {
public:
    Exportlauf(QSqlDatabase db, Zeilenschreiber &s, const Bereichsexportoptionen &o,
               platform::Arbeitsstand &stand)
        : m_db(db), m_s(s), m_o(o), m_stand(stand) {}

    // Area `bereichId`.
    bool schreiben(qint32 bereichId);
    const std::vector<qint64> &geschrieben() const { return m_geschrieben; }
    const DbFehler &fehler() const { return m_fehler; }

private:
    bool name(qint32 bereichId, QString *name);
    bool objekte(qint32 bereichId, std::vector<Objekt> *liste);
    bool punkte(const Objekt &o);
    bool kanalUndProgramm(qint32 mpId, qint32 sensorId);
    bool grenzen(qint32 mpId, qint32 sensorId);
    bool werte(qint32 mpId);
    const std::optional<Reihe> *reihe(const QVariant &id);
    bool fehlschlag(const QSqlQuery &q);
    void satz(const QString &marke, const QString &zeile) {
        m_s.zeile(marke);
        m_s.zeile(zeile);
    }

    QSqlDatabase m_db;
    Zeilenschreiber &m_s;
    const Bereichsexportoptionen &m_o;
    platform::Arbeitsstand &m_stand;
    std::vector<qint64> m_geschrieben;
    QHash<qint32, std::optional<Reihe>> m_reihen;
    DbFehler m_fehler;
};

bool Exportlauf::fehlschlag(const QSqlQuery &q) {
    m_fehler = DB_Fehler(q);
    return false;
}

// The area's name (empty when it is not there).
bool Exportlauf::name(qint32 bereichId, QString *name) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Name FROM Eigentuemer WHERE ID = ?"), {bereichId}))
        return fehlschlag(q);
    if (q.next())
        *name = q.value(0).toString();
    else if (!SqlZuEnde(q))
        return fehlschlag(q);
    return true;
}

bool Exportlauf::schreiben(qint32 bereichId) {
    QString name;
    if (!this->name(bereichId, &name))
        return false;
    satz(kBereichTypMarke, kBereichTyp);
    satz(kBereichVersionMarke, kBereichVersion);
    satz(kBereichMarke, Einzelzeile(name));

    std::vector<Objekt> liste;
    if (!objekte(bereichId, &liste))
        return false;
    if (liste.empty())
        return true;
    m_stand.imFenster([] {
        platform::Progress &p = platform::progress();
        p.setText(kTitel + QStringLiteral(" ..."));
        p.setRange(0, 100);
        p.setValue(0);
        p.show();
    });
    bool ok = true;
    for (size_t i = 0; ok && i < liste.size(); ++i) {
        const int prozent = int(i * 100 / liste.size());
        m_stand.imFenster([prozent] { platform::progress().setValue(prozent); });
        satz(kObjektMarke, liste[i].zeile);
        ok = punkte(liste[i]);
    }
    m_stand.imFenster([] { platform::progress().hide(); });
    return ok;
}

bool Exportlauf::objekte(qint32 bereichId, std::vector<Objekt> *liste) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT ID, SortCrit, ") + spalten(Objektfelder()) +
                           QStringLiteral(" FROM Schutzobjekte WHERE E_ID = ? "
                                          "ORDER BY Name COLLATE DE"),
                       {bereichId}))
        return fehlschlag(q);
    while (q.next()) {
        const auto w = zeilenwerte(q, 2, Objektfelder().size());
        liste->push_back(
            {q.value(0).toInt(), q.value(1).toInt(), Datenzeile(Objektfelder(), w.data())});
    }
    return !q.lastError().isValid() || fehlschlag(q);
}

// One point of an object: its "[MP]" line for each of its sensor links
// (one line without link for a point that has none), the first link first.
struct Punkt {
    qint32 id = 0;
    std::vector<QString> zeilen;
    std::vector<qint32> sensoren;  // the linked sensor of each line, 0 for none
};

bool Exportlauf::punkte(const Objekt &o) {
    // Read whole before the records under each point are looked up.
    std::vector<Punkt> liste;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        const QString sql =
            QStringLiteral("SELECT Messpunkte.ID, S.Serial, S.DX, S.VD, D.DX_B, D.VD_X, "
                           "S.Telefon, S.ID, ") +
            spalten(Punktfelder()) +
            QStringLiteral(" FROM Messpunkte LEFT JOIN MP_DFU AS D ON D.MP_ID = Messpunkte.ID "
                           "LEFT JOIN Sensoren AS S ON S.ID = D.VL_ID "
                           "WHERE Messpunkte.SO_ID = ? ") +
            Sortierklausel(punktordnung(o.sortCrit), QStringLiteral("Messpunkte")) +
            QStringLiteral(", Messpunkte.ID, D.rowid");
        if (!SqlAusfuehren(q, sql, {o.id}))
            return fehlschlag(q);
        while (q.next()) {
            const qint32 id = q.value(0).toInt();
            if (liste.empty() || liste.back().id != id)
                liste.push_back({id, {}, {}});
            const auto w = zeilenwerte(q, 8, Punktfelder().size());
            const QString verweis =
                Sensorverweis(q.value(1), q.value(2), q.value(3), q.value(4), q.value(5));
            liste.back().zeilen.push_back(Punktzeile(w.data(), verweis, q.value(6)));
            liste.back().sensoren.push_back(q.value(7).toInt());
        }
        if (q.lastError().isValid())
            return fehlschlag(q);
    }
    // The point with its first link, its limits and its values; then one
    // more "[MP]" record for each further link, with that link's channel
    // data and programming only.
    for (const Punkt &p : liste) {
        for (size_t i = 0; i < p.zeilen.size(); ++i) {
            satz(kPunktMarke, p.zeilen[i]);
            if (!kanalUndProgramm(p.id, p.sensoren[i]))
                return false;
            if (i == 0 && (!grenzen(p.id, p.sensoren[0]) || !werte(p.id)))
                return false;
        }
    }
    return true;
}

bool Exportlauf::kanalUndProgramm(qint32 mpId, qint32 sensorId) {
    if (sensorId == 0)
        return true;
    static const QString sql =
        QStringLiteral("SELECT ") + spalten(Kanalfelder()) + QStringLiteral(", ") +
        spalten(Programmfelder()) +
        QStringLiteral(" FROM MP_DFU AS D INNER JOIN Sensoren AS S ON S.ID = D.VL_ID "
                       "INNER JOIN VL_PGM AS P ON P.VL_ID = D.VL_ID "
                       "WHERE D.MP_ID = ? AND D.VL_ID = ?");
    GemerkteAnweisung q(m_db, sql);
    if (!q.ausfuehren({mpId, sensorId}))
        return fehlschlag(q.query());
    const int kanal = int(Kanalfelder().size());
    while (q->next()) {
        const auto k = zeilenwerte(q.query(), 0, Kanalfelder().size());
        const auto p = zeilenwerte(q.query(), kanal, Programmfelder().size());
        satz(kKanalMarke, Datenzeile(Kanalfelder(), k.data()));
        satz(kProgrammMarke, Datenzeile(Programmfelder(), p.data()));
    }
    return !q->lastError().isValid() || fehlschlag(q.query());
}

// The limits of a point that has a sensor link, once, with the serial of
// its first linked sensor.
bool Exportlauf::grenzen(qint32 mpId, qint32 sensorId) {
    static const QString sql =
        QStringLiteral("SELECT ") + spalten(Grenzfelder()) +
        QStringLiteral(" FROM MP_GRENZ AS G LEFT JOIN Sensoren AS S ON S.ID = ? "
                       "WHERE G.MP_ID = ? AND EXISTS (SELECT 1 FROM MP_DFU WHERE MP_ID = ?)");
    GemerkteAnweisung q(m_db, sql);
    if (!q.ausfuehren({sensorId, mpId, mpId}))
        return fehlschlag(q.query());
    while (q->next()) {
        const auto g = zeilenwerte(q.query(), 0, Grenzfelder().size());
        satz(kGrenzMarke, Datenzeile(Grenzfelder(), g.data()));
    }
    return !q->lastError().isValid() || fehlschlag(q.query());
}

// The value query of the run: the kinds switched on, and with the only-new
// option the values not yet marked.
QString wertabfrage(const Bereichsexportoptionen &o) {
    QString sql = QStringLiteral("SELECT W.ID, W.MessreiheID, ") + spalten(Wertfelder()) +
                  QStringLiteral(" FROM MP_MW AS W WHERE W.MP_ID = ? AND W.Datum >= ? "
                                 "AND W.Datum < ? AND W.Messtyp ");
    if (o.fernwerte && o.messreihen)
        sql += QStringLiteral("IN (1, 2)");
    else
        sql += o.fernwerte ? QStringLiteral("= 2") : QStringLiteral("= 1");
    if (o.nurNeue && DbSpalten.bDBHat_IsExported)
        sql += QStringLiteral(" AND (W.IsExported = 0 OR W.IsExported IS NULL)");
    return sql + QStringLiteral(" ORDER BY W.Messtyp, W.Datum DESC");
}

bool Exportlauf::werte(qint32 mpId) {
    if (!m_o.fernwerte && !m_o.messreihen)
        return true;
    const QDate von = std::min(m_o.von, m_o.bis);
    const QDate bis = std::max(m_o.von, m_o.bis);
    GemerkteAnweisung q(m_db, wertabfrage(m_o));
    if (!q.ausfuehren({mpId, von.toString(QStringLiteral("yyyy-MM-dd")),
                       bis.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}))
        return fehlschlag(q.query());
    const size_t n = Wertfelder().size();
    std::vector<QVariant> w(n);
    while (q->next()) {
        for (size_t i = 0; i < n; ++i)
            w[i] = q->value(2 + int(i));
        QString zeile = Datenzeile(Wertfelder(), w.data());
        if (w[kMesstypFeld].toInt() == 2) {
            satz(kFernwertMarke, zeile);
        } else {
            const std::optional<Reihe> *r = reihe(q->value(1));
            if (!r)
                return false;
            if (*r)
                zeile += QLatin1Char(';') + (*r)->felder;
            satz(kReihenwertMarke, zeile);
            satz(kReihenQmMarke, *r ? (*r)->qmInfo : QString());
        }
        m_geschrieben.push_back(q->value(0).toLongLong());
    }
    return !q->lastError().isValid() || fehlschlag(q.query());
}

// The series `id` (read once a run); none when the value has none or its row
// is missing; null when it cannot be read.
const std::optional<Reihe> *Exportlauf::reihe(const QVariant &id) {
    static const std::optional<Reihe> keine;
    if (id.isNull())
        return &keine;
    const qint32 key = id.toInt();
    auto it = m_reihen.constFind(key);
    if (it != m_reihen.constEnd())
        return &it.value();
    static const QString sql = QStringLiteral("SELECT ") + spalten(Reihenfelder()) +
                               QStringLiteral(", R.QMInfo FROM Messreihen AS R WHERE R.ID = ?");
    GemerkteAnweisung q(m_db, sql);
    if (!q.ausfuehren({key})) {
        fehlschlag(q.query());
        return nullptr;
    }
    std::optional<Reihe> r;
    if (q->next()) {
        const auto w = zeilenwerte(q.query(), 0, Reihenfelder().size());
        r = Reihe{Datenzeile(Reihenfelder(), w.data()), Einzelzeile(q->value(3))};
    } else if (q->lastError().isValid()) {
        fehlschlag(q.query());
        return nullptr;
    }
    return &m_reihen.insert(key, r).value();
}

void melde(const QString &text) {
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitel);
}

// Marks the values `ids` as exported on `db`, all or none.
bool markiere(QSqlDatabase db, std::vector<qint64> ids, QString *fehler) {
    // In the order of the table, each run of consecutive IDs with one
    // statement.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    DbTransaktion t(db);
    NativeAnweisung u(db, QStringLiteral("UPDATE MP_MW SET IsExported = -1 "
                                         "WHERE ID BETWEEN ? AND ?"));
    const bool markiert = t.ok() && u.fuerJedenLauf(ids);
    if (markiert)
        platform::killPoint(platform::kill::kExportMarked);
    if (markiert && t.commit())
        return true;
    *fehler = u.ok() ? DB_LetzterFehler().meldung()
                     : QStringLiteral("Die Anweisung kann nicht vorbereitet werden.");
    return false;
}

}  // namespace

bool Schreibe_BereichExport(qint32 bereichId, const QString &pfad,
                            const Bereichsexportoptionen &optionen) {
    const Importsperre sperre;
    const Sanduhr sanduhr;
    const QString anzeige = QDir::toNativeSeparators(pfad);
    // The file is read out, written and put in place, and its values marked,
    // on a thread of its own while the window stays alive.
    const EigeneVerbindung::Ziel ziel = EigeneVerbindung::vonDbMain();
    QString meldung;  // why the file was not written
    Zeichenverluste verluste;
    QString markierFehler;
    bool markiert = true;
    size_t werte = 0;
    const bool geschrieben = platform::imHintergrund([&](platform::Arbeitsstand &stand) {
        // Made, used and let go on the work's thread alone.
        const EigeneVerbindung verbindung(ziel);
        if (!verbindung.ok()) {
            // Why the work's connection did not open, noted on this thread.
            meldung = Exportlesefehler(pfad, Datenbank_Lesefehler(DB_LetzterFehler(), ziel.pfad()));
            return false;
        }
        Zeilenschreiber s(pfad);
        if (!s.oeffnen()) {
            meldung = s.fehler().meldung();
            return false;
        }
        // The temporary file goes with the writer; the file before stays.
        Exportlauf lauf(verbindung.db(), s, optionen, stand);
        if (!lauf.schreiben(bereichId)) {
            meldung = Exportlesefehler(pfad, Datenbank_Lesefehler(lauf.fehler(), ziel.pfad()));
            return false;
        }
        if (!s.abschliessen()) {
            meldung = s.fehler().meldung();
            return false;
        }
        verluste = s.verluste();
        werte = lauf.geschrieben().size();
        if (DbSpalten.bDBHat_IsExported && !lauf.geschrieben().empty())
            markiert = markiere(verbindung.db(), lauf.geschrieben(), &markierFehler);
        return true;
    });
    if (!geschrieben) {
        melde(meldung);
        return false;
    }
    qCInfo(lcExchange) << "area file written:" << pfad << werte << "values";
    Melde_Zeichenverluste(verluste, pfad, kTitel);
    if (!markiert)
        melde(QStringLiteral("Die Datei\r\n%1\r\nwurde geschrieben, die Messwerte darin können "
                             "aber nicht als exportiert vermerkt werden:\r\n%2\r\n\r\n"
                             "Sie werden beim nächsten Export wieder angeboten.")
                  .arg(anzeige, markierFehler));
    return true;
}

}  // namespace exchange
