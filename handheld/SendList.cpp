/*
 * Collects from the main database what an area offers for sending: its objects, or the series with
 * values at the points of those objects. Fill_SendMasken needs a single query, while
 * Fill_SendMessreihen reads objects, series IDs and series titles in separate passes and joins
 * them in memory. A query that fails or breaks off makes the whole result nullopt, so callers can
 * tell it from an area with nothing to send. The remaining functions interpret captions, filter
 * texts and tree keys.
 */
#include "handheld/SendList.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "exchange/Messdatei.h"
#include "handheld/device/DeviceNames.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Utils.h"

namespace kartex {

namespace {

QString fileName(const QVariant &v) {
    return upperHandheldName(NullToStr(v).toString().trimmed());
}

// "yyyy-MM-dd ..." as stored gives "dd.MM.yy"; anything else stays empty.
QString shortDate(const QString &s) {
    // Checks the length and the two dashes, not the digits: "2024-03-07 10:15:00" gives
    // "07.03.24".
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return {};
    return s.mid(8, 2) + QLatin1Char('.') + s.mid(5, 2) + QLatin1Char('.') + s.mid(2, 2);
}

// The day of "yyyy-MM-dd ..." as stored; invalid for anything else.
QDate storedDay(const QString &s) {
    QDate day;
    QTime time;
    // Only the first 10 characters are read, so the time part has no influence on the day.
    return Lies_Zeitstempel(QStringView(s).left(10), &day, &time) ? day : QDate();
}

}  // namespace

// Compares the exact spelling; every other caption, not just "Masken", leads to Masken.
SendTab sendTabOf(const QString &caption) {
    if (caption == QLatin1String("Messreihen"))
        return SendTab::Messreihen;
    if (caption == QLatin1String("Vergleiche"))
        return SendTab::Vergleiche;
    return SendTab::Masken;
}

namespace {

struct AreaObject {
    qint32 id = 0;
    QString name;
    QString file;
    int points = 0;
};

// The objects of the area by name, with their point counts when asked.
std::optional<std::vector<AreaObject>> objectsOf(qint32 areaId, bool withPoints) {
    QSqlQuery q(dbMain());
    q.setForwardOnly(true);
    // The LEFT JOIN keeps points that have no row in MP_DFU, so they are counted too. The literal
    // 0 keeps the fourth column in place, so the reading loop works for both forms.
    const QString points = withPoints ? QStringLiteral("(SELECT COUNT(*) FROM Messpunkte P LEFT "
                                                       "JOIN MP_DFU D ON D.MP_ID = P.ID WHERE "
                                                       "P.SO_ID = S.ID)")
                                      : QStringLiteral("0");
    // DE is not one of SQLite's built-in collations, so the connection must have it registered.
    // The ID gives objects of the same name a fixed order.
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT S.ID, S.Name, S.KartexFile, ") + points +
                           QStringLiteral(" FROM Schutzobjekte S WHERE S.E_ID = ? "
                                          "ORDER BY S.Name COLLATE DE, S.ID"),
                       {areaId}))
        return std::nullopt;
    std::vector<AreaObject> objects;
    while (q.next())
        objects.push_back({q.value(0).toInt(), NullToStr(q.value(1)).toString(),
                           fileName(q.value(2)), q.value(3).toInt()});
    // A row that could not be read: the objects before it are not all.
    if (!SqlZuEnde(q))
        return std::nullopt;
    return objects;
}

struct SeriesInfo {
    qint32 id = 0;
    QString title;
    QString stored;  // the stored date, "yyyy-MM-dd HH:mm:ss"
};

// The series with values at the points of each object of the area. One
// pass over the values, in whatever order the database gives them; the
// few series of an object are told apart here, which costs far less than a
// temporary index over every value.
std::optional<std::unordered_map<qint32, std::vector<qint32>>> seriesByObject(qint32 areaId) {
    // The inner joins leave out objects without points or values; such an object gets no key in
    // the map.
    NativeAnweisung values(dbMain(),
                           QStringLiteral("SELECT P.SO_ID, W.MessreiheID FROM Schutzobjekte O "
                                          "JOIN Messpunkte P ON P.SO_ID = O.ID JOIN MP_MW W ON "
                                          "W.MP_ID = P.ID AND W.MessreiheID IS NOT NULL "
                                          "WHERE O.E_ID = ?"));
    if (!values.ok())
        return std::nullopt;
    // Parameters count from 1, the columns read below from 0.
    sqlite3_bind_int(values.stmt(), 1, areaId);
    std::unordered_set<quint64> seen;
    std::unordered_map<qint32, std::vector<qint32>> series;
    const bool ok = values.ausfuehren([&](sqlite3_stmt *s) {
        const qint32 object = sqlite3_column_int(s, 0);
        const qint32 id = sqlite3_column_int(s, 1);
        // Packs both IDs into one key, the object in the upper half: object 3 and series 7 give
        // 12884901895. The casts to quint32 keep a negative series ID from spilling into the
        // object's half. Only the first sighting of a pair is added, however many values the
        // series has there.
        if (seen.insert((quint64(quint32(object)) << 32) | quint32(id)).second)
            series[object].push_back(id);
    });
    if (!ok)
        return std::nullopt;
    return series;
}

}  // namespace

