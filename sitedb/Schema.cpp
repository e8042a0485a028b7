#include "sitedb/Schema.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Grenzwerte.h"
#include "sitedb/Sortierung.h"

#include <utility>
#include <vector>

namespace schema {

namespace {

// `decl` follows the quoted name as raw SQL, so it carries constraints and defaults as well as the
// type, such as "INTEGER DEFAULT 0".
struct Column {
    QString name;
    QString decl;
};

// The order of `columns` becomes the column order of the CREATE TABLE statement, and with it the
// order in which SELECT * returns them.
struct Table {
    QString name;
    std::vector<Column> columns;
};

// MP_ID, then a real "_G" and an integer "_GUD" column for each of nine quantities: 1 + 9 * 2 = 19
// columns. No column is declared as a key; the index on MP_ID comes from viewIndexes.
std::vector<Column> grenzColumns() {
    std::vector<Column> c{{QStringLiteral("MP_ID"), kLong}};
    for (const char *q :
         {"Kan1E", "Kan1A", "Kan1AC", "Kan2E", "Kan2A", "Kan2AC", "StromE", "StromA", "StromD"}) {
        c.push_back({QLatin1String(q) + QStringLiteral("_G"), kReal});
        c.push_back({QLatin1String(q) + QStringLiteral("_GUD"), kInteger});
    }
    return c;
}

// Two leading columns and an "_Up"/"_Dn" pair for seven quantities: 2 + 7 * 2 = 16 columns. Kan2AC
// and StromD, present in grenzColumns, have no pair here, so the two name lists cannot be shared.
std::vector<Column> grenzTempColumns() {
    std::vector<Column> c{{QStringLiteral("ID"), kAutoNumber}, {QStringLiteral("MP_ID"), kLong}};
    for (const char *q : {"Kan1E", "Kan1A", "Kan1AC", "Kan2E", "Kan2A", "StromE", "StromA"}) {
        c.push_back({QLatin1String(q) + QStringLiteral("_Up"), kReal});
        c.push_back({QLatin1String(q) + QStringLiteral("_Dn"), kReal});
    }
    return c;
}

// The sequence of the push_back calls is the column order, so an insertion in the middle shifts
// what follows. The groups add up as 7 + 4 + 3 + 5 + 3 + 1 + 3 + 3 + 5 + 1 + 6 = 41.
std::vector<Column> pgmColumns() {
    // One further field (a sequential key) besides the documented columns:
    // with it the table holds 41 fields at "V1.0" and 43 from "V1.1" on.
    std::vector<Column> c{
        {QStringLiteral("ID"), kAutoNumber},   {QStringLiteral("VL_ID"), kLong},
        {QStringLiteral("PgmDatum"), kDatum},  {QStringLiteral("MR1"), kInteger},
        {QStringLiteral("MR2"), kInteger},     {QStringLiteral("MZeiten"), kInteger},
        {QStringLiteral("MMittel"), kInteger},
    };
    for (int i = 1; i <= 4; ++i)
        c.push_back({QStringLiteral("MZeit%1").arg(i), kDatum});
    c.push_back({QStringLiteral("FDiagnose"), kInteger});
    c.push_back({QStringLiteral("FbWorkDay"), kJaNein});
    c.push_back({QStringLiteral("FZeiten"), kInteger});
    for (int i = 1; i <= 5; ++i)
        c.push_back({QStringLiteral("FZeit%1").arg(i), kDatum});
    c.push_back({QStringLiteral("TaktMode"), kInteger});
    c.push_back({QStringLiteral("TaktEin"), kInteger});
    c.push_back({QStringLiteral("TaktAus"), kInteger});
    c.push_back({QStringLiteral("GSM_Service"), kText});
    for (int i = 1; i <= 3; ++i)
        c.push_back({QStringLiteral("GSM_Ziel%1").arg(i), kText});
    c.push_back({QStringLiteral("GSM_bSenden2"), kJaNein});
    c.push_back({QStringLiteral("GSM_bSenden3"), kJaNein});
    c.push_back({QStringLiteral("GSM_bAllOffice"), kJaNein});
    for (int i = 1; i <= 5; ++i)
        c.push_back({QStringLiteral("GSM_Mobil%1").arg(i), kText});
    c.push_back({QStringLiteral("GSM_bAllMobil"), kJaNein});
    c.push_back({QStringLiteral("RegMode"), kInteger});
    c.push_back({QStringLiteral("RegKanal"), kInteger});
    c.push_back({QStringLiteral("RegRate"), kInteger});
    c.push_back({QStringLiteral("RegDiff"), kInteger});
    c.push_back({QStringLiteral("RegStart"), kDatum});
    c.push_back({QStringLiteral("RegEnd"), kDatum});
    return c;
}

// Three leading columns and 21 integer ones, 24 in all. The names pass through QLatin1String and
// so have to stay ASCII: an umlaut in a UTF-8 source would turn into two characters.
std::vector<Column> statColumns() {
    std::vector<Column> c{{QStringLiteral("ID"), kAutoNumber},
                          {QStringLiteral("Sensor_ID"), kLong},
                          {QStringLiteral("Datum"), kDatum}};
    for (const char *n :
         {"RST_WD",    "RST_PWR",     "RST_RAM",     "RST_CLK",    "RTC",      "DCF_OK",
          "DCF_KO",    "DCF_DiffMax", "DCF_DiffMin", "DCF_SxsMed", "PWR_Mess", "PWR_Funk",
          "PWR_Base",  "Funk_OK",     "Funk_KO",     "Funk_IRMed", "Batterie", "Temperatur",
          "TaktModus", "Netz",        "STIndex"})
        c.push_back({QLatin1String(n), kInteger});
    return c;
}

// The sequence of the entries is both the order of creation and the order startTables reports.
// Columns that come with an upgrade belong in addedColumns, since whatever stands here is already
// part of a database at kStartVersion.
const std::vector<Table> &baseTables() {
    // Built once at the first call and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const std::vector<Table> tables = {
        {QStringLiteral("Eigentuemer"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("Name"), kText},
          {QStringLiteral("Kommentar"), kText}}},
        {QStringLiteral("Schutzobjekte"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("E_ID"), kLong},
          {QStringLiteral("Name"), kText},
          {QStringLiteral("Kommentar"), kText},
          {QStringLiteral("KartexFile"), kText},
          {QStringLiteral("Skrit"), kReal},
          {QStringLiteral("SortCrit"), kInteger}}},
        {QStringLiteral("Messpunkte"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("SO_ID"), kLong},
          {QStringLiteral("Nummer"), kText},
          {QStringLiteral("Typ"), kText},
          {QStringLiteral("Meter"), kReal},
          {QStringLiteral("Ort"), kText},
          {QStringLiteral("RRohr"), kReal},
          {QStringLiteral("DN"), kReal},
          {QStringLiteral("Section"), kInteger},
          {QStringLiteral("Kommentar"), kText},
          {QStringLiteral("SortIndex"), kInteger},
          {QStringLiteral("Priority"), kInteger}}},
        {QStringLiteral("Messreihen"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("Titel"), kText},
          {QStringLiteral("Datum"), kDatum},
          {QStringLiteral("QMInfo"), kText}}},
        {QStringLiteral("MP_MW"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("MP_ID"), kLong},
          {QStringLiteral("MessreiheID"), kLong},
          {QStringLiteral("Datum"), kDatum},
          {QStringLiteral("Messtyp"), kInteger},
          {QStringLiteral("Kan1E"), kReal},
          {QStringLiteral("Kan1A"), kReal},
          {QStringLiteral("Kan1AC"), kReal},
          {QStringLiteral("Kan2E"), kReal},
          {QStringLiteral("Kan2A"), kReal},
          {QStringLiteral("Kan2AC"), kReal},
          {QStringLiteral("StromE"), kReal},
          {QStringLiteral("StromA"), kReal},
          {QStringLiteral("MikE"), kReal},
          {QStringLiteral("MikA"), kReal},
          {QStringLiteral("Res"), kReal},
          {QStringLiteral("RRohr"), kReal},
          {QStringLiteral("Kommentar"), kText},
          {QStringLiteral("QM"), kText}}},
        {QStringLiteral("MP_DFU"),
         {{QStringLiteral("VL_ID"), kLong},
          {QStringLiteral("MP_ID"), kLong},
          {QStringLiteral("Kan1T"), kText},
          {QStringLiteral("Kan1F"), kReal},
          {QStringLiteral("Kan1K"), kReal},
          {QStringLiteral("Kan2T"), kText},
          {QStringLiteral("Kan2F"), kReal},
          {QStringLiteral("Kan2K"), kReal},
          {QStringLiteral("MikT"), kText},
          {QStringLiteral("MikF"), kReal},
          {QStringLiteral("MikK"), kReal}}},
        {QStringLiteral("MP_GRENZ"), grenzColumns()},
        {QStringLiteral("MP_GRENZ_TEMP"), grenzTempColumns()},
        {QStringLiteral("VL_PGM"), pgmColumns()},
        {QStringLiteral("Sensoren"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("Serial"), kLong},
          {QStringLiteral("Telefon"), kText},
          {QStringLiteral("Software"), kText},
          {QStringLiteral("BattNew"), kDatum},
          {QStringLiteral("NetzSoll"), kJaNein},
          {QStringLiteral("Netz"), kJaNein},
          {QStringLiteral("Kommentar"), kText},
          {QStringLiteral("Modus"), kInteger},
          {QStringLiteral("Kalibrierung"), kText}}},
        {QStringLiteral("SensorMW"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("Sensor_ID"), kLong},
          {QStringLiteral("Datum"), kDatum},
          {QStringLiteral("DC1E"), kReal},
          {QStringLiteral("DC2E"), kReal},
          {QStringLiteral("DC1A"), kReal},
          {QStringLiteral("DC2A"), kReal},
          {QStringLiteral("AC1"), kReal},
          {QStringLiteral("AC2"), kReal},
          {QStringLiteral("MikE"), kReal},
          {QStringLiteral("MikA"), kReal},
          {QStringLiteral("MikZ"), kReal},
          {QStringLiteral("Modus"), kInteger},
          {QStringLiteral("Netz"), kJaNein},
          {QStringLiteral("MWIndex"), kInteger}}},
        {QStringLiteral("SensorStat"), statColumns()},
        {QStringLiteral("Typen"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("E_ID"), kLong},
          {QStringLiteral("Standard"), kText},
          {QStringLiteral("User"), kText},
          {QStringLiteral("SortIndex"), kInteger}}},
        {QStringLiteral("GSM"),
         {{QStringLiteral("ID"), kAutoNumber},
          {QStringLiteral("Nummer"), kText},
          {QStringLiteral("Kommentar"), kText}}},
        {QStringLiteral("Version"), {{QStringLiteral("Version"), kText}}},
    };
    return tables;
}

