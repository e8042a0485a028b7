#include "exchange/Bereichsimport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cmath>

#include "exchange/Bereichsleser.h"
#include "exchange/ExchangeLog.h"
#include "exchange/Importlauf.h"
#include "exchange/Messdatei.h"
#include "exchange/Zeilen.h"
#include "platform/KillPoint.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Sensoren.h"

namespace exchange {

namespace {

const QString kFortschritt = QStringLiteral("Bereich/Kunde importieren ...");
const Importart kArt{QStringLiteral("Bereich/Kunde importieren"),
                     QStringLiteral("Die Bereichsdatei"), "area file"};

// The column a field is read from, without its table prefix ("D.Kan1T").
QString spalte(const Feld &f) {
    const QString s = QString::fromLatin1(f.spalte);
    return s.mid(s.indexOf(QLatin1Char('.')) + 1);
}

// The columns of fields `von` to `bis` (exclusive) of `felder`.
QStringList spalten(const Feldliste &felder, size_t von, size_t bis) {
    QStringList s;
    for (size_t i = von; i < bis; ++i)
        s << spalte(felder[i]);
    return s;
}

// A value as it is stored: an empty text is Null, as the writer cannot tell
// them apart.
QVariant gespeichert(const QVariant &v) {
    return v.typeId() == QMetaType::QString && v.toString().isEmpty() ? QVariant() : v;
}

QVariantList gespeichert(const std::vector<QVariant> &werte) {
    QVariantList l;
    for (const QVariant &v : werte)
        l << gespeichert(v);
    return l;
}

// "INSERT INTO `tabelle` (`schluessel`, `spalten`) VALUES (?, ...)".
QString einfuegen(const QString &tabelle, const QString &schluessel, const QStringList &spalten) {
    return QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?%4)")
        .arg(tabelle, schluessel, spalten.join(QStringLiteral(", ")),
             QStringLiteral(", ?").repeated(spalten.size()));
}

// "UPDATE `tabelle` SET `spalten` = ? ... WHERE `wo`".
QString aendern(const QString &tabelle, const QStringList &spalten, const QString &wo) {
    return QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
        .arg(tabelle, spalten.join(QStringLiteral(" = ?, ")), wo);
}

std::optional<double> zahl(const QVariant &v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// The reader's state, one per run.
struct BereichImportKontext {
    qint32 lZielBereich = 0;
    QString sDateiPfad;
    int iDateiVersion = 0;            // 0 until a "[Version]" record; then 10, 11 or 12
    qint32 lObjektID = 0;             // 0: the object's records are skipped
    qint32 lPunktID = 0;              // 0: the point's records are skipped
    qint32 lPunktSensorID = 0;        // the sensor linked to the point, 0 = none
    qint32 lPunktSerial = 0;          // that sensor's serial
    bool bPunkteAutomatisch = false;  // missing points of the object are made without asking
};

// What is left out and named in the closing note.
struct Auslassungen {
    int fremderSensor = 0;   // records written for another sensor than the point's
    int unlesbar = 0;        // data lines that did not read
    QStringList mehrdeutig;  // object names the area holds more than once
};

class Bereichslauf {
public:
    Bereichslauf(qint32 bereich, const QString &pfad) {
        k.lZielBereich = bereich;
        k.sDateiPfad = pfad;
    }

    // Abbruch when the user or the file's head stopped the run: nothing of
    // it is kept.
    Schritt lesen(Bereichsleser &leser, Fortschritt &fortschritt);
    QString fehler() const { return m_fehler; }
    const Auslassungen &auslassungen() const { return m_aus; }

private:
    Schritt satz(const Bereichssatz &s);
    Schritt kopf(const Bereichssatz &s);
    Schritt bereich(const QString &name);
    Schritt objekt(const std::optional<QString> &zeile);
    Schritt findeObjekt(const Objektsatz &o);
    Schritt vergleicheObjekt(const Objektsatz &o);
    Schritt legeObjektAn(const Objektsatz &o);
    QVariant kartexname(const QString &feld, qint32 ausser);
    Schritt punkt(const std::optional<QString> &zeile);
    Schritt legePunktAn(const Punktsatz &p, const QString &zeile);
    Schritt verknuepfe(const Punktsatz &p);
    Schritt kanal(const QString &zeile);
    Schritt programm(const QString &zeile);
    Schritt grenzen(const QString &zeile);
    Schritt wert(const Bereichssatz &s);
    std::optional<qint32> reihe(const Wertsatz &w, const std::optional<QString> &qmInfo,
                                Schritt *schritt);
    bool eigenerSensor(const QString &serial);
    template <typename Satz>
    std::optional<Satz> fuerDenSensor(std::optional<Satz> (*leser)(const QString &, QString *),
                                      const QString &zeile);
    Schritt ersetze(const QString &tabelle, const QString &schluessel, qint32 id,
                    const QStringList &spalten, const std::vector<QVariant> &werte);
    void unlesbar(const QString &zeile, const QString &grund);
    Schritt sql(QSqlQuery &q, const QString &text, const QVariantList &werte);

    BereichImportKontext k;
    QHash<qint64, qint32> m_reihen;  // the file's series ID -> the new series
    Auslassungen m_aus;
    QString m_fehler;
    Einfuegung m_wertNeu{
        QStringLiteral("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, Messtyp, %1, Kommentar, QM) "
                       "VALUES (?, ?, ?, ?%2, ?, ?)")
            .arg(spalten(Wertfelder(), 1, 13).join(QStringLiteral(", ")),
                 QStringLiteral(", ?").repeated(12))};
};

Schritt Bereichslauf::lesen(Bereichsleser &leser, Fortschritt &fortschritt) {
    Bereichssatz s;
    while (leser.naechster(&s)) {
        const Schritt schritt = satz(s);
        if (schritt != Schritt::Weiter)
            return schritt;
        platform::killPoint(platform::kill::kImportLine);
        fortschritt.weiter(leser.gelesen());
    }
    if (!leser.fehler().isEmpty()) {
        m_fehler = leser.fehler();
        return Schritt::Fehler;
    }
    return Schritt::Weiter;
}

Schritt Bereichslauf::satz(const Bereichssatz &s) {
    switch (s.art) {
    case Satzart::Typ:
    case Satzart::Version:
    case Satzart::Bereich: return s.daten ? kopf(s) : Schritt::Weiter;
    case Satzart::Objekt: return k.lZielBereich != 0 ? objekt(s.daten) : Schritt::Weiter;
    case Satzart::Punkt: return k.lObjektID != 0 ? punkt(s.daten) : Schritt::Weiter;
    case Satzart::Kanal:
        return k.lPunktID != 0 && k.lPunktSensorID != 0 && s.daten ? kanal(*s.daten)
                                                                   : Schritt::Weiter;
    case Satzart::Programm:
        return k.lPunktID != 0 && k.lPunktSensorID != 0 && s.daten ? programm(*s.daten)
                                                                   : Schritt::Weiter;
    case Satzart::Grenzen: return k.lPunktID != 0 && s.daten ? grenzen(*s.daten) : Schritt::Weiter;
    case Satzart::Fernwert:
    case Satzart::Reihenwert: return k.lPunktID != 0 && s.daten ? wert(s) : Schritt::Weiter;
    case Satzart::Keine:
    case Satzart::ReihenQm: break;
    }
    return Schritt::Weiter;
}

Schritt Bereichslauf::kopf(const Bereichssatz &s) {
    const QString &zeile = *s.daten;
    if (s.art == Satzart::Bereich)
        return bereich(zeile);
    if (s.art == Satzart::Version) {
        const std::optional<int> v = Lies_Dateiversion(zeile);
        k.iDateiVersion = v.value_or(0);
        if (v)
            return Schritt::Weiter;
    } else if (zeile == kBereichTyp) {
        return Schritt::Weiter;
    }
    Zeige_Meldung(meldung::ImportFormat, QDir::toNativeSeparators(k.sDateiPfad));
    return Schritt::Abbruch;
}

Schritt Bereichslauf::bereich(const QString &name) {
    k.lObjektID = 0;
    k.lPunktID = 0;
    k.lPunktSensorID = 0;
    k.bPunkteAutomatisch = false;
    bool ok = true;
    const qint32 id = Get_EigentuemerID(name, &ok);
    if (!ok) {
        m_fehler = QStringLiteral("Die Bereiche sind nicht lesbar.");
        return Schritt::Fehler;
    }
    if (id == k.lZielBereich)
        return Schritt::Weiter;
    return Zeige_Meldung(meldung::ImportBereichAnders, name) == platform::ID_YES ? Schritt::Weiter
                                                                                 : Schritt::Abbruch;
}

Schritt Bereichslauf::objekt(const std::optional<QString> &zeile) {
    // Until the record is read whole no point attaches to the object before.
    k.lObjektID = 0;
    k.lPunktID = 0;
    k.lPunktSensorID = 0;
    k.bPunkteAutomatisch = false;
    if (!zeile)
        return Schritt::Weiter;
    QString grund;
    const std::optional<Objektsatz> o = Lies_Objektsatz(*zeile, &grund);
    if (!o) {
        unlesbar(*zeile, grund);
        return Schritt::Weiter;
    }
    return findeObjekt(*o);
}

Schritt Bereichslauf::findeObjekt(const Objektsatz &o) {
    QSqlQuery q(dbMain());
    if (sql(q,
            QStringLiteral("SELECT min(ID), count(*) FROM Schutzobjekte "
                           "WHERE Name = ? COLLATE FOLD AND E_ID = ?"),
            {o.name, k.lZielBereich}) != Schritt::Weiter)
        return Schritt::Fehler;
    const int anzahl = q.next() ? q.value(1).toInt() : 0;
    if (anzahl > 0) {
        k.lObjektID = q.value(0).toInt();
        if (anzahl > 1 && !m_aus.mehrdeutig.contains(o.name))
            m_aus.mehrdeutig << o.name;
        return vergleicheObjekt(o);
    }
    switch (Zeige_Meldung(meldung::ImportObjektFehlt, o.name)) {
    case platform::ID_YES: return legeObjektAn(o);
    case platform::ID_NO: return Schritt::Weiter;
    default: return Schritt::Abbruch;
    }
}

Schritt Bereichslauf::vergleicheObjekt(const Objektsatz &o) {
    QSqlQuery q(dbMain());
    if (sql(q,
            QStringLiteral("SELECT Kommentar, KartexFile, Skrit, SortCrit FROM Schutzobjekte "
                           "WHERE ID = ?"),
            {k.lObjektID}) != Schritt::Weiter)
        return Schritt::Fehler;
    if (!q.next())
        return Schritt::Weiter;
    const QVariant kartex = kartexname(o.kartexFile, k.lObjektID);
    const bool gleich =
        q.value(0).toString() == o.kommentar &&
        q.value(1).toString().compare(kartex.toString(), Qt::CaseInsensitive) == 0 &&
        q.value(2).isNull() == o.skrit.isNull() && q.value(2).toDouble() == o.skrit.toDouble() &&
        q.value(3).toInt() == o.sortCrit;
    if (gleich)
        return Schritt::Weiter;
    switch (Zeige_Meldung(meldung::ImportMaskendaten, o.name)) {
    case platform::ID_YES:
        return sql(q,
                   QStringLiteral("UPDATE Schutzobjekte SET Kommentar = ?, KartexFile = ?, "
                                  "Skrit = ?, SortCrit = ? WHERE ID = ?"),
                   {gespeichert(o.kommentar), kartex, o.skrit, o.sortCrit, k.lObjektID});
    case platform::ID_NO: return Schritt::Weiter;
    default: return Schritt::Abbruch;
    }
}

Schritt Bereichslauf::legeObjektAn(const Objektsatz &o) {
    QSqlQuery q(dbMain());
    if (sql(q,
            QStringLiteral("INSERT INTO Schutzobjekte (E_ID, Name, Kommentar, KartexFile, Skrit, "
                           "SortCrit) VALUES (?, ?, ?, ?, ?, ?)"),
            {k.lZielBereich, o.name, gespeichert(o.kommentar), kartexname(o.kartexFile, 0), o.skrit,
             o.sortCrit}) != Schritt::Weiter)
        return Schritt::Fehler;
    k.lObjektID = q.lastInsertId().toInt();
    k.bPunkteAutomatisch = true;
    return Schritt::Weiter;
}

// The handheld file name of the file's field for object `ausser` (0: a new
// one): only letters, digits, "_" and "-", and Null when it is empty or
// another object has it already.
QVariant Bereichslauf::kartexname(const QString &feld, qint32 ausser) {
    const QString name = Kartexname_Text(feld);
    if (name.isEmpty())
        return QVariant();
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT 1 FROM Schutzobjekte WHERE KartexFile = ? "
                                      "COLLATE FOLD AND ID <> ?"),
                       {name, ausser}) ||
        q.next())
        return QVariant();
    return name;
}