std::optional<std::vector<SendEntry>> Fill_SendMasken(qint32 areaId) {
    const std::optional<std::vector<AreaObject>> objects = objectsOf(areaId, true);
    if (!objects)
        return std::nullopt;
    std::vector<SendEntry> entries;
    entries.reserve(objects->size());
    // Keeps the order of the query; an area without objects gives an empty list, not nullopt.
    for (const AreaObject &o : *objects) {
        SendEntry e;
        e.objectId = o.id;
        e.objectName = o.name;
        e.file = o.file;
        e.points = o.points;
        entries.push_back(std::move(e));
    }
    return entries;
}

namespace {

// Title and date of each of `ids`, read in one pass over the series table
// between the lowest and the highest ID; a series that is gone is missing.
std::optional<std::unordered_map<qint32, SeriesInfo>>
seriesInfo(const std::unordered_set<qint32> &ids) {
    std::unordered_map<qint32, SeriesInfo> info;
    // With no IDs, minmax_element would return the end iterator, which must not be dereferenced.
    if (ids.empty())
        return info;
    // A range needs two parameters however many IDs are wanted.
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    NativeAnweisung q(dbMain(), QStringLiteral("SELECT ID, Titel, Datum FROM Messreihen "
                                               "WHERE ID BETWEEN ? AND ?"));
    if (!q.ok())
        return std::nullopt;
    sqlite3_bind_int(q.stmt(), 1, *low);
    sqlite3_bind_int(q.stmt(), 2, *high);
    const bool ok = q.ausfuehren([&](sqlite3_stmt *s) {
        const qint32 id = sqlite3_column_int(s, 0);
        // Passes over series in the range that nobody asked for: for the IDs 4 and 9 the query
        // also delivers 5 to 8, and they are dropped here.
        if (ids.count(id))
            info.emplace(id, SeriesInfo{id, SqlSpaltenText(s, 1), SqlSpaltenText(s, 2)});
    });
    if (!ok)
        return std::nullopt;
    return info;
}

}  // namespace

std::optional<std::vector<SendEntry>> Fill_SendMessreihen(qint32 areaId) {
    const std::optional<std::vector<AreaObject>> objects = objectsOf(areaId, false);
    auto series = seriesByObject(areaId);
    if (!objects || !series)
        return std::nullopt;
    // A series can have values at several objects; the set holds its ID once.
    std::unordered_set<qint32> ids;
    for (const auto &[object, list] : *series)
        ids.insert(list.begin(), list.end());
    const auto known = seriesInfo(ids);
    if (!known)
        return std::nullopt;
    std::vector<SendEntry> entries;
    for (const AreaObject &o : *objects) {
        // The pointers lead into `known`, which does not change any more, so they stay valid while
        // the entries are built.
        std::vector<const SeriesInfo *> list;
        // The lookup adds an empty list for an object without series, which then yields no
        // entries; this is why `series` cannot be const.
        for (qint32 id : (*series)[o.id]) {
            const auto it = known->find(id);
            if (it != known->end())
                list.push_back(&it->second);
        }
        // Newest first.
        std::sort(list.begin(), list.end(), [](const SeriesInfo *a, const SeriesInfo *b) {
            // The stored form runs from year to second, so comparing it as text compares the
            // times. For equal dates the higher ID comes first, which keeps the order fixed.
            return a->stored != b->stored ? a->stored > b->stored : a->id > b->id;
        });
        for (const SeriesInfo *i : list) {
            SendEntry e;
            e.objectId = o.id;
            e.objectName = o.name;
            e.file = o.file;
            e.seriesId = i->id;
            e.title = i->title;
            e.date = shortDate(i->stored);
            e.day = storedDay(i->stored);
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

QString seriesFileDate(const SendEntry &e) {
    // An entry carries only the day, so midnight fills in the time.
    return exchange::Dateidatum({e.day, QTime(0, 0)});
}

int priorityFilter(const QString &text) {
    int filter = 0;
    const struct {
        const char *part;
        int value;
    } parts[] = {{"> 0", 1}, {"> 1", 2}, {"> 2", 3}, {"< 3", 4}};
    // The loop does not stop at a hit, so the last matching part in this table wins: "> 1" gives
    // 2, a text with both "> 0" and "< 3" gives 4, and one without any of them 0.
    for (const auto &p : parts) {
        if (text.contains(QLatin1String(p.part)))
            filter = p.value;
    }
    return filter;
}

std::vector<std::pair<qint32, QString>> treeAreas() {
    std::vector<std::pair<qint32, QString>> areas;
    // Without the main services the list is empty, just as for a tree without areas.
    if (!mainServices())
        return areas;
    for (const TreeNodeInfo &n : mainServices()->treeChildren(QStringLiteral("D"))) {
        bool ok = false;
        // The number follows the first letter: "E12" gives 12. A key with another letter, or
        // without a valid number such as "E", is left out below.
        const qint32 id = n.key.mid(1).toInt(&ok);
        if (n.key.startsWith(QLatin1Char('E')) && ok)
            areas.emplace_back(id, n.text);
    }
    return areas;
}

}  // namespace kartex