// Columns that the upgrade steps add, with their declarations.
const std::vector<std::pair<QString, Column>> &addedColumns() {
    // Pairs in a list rather than a map, because a table occurs once per added column: VL_PGM has
    // four entries. MP_Watchdog is no base table, so even its key column is declared here.
    static const std::vector<std::pair<QString, Column>> cols = {
        {QStringLiteral("Sensoren"), {QStringLiteral("DX"), kJaNein}},
        {QStringLiteral("Sensoren"), {QStringLiteral("VD"), kJaNein}},
        {QStringLiteral("VL_PGM"), {QStringLiteral("DX_bIsDefB"), kJaNein}},
        {QStringLiteral("VL_PGM"), {QStringLiteral("TaktDiff"), kInteger}},
        {QStringLiteral("VL_PGM"), {QStringLiteral("bIsNA"), kJaNein}},
        {QStringLiteral("VL_PGM"), {QStringLiteral("bIsSMSSpare"), kJaNein}},
        {QStringLiteral("MP_DFU"), {QStringLiteral("DX_B"), kJaNein}},
        {QStringLiteral("MP_DFU"), {QStringLiteral("VD_X"), kJaNein}},
        {QStringLiteral("MP_DFU"), {QStringLiteral("bIsCorrosionmeter"), kJaNein}},
        {QStringLiteral("Messpunkte"), {QStringLiteral("LKS"), kJaNein}},
        {QStringLiteral("Messpunkte"), {QStringLiteral("Takt"), kJaNein}},
        {QStringLiteral("MP_MW"), {QStringLiteral("IsExported"), kJaNein}},
        {QStringLiteral("MP_Watchdog"), {QStringLiteral("ID"), kAutoNumber}},
        {QStringLiteral("MP_Watchdog"), {QStringLiteral("MP_ID"), kLong}},
        {QStringLiteral("MP_Watchdog"), {QStringLiteral("MPWATCH_ID"), kLong}},
    };
    return cols;
}