Schritt Bereichslauf::punkt(const std::optional<QString> &zeile) {
    k.lPunktID = 0;
    k.lPunktSensorID = 0;
    k.lPunktSerial = 0;
    if (!zeile)
        return Schritt::Weiter;
    QString grund;
    const std::optional<Punktsatz> p = Lies_Punktsatz(*zeile, &grund);
    if (!p) {
        unlesbar(*zeile, grund);
        return Schritt::Weiter;
    }
    // The search holds positions in whole metres: a position with a fraction
    // would never match its own point and ask message 18 at every import.
    const QVariant &meter = p->werte[2];
    bool ok = true;
    k.lPunktID = Suche_Messpunkt(
        p->werte[0].toString(),
        meter.isNull() ? QString() : QString::number(std::nearbyint(meter.toDouble()), 'f', 0),
        k.lObjektID, &ok);
    if (!ok) {
        m_fehler = QStringLiteral("Die Messpunkte des Schutzobjekts sind nicht lesbar.");
        return Schritt::Fehler;
    }
    if (k.lPunktID == 0) {
        const Schritt s = legePunktAn(*p, *zeile);
        if (s != Schritt::Weiter || k.lPunktID == 0)
            return s;
    }
    return verknuepfe(*p);
}

Schritt Bereichslauf::legePunktAn(const Punktsatz &p, const QString &zeile) {
    if (!k.bPunkteAutomatisch) {
        const QString einschub = p.werte[0].toString() + QStringLiteral(", Typ: ") +
                                 p.werte[1].toString() + QStringLiteral(", Meter: ") +
                                 zeile.section(QLatin1Char(';'), 2, 2);
        const int antwort = Zeige_Meldung(meldung::ImportMesspunktFehlt, einschub);
        if (antwort == platform::ID_NO)
            return Schritt::Weiter;
        if (antwort != platform::ID_YES)
            return Schritt::Abbruch;
        k.bPunkteAutomatisch = true;
    }
    const QStringList felder = spalten(Punktfelder(), 0, Punktfelder().size());
    QVariantList werte{k.lObjektID};
    werte << gespeichert(p.werte);
    QSqlQuery q(dbMain());
    if (sql(q, einfuegen(QStringLiteral("Messpunkte"), QStringLiteral("SO_ID"), felder), werte) !=
        Schritt::Weiter)
        return Schritt::Fehler;
    k.lPunktID = q.lastInsertId().toInt();
    MPSuchCache_Hinzufuegen(k.lObjektID, k.lPunktID, p.werte[0].toString(), p.werte[2].toDouble());
    return Schritt::Weiter;
}

