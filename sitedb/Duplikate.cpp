#include "sitedb/Duplikate.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sqlite3.h>

#include "platform/Hintergrund.h"
#include "platform/KillPoint.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Importsperre.h"
#include "sitedb/MainServices.h"

namespace {

const QString kStand = QStringLiteral("Duplikat_Stand");
const QString kGeaendert = QStringLiteral("Duplikat_Geaendert");

// How many rows of groups are read whole and compared at a time: a batch's
// rows take some 16 MB whatever the size of the table, and reading them
// batch by batch costs about what reading all of them at once did.
constexpr size_t kZeilenJeStapel = size_t(1) << 16;
std::atomic<size_t> g_zeilenJeStapel{kZeilenJeStapel};

size_t zeilenJeStapel() {
    return g_zeilenJeStapel.load(std::memory_order_relaxed);
}

struct Mitglied {
    QString tabelle;
    QString schluessel;
    // MP_MW: only remote values count, compared without their comment; of
    // repeats the one with the greatest comment stays.
    bool fernwerte;
    QString suchText;
    QString loeschText;
};

const Mitglied &sensorwerte() {
    static const Mitglied m{QStringLiteral("SensorMW"), QStringLiteral("Sensor_ID"), false,
                            QStringLiteral("Suche doppelte Sensorwerte ..."),
                            QStringLiteral("Lösche doppelte Sensorwerte ...")};
    return m;
}

const Mitglied &messwerte() {
    static const Mitglied m{QStringLiteral("MP_MW"), QStringLiteral("MP_ID"), true,
                            QStringLiteral("Suche doppelte Messwerte ..."),
                            QStringLiteral("Lösche doppelte Messwerte ...")};
    return m;
}

const Mitglied &statistiken() {
    static const Mitglied m{QStringLiteral("SensorStat"), QStringLiteral("Sensor_ID"), false,
                            QStringLiteral("Suche doppelte Statistiken ..."),
                            QStringLiteral("Lösche doppelte Statistiken ...")};
    return m;
}

// A column value as SQLite holds it. Two values are equal where GROUP BY
// puts them together: numbers by value, texts and blobs byte for byte (the
// key and time columns compare binary).
struct Wert {
    int art = SQLITE_NULL;
    sqlite3_int64 ganz = 0;
    double reell = 0;
    std::string bytes;

