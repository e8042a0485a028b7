/*
 * Finds a sensor's row in table Sensoren by its serial, creates or updates it when needed, and
 * keeps two flag caches in step with the columns DX and VD. Get_SensorEintrag searches, inserts
 * and searches again when there is no row, then replaces the phone if it reads as another number.
 * The caches are one object shared through sensorKanalFlags(). A load clears and refills them and
 * has to come first, since Update_SensorDualix asks them before the database and an unfilled cache
 * answers "not flagged".
 */
#include "sitedb/Sensoren.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "platform/Clock.h"
#include "platform/TextLog.h"
#include "platform/Vb.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Utils.h"

void SensorFlagCache::set(qint32 serial, bool flag) {
    if (serial >= 0 && serial < kBits) {
        // The upper part of the serial picks the 64-bit word, its low six bits the bit: serial 130
        // is word 2 (130 >> 6), bit 2 (130 & 63). operator() splits the serial the same way, so
        // both must change together.
        const quint64 bit = quint64(1) << (serial & 63);
        quint64 &wort = m_bits[size_t(serial) >> 6];
        wort = flag ? (wort | bit) : (wort & ~bit);
    } else if (flag) {
        // Only set flags are kept here; a missing entry already reads as false, so clearing just
        // erases.
        m_weitere.insert(serial);
    } else {
        m_weitere.erase(serial);
    }
}

void SensorFlagCache::leeren() {
    std::fill(m_bits.begin(), m_bits.end(), quint64(0));
    m_weitere.clear();
}

SensorKanalFlags &sensorKanalFlags() {
    static SensorKanalFlags flags;
    return flags;
}

namespace {

void setzeOk(bool *ok, bool wert) {
    if (ok)
        *ok = wert;
}

struct SensorZeile {
    bool gefunden = false;
    qint32 id = 0;
    QString telefon;
};

// The first Sensoren row with `serial`. `fehler` is set when the query failed.
SensorZeile suche(qint32 serial, bool &fehler) {
    SensorZeile z;
    GemerkteAnweisung q(
        dbMain(), QStringLiteral("SELECT ID, Serial, Telefon FROM Sensoren WHERE Serial = ?"));
    const bool ok = q.laufe({serial}, [&z](sqlite3_stmt *s) {
        z.gefunden = true;
        z.id = sqlite3_column_int(s, 0);
        z.telefon = SqlSpaltenText(s, 2);
        if (z.telefon.isNull())
            z.telefon = QStringLiteral("");
        return false;
    });
    if (!ok)
        fehler = true;
    return z;
}

// A text as one log line: line breaks and other control characters become blanks.
QString einzeilig(const QString &s) {
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return r;
}

// Appends the change of a sensor's phone to the message log in the program
// folder. A log that cannot be written does not undo the change; the log
// writer reports it.
void protokolliereTelefonwechsel(qint32 serial, const QString &alt, const QString &neu) {
    if (Programm.sAppPath.isEmpty())
        return;
    // The file name is appended to sAppPath without a separator, so the path has to end in one for
    // the log to lie in that folder.
    platform::appendLogLine(Programm.sAppPath + QStringLiteral("GSM_Msg.Log"),
                            platform::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                                QStringLiteral(" Sensor ") + QString::number(serial) +
                                QStringLiteral(": Telefon geändert von \"") + einzeilig(alt) +
                                QStringLiteral("\" auf \"") + einzeilig(neu) +
                                QStringLiteral("\""));
}

}  // namespace

SensorEintrag Get_SensorEintrag(qint32 serial, const QString &telefon, bool *ok) {
    setzeOk(ok, true);
    bool fehler = false;
    SensorZeile z = suche(serial, fehler);
    if (fehler) {
        setzeOk(ok, false);
        return {};
    }

    if (!z.gefunden) {
        QSqlQuery ins(dbMain());
        if (!SqlAusfuehren(ins,
                           QStringLiteral("INSERT INTO Sensoren (Serial, Telefon) VALUES (?, ?)"),
                           {serial, telefon.isNull() ? QStringLiteral("") : telefon}))
            setzeOk(ok, false);
        // The second search fetches the new row's ID. It runs after a failed insert too: a row
        // found then is still returned, with `ok` false.
        z = suche(serial, fehler);
        if (fehler)
            setzeOk(ok, false);
        if (!z.gefunden)
            return {};
        MainFlags.bSensorbaumNeu = true;
    }

    const SensorEintrag gespeichert{z.id, z.telefon};
    if (telefon.isEmpty())
        return gespeichert;
    // Compared as numbers, so another spelling of the same number leaves the stored text alone and
    // writes no log line. A row just inserted already holds `telefon` and ends here as well.
    if (vb::Val(telefon) == vb::Val(z.telefon))
        return gespeichert;

    // Updated by row ID, so only the row found above changes. The log line follows only a
    // successful update; on failure the caller gets the old phone.
    QSqlQuery upd(dbMain());
    if (!SqlAusfuehren(upd, QStringLiteral("UPDATE Sensoren SET Telefon = ? WHERE ID = ?"),
                       {telefon, z.id})) {
        setzeOk(ok, false);
        return gespeichert;
    }
    protokolliereTelefonwechsel(serial, z.telefon, telefon);
    return {z.id, telefon};
}