// The point's sensor; a point without one is linked to the sensor the file
// names when that sensor's channel (add-on A or B, half N or X) serves no
// point yet.
Schritt Bereichslauf::verknuepfe(const Punktsatz &p) {
    bool ok = true;
    SensorVonMP sensor = Get_SensorVonMP(k.lPunktID, &ok);
    if (ok && sensor.sensorId == 0 && !p.serial.isEmpty()) {
        const qint32 serial = p.serial.toInt();
        const qint32 id = Get_SensorID(serial, p.telefon, &ok);
        QString bedingung;
        if (!p.kanal.isNull())
            bedingung += p.kanal == u'B' ? QStringLiteral(" AND coalesce(DX_B, 0) <> 0")
                                         : QStringLiteral(" AND coalesce(DX_B, 0) = 0");
        if (!p.haelfte.isNull())
            bedingung += p.haelfte == u'X' ? QStringLiteral(" AND coalesce(VD_X, 0) <> 0")
                                           : QStringLiteral(" AND coalesce(VD_X, 0) = 0");
        if (!ok || id == 0) {
            m_fehler = QStringLiteral("Der Sensor %1 ist nicht lesbar und kann nicht angelegt "
                                      "werden.")
                           .arg(serial);
            return Schritt::Fehler;
        }
        QSqlQuery q(dbMain());
        if (sql(q, QStringLiteral("SELECT 1 FROM MP_DFU WHERE VL_ID = ?") + bedingung, {id}) !=
            Schritt::Weiter)
            return Schritt::Fehler;
        if (!q.next()) {
            if (sql(q,
                    QStringLiteral("INSERT INTO MP_DFU (MP_ID, VL_ID, DX_B, VD_X) "
                                   "VALUES (?, ?, ?, ?)"),
                    {k.lPunktID, id, p.kanal == u'B' ? -1 : 0, p.haelfte == u'X' ? -1 : 0}) !=
                Schritt::Weiter)
                return Schritt::Fehler;
            sensor.sensorId = id;
            sensor.serial = serial;
        }
    }
    if (!ok) {
        if (m_fehler.isEmpty())
            m_fehler = QStringLiteral("Der Sensor des Messpunkts %1 ist nicht lesbar.")
                           .arg(p.werte[0].toString());
        return Schritt::Fehler;
    }
    k.lPunktSensorID = sensor.sensorId;
    k.lPunktSerial = sensor.serial;
    return Schritt::Weiter;
}