// Indexes of the starting schema: name, table, columns, unique. "VL_ID" and
// "Nummer" are the indexes the upgrades change; the others serve the lookups
// run per received message and per row.
struct Index {
    // Index names share one namespace across the whole SQLite database, so the same name cannot
    // serve two tables.
    QString name;
    QString table;
    // Goes between the parentheses as raw SQL, unquoted: "Sensor_ID, Datum" makes one index over
    // two columns.
    QString columns;
    // Read by createStartSchema alone, as `where` is by createViewIndexes alone. An entry has to
    // stand in the list whose creator writes out the property it needs.
    bool unique;
    // The rows a partial index holds; empty for all.
    QString where = QString();
};

const std::vector<Index> &startIndexes() {
    // The two unique entries make SQLite reject a second row with the same VL_ID or Serial, though
    // several Nulls may coexist. In the pairs the column tested for equality comes first:
    // "Sensor_ID, Datum" yields one sensor's rows already in time order, which "Datum, Sensor_ID"
    // would not.
    static const std::vector<Index> idx = {
        {QStringLiteral("VL_ID"), QStringLiteral("MP_DFU"), QStringLiteral("VL_ID"), true},
        {QStringLiteral("Nummer"), QStringLiteral("Messpunkte"), QStringLiteral("Nummer"), false},
        {QStringLiteral("Sensoren_Serial"), QStringLiteral("Sensoren"), QStringLiteral("Serial"),
         true},
        {QStringLiteral("SensorMW_Sensor_Datum"), QStringLiteral("SensorMW"),
         QStringLiteral("Sensor_ID, Datum"), false},
        {QStringLiteral("MP_MW_MP_Datum"), QStringLiteral("MP_MW"), QStringLiteral("MP_ID, Datum"),
         false},
        {QStringLiteral("MP_MW_Messreihe"), QStringLiteral("MP_MW"), QStringLiteral("MessreiheID"),
         false},
        {QStringLiteral("SensorStat_Sensor_Datum"), QStringLiteral("SensorStat"),
         QStringLiteral("Sensor_ID, Datum"), false},
        {QStringLiteral("MP_DFU_MP_ID"), QStringLiteral("MP_DFU"), QStringLiteral("MP_ID"), false},
        {QStringLiteral("Messpunkte_SO_ID"), QStringLiteral("Messpunkte"), QStringLiteral("SO_ID"),
         false},
        {QStringLiteral("VL_PGM_VL_ID"), QStringLiteral("VL_PGM"), QStringLiteral("VL_ID"), false},
    };
    return idx;
}

