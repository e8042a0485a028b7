#include "sitedb/Lookups.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/DbZeit.h"
#include "sitedb/Globals.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Utils.h"

MPSensorTabelle &mpSensorTabelle() {
    static MPSensorTabelle tabelle;
    return tabelle;
}

namespace {

const QString kDbZeit = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString text(const QVariant &v) {
    return NullToStr(v).toString();
}

// A number field as text in the system's number form; Null gives "".
QString zahlText(const QVariant &v) {
    if (v.isNull())
        return QString();
    bool zahl = false;
    const double d = v.toDouble(&zahl);
    return zahl ? vb::FormatGeneral(d) : v.toString();
}

// A date/time field of the database ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"),
// read by its digits as every view, the chart and the exports read it: a
// time in the hour the local clock skips at the start of daylight saving
// time is the wall-clock time as stored, in Qt::UTC (Wandzeit), so that it
// is shown and written back as the same text.
QDateTime dbZeit(const QVariant &v) {
    const DbZeit z =
        leseDbZeit(v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v);
    return z.isValid() ? Wandzeit(z.datum, z.zeit) : QDateTime();
}

// The short date pattern of QLocale() with a four-digit year.
QString kurzesDatumsmuster() {
    QString muster = QLocale().dateFormat(QLocale::ShortFormat);
    if (!muster.contains(QStringLiteral("yyyy")))
        muster.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return muster;
}

// A series date as the selection holds it: the general date form, or the
// stored text when it is no date.
QString reiheDatum(const QVariant &v) {
    const QDateTime datum = dbZeit(v);
    return datum.isValid() ? Datum_Allgemein(datum) : text(v);
}

// Runs `sql`; a failure clears `*ok` (when given). A failed query delivers no
// row, so the callers' "not found" branch runs and `*ok` tells the two apart.
QSqlQuery abfrage(const QString &sql, const QVariantList &werte, bool *ok) {
    QSqlQuery q(dbMain());
    const bool gelaufen = SqlAusfuehren(q, sql, werte);
    if (ok)
        *ok = gelaufen;
    return q;
}

// The next row of `q`; false at the query's end, and where a row could not
// be read: then the failure is noted as a statement's is and `*ok` cleared
// (a row that failed to come is no row missing).
bool zeile(QSqlQuery &q, bool *ok) {
    if (q.next())
        return true;
    if (q.isActive() && !SqlZuEnde(q) && ok)
        *ok = false;
    return false;
}

// The IDs the query delivers; at most `grenze` of them are read.
std::vector<qint32> ids(QSqlQuery &q, size_t grenze) {
    std::vector<qint32> r;
    while (r.size() < grenze && q.next())
        r.push_back(q.value(0).toInt());
    return r;
}

// The ID when the query delivers exactly one row, else 0.
qint32 einzigeId(const QString &sql, const QVariantList &werte, bool *ok) {
    QSqlQuery q = abfrage(sql, werte, ok);
    const std::vector<qint32> r = ids(q, 2);
    return r.size() == 1 ? r.front() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------

QString Bereinige_Ort(const QString &ort) {
    QString r = ort;
    r.remove(QLatin1Char(';'));
    r.remove(QStringLiteral("\r\n"));
    r.remove(QLatin1Char('\r'));
    return r;
}

QString Datum_Allgemein(const QDateTime &zeit) {
    if (!zeit.isValid())
        return QString();
    const QLocale loc;
    QString s = loc.toString(zeit.date(), kurzesDatumsmuster());
    if (zeit.time() != QTime(0, 0))
        s += QLatin1Char(' ') + loc.toString(zeit.time(), QStringLiteral("HH:mm:ss"));
    return s;
}

QDateTime Datum_AusAllgemein(const QString &text) {
    const QLocale loc;
    const QString muster = kurzesDatumsmuster();
    const QString s = text.trimmed();
    for (const QString &zeit : {QStringLiteral(" HH:mm:ss"), QString()}) {
        const QDateTime t = Wandzeit_Lesen(loc, s, muster, zeit);
        if (t.isValid())
            return t;
    }
    return QDateTime();
}

QDateTime Wandzeit(const QDate &datum, const QTime &zeit) {
    if (!datum.isValid() || !zeit.isValid())
        return QDateTime();
    const QDateTime lokal(datum, zeit);
    return lokal.isValid() ? lokal : QDateTime(datum, zeit, Qt::UTC);
}

QDateTime Wandzeit_Lesen(const QLocale &locale, const QString &text, const QString &datumsmuster,
                         const QString &zeitmuster) {
    if (zeitmuster.isEmpty())
        return Wandzeit(locale.toDate(text, datumsmuster), QTime(0, 0));
    // The time pattern starts with its separator (" HH:mm:ss"): the date is
    // what stands before the last one.
    const QChar trenner = zeitmuster.front();
    const qsizetype an = text.lastIndexOf(trenner);
    if (an < 0)
        return QDateTime();
    const QTime zeit = locale.toTime(text.mid(an + 1), zeitmuster.mid(1));
    if (!zeit.isValid())
        return QDateTime();
    return Wandzeit(locale.toDate(text.left(an), datumsmuster), zeit);
}

QString MitVierstelligemJahr(const QString &format) {
    QString f = format;
    if (!f.contains(QStringLiteral("yyyy")))
        f.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return f;
}

namespace {

// A date typed with a two-digit year at its end ("1.7.21", "31.07.21 8:00")
// with the year written out as read around `heute` ("1.7.2021"), so that it
// is read with the four-digit patterns: read as a two-digit year it would
// be one of 1900 to 1999, where 29 February 2000 is missing.
QString mitJahrhundert(const QString &s, const QDate &heute) {
    static const QRegularExpression kurz(
        QStringLiteral("^(\\d{1,2}[./-]\\d{1,2}[./-])(\\d{2})(?!\\d)"));
    QString r = s;
    const QRegularExpressionMatch m = kurz.match(r);
    if (m.hasMatch())
        r.replace(m.capturedStart(2), 2,
                  QString::number(platform::yearOfTwoDigits(m.captured(2).toInt(), heute)));
    return r;
}

}  // namespace

QDateTime Lies_Datum(const QString &eingabe) {
    const QDate heute = platform::today();
    const QString s = mitJahrhundert(eingabe.simplified(), heute);
    if (s.isEmpty())
        return QDateTime();
    const QLocale loc;
    QStringList datumsmuster = {
        MitVierstelligemJahr(Programm.sDateFormat),    kurzesDatumsmuster(),
        loc.dateFormat(QLocale::ShortFormat), loc.dateFormat(QLocale::LongFormat),
        QStringLiteral("d.M.yyyy"),           QStringLiteral("d.M.yy"),
        QStringLiteral("yyyy-MM-dd")};
    datumsmuster.removeDuplicates();
    const QStringList zeitmuster = {QString(), QStringLiteral(" H:mm:ss"), QStringLiteral(" H:mm")};
    for (const QString &dm : datumsmuster) {
        // A pattern with a two-digit year only (a long date form such as
        // "d. MMMM yy"): the year is read around today.
        const bool zweistellig =
            !dm.contains(QStringLiteral("yyyy")) && dm.contains(QStringLiteral("yy"));
        for (const QString &zm : zeitmuster) {
            for (const QLocale &l : {loc, QLocale::c()}) {
                const QDateTime t = Wandzeit_Lesen(l, s, dm, zm);
                if (!t.isValid())
                    continue;
                if (!zweistellig)
                    return t;
                const QDate d = t.date();
                const int jahr = platform::yearOfTwoDigits(d.year() % 100, heute);
                return Wandzeit(QDate(jahr, d.month(), d.day()), t.time());
            }
        }
    }
    return QDateTime();
}

bool Lies_Datumsfeld(const QString &text, const QString &feld, QDate *datum) {
    const QDate d = Lies_Datum(text).date();
    if (d.isValid()) {
        *datum = d;
        return true;
    }
    // The form as the user knows it: "TT.MM.JJJJ".
    QString form = MitVierstelligemJahr(Programm.sDateFormat);
    form.replace(QLatin1Char('d'), QLatin1Char('T')).replace(QLatin1Char('y'), QLatin1Char('J'));
    platform::ui().msgBox(QStringLiteral("Im Feld „%1“ steht kein gültiges Datum: „%2“.\r\n\r\n"
                                         "Bitte geben Sie das Datum als %3 ein.")
                              .arg(feld, text.trimmed(), form),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Corvane"));
    return false;
}

// ---------------------------------------------------------------------------

SensorVonMP Get_SensorVonMP(qint32 mpId, bool *ok) {
    QSqlQuery q =
        abfrage(QStringLiteral("SELECT MP_DFU.VL_ID, Sensoren.Serial, Sensoren.Telefon "
                               "FROM MP_DFU INNER JOIN Sensoren ON Sensoren.ID = MP_DFU.VL_ID "
                               "WHERE MP_DFU.MP_ID = ?"),
                {mpId}, ok);
    SensorVonMP r;
    if (!zeile(q, ok))
        return r;
    r.sensorId = q.value(0).toInt();
    r.serial = q.value(1).toInt();
    r.telefon = text(q.value(2));
    return r;
}

namespace {

// The point, object and area that channel A (`kanalB` false) or channel B of
// sensor `sensorId` feeds; none when there is none.
std::optional<Kanalpunkt> kanalpunkt(qint32 sensorId, bool kanalB, bool *ok) {
    const QString sql =
        QStringLiteral(
            "SELECT MP_DFU.VL_ID, MP_DFU.MP_ID, Messpunkte.Nummer, Messpunkte.SO_ID, "
            "Messpunkte.Ort, "
            "Schutzobjekte.Name, Schutzobjekte.E_ID, Eigentuemer.Name, Eigentuemer.ID "
            "FROM Eigentuemer INNER JOIN Schutzobjekte ON Eigentuemer.ID = Schutzobjekte.E_ID "
            "LEFT JOIN Messpunkte ON Schutzobjekte.ID = Messpunkte.SO_ID "
            "LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID "
            "WHERE MP_DFU.VL_ID = ? AND MP_DFU.DX_B %1")
            .arg(kanalB ? QStringLiteral("<> 0") : QStringLiteral("= 0"));
    QSqlQuery q = abfrage(sql, {sensorId}, ok);
    if (!zeile(q, ok))
        return std::nullopt;
    Kanalpunkt p;
    p.mpId = q.value(1).toInt();
    p.nummer = text(q.value(2));
    p.soId = q.value(3).toInt();
    p.ort = Bereinige_Ort(text(q.value(4)));
    p.objektName = text(q.value(5));
    p.eId = q.value(6).toInt();
    p.bereichName = text(q.value(7));
    return p;
}

}  // namespace

SensorKanaele Get_MPVonSensor(qint32 sensorId, qint32 serial, bool *ok) {
    SensorKanaele r;
    const std::optional<Kanalpunkt> a = kanalpunkt(sensorId, false, ok);
    if (!a)
        return r;
    r.a = *a;
    if (sensorKanalFlags().bSensorDualix(serial)) {
        if (std::optional<Kanalpunkt> b = Get_MPVonSensorKanalB(sensorId, ok))
            r.b = *b;
    }
    return r;
}

std::optional<Kanalpunkt> Get_MPVonSensorKanalB(qint32 sensorId, bool *ok) {
    return kanalpunkt(sensorId, true, ok);
}

std::optional<MesspunktDaten> Get_Messpunkt(qint32 mpId, bool *ok) {
    QSqlQuery q = abfrage(
        QStringLiteral("SELECT ID, Ort, Nummer, Meter, Typ, RRohr FROM Messpunkte WHERE ID = ?"),
        {mpId}, ok);
    if (!zeile(q, ok))
        return std::nullopt;
    MesspunktDaten m;
    m.ort = Bereinige_Ort(text(q.value(1)));
    m.nummer = text(q.value(2));
    m.typ = text(q.value(4)).trimmed();
    m.rrohr = zahlText(q.value(5));
    m.meter = zahlText(q.value(3));
    return m;
}

qint16 Get_IsCorrosionmeter(qint32 mpId, bool *ok) {
    if (ok)
        *ok = true;
    if (!DbSpalten.bDBHat_bIsCorrosionmeter)
        return 0;
    QSqlQuery q =
        abfrage(QStringLiteral("SELECT bIsCorrosionmeter FROM MP_DFU WHERE MP_ID = ?"), {mpId}, ok);
    return zeile(q, ok) && q.value(0).toInt() != 0 ? qint16(-1) : qint16(0);
}

// ---------------------------------------------------------------------------

qint32 Get_EigentuemerID(const QString &name, bool *ok) {
    return einzigeId(QStringLiteral("SELECT ID FROM Eigentuemer WHERE Name = ? COLLATE FOLD"),
                     {name}, ok);
}

std::optional<EigentuemerDaten> Get_Eigentuemer(qint32 eId, bool *ok) {
    QSqlQuery q =
        abfrage(QStringLiteral("SELECT Name, Kommentar FROM Eigentuemer WHERE ID = ?"), {eId}, ok);
    if (q.next())
        return EigentuemerDaten{text(q.value(0)), text(q.value(1))};
    // A row that could not be read is no missing area.
    if (q.isActive() && !SqlZuEnde(q) && ok)
        *ok = false;
    return std::nullopt;
}

QString Get_EigentuemerName(qint32 eId, bool *ok) {
    QSqlQuery q = abfrage(QStringLiteral("SELECT Name FROM Eigentuemer WHERE ID = ?"), {eId}, ok);
    return q.next() ? text(q.value(0)) : QString();
}

qint32 Get_SchutzobjektID(qint32 eId, const QString &name, bool *ok) {
    return einzigeId(
        QStringLiteral("SELECT ID FROM Schutzobjekte WHERE Name = ? COLLATE FOLD AND E_ID = ?"),
        {name, eId}, ok);
}

qint32 Get_SchutzobjektVonDatei(const QString &datei, QString *geschnitten, bool *ok) {
    QString name = datei;
    const int punkt = name.indexOf(QLatin1Char('.'));
    if (punkt >= 0)
        name.truncate(punkt);
    if (geschnitten)
        *geschnitten = name;
    bool gelaufen = true;

    QSqlQuery q =
        abfrage(QStringLiteral("SELECT ID FROM Schutzobjekte WHERE KartexFile = ? COLLATE FOLD"),
                {name}, &gelaufen);
    if (ok)
        *ok = gelaufen;
    if (!gelaufen)
        return 0;
    const std::vector<qint32> r = ids(q, 2);
    if (r.empty()) {
        Zeige_Meldung(meldung::KartexDateiOhneObjekt, name);
        return 0;
    }
    if (r.size() > 1) {
        Zeige_Meldung(meldung::KartexDateiMehrdeutig, name);
        return 0;
    }
    return r.front();
}

std::optional<SchutzobjektDaten> Get_Schutzobjekt(qint32 soId, qint32 messreiheId, bool *ok) {
    QSqlQuery q = abfrage(
        QStringLiteral(
            "SELECT Name, Kommentar, KartexFile, Skrit, SortCrit FROM Schutzobjekte WHERE ID = ?"),
        {soId}, ok);
    if (!zeile(q, ok))
        return std::nullopt;
    SchutzobjektDaten o;
    o.name = text(q.value(0));
    o.kommentar = text(q.value(1));
    o.kartexFile = text(q.value(2)).trimmed();
    o.skrit = zahlText(q.value(3));
    // An object without an order gets 0 (SortIndex, then Meter, then Nummer).
    o.sortCrit = q.value(4).isNull() ? qint16(0) : vb::CInt(q.value(4).toDouble());

    if (messreiheId == 0)
        return o;
    QSqlQuery r =
        abfrage(QStringLiteral("SELECT Titel, Datum, QMInfo FROM Messreihen WHERE ID = ?"),
                {messreiheId}, ok);
    if (zeile(r, ok))
        o.reihe = MessreiheDaten{text(r.value(0)), reiheDatum(r.value(1)), text(r.value(2))};
    return o;
}

QString Get_MessreiheDatum(qint32 id, bool *ok) {
    QSqlQuery r = abfrage(QStringLiteral("SELECT Datum FROM Messreihen WHERE ID = ?"), {id}, ok);
    return r.next() ? reiheDatum(r.value(0)) : QString();
}

// ---------------------------------------------------------------------------

bool Update_Messreihe(qint32 id, const QString &datum, const QString &titel) {
    bool ok = true;
    QSqlQuery q = abfrage(QStringLiteral("SELECT ID FROM Messreihen WHERE ID = ?"), {id}, &ok);
    if (!q.next())
        return ok;
    const QDateTime t = Lies_Datum(datum);
    if (t.isValid())
        abfrage(QStringLiteral("UPDATE Messreihen SET Titel = ?, Datum = ? WHERE ID = ?"),
                {titel, t.toString(kDbZeit), id}, &ok);
    else
        abfrage(QStringLiteral("UPDATE Messreihen SET Titel = ? WHERE ID = ?"), {titel, id}, &ok);
    return ok;
}

namespace {

// The entries of the series list of object `soId`: text and series ID.
std::vector<std::pair<QString, qint32>> messreihenEintraege(qint32 soId, bool *ok) {
    std::vector<std::pair<QString, qint32>> r;
    // The series of the object's points through the index of the values
    // that belong to a series: the remote values are not read.
    QSqlQuery q = abfrage(
        QStringLiteral("SELECT Messreihen.ID, Messreihen.Titel, Messreihen.Datum "
                       "FROM Messreihen WHERE Messreihen.ID IN (SELECT MP_MW.MessreiheID "
                       "FROM Messpunkte JOIN MP_MW ON MP_MW.MP_ID = Messpunkte.ID "
                       "WHERE Messpunkte.SO_ID = ? AND MP_MW.MessreiheID IS NOT NULL) "
                       "ORDER BY Messreihen.Datum DESC, Messreihen.ID"),
        {soId}, ok);
    const QLocale loc;
    while (q.next()) {
        const QDateTime datum = dbZeit(q.value(2));
        const QString datumText =
            datum.isValid() ? loc.toString(datum.date(), MitVierstelligemJahr(Programm.sDateFormat))
                            : text(q.value(2));
        r.emplace_back(datumText + QStringLiteral(", ") + text(q.value(1)), q.value(0).toInt());
    }
    return r;
}

const QString kLetzteMesswerte = QStringLiteral("(letzte Messwerte)");

}  // namespace

std::vector<std::pair<QString, qint32>> Messreihen_Liste(qint32 soId, bool *ok) {
    if (ok)
        *ok = true;
    std::vector<std::pair<QString, qint32>> liste{{kLetzteMesswerte, 0}};
    for (auto &e : messreihenEintraege(soId, ok))
        liste.push_back(std::move(e));
    return liste;
}

// ---------------------------------------------------------------------------

void Fill_MPSensoren(qint32 soId, bool *ok) {
    MPSensorTabelle &tabelle = mpSensorTabelle();
    tabelle.leeren();
    QSqlQuery q =
        abfrage(QStringLiteral("SELECT Messpunkte.ID, MP_DFU.VL_ID "
                               "FROM Messpunkte LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID "
                               "WHERE Messpunkte.SO_ID = ? AND MP_DFU.VL_ID IS NOT NULL"),
                {soId}, ok);
    for (int k = 1; k < kMPSensorZeilen && zeile(q, ok); ++k) {
        tabelle.lMPSensor[k][0] = q.value(0).toInt();
        tabelle.lMPSensor[k][1] = q.value(1).toInt();
    }
}

void Fill_MPSensoren(const QString &soId, bool *ok) {
    bool zahl = false;
    const qint32 id = soId.trimmed().toInt(&zahl);
    if (!zahl) {
        mpSensorTabelle().leeren();
        if (ok)
            *ok = true;
        return;
    }
    Fill_MPSensoren(id, ok);
}