// Whether a record with `serial` in its field 1 was written for the point's
// sensor (no serial for a point without one).
bool Bereichslauf::eigenerSensor(const QString &serial) {
    const std::optional<double> s = Lies_Zahl(serial);
    const bool gleich = k.lPunktSensorID == 0 ? !s : s && *s == double(k.lPunktSerial);
    if (!gleich)
        ++m_aus.fremderSensor;
    return gleich;
}

// The record `leser` reads from `zeile` when it reads whole and was written
// for the point's sensor; what is left out is counted.
template <typename Satz>
std::optional<Satz> Bereichslauf::fuerDenSensor(std::optional<Satz> (*leser)(const QString &,
                                                                             QString *),
                                                const QString &zeile) {
    QString grund;
    std::optional<Satz> s = leser(zeile, &grund);
    if (!s)
        unlesbar(zeile, grund);
    else if (!eigenerSensor(s->serial))
        s.reset();
    return s;
}

// Replaces the row of `tabelle` whose `schluessel` is `id` by one with
// `werte` in `spalten`.
Schritt Bereichslauf::ersetze(const QString &tabelle, const QString &schluessel, qint32 id,
                              const QStringList &spalten, const std::vector<QVariant> &werte) {
    QVariantList zeile{id};
    zeile << gespeichert(werte);
    QSqlQuery q(dbMain());
    if (sql(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tabelle, schluessel), {id}) !=
        Schritt::Weiter)
        return Schritt::Fehler;
    return sql(q, einfuegen(tabelle, schluessel, spalten), zeile);
}