    void lies(sqlite3_stmt *s, int spalte) {
        art = sqlite3_column_type(s, spalte);
        bytes.clear();
        switch (art) {
        case SQLITE_INTEGER: ganz = sqlite3_column_int64(s, spalte); break;
        case SQLITE_FLOAT: reell = sqlite3_column_double(s, spalte); break;
        case SQLITE_TEXT:
            bytes.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, spalte)),
                         size_t(sqlite3_column_bytes(s, spalte)));
            break;
        case SQLITE_BLOB:
            if (const void *b = sqlite3_column_blob(s, spalte))
                bytes.assign(static_cast<const char *>(b), size_t(sqlite3_column_bytes(s, spalte)));
            break;
        default: break;
        }
    }

    void binde(sqlite3_stmt *s, int stelle) const {
        switch (art) {
        case SQLITE_INTEGER: sqlite3_bind_int64(s, stelle, ganz); break;
        case SQLITE_FLOAT: sqlite3_bind_double(s, stelle, reell); break;
        case SQLITE_TEXT:
            sqlite3_bind_text(s, stelle, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(s, stelle, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        default: sqlite3_bind_null(s, stelle); break;
        }
    }

    // Appends the value to `bild` so that two values are equal exactly when
    // their appended forms are (storage class, then value or length and
    // bytes; 0.0 and -0.0 alike).
    void anhaengen(std::string &bild) const {
        bild += char('0' + art);
        if (art == SQLITE_INTEGER) {
            bild.append(reinterpret_cast<const char *>(&ganz), sizeof ganz);
        } else if (art == SQLITE_FLOAT) {
            const double d = reell == 0 ? 0.0 : reell;
            bild.append(reinterpret_cast<const char *>(&d), sizeof d);
        } else if (art == SQLITE_TEXT || art == SQLITE_BLOB) {
            const quint64 n = bytes.size();
            bild.append(reinterpret_cast<const char *>(&n), sizeof n);
            bild += bytes;
        }
    }

    // Reads back the value anhaengen() wrote at `bild`.
    void ausBild(const char *bild) {
        art = *bild++ - '0';
        bytes.clear();
        if (art == SQLITE_INTEGER) {
            std::memcpy(&ganz, bild, sizeof ganz);
        } else if (art == SQLITE_FLOAT) {
            std::memcpy(&reell, bild, sizeof reell);
        } else if (art == SQLITE_TEXT || art == SQLITE_BLOB) {
            quint64 n = 0;
            std::memcpy(&n, bild, sizeof n);
            bytes.assign(bild + sizeof n, size_t(n));
        }
    }
};

// Whole numbers in these columns are always stored as integers (the key
// columns have integer affinity, the time columns text), so values of two
// storage classes never are equal.
bool operator==(const Wert &a, const Wert &b) {
    if (a.art != b.art)
        return false;
    switch (a.art) {
    case SQLITE_INTEGER: return a.ganz == b.ganz;
    case SQLITE_FLOAT: return a.reell == b.reell;
    default: return a.bytes == b.bytes;
    }
}

// What the runs before have checked, and the highest ID now.
struct Stand {
    bool buchfuehrung = false;  // the bookkeeping tables are there
    std::optional<qint64> bis;
    std::vector<qint64> geaendert;
    qint64 hoechste = 0;
};

bool leseStand(const Mitglied &m, QSqlDatabase db, Stand &st) {
    st.buchfuehrung =
        DB_TabelleVorhanden(db, kStand) && DB_TabelleVorhanden(db, kGeaendert);
    NativeAnweisung hoechste(db, QStringLiteral("SELECT max(ID) FROM %1").arg(m.tabelle));
    if (!hoechste.ausfuehren([&](sqlite3_stmt *s) { st.hoechste = sqlite3_column_int64(s, 0); }))
        return false;
    if (!st.buchfuehrung)
        return true;
    const QByteArray name = m.tabelle.toUtf8();
    NativeAnweisung bis(db, QStringLiteral("SELECT BisID FROM %1 WHERE Tabelle = ?").arg(kStand));
    NativeAnweisung geaendert(
        db, QStringLiteral("SELECT ID FROM %1 WHERE Tabelle = ? ORDER BY ID").arg(kGeaendert));
    if (!bis.ok() || !geaendert.ok())
        return false;
    sqlite3_bind_text(bis.stmt(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(geaendert.stmt(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    return bis.ausfuehren([&](sqlite3_stmt *s) { st.bis = sqlite3_column_int64(s, 0); }) &&
           geaendert.ausfuehren(
               [&](sqlite3_stmt *s) { st.geaendert.push_back(sqlite3_column_int64(s, 0)); });
}

// Rank of a storage class in SQLite's order: Null, numbers, texts, blobs.
int rang(int art) {
    switch (art) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

// Comments compared as ORDER BY Kommentar COLLATE DE does: negative when
// `a` sorts before `b`.
int vergleicheKommentare(const Wert &a, const Wert &b, const QCollator &deutsch) {
    if (rang(a.art) != rang(b.art))
        return rang(a.art) - rang(b.art);
    switch (a.art) {
    case SQLITE_NULL: return 0;
    case SQLITE_TEXT:
        return deutsch.compare(QString::fromUtf8(a.bytes.data(), qsizetype(a.bytes.size())),
                               QString::fromUtf8(b.bytes.data(), qsizetype(b.bytes.size())));
    case SQLITE_BLOB: return a.bytes.compare(b.bytes);
    default: {
        const double x = a.art == SQLITE_INTEGER ? double(a.ganz) : a.reell;
        const double y = b.art == SQLITE_INTEGER ? double(b.ganz) : b.reell;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

// A row considered and the number of its run of repeats.
struct Zeile {
    qint64 id;
    qint32 gruppe;
};

// The rows considered, in runs of repeats whose first row stays, and the
// number of runs.
struct Gefunden {
    std::vector<Zeile> zeilen;
    qint32 laeufe = 0;
};

// Where the columns of `SELECT *` of a member's table are.
struct Spalten {
    int id = 0;
    int schluessel = 0;
    int datum = 0;
    int kommentar = -1;
    int messtyp = -1;
    // Every column compared: all but the ID (and a point value's comment).
    std::vector<int> vergleichen;

    Spalten(const Mitglied &m, sqlite3_stmt *s) {
        const QByteArray schl = m.schluessel.toUtf8();
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const char *name = sqlite3_column_name(s, i);
            if (sqlite3_stricmp(name, "ID") == 0)
                id = i;
            else if (m.fernwerte && sqlite3_stricmp(name, "Kommentar") == 0)
                kommentar = i;
            else
                vergleichen.push_back(i);
            if (sqlite3_stricmp(name, schl.constData()) == 0)
                schluessel = i;
            if (sqlite3_stricmp(name, "Datum") == 0)
                datum = i;
            if (m.fernwerte && sqlite3_stricmp(name, "Messtyp") == 0)
                messtyp = i;
        }
    }
    // Whether the row may be a repeat at all: it has key and time, and a
    // point value is a remote one.
    bool kannWiederholungSein(sqlite3_stmt *s) const {
        return sqlite3_column_type(s, schluessel) != SQLITE_NULL &&
               sqlite3_column_type(s, datum) != SQLITE_NULL &&
               (messtyp < 0 || (sqlite3_column_type(s, messtyp) == SQLITE_INTEGER &&
                                sqlite3_column_int64(s, messtyp) == 2));
    }
    // The compared values of the row in one byte string, key and time
    // among them: two rows are repeats exactly when these are equal. For
    // point values the comment follows them.
    void bild(sqlite3_stmt *s, Wert &w, std::string &ziel) const {
        ziel.clear();
        for (int i : vergleichen) {
            w.lies(s, i);
            w.anhaengen(ziel);
        }
    }
};

// Byte strings kept side by side in blocks of 1 MB, which never move: many
// small strings without an allocation each, and without copying the ones
// kept so far as more come.
class Ablage {
public:
    const char *lege(const std::string &text) {
        if (text.size() > m_frei) {
            m_frei = std::max(kBlock, text.size());
            // Not filled in advance: only the part used is ever touched.
            m_bloecke.emplace_back(new char[m_frei]);
            m_naechster = m_bloecke.back().get();
        }
        char *ort = m_naechster;
        std::memcpy(ort, text.data(), text.size());
        m_naechster += text.size();
        m_frei -= text.size();
        return ort;
    }

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> m_bloecke;
    char *m_naechster = nullptr;
    size_t m_frei = 0;
};

// A row as it is compared: its compared values and after them, for point
// values, its comment, kept in the store of its groups.
struct Gelesen {
    qint64 id = 0;  // 0: a row that cannot be a repeat
    const char *bild = nullptr;
    quint32 werte = 0;  // the length of the compared values
};

// Groups of rows with equal key and time: group i holds the rows
// zeilen[anfang[i]] up to zeilen[anfang[i + 1]], in ID order.
struct Gruppen {
    std::vector<Gelesen> zeilen;
    std::vector<size_t> anfang;
    Ablage bilder;

    size_t anzahl() const { return anfang.empty() ? 0 : anfang.size() - 1; }
    void leeren() {
        zeilen.clear();
        anfang.clear();
        bilder = Ablage();
    }
    static std::string_view werte(const Gelesen &z) { return {z.bild, z.werte}; }
    static Wert kommentar(const Gelesen &z) {
        Wert k;
        k.ausBild(z.bild + z.werte);
        return k;
    }
};

// Reads the row at `s` into `z`; `w` and `bild` are room to work in.
void lese(const Spalten &sp, sqlite3_stmt *s, Wert &w, std::string &bild, Gruppen &g,
          Gelesen &z) {
    z.id = sqlite3_column_int64(s, sp.id);
    sp.bild(s, w, bild);
    z.werte = quint32(bild.size());
    if (sp.kommentar >= 0) {
        w.lies(s, sp.kommentar);
        w.anhaengen(bild);
    }
    z.bild = g.bilder.lege(bild);
}

// Only remote point values can be repeats.
QString nurFernwerte(const Mitglied &m, const char *verbindung) {
    return m.fernwerte ? QStringLiteral(" %1 Messtyp = 2").arg(QLatin1String(verbindung))
                       : QString();
}

// How far (in IDs) the next wanted row may lie ahead for the reading to go
// on row by row rather than seek it: a seek costs about as much as reading
// this many rows.
constexpr qint64 kLuecke = 16;

// Reads the rows `ids` whole into g.zeilen at the same positions, in the
// order they are stored (the order of the table's pages): from a wanted row
// on row by row as long as the next one is near, else seeking it. A row that
// cannot be a repeat (a manual or taken-over value) keeps ID 0, and so does
// a row gone since the walk.
bool leseZeilen(const Mitglied &m, QSqlDatabase db, const std::vector<qint64> &ids, Gruppen &g) {
    NativeAnweisung q(db,
                      QStringLiteral("SELECT * FROM %1 WHERE ID >= ? ORDER BY ID").arg(m.tabelle));
    if (!q.ok())
        return false;
    const Spalten sp(m, q.stmt());
    std::vector<size_t> folge(ids.size());
    std::iota(folge.begin(), folge.end(), size_t(0));
    std::sort(folge.begin(), folge.end(), [&ids](size_t a, size_t b) { return ids[a] < ids[b]; });
    const auto gesucht = [&](size_t i) { return ids[folge[i]]; };
    g.zeilen.assign(ids.size(), Gelesen());
    Wert w;
    std::string bild;
    size_t i = 0;
    bool abgebrochen = true;
    while (i < folge.size() && abgebrochen) {
        abgebrochen = false;
        sqlite3_bind_int64(q.stmt(), 1, gesucht(i));
        const bool ok = q.ausfuehrenSolange([&](sqlite3_stmt *s) {
            const qint64 id = sqlite3_column_int64(s, sp.id);
            while (i < folge.size() && gesucht(i) < id)
                ++i;
            if (i < folge.size() && gesucht(i) == id) {
                if (sp.kannWiederholungSein(s))
                    lese(sp, s, w, bild, g, g.zeilen[folge[i]]);
                ++i;
            }
            abgebrochen = i == folge.size() || gesucht(i) - id > kLuecke;
            return !abgebrochen;
        });
        if (!ok)
            return false;
    }
    return true;
}

// Splits each group into runs of rows equal in every compared value and
// appends every run of more than one row: the first stored stays, of point
// values the first with the greatest comment.
void bildeLaeufe(const Mitglied &m, const Gruppen &g, Gefunden &f) {
    QCollator deutsch(QLocale(QLocale::German, QLocale::Germany));
    deutsch.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::vector<size_t>> laeufe;
    for (size_t i = 0; i < g.anzahl(); ++i) {
        laeufe.clear();
        for (size_t k = g.anfang[i]; k < g.anfang[i + 1]; ++k) {
            if (g.zeilen[k].id == 0)
                continue;
            auto lauf = std::find_if(laeufe.begin(), laeufe.end(), [&](const auto &l) {
                return g.werte(g.zeilen[l.front()]) == g.werte(g.zeilen[k]);
            });
            if (lauf == laeufe.end())
                laeufe.push_back({k});
            else
                lauf->push_back(k);
        }
        for (const std::vector<size_t> &lauf : laeufe) {
            if (lauf.size() < 2)
                continue;
            size_t bleibt = lauf.front();
            if (m.fernwerte) {
                Wert groesster = g.kommentar(g.zeilen[bleibt]);
                for (size_t k : lauf) {
                    Wert kommentar = g.kommentar(g.zeilen[k]);
                    if (vergleicheKommentare(kommentar, groesster, deutsch) > 0) {
                        bleibt = k;
                        groesster = std::move(kommentar);
                    }
                }
            }
            const qint32 nummer = f.laeufe++;
            f.zeilen.push_back({g.zeilen[bleibt].id, nummer});
            for (size_t k : lauf)
                if (k != bleibt)
                    f.zeilen.push_back({g.zeilen[k].id, nummer});
        }
    }
}

// Every group of more than one row with equal key and time, split into runs,
// a batch of groups at a time. One walk of the (key, Datum) index, which
// holds the ID as its last column, gives the IDs of the groups without
// reading the table; a row is kept back until a second row of its key and
// time joins it. Once the groups walked hold zeilenJeStapel() rows, their
// rows are read whole, split into runs and let go before the walk goes on.
bool alleGruppen(const Mitglied &m, QSqlDatabase db, Gefunden &f) {
    Wert schluessel[2];
    Wert datum[2];
    int jetzt = 0;
    bool ersteZeile = true;
    std::optional<qint64> wartend;
    const size_t jeStapel = zeilenJeStapel();
    std::vector<qint64> ids;
    Gruppen g;
    bool verglichen = true;
    const auto vergleiche = [&] {
        g.anfang.push_back(ids.size());
        verglichen = leseZeilen(m, db, ids, g);
        if (verglichen)
            bildeLaeufe(m, g, f);
        ids.clear();
        g.leeren();
        return verglichen;
    };
    NativeAnweisung q(db,
                      QStringLiteral("SELECT ID, %2, Datum FROM %1 WHERE %2 IS NOT NULL AND Datum "
                                     "IS NOT NULL ORDER BY %2, Datum, ID")
                          .arg(m.tabelle, m.schluessel));
    const bool ok = q.ausfuehrenSolange([&](sqlite3_stmt *s) {
        const int vorher = jetzt;
        jetzt = 1 - jetzt;
        schluessel[jetzt].lies(s, 1);
        datum[jetzt].lies(s, 2);
        const qint64 id = sqlite3_column_int64(s, 0);
        const bool gleich =
            !ersteZeile && schluessel[jetzt] == schluessel[vorher] && datum[jetzt] == datum[vorher];
        ersteZeile = false;
        if (!gleich) {
            // The groups so far are whole.
            if (ids.size() >= jeStapel && !vergleiche())
                return false;
            wartend = id;
            return true;
        }
        if (wartend) {
            g.anfang.push_back(ids.size());
            ids.push_back(*wartend);
            wartend.reset();
        }
        ids.push_back(id);
        return true;
    });
    return ok && verglichen && (ids.empty() || vergleiche());
}

// The groups of the rows added after `st.bis` and of the rows changed since
// they were checked: each key and time once, with every row it has now,
// split into runs a batch of groups at a time.
bool neueGruppen(const Mitglied &m, QSqlDatabase db, const Stand &st, Gefunden &f) {
    std::vector<std::pair<Wert, Wert>> paare;
    std::unordered_set<std::string> gesehen;
    const auto merke = [&](sqlite3_stmt *s) {
        std::pair<Wert, Wert> p;
        p.first.lies(s, 0);
        p.second.lies(s, 1);
        if (p.first.art == SQLITE_NULL || p.second.art == SQLITE_NULL)
            return;
        std::string bild;
        p.first.anhaengen(bild);
        p.second.anhaengen(bild);
        if (gesehen.insert(bild).second)
            paare.push_back(std::move(p));
    };
    NativeAnweisung neu(db, QStringLiteral("SELECT %2, Datum FROM %1 WHERE ID > ? AND ID <= ?%3")
                                .arg(m.tabelle, m.schluessel, nurFernwerte(m, "AND")));
    NativeAnweisung geaendert(
        db, QStringLiteral("SELECT %2, Datum FROM %1 WHERE ID = ?").arg(m.tabelle, m.schluessel));
    NativeAnweisung gruppe(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND Datum = ?%3 "
                                              "ORDER BY ID")
                                   .arg(m.tabelle, m.schluessel, nurFernwerte(m, "AND")));
    if (!neu.ok() || !geaendert.ok() || !gruppe.ok())
        return false;
    sqlite3_bind_int64(neu.stmt(), 1, *st.bis);
    sqlite3_bind_int64(neu.stmt(), 2, st.hoechste);
    if (!neu.ausfuehren(merke))
        return false;
    for (qint64 id : st.geaendert) {
        sqlite3_bind_int64(geaendert.stmt(), 1, id);
        if (!geaendert.ausfuehren(merke))
            return false;
    }
    const Spalten sp(m, gruppe.stmt());
    Wert w;
    std::string bild;
    const size_t jeStapel = zeilenJeStapel();
    Gruppen g;
    const auto vergleiche = [&] {
        g.anfang.push_back(g.zeilen.size());
        bildeLaeufe(m, g, f);
        g.leeren();
    };
    for (const auto &[schluessel, datum] : paare) {
        schluessel.binde(gruppe.stmt(), 1);
        datum.binde(gruppe.stmt(), 2);
        g.anfang.push_back(g.zeilen.size());
        if (!gruppe.ausfuehren(
                [&](sqlite3_stmt *s) { lese(sp, s, w, bild, g, g.zeilen.emplace_back()); }))
            return false;
        if (g.zeilen.size() >= jeStapel)
            vergleiche();
    }
    vergleiche();
    return true;
}

// The busy cursor over the main window, set on the window thread.
void busy(platform::Arbeitsstand &stand, bool an) {
    stand.imFenster([an] {
        if (MainServices *s = mainServices())
            s->setBusyCursor(an);
    });
}

// Runs `sql` once for each of `ids`, bound as its last parameter, after
// `vorne` bound the values in front; prepared once.
bool fuerJede(QSqlDatabase db, const QString &sql, const std::vector<qint64> &ids,
              const std::function<void(sqlite3_stmt *)> &vorne = {}) {
    if (ids.empty())
        return true;
    NativeAnweisung q(db, sql);
    if (!q.ok())
        return false;
    if (vorne)
        vorne(q.stmt());
    const int stelle = sqlite3_bind_parameter_count(q.stmt());
    for (qint64 id : ids) {
        sqlite3_bind_int64(q.stmt(), stelle, id);
        if (!q.ausfuehren())
            return false;
    }
    return true;
}

// Writes what this run checked: the rows up to the highest ID now, and the
// changed rows it looked at are done.
bool schreibeStand(const Mitglied &m, QSqlDatabase db, const Stand &st) {
    const QByteArray name = m.tabelle.toUtf8();
    const auto bindeName = [&name](sqlite3_stmt *s) {
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    };
    NativeAnweisung bis(
        db, QStringLiteral("INSERT OR REPLACE INTO %1 (Tabelle, BisID) VALUES (?, ?)").arg(kStand));
    if (!bis.ok())
        return false;
    bindeName(bis.stmt());
    sqlite3_bind_int64(bis.stmt(), 2, std::max(st.bis.value_or(0), st.hoechste));
    return bis.ausfuehren() &&
           fuerJede(db,
                    QStringLiteral("DELETE FROM %1 WHERE Tabelle = ? AND ID = ?").arg(kGeaendert),
                    st.geaendert, bindeName);
}

// The largest page cache of long work (256 MB) for the removal's own
// connection once there are rows to remove: they lie all over the time index
// and the (key, time) index, so a removal changes most of their pages, and
// the default cache of 2 MB would write them to the log and read them back
// again and again before the commit. The reading before keeps the small cache: it passes each page
// once, and a big one would only be filled.
void grosserCache(QSqlDatabase db) {
    QSqlQuery q(db);
    SqlAusfuehren(q,
                  QStringLiteral("PRAGMA cache_size = -%1").arg(platform::kGroessterSeitenCacheKb));
}

// Removes the rows `weg` of `m`'s table and writes the stand in one
// transaction. The rows go in the order of their IDs, each run of
// consecutive IDs with one statement: the table is walked from front to
// back, and repeats stored later than the rows they repeat (a message log
// read in again) lie side by side.
bool entferne(const Mitglied &m, QSqlDatabase db, std::vector<qint64> weg, const Stand &st) {
    std::sort(weg.begin(), weg.end());
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    NativeAnweisung loesche(db,
                            QStringLiteral("DELETE FROM %1 WHERE ID BETWEEN ? AND ?").arg(m.tabelle));
    // Every statement logs its own failure.
    if (!loesche.fuerJedenLauf(weg) || (st.buchfuehrung && !schreibeStand(m, db, st)))
        return false;
    platform::killPoint(platform::kill::kRemovalWritten);
    return t.commit();
}

// The rows of runs of repeats but the first of each run, passing them as
// the bar counts: it moves when a run ends at a multiple of 10 rows passed.
std::vector<qint64> zaehleDurch(const std::vector<Zeile> &zeilen, platform::Arbeitsstand &stand) {
    std::vector<qint64> weg;
    qint32 rest = qint32(zeilen.size());
    qint32 vorbei = 0;
    size_t i = 0;
    while (rest > 1) {
        const Zeile &erste = zeilen[i];
        ++i;
        --rest;
        ++vorbei;
        bool ende = false;
        while (zeilen[i].gruppe == erste.gruppe) {
            weg.push_back(zeilen[i].id);
            --rest;
            ++i;
            ++vorbei;
            if (i == zeilen.size()) {
                ende = true;
                break;
            }
        }
        if (ende)
            break;
        if (vorbei % 10 == 0)
            stand.imFenster([vorbei] { platform::progress().setValue(vorbei); });
    }
    return weg;
}

// The runs of repeats of this run (over all rows, or over the groups of
// the rows added or changed since the last run).
bool sucheWiederholungen(const Mitglied &m, QSqlDatabase db, DuplikatUmfang umfang,
                         const Stand &st, Gefunden &gefunden) {
    const bool nurNeue = umfang == DuplikatUmfang::Neu && st.bis;
    if (nurNeue && *st.bis >= st.hoechste && st.geaendert.empty())
        return true;
    return nurNeue ? neueGruppen(m, db, st, gefunden) : alleGruppen(m, db, gefunden);
}

// The stand and the runs of repeats, read in one read transaction: every
// statement sees the same state, and no row is read in a transaction of
// its own.
bool lies(const Mitglied &m, QSqlDatabase db, DuplikatUmfang umfang, Stand &st,
          Gefunden &gefunden) {
    DbTransaktion lesung(db);
    return lesung.ok() && leseStand(m, db, st) &&
           sucheWiederholungen(m, db, umfang, st, gefunden) && lesung.commit();
}

// The removal of one member on its own connection, made, used and let go on
// the work's thread alone; what the window shows goes through `stand`.
bool entferneDoppelte(const Mitglied &m, const EigeneVerbindung::Ziel &ziel, DuplikatUmfang umfang,
                      platform::Arbeitsstand &stand) {
    const EigeneVerbindung verbindung(ziel);
    if (!verbindung.ok())
        return false;
    QSqlDatabase db = verbindung.db();

    // The rows considered, read whole before anything is removed.
    Stand st;
    Gefunden gefunden;
    if (!lies(m, db, umfang, st, gefunden))
        return false;
    const bool standNeu = st.buchfuehrung && (st.bis.value_or(-1) < st.hoechste ||
                                              !st.geaendert.empty());
    if (gefunden.zeilen.empty()) {
        stand.imFenster([] { platform::progress().setValue(100); });
        return !standNeu || entferne(m, db, {}, st);
    }

    const qint32 anzahl = qint32(gefunden.zeilen.size());
    stand.imFenster([anzahl, text = m.loeschText] {
        platform::Progress &w = platform::progress();
        w.setRange(0, anzahl);
        w.setValue(0);
        w.setText(text);
    });
    busy(stand, true);
    std::vector<qint64> weg = zaehleDurch(gefunden.zeilen, stand);
    if (!weg.empty())
        grosserCache(db);
    const bool ok = entferne(m, db, std::move(weg), st);
    busy(stand, false);
    return ok;
}

// Shows the progress window and runs the removal on a thread of its own
// while the window stays alive. Received messages are not decoded meanwhile
// (their rows would wait for the removal's write lock). A removal that did
// not go through puts why into `fehler`.
bool entferneDoppelte(const Mitglied &m, DuplikatUmfang umfang, DbFehler *fehler) {
    platform::Progress &w = platform::progress();
    w.setText(m.suchText);
    w.setRange(0, 100);
    w.setValue(0);
    w.show();
    platform::pumpEvents();
    const Importsperre sperre;
    const EigeneVerbindung::Ziel ziel = EigeneVerbindung::vonDbMain();
    DbFehler grund;
    const bool ok = platform::imHintergrund([&](platform::Arbeitsstand &stand) {
        // What cut the work short, watched on the work's own thread.
        const DbFehlerWache wache;
        const bool gut = entferneDoppelte(m, ziel, umfang, stand);
        if (!gut)
            grund = wache.gestoert() ? wache.stoerung() : wache.erster();
        return gut;
    });
    w.hide();
    platform::pumpEvents();
    if (!ok && fehler)
        *fehler = grund.vorhanden() ? grund : DB_Fehler(SQLITE_ERROR, QString());
    return ok;
}

QString ausloeser(const QString &tabelle) {
    return QStringLiteral("Duplikat_") + tabelle;
}

const QStringList &mitgliedTabellen() {
    static const QStringList t = {sensorwerte().tabelle, messwerte().tabelle,
                                  statistiken().tabelle};
    return t;
}

}  // namespace

void Duplikate_SetzeZeilenJeStapel(size_t zeilen) {
    g_zeilenJeStapel.store(zeilen ? zeilen : kZeilenJeStapel, std::memory_order_relaxed);
}

bool Loesche_DoppelteSensorwerte(DuplikatUmfang umfang, DbFehler *fehler) {
    return entferneDoppelte(sensorwerte(), umfang, fehler);
}

bool Loesche_DoppelteMesswerte(DuplikatUmfang umfang, DbFehler *fehler) {
    return entferneDoppelte(messwerte(), umfang, fehler);
}

bool Loesche_DoppelteStatistiken(DuplikatUmfang umfang, DbFehler *fehler) {
    return entferneDoppelte(statistiken(), umfang, fehler);
}

bool Loesche_Duplikate(DuplikatUmfang umfang) {
    const struct {
        const char *vorgang;
        bool (*loesche)(DuplikatUmfang, DbFehler *);
    } schritte[] = {
        {"Löschen doppelter Sensorwerte (Tabelle SensorMW)", Loesche_DoppelteSensorwerte},
        {"Löschen doppelter Messwerte (Tabelle MP_MW)", Loesche_DoppelteMesswerte},
        {"Löschen doppelter Statistiken (Tabelle SensorStat)", Loesche_DoppelteStatistiken},
    };
    QString gescheitert;
    for (const auto &s : schritte) {
        DbFehler fehler;
        if (!s.loesche(umfang, &fehler))
            gescheitert += QString::fromUtf8(s.vorgang) + QStringLiteral(":\r\n") +
                           fehler.meldung() + QStringLiteral("\r\n\r\n");
    }
    if (gescheitert.isEmpty())
        return true;
    platform::ui().msgBox(
        QStringLiteral("In der Datenbank\r\n%1\r\nkonnten doppelte Werte nicht gelöscht "
                       "werden.\r\n\r\n")
                .arg(QDir::toNativeSeparators(Programm.sDBPath)) +
            gescheitert + QStringLiteral("Aus diesen Tabellen wurde nichts gelöscht."),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, QStringLiteral("Corvane"));
    return false;
}

bool Duplikate_TabellenVorhanden(QSqlDatabase db) {
    if (!DB_TabelleVorhanden(db, kStand) || !DB_TabelleVorhanden(db, kGeaendert))
        return false;
    QSqlQuery q(db);
    for (const QString &t : mitgliedTabellen())
        if (!SqlAusfuehren(q,
                           QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND "
                                          "name = ?"),
                           {ausloeser(t)}) ||
            !q.next())
            return false;
    return true;
}

bool Duplikate_TabellenAnlegen(QSqlDatabase db) {
    if (Duplikate_TabellenVorhanden(db))
        return true;
    DbSchreibtransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    bool ok = SqlAusfuehren(q, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ("
                                              "Tabelle TEXT PRIMARY KEY NOT NULL, "
                                              "BisID INTEGER NOT NULL)")
                                   .arg(kStand)) &&
              SqlAusfuehren(q, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ("
                                              "Tabelle TEXT NOT NULL, ID INTEGER NOT NULL, "
                                              "PRIMARY KEY (Tabelle, ID)) WITHOUT ROWID")
                                   .arg(kGeaendert));
    // A row changed after it was checked is noted, so that the next run
    // over the new rows looks at its group again.
    for (const QString &tabelle : mitgliedTabellen())
        ok = ok && SqlAusfuehren(
                       q, QStringLiteral(
                              "CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE ON %2 "
                              "WHEN NEW.ID <= (SELECT BisID FROM %3 WHERE Tabelle = '%2') "
                              "BEGIN INSERT OR IGNORE INTO %4 (Tabelle, ID) VALUES ('%2', NEW.ID); "
                              "END")
                              .arg(ausloeser(tabelle), tabelle, kStand, kGeaendert));
    return ok && t.commit();
}
