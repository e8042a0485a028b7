#include "handheld/SendList.h"

#include <QSqlQuery>

#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Utils.h"

namespace kartex {

namespace {

QString fileName(const QVariant &v) {
    return NullToStr(v).toString().trimmed().toUpper();
}

// "yyyy-MM-dd ..." as stored gives "dd.MM.yy"; anything else stays empty.
QString shortDate(const QVariant &v) {
    const QString s = NullToStr(v).toString();
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return {};
    return s.mid(8, 2) + QLatin1Char('.') + s.mid(5, 2) + QLatin1Char('.') + s.mid(2, 2);
}

}  // namespace

SendTab sendTabOf(const QString &caption) {
    if (caption == QLatin1String("Messreihen"))
        return SendTab::Messreihen;
    if (caption == QLatin1String("Vergleiche"))
        return SendTab::Vergleiche;
    return SendTab::Masken;
}

std::optional<std::vector<SendEntry>> Fill_SendMasken(qint32 areaId) {
    QSqlQuery q(dbMain());
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q,
                       QStringLiteral(
                           "SELECT S.ID, S.Name, S.KartexFile, "
                           "(SELECT COUNT(*) FROM Messpunkte P LEFT JOIN MP_DFU D "
                           "ON D.MP_ID = P.ID WHERE P.SO_ID = S.ID) "
                           "FROM Schutzobjekte S WHERE S.E_ID = ? "
                           "ORDER BY S.Name COLLATE DE, S.ID"),
                       {areaId}))
        return std::nullopt;
    std::vector<SendEntry> entries;
    while (q.next()) {
        SendEntry e;
        e.objectId = q.value(0).toInt();
        e.objectName = NullToStr(q.value(1)).toString();
        e.file = fileName(q.value(2));
        e.points = q.value(3).toInt();
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<std::vector<SendEntry>> Fill_SendMessreihen(qint32 areaId) {
    QSqlQuery q(dbMain());
    q.setForwardOnly(true);
    if (!SqlAusfuehren(
            q,
            QStringLiteral(
                "SELECT S.ID, S.Name, S.KartexFile, R.ID, R.Titel, R.Datum "
                "FROM (SELECT DISTINCT P.SO_ID AS SO_ID, W.MessreiheID AS MR "
                "      FROM Schutzobjekte O JOIN Messpunkte P ON P.SO_ID = O.ID "
                "      JOIN MP_MW W ON W.MP_ID = P.ID AND W.MessreiheID IS NOT NULL "
                "      WHERE O.E_ID = ?) X "
                "JOIN Schutzobjekte S ON S.ID = X.SO_ID "
                "JOIN Messreihen R ON R.ID = X.MR "
                "ORDER BY S.Name COLLATE DE, S.ID, R.Datum DESC, R.ID DESC"),
            {areaId}))
        return std::nullopt;
    std::vector<SendEntry> entries;
    while (q.next()) {
        SendEntry e;
        e.objectId = q.value(0).toInt();
        e.objectName = NullToStr(q.value(1)).toString();
        e.file = fileName(q.value(2));
        e.seriesId = q.value(3).toInt();
        e.title = NullToStr(q.value(4)).toString();
        e.date = shortDate(q.value(5));
        entries.push_back(std::move(e));
    }
    return entries;
}

int priorityFilter(const QString &text) {
    int filter = 0;
    const struct {
        const char *part;
        int value;
    } parts[] = {{"> 0", 1}, {"> 1", 2}, {"> 2", 3}, {"< 3", 4}};
    for (const auto &p : parts) {
        if (text.contains(QLatin1String(p.part)))
            filter = p.value;
    }
    return filter;
}

std::vector<std::pair<qint32, QString>> treeAreas() {
    std::vector<std::pair<qint32, QString>> areas;
    if (!mainServices())
        return areas;
    for (const TreeNodeInfo &n : mainServices()->treeChildren(QStringLiteral("D"))) {
        bool ok = false;
        const qint32 id = n.key.mid(1).toInt(&ok);
        if (n.key.startsWith(QLatin1Char('E')) && ok)
            areas.emplace_back(id, n.text);
    }
    return areas;
}

}  // namespace kartex