Schritt Bereichslauf::kanal(const QString &zeile) {
    const std::optional<Kanalsatz> s = fuerDenSensor(&Lies_Kanalsatz, zeile);
    if (!s)
        return Schritt::Weiter;
    QVariantList werte = gespeichert(s->werte);
    werte << k.lPunktID << k.lPunktSensorID;
    QSqlQuery q(dbMain());
    return sql(q,
               aendern(QStringLiteral("MP_DFU"), spalten(Kanalfelder(), 1, Kanalfelder().size()),
                       QStringLiteral("MP_ID = ? AND VL_ID = ?")),
               werte);
}

Schritt Bereichslauf::programm(const QString &zeile) {
    const std::optional<Programmsatz> s = fuerDenSensor(&Lies_Programmsatz, zeile);
    if (!s)
        return Schritt::Weiter;
    const Feldliste &felder = Programmfelder();
    if (ersetze(QStringLiteral("VL_PGM"), QStringLiteral("VL_ID"), k.lPunktSensorID,
                spalten(felder, 1, kErstesSensorfeld - 1), s->programm) != Schritt::Weiter)
        return Schritt::Fehler;
    QVariantList werte = gespeichert(s->sensor);
    werte << k.lPunktSensorID;
    QSqlQuery q(dbMain());
    return sql(q,
               aendern(QStringLiteral("Sensoren"),
                       spalten(felder, kErstesSensorfeld - 1, felder.size()),
                       QStringLiteral("ID = ?")),
               werte);
}

Schritt Bereichslauf::grenzen(const QString &zeile) {
    const std::optional<Grenzsatz> s = fuerDenSensor(&Lies_Grenzsatz, zeile);
    if (!s)
        return Schritt::Weiter;
    return ersetze(QStringLiteral("MP_GRENZ"), QStringLiteral("MP_ID"), k.lPunktID,
                   spalten(Grenzfelder(), 1, Grenzfelder().size()), s->werte);
}