// Indexes of the table views: the date windows of the readings and the lists
// by area, object or point. Created with the starting schema and, where a
// database lacks them, at every opening.
const std::vector<Index> &viewIndexes() {
    // Existing databases are compared by index name only, so a changed definition reaches them
    // only under a new name. SQLite uses a partial index just for queries whose own WHERE implies
    // the index condition; a query on MP_MW by MP_ID alone cannot use MP_MW_Punkt_Reihe.
    static const std::vector<Index> idx = {
        {QStringLiteral("MP_MW_Datum"), QStringLiteral("MP_MW"), QStringLiteral("Datum"), false},
        {QStringLiteral("SensorMW_Datum"), QStringLiteral("SensorMW"), QStringLiteral("Datum"),
         false},
        {QStringLiteral("SensorStat_Datum"), QStringLiteral("SensorStat"), QStringLiteral("Datum"),
         false},
        {QStringLiteral("Schutzobjekte_E_ID"), QStringLiteral("Schutzobjekte"),
         QStringLiteral("E_ID"), false},
        {QStringLiteral("Typen_E_ID_SortIndex"), QStringLiteral("Typen"),
         QStringLiteral("E_ID, SortIndex"), false},
        {QStringLiteral("MP_GRENZ_MP_ID"), QStringLiteral("MP_GRENZ"), QStringLiteral("MP_ID"),
         false},
        {QStringLiteral("MP_GRENZ_TEMP_MP_ID"), QStringLiteral("MP_GRENZ_TEMP"),
         QStringLiteral("MP_ID"), false},
        {QStringLiteral("MP_Watchdog_MP_ID"), QStringLiteral("MP_Watchdog"),
         QStringLiteral("MP_ID"), false},
        // The series of an object's points: only values of a series are in
        // it, so the remote values the decoder stores never touch it.
        {QStringLiteral("MP_MW_Punkt_Reihe"), QStringLiteral("MP_MW"),
         QStringLiteral("MP_ID, MessreiheID"), false, QStringLiteral("MessreiheID IS NOT NULL")},
        // The points whose limit records set a bound: where they are few,
        // the limit list passes over the other points' readings at the cost
        // of a look into this small index.
        {QStringLiteral("MP_GRENZ_Wirksam"), QStringLiteral("MP_GRENZ"), GrenzwertWirksamSpalten(),
         false, GrenzwertWirksamSql()},
    };
    return idx;
}