qint32 Get_SensorID(qint32 serial, const QString &telefon, bool *ok) {
    return Get_SensorEintrag(serial, telefon, ok).id;
}

QString Get_SensorSoftware(qint32 serial, bool *ok) {
    GemerkteAnweisung q(dbMain(), QStringLiteral("SELECT Software FROM Sensoren WHERE Serial = ?"));
    const bool gut = q.ausfuehren({serial});
    setzeOk(ok, gut);
    if (!gut || !q->next())
        return QString();
    return NullToStr(q->value(0)).toString();
}

QString Sensor_Text(const QString &serial) {
    if (serial.size() >= 5)
        return serial;
    return QLatin1Char(' ') + serial.rightJustified(4, QLatin1Char('0'));
}

QStringList SensorSerials() {
    QStringList serials;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Serial FROM Sensoren ORDER BY Serial")))
        return serials;
    while (q.next())
        serials << vb::Format(q.value(0).toDouble(), QStringLiteral("0000"));
    return serials;
}

bool Lade_SensorKanalFlags() {
    return Lies_SensorKanalFlags(dbMain(), sensorKanalFlags());
}

bool Lies_SensorKanalFlags(QSqlDatabase db, SensorKanalFlags &flags) {
    flags.leeren();
    QSqlQuery q(db);
    if (!SqlAusfuehren(
            q, QStringLiteral("SELECT Serial, DX, VD FROM Sensoren WHERE DX <> 0 OR VD <> 0")))
        return false;
    while (q.next()) {
        bool zahl = false;
        const qint64 serial = q.value(0).toLongLong(&zahl);
        // The casts below would fold a larger value onto a foreign serial: 4294967303 would flag
        // sensor 7. Values that are not numbers are skipped too.
        if (!zahl || serial < std::numeric_limits<qint32>::min() ||
            serial > std::numeric_limits<qint32>::max())
            continue;  // no sensor of the program has it
        if (q.value(1).toInt() != 0)
            flags.bSensorDualix.set(qint32(serial), true);
        else if (q.value(2).toInt() != 0)
            flags.bSensorVD.set(qint32(serial), true);
    }
    return SqlZuEnde(q);
}

bool Update_SensorDualix(qint32 serial, bool dualix, bool *ok) {
    setzeOk(ok, true);
    SensorKanalFlags &flags = sensorKanalFlags();
    // The cache alone decides here: an unknown serial with `dualix` false therefore returns true
    // as well, without a query.
    if (flags.bSensorDualix(serial) == dualix)
        return true;

    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT ID, DX, VD FROM Sensoren WHERE Serial = ?"),
                       {serial})) {
        setzeOk(ok, false);
        return false;
    }
    if (!q.next())
        return false;
    const qint32 id = q.value(0).toInt();
    const bool dxGespeichert = q.value(1).toInt() != 0;
    const bool vdGespeichert = q.value(2).toInt() != 0;

    if (dxGespeichert != dualix) {
        QSqlQuery upd(dbMain());
        // Setting DX clears VD, clearing DX leaves VD as it is. A failed update returns before the
        // caches are touched; the result is still true because the sensor exists, and `ok` carries
        // the failure.
        if (!SqlAusfuehren(upd,
                           dualix
                               ? QStringLiteral("UPDATE Sensoren SET DX = -1, VD = 0 WHERE ID = ?")
                               : QStringLiteral("UPDATE Sensoren SET DX = 0 WHERE ID = ?"),
                           {id})) {
            setzeOk(ok, false);
            return true;
        }
    }
    // Both caches now hold what the table holds, also when only the cache
    // was behind it: with the add-on set the doubled flag is cleared, without
    // it the sensor counts as doubled when its row says so.
    flags.bSensorDualix.set(serial, dualix);
    // Example: a row with DX -1 and VD -1 is cached as add-on only; taking the add-on away stores
    // DX 0, and the untouched VD makes the sensor count as doubled from here on.
    flags.bSensorVD.set(serial, dualix ? false : vdGespeichert);
    return true;
}