Schritt Bereichslauf::wert(const Bereichssatz &s) {
    QString grund;
    const std::optional<Wertsatz> w = Lies_Wertsatz(*s.daten, k.iDateiVersion, &grund);
    if (!w) {
        unlesbar(*s.daten, grund);
        return Schritt::Weiter;
    }
    const bool reihenwert = s.art == Satzart::Reihenwert;
    Schritt schritt = Schritt::Weiter;
    const std::optional<qint32> reiheId = reihenwert ? reihe(*w, s.qmInfo, &schritt) : std::nullopt;
    if (schritt != Schritt::Weiter)
        return schritt;
    m_wertNeu << qint64(k.lPunktID) << std::optional<int>(reiheId) << w->datum
              << qint64(reihenwert ? 1 : 2);
    for (const QVariant &v : w->werte)
        m_wertNeu << zahl(v);
    m_wertNeu << w->kommentar << w->qm;
    return m_wertNeu.ausfuehren(&m_fehler) != 0 ? Schritt::Weiter : Schritt::Fehler;
}

// The new series of the value's file series: made when the file's ID is met
// first. Nothing for a value without series.
std::optional<qint32> Bereichslauf::reihe(const Wertsatz &w, const std::optional<QString> &qmInfo,
                                          Schritt *schritt) {
    if (!w.reihe)
        return std::nullopt;
    const auto it = m_reihen.constFind(*w.reihe);
    if (it != m_reihen.constEnd())
        return *it;
    QSqlQuery q(dbMain());
    *schritt =
        sql(q, QStringLiteral("INSERT INTO Messreihen (Titel, Datum, QMInfo) VALUES (?, ?, ?)"),
            {gespeichert(w.reihenTitel), w.reihenDatum, gespeichert(qmInfo.value_or(QString()))});
    const qint32 id = q.lastInsertId().toInt();
    m_reihen.insert(*w.reihe, id);
    return id;
}

void Bereichslauf::unlesbar(const QString &zeile, const QString &grund) {
    ++m_aus.unlesbar;
    qCWarning(lcExchange) << "area file" << k.sDateiPfad << "line left out:" << grund << zeile;
}

Schritt Bereichslauf::sql(QSqlQuery &q, const QString &text, const QVariantList &werte) {
    return Sql_Schritt(q, text, werte, &m_fehler);
}

// The closing note on what was left out; nothing when nothing was.
void meldeAuslassungen(const Auslassungen &a, const QString &pfad) {
    QStringList teile;
    if (a.fremderSensor > 0)
        teile << QStringLiteral("%1 Datensätze (Kanaldaten, Programmierung, Grenzwerte) gehören "
                                "zu einem anderen Sensor als dem des Messpunkts und wurden "
                                "nicht übernommen.")
                     .arg(a.fremderSensor);
    if (a.unlesbar > 0)
        teile << QStringLiteral("%1 Datensätze sind nicht lesbar und wurden übersprungen.")
                     .arg(a.unlesbar);
    if (!a.mehrdeutig.isEmpty())
        teile << QStringLiteral("Diese Schutzobjekte gibt es im Bereich mehrfach; die Daten "
                                "wurden dem ältesten zugeordnet:\r\n") +
                     a.mehrdeutig.join(QStringLiteral("\r\n"));
    if (teile.isEmpty())
        return;
    platform::ui().msgBox(QDir::toNativeSeparators(pfad) + QStringLiteral("\r\n\r\n") +
                              teile.join(QStringLiteral("\r\n\r\n")),
                          platform::MB_OK | platform::MB_ICONINFORMATION, kArt.titel);
}

}  // namespace

void Import_Bereichsdatei(qint32 bereichId, const QString &pfad) {
    const Importrahmen rahmen;
    QFile datei(pfad);
    if (!Oeffne_Importdatei(datei, kArt.titel))
        return;
    Fortschritt fortschritt(datei.size(), kFortschritt);
    platform::progress().show();
    platform::pumpEvents();
    mpSuchCache().leeren();
    Auslassungen aus;
    const bool gespeichert = Importiere_in_Transaktion(pfad, kArt, [&](QString *fehler) {
        Bereichslauf lauf(bereichId, pfad);
        Bereichsleser leser(&datei);
        const Schritt s = lauf.lesen(leser, fortschritt);
        *fehler = lauf.fehler();
        aus = lauf.auslassungen();
        return s;
    });
    // Programming rows may have set the add-on flags (or a rollback took them back).
    Lade_SensorKanalFlags();
    platform::progress().hide();
    if (gespeichert)
        meldeAuslassungen(aus, pfad);
}

}  // namespace exchange