// Ignores case because SQLite does so for table names, while a plain comparison with
// sqlite_master.name would be exact. A failed query also gives false, so callers pass over the
// table. The statement in `q` is replaced, and the caller has to prepare its own afterwards.
bool tableExists(QSqlQuery &q, const QString &table) {
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? "
                             "COLLATE NOCASE"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

// The saved query "AB MP_MW Last": one row per measuring point with the
// point's columns and the time of its latest value (Null when it has none).
const QString &abMpMwLastView() {
    // MAX works on the text form of the dates because "yyyy-MM-dd HH:mm:ss" sorts as time does.
    // The subquery runs per point and is served by the index MP_MW_MP_Datum; a join with grouping
    // would need extra care to keep the points without values.
    static const QString sql = QStringLiteral(
        "CREATE VIEW \"AB MP_MW Last\" AS SELECT "
        "Messpunkte.ID AS ID, Messpunkte.SO_ID AS SO_ID, Messpunkte.Nummer AS Nummer, "
        "Messpunkte.Typ AS Typ, Messpunkte.Meter AS Meter, Messpunkte.Ort AS Ort, "
        "Messpunkte.Section AS Section, Messpunkte.DN AS DN, Messpunkte.SortIndex AS SortIndex, "
        "(SELECT MAX(MP_MW.Datum) FROM MP_MW WHERE MP_MW.MP_ID = Messpunkte.ID) AS Datum "
        "FROM Messpunkte");
    return sql;
}

// Example: a table GSM with ID and Nummer gives CREATE TABLE "GSM" ("ID" INTEGER PRIMARY KEY
// AUTOINCREMENT, "Nummer" TEXT COLLATE NOCASE).
QString createTableSql(const Table &t) {
    QStringList defs;
    for (const Column &c : t.columns)
        defs << quoted(c.name) + QLatin1Char(' ') + c.decl;
    // Both texts go into one arg() call, which fills the places in a single pass; with chained
    // calls a "%1" inside the first text would be replaced too.
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoted(t.name), defs.join(QStringLiteral(", ")));
}

