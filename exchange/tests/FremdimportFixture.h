#pragma once
// The tables of a customer's measurement database the import tests read,
// once as the typed values a database file holds (for the generated Jet
// file) and once as the texts the reader delivers, and a site database with
// an area to take them over into.
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "exchange/Fremddatenbank.h"
#include "testsupport/FixtureDb.h"

namespace fremdfixture {

// MESS: INV_OBJ, MSNUMM, BEZEICH, ORT (all texts).
inline std::vector<QVariantList> mess() {
    const QString neu = QString::fromUtf8("Süd-Leitung 'A'");
    return {
        {neu, "2", "S", QVariant()},
        {"Alt", "7", "P", "Feld"},
        {neu, "1", "P", QString::fromUtf8("Weg über Brücke")},
        {QVariant(), "3", "P", "ohne Objekt"},
        {"Alt", "1", "X", "anders"},   // exists: used unchanged
        {"Alt", "7", "P", "Feld"},     // listed twice: its values twice
        {"Doppel", "1", "P", QVariant()},
    };
}

// POTMESS: INV_OBJ, MSNUMM (texts), DAT (date/time), K1B (number), K1F (text).
inline std::vector<QVariantList> potmess() {
    const QString neu = QString::fromUtf8("Süd-Leitung 'A'");
    return {
        {neu, "1", QDateTime(QDate(2003, 3, 14), QTime(10, 20)), 850.0, "920"},
        {neu, "1", QDateTime(QDate(1925, 5, 5), QTime(0, 0)), 850.5, "850,5"},
        {neu, "2", QDateTime(QDate(2004, 1, 1), QTime(0, 0)), QVariant(), "900"},
        {neu, "2", QVariant(), 900.0, "900"},  // no date
        {"Alt", "1", QDateTime(QDate(2020, 1, 1), QTime(12, 0)), 1000.0, QVariant()},
        {"Alt", "7", QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6)), 700.0, "710"},
        {"Doppel", "1", QDateTime(QDate(2022, 1, 1), QTime(0, 0)), 800.0, "810"},
        {QVariant(), "3", QDateTime(QDate(2022, 1, 1), QTime(0, 0)), 800.0, "810"},
        {"Fremd", "1", QDateTime(QDate(2022, 1, 1), QTime(0, 0)), 800.0, "810"},
    };
}

// The point values the run must store, as "object/number/day/Kan1E/Kan1A",
// ordered.
inline QStringList erwarteteWerte() {
    const QString neu = QString::fromUtf8("Süd-Leitung 'A'");
    return {
        "Alt/1/2020-01-01 00:00:00/-1.0/-",
        "Alt/7/2021-02-03 00:00:00/-0.7/-0.71",
        "Alt/7/2021-02-03 00:00:00/-0.7/-0.71",
        "Doppel/1/2022-01-01 00:00:00/-0.8/-0.81",
        neu + "/1/1925-05-05 00:00:00/-0.8505/-0.8505",
        neu + "/1/2003-03-14 00:00:00/-0.85/-0.92",
    };
}

// A value as the reader delivers it.
inline QString alsText(const QVariant &v) {
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 4);
    return v.toString();
}

inline exchange::Fremdzeilen alsTexte(const std::vector<QVariantList> &zeilen) {
    exchange::Fremdzeilen out;
    for (const QVariantList &z : zeilen) {
        QStringList r;
        for (const QVariant &v : z)
            r << alsText(v);
        out.push_back(r);
    }
    return out;
}

// A site database with area "Nord" holding "Alt" (point 1 at metre 5) and
// two objects "Doppel", and area "Süd" with an object "Süd-Leitung 'A'" whose
// handheld file name is the one a new object of that name would get.
struct SiteDb {
    FixtureDb db;
    qint32 nord = 0, sued = 0, alt = 0, alt1 = 0, doppel1 = 0, doppel2 = 0, fremdesObjekt = 0;

    SiteDb() {
        nord = db.addBereich(QStringLiteral("Nord"));
        sued = db.addBereich(QString::fromUtf8("Süd"));
        alt = db.insert(QStringLiteral("Schutzobjekte"),
                        {{"E_ID", nord}, {"Name", "Alt"}, {"Kommentar", "bleibt"},
                         {"Skrit", 1000}, {"SortCrit", 0}, {"KartexFile", "ALT"}});
        alt1 = db.addMesspunkt(alt, QStringLiteral("1"), QStringLiteral("P"), 5.0);
        doppel1 = db.addSchutzobjekt(nord, QStringLiteral("Doppel"));
        doppel2 = db.addSchutzobjekt(nord, QStringLiteral("doppel"));
        fremdesObjekt = db.insert(QStringLiteral("Schutzobjekte"),
                                  {{"E_ID", sued}, {"Name", QString::fromUtf8("Süd-Leitung 'A'")},
                                   {"SortCrit", 0}, {"KartexFile", "SD-LEITU"}});
    }

    // The values of kind 0 as erwarteteWerte() lists them.
    QStringList werte() const {
        QSqlQuery q(db.db());
        q.exec(QStringLiteral(
            "SELECT o.Name || '/' || p.Nummer || '/' || m.Datum || '/' || m.Kan1E || '/' || "
            "ifnull(m.Kan1A, '-') || ifnull(m.MessreiheID, '') FROM MP_MW m "
            "JOIN Messpunkte p ON p.ID = m.MP_ID JOIN Schutzobjekte o ON o.ID = p.SO_ID "
            "WHERE m.Messtyp = 0 ORDER BY 1"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Every row of the tables the import writes, to see that nothing changed.
    QString stand() const {
        QString s;
        for (const char *t : {"Schutzobjekte", "Messpunkte", "MP_MW"}) {
            QSqlQuery q(db.db());
            q.exec(QStringLiteral("SELECT count(*), total(ID) FROM %1").arg(QLatin1String(t)));
            q.next();
            s += q.value(0).toString() + ":" + q.value(1).toString() + " ";
        }
        return s;
    }
};

}  // namespace fremdfixture