// The collation function: `arg` is the connection's QCollator; the texts come
// as UTF-16 in native byte order.
int compareGerman(void *arg, int len1, const void *s1, int len2, const void *s2) {
    const auto *collator = static_cast<const QCollator *>(arg);
    // SQLite gives lengths in bytes and no terminating zero, so the view needs the explicit
    // length: 10 bytes are 5 UTF-16 units.
    const QStringView a(static_cast<const char16_t *>(s1), len1 / 2);
    const QStringView b(static_cast<const char16_t *>(s2), len2 / 2);
    const int r = collator->compare(a, b);
    // Only the sign of the collator's result matters to SQLite; it is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// SQLite calls this when the collation is replaced or the connection closes, which ties the
// collator's lifetime to the connection and not to the code that registered it.
void destroyCollator(void *arg) {
    delete static_cast<QCollator *>(arg);
}

// The collation "NR": point numbers in pipeline order (Nummernvergleich).
int comparePointNumbers(void *, int len1, const void *s1, int len2, const void *s2) {
    // Needs no user data, hence the unnamed first argument and the null pointers at registration.
    // Lengths are bytes here as well.
    return Nummernvergleich(QStringView(static_cast<const char16_t *>(s1), len1 / 2),
                            QStringView(static_cast<const char16_t *>(s2), len2 / 2));
}

// A text with every letter folded to its case-free form (ä and Ä, é and É
// alike, not only A to Z).
QString fold(QStringView s) {
    // Folds unit by unit, so the length stays the same and "ß" does not become "ss": "Straße" and
    // "STRASSE" remain different.
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        r += c.toCaseFolded();
    return r;
}

// The collation "FOLD": equal when equal after folding; ordered by the
// folded texts.
int compareFolded(void *, int len1, const void *s1, int len2, const void *s2) {
    const QString a = fold(QStringView(static_cast<const char16_t *>(s1), len1 / 2));
    const QString b = fold(QStringView(static_cast<const char16_t *>(s2), len2 / 2));
    // Compares code units, not dictionary order: "ä" (U+00E4) comes after "z" (U+007A). That is
    // enough for equality and gives a stable order; lists meant for reading are sorted with the
    // German collation instead.
    const int r = QStringView(a).compare(QStringView(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// LIKE with '%' (any run of characters), '_' (one character) and an
// optional escape character, case folded as above.
bool likeMatch(QStringView muster, QStringView text, QChar escape, bool mitEscape) {
    // Walks both texts without recursion and remembers only the latest '%'. "a%c" on "abcbc": 'a'
    // matches, '%' is noted at text position 1, 'c' fails at 1, matches at 2 but leaves text over,
    // fails at 3 and matches at 4, where both end. Both arguments have to be folded already; the
    // comparison itself is exact.
    qsizetype p = 0, t = 0;
    // sternP is the pattern position behind the latest '%', or -1 before the first one; sternT is
    // the text position up to which that '%' has taken characters.
    qsizetype sternP = -1, sternT = 0;
    while (t < text.size()) {
        if (p < muster.size()) {
            QChar m = muster[p];
            // Tested before the wildcards so that an escaped '%' or '_' counts as itself: with '!'
            // as escape, "50!%" matches "50%" but not "500". An escape character at the very end
            // of the pattern has nothing to escape and is compared as an ordinary character.
            if (mitEscape && m == escape && p + 1 < muster.size()) {
                if (muster[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (m == QLatin1Char('%')) {
                // Starts with an empty run for '%'; the text position stays put and the run grows
                // only when a later comparison fails.
                sternP = ++p;
                sternT = t;
                continue;
            } else if (m == QLatin1Char('_') || m == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        // Reached on a mismatch or when the pattern is used up with text left. Without an earlier
        // '%' nothing can be retried; otherwise the run of the latest '%' grows by one character
        // and matching resumes behind it. Going back to an older '%' is not needed, since the
        // latest can take up whatever the older one would.
        if (sternP < 0)
            return false;
        p = sternP;
        t = ++sternT;
    }
    // The text is used up, and a '%' may stand for nothing, so trailing ones are skipped: "ab%"
    // matches "ab". Any other remainder means no match.
    while (p < muster.size() && muster[p] == QLatin1Char('%'))
        ++p;
    return p == muster.size();
}

// The text has to be fetched before its byte count, because the fetch may convert the value to
// UTF-16 and the count must belong to that form. Numbers arrive as their text form; a missing text
// becomes an empty one.
QString textArgument(sqlite3_value *v) {
    const auto *d = static_cast<const char16_t *>(sqlite3_value_text16(v));
    return d ? fold(QStringView(d, sqlite3_value_bytes16(v) / 2)) : QString();
}

// Stands in for SQLite's own LIKE. Any Null argument makes the result Null, as SQL expects, so
// such a row passes neither LIKE nor NOT LIKE.
void like(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    QChar escape;
    if (argc == 3) {
        // The escape character is folded like the pattern; otherwise a letter used as escape would
        // not be recognised in the folded pattern.
        const QString e = textArgument(argv[2]);
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e[0];
    }
    // SQLite turns "x LIKE y" into like(y, x), so the pattern is the first argument and the
    // searched text the second.
    sqlite3_result_int(
        ctx, likeMatch(textArgument(argv[0]), textArgument(argv[1]), escape, argc == 3) ? 1 : 0);
}

// Lets callers pass null when they do not want the reason.
void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

// On failure the message is the statement followed by the database's reason; on success `error`
// keeps its former content, so the return value alone tells the outcome.
bool exec(QSqlQuery &q, const QString &sql, QString *error, const QVariantList &values = {}) {
    if (SqlAusfuehren(q, sql, values))
        return true;
    setError(error, sql + QStringLiteral(": ") + q.lastError().text());
    return false;
}

}  // namespace

// Doubles embedded quotation marks, as SQL requires: a"b becomes "a""b". Meant for names only;
// values are bound as parameters.
QString quoted(const QString &identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QStringList startTables() {
    QStringList names;
    for (const Table &t : baseTables())
        names << t.name;
    return names;
}

// Names compare without case, as in SQLite. A known table does not end the search: for Sensoren
// and "dx" the base columns give nothing, and the added ones then yield kJaNein.
QString columnDeclaration(const QString &table, const QString &column) {
    for (const Table &t : baseTables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const Column &c : t.columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.decl;
    }
    for (const auto &tc : addedColumns())
        if (tc.first.compare(table, Qt::CaseInsensitive) == 0 &&
            tc.second.name.compare(column, Qt::CaseInsensitive) == 0)
            return tc.second.decl;
    return QString();
}

bool registerGermanCollation(QSqlDatabase &db) {
    sqlite3 *h = nativeHandle(db);
    if (!h)
        return false;
    // On the heap because SQLite keeps using it through the pointer handed to compareGerman long
    // after this function has returned.
    auto *collator = new QCollator(QLocale(QLocale::German, QLocale::Germany));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    const QByteArray name = kGermanCollation.toUtf8();
    const QByteArray nummer = kNummerCollation.toUtf8();
    // On failure sqlite3_create_collation_v2 calls destroyCollator itself.
    return sqlite3_create_collation_v2(h, name.constData(), SQLITE_UTF16, collator, compareGerman,
                                       destroyCollator) == SQLITE_OK &&
           sqlite3_create_collation_v2(h, nummer.constData(), SQLITE_UTF16, nullptr,
                                       comparePointNumbers, nullptr) == SQLITE_OK;
}

namespace {

// SINGLE(x): x as the 32-bit float the number columns of the older database engine
// held, read back as a double; Null stays Null.
void single(sqlite3_context *ctx, int, sqlite3_value **argv) {
    // Tested first because sqlite3_value_double reads Null as 0. The rounding matters for
    // equality: 0.1 becomes 0.10000000149011612, which equals a value once held as a 32-bit float
    // but not the double 0.1.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, double(float(sqlite3_value_double(argv[0]))));
}

}  // namespace

bool registerTextComparison(QSqlDatabase &db) {
    sqlite3 *h = nativeHandle(db);
    if (!h)
        return false;
    const QByteArray name = kFoldCollation.toUtf8();
    // The deterministic flag promises the same result for the same arguments; SQLite demands it
    // for functions in index expressions and partial-index conditions.
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    // SQLite keeps functions apart by argument count, so LIKE has to be replaced for two arguments
    // and, for ESCAPE, for three; with one left out, that form would fall back to folding A to Z
    // only. Function names ignore case, so "single" answers to SINGLE().
    return sqlite3_create_collation_v2(h, name.constData(), SQLITE_UTF16, nullptr, compareFolded,
                                       nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "like", 2, flags, nullptr, like, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "like", 3, flags, nullptr, like, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "single", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      single, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Has to run outside a transaction: there SQLite ignores a change of foreign_keys and refuses the
// switch to WAL. With `wal` false the journal mode is not touched, so a file already in WAL mode
// stays in it.
bool configureConnection(QSqlDatabase &db, bool wal, QString *error) {
    if (!registerGermanCollation(db) || !registerTextComparison(db)) {
        setError(error, QStringLiteral("text comparison not registered"));
        return false;
    }
    QSqlQuery q(db);
    // A message leaves the SIM once its rows are committed: a commit must
    // survive a power loss, so every commit is synced.
    if (!exec(q, QStringLiteral("PRAGMA foreign_keys=ON"), error) ||
        !exec(q, QStringLiteral("PRAGMA synchronous=FULL"), error))
        return false;
    if (wal) {
        if (!exec(q, QStringLiteral("PRAGMA journal_mode=WAL"), error))
            return false;
        // SQLite does not report a refused switch as an error but answers with the mode in force,
        // so the answer has to be read. An in-memory database answers "memory" and ends here with
        // "journal mode stays memory".
        const QString mode = q.next() ? q.value(0).toString() : QString();
        if (mode.compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
            setError(error, QStringLiteral("journal mode stays %1").arg(mode));
            return false;
        }
    }
    return true;
}

// Tables come before indexes, since createViewIndexes passes over tables it does not find and
// would silently leave its indexes out. A transaction already open on the connection makes BEGIN
// fail.
bool createStartSchema(QSqlDatabase &db, QString *error) {
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("BEGIN"), error))
        return false;
    bool ok = true;
    // `ok &&` stops further statements after the first failure, so `error` keeps the reason of
    // that one.
    for (const Table &t : baseTables())
        ok = ok && exec(q, createTableSql(t), error);
    for (const Index &i : startIndexes())
        ok = ok && exec(q,
                        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                            .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(i.name),
                                 quoted(i.table), i.columns),
                        error);
    // Uses a query of its own but the same connection, so its indexes belong to this transaction
    // and vanish with a rollback.
    ok = ok && createViewIndexes(db, error);
    ok = ok && exec(q, abMpMwLastView(), error);
    if (ok) {
        ok = exec(q, QStringLiteral("INSERT INTO Version (Version) VALUES (?)"), error,
                  {kStartVersion});
    }
    if (!ok) {
        // Passes null so that a failing rollback cannot overwrite the reason already stored in
        // `error`.
        exec(q, QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return exec(q, QStringLiteral("COMMIT"), error);
}

// Only reads, so a database that has its indexes can be checked without a write lock. A fresh
// database has no MP_Watchdog, and that index does not count as missing.
bool viewIndexesPresent(QSqlDatabase db) {
    QSqlQuery q(db);
    for (const Index &i : viewIndexes()) {
        if (!tableExists(q, i.table))
            continue;
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        q.addBindValue(i.name);
        // A failed query counts as a missing index.
        if (!q.exec() || !q.next())
            return false;
    }
    return true;
}

// Opens no transaction. Outside one, each index is committed by itself, so a failure leaves the
// earlier ones in place; a repeated call then creates just the rest.
bool createViewIndexes(QSqlDatabase db, QString *error) {
    QSqlQuery q(db);
    for (const Index &i : viewIndexes()) {
        if (!tableExists(q, i.table))
            continue;
        const QString teil = i.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + i.where;
        if (!exec(q,
                  QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)%4")
                      .arg(quoted(i.name), quoted(i.table), i.columns, teil),
                  error))
            return false;
    }
    return true;
}

bool createStartDatabase(const QString &path, QString *error) {
    // Opening would accept an existing file, and the failure path at the end deletes `path`; this
    // check keeps both away from a database that was there before.
    if (QFileInfo::exists(path)) {
        setError(error, QStringLiteral("%1 exists already").arg(path));
        return false;
    }
    // A random name keeps the call from replacing a connection the program already has, as
    // addDatabase does when a name is used twice.
    const QString conn =
        QStringLiteral("schema_create_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The inner block ends the life of `db` before removeDatabase, which needs that no object
        // still refers to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open()) {
            setError(error, db.lastError().text());
        } else {
            // In rollback-journal mode: the file may be put on a share,
            // where WAL cannot work; an opening on a local disk switches it.
            ok = configureConnection(db, false, error) && createStartSchema(db, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    // Runs after the connection is closed, since Windows does not delete a file in use. No
    // half-made file remains to block the next attempt with "exists already".
    if (!ok)
        QFile::remove(path);
    return ok;
}

// The handle stays the property of the Qt connection: callers must not close it or keep it beyond
// the connection's closing.
sqlite3 *nativeHandle(QSqlDatabase &db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver hands out its handle as an untyped variant; comparing the type name keeps another
    // database driver's handle from being read as sqlite3.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData points to the stored pointer, not to the database, hence the extra dereference.
    return *static_cast<sqlite3 *const *>(v.constData());
}

}  // namespace schema
