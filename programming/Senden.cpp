/*
 * Stores a composed programming and puts its messages into the modem's send queue so that both
 * happen or neither does. Sende drives this: it writes the row inside a transaction, queues the
 * messages, commits, and then updates the per-serial flags. The queue is outside the transaction,
 * so its fill level is noted beforehand and the added slots are removed again on failure. With
 * aufzeichnen unset, Sende only queues and leaves the database alone.
 */
#include "programming/Senden.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariantList>

#include "gsm/SmsQueue.h"
#include "programming/Log.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Tageszeit.h"

namespace programmierung {

namespace {

// True is stored as -1, the same form the UPDATE on Sensoren.DX writes.
QVariant flag(bool b) {
    return b ? -1 : 0;
}

QVariant keinText() {
    return QVariant(QMetaType::fromType<QString>());
}

// A time "HH:mm" in its stored form; empty (or no time) is Null.
QVariant zeit(const QString &t) {
    const QTime z = QTime::fromString(t, QStringLiteral("HH:mm"));
    return z.isValid() ? QVariant(Tageszeit_Speicherform(z)) : keinText();
}

// A number column: an empty number is an empty text, as the table holds it
// for every number a programming leaves empty.
QVariant nummer(const QString &n) {
    // An empty QString passes through as empty text, but a null one would be bound as a database
    // Null, so it is replaced here.
    return n.isNull() ? QVariant(QStringLiteral("")) : QVariant(n);
}

struct Spalten {
    QStringList namen;
    QVariantList werte;
    void setze(const QString &spalte, const QVariant &wert) {
        namen << spalte;
        werte << wert;
    }
};

// Names and values grow in step, so the INSERT can be built from both lists by position. Numbered
// columns count from 1 while the arrays count from 0: z.MZeit[0] goes to MZeit1.
Spalten zeilenSpalten(qint32 sensorId, const PgmZeile &z, const QDate &heute) {
    Spalten s;
    const auto n = [](const char *name, int i) { return QLatin1String(name) + QString::number(i); };
    s.setze("VL_ID", sensorId);
    s.setze("PgmDatum", heute.toString(QStringLiteral("yyyy-MM-dd")) +
                            (z.holeDaten ? QStringLiteral(" 01:01:00") : QStringLiteral(" 00:00:00")));
    s.setze("MR1", z.MR1);
    s.setze("MR2", z.MR2);
    s.setze("MZeiten", z.MZeiten);
    s.setze("MMittel", z.MMittel);
    for (int i = 0; i < 4; ++i)
        s.setze(n("MZeit", i + 1), zeit(z.MZeit[size_t(i)]));
    s.setze("FDiagnose", z.FDiagnose);
    s.setze("FbWorkDay", flag(z.FbWorkDay));
    s.setze("FZeiten", z.FZeiten);
    for (int i = 0; i < 5; ++i)
        s.setze(n("FZeit", i + 1), zeit(z.FZeit[size_t(i)]));
    s.setze("TaktMode", z.TaktMode);
    s.setze("TaktEin", z.TaktEin);
    s.setze("TaktAus", z.TaktAus);
    s.setze("GSM_Service", nummer(z.GSM_Service));
    for (int i = 0; i < 3; ++i)
        s.setze(n("GSM_Ziel", i + 1), nummer(z.GSM_Ziel[size_t(i)]));
    s.setze("GSM_bSenden2", flag(z.GSM_bSenden2));
    s.setze("GSM_bSenden3", flag(z.GSM_bSenden3));
    s.setze("GSM_bAllOffice", flag(z.GSM_bAllOffice));
    for (int i = 0; i < 5; ++i)
        s.setze(n("GSM_Mobil", i + 1), nummer(z.GSM_Mobil[size_t(i)]));
    s.setze("GSM_bAllMobil", flag(z.GSM_bAllMobil));
    s.setze("RegMode", z.RegMode);
    s.setze("RegKanal", z.RegKanal);
    s.setze("RegRate", z.RegRate);
    s.setze("RegDiff", z.RegDiff);
    s.setze("RegStart", z.RegStart);
    s.setze("RegEnd", z.RegEnd);
    s.setze("DX_bIsDefB", flag(z.DX_bIsDefB));
    s.setze("TaktDiff", z.TaktDiff);
    // These columns are optional in the database, and naming a missing one would make the whole
    // INSERT fail.
    if (DbSpalten.bDBHat_bIsNA)
        s.setze("bIsNA", flag(z.bIsNA));
    if (DbSpalten.bDBHat_bIsSMSSpare)
        s.setze("bIsSMSSpare", flag(z.bIsSMSSpare));
    return s;
}

// Slots count from 1, so ab = 2 and bis = 5 removes 5, 4 and 3 and keeps the two that were there
// before. Going from the back, a removal cannot shift a slot still to be removed.
void nimmZurueck(int ab, int bis) {
    for (int slot = bis; slot > ab; --slot)
        GSM_RemoveSendSlot(slot);
}

}  // namespace

bool Einreihen(const QStringList &saetze, int *belegt) {
    const int vorher = GSM_SendQueueCount();
    // Checked up front so that a set too large for the free slots leaves the queue untouched;
    // filling it exactly is allowed.
    if (saetze.size() > SMS_QUEUE_CAPACITY - vorher) {
        qCWarning(lcProgramming) << "the send queue has room for" << SMS_QUEUE_CAPACITY - vorher
                                 << "of" << saetze.size() << "messages";
        return false;
    }
    for (const QString &s : saetze)
        if (!GSM_SendSMS(s)) {
            nimmZurueck(vorher, GSM_SendQueueCount());
            return false;
        }
    if (belegt)
        *belegt += GSM_SendQueueCount() - vorher;
    return true;
}

bool Save_Programmierung(qint32 sensorId, const PgmZeile &z, const QDate &heute, bool *sensorDa) {
    QSqlQuery q(dbMain());
    // A sensor without a row is no error: nothing is deleted and the INSERT below adds its first
    // one.
    if (!SqlAusfuehren(q,
                       QStringLiteral("DELETE FROM VL_PGM WHERE ID = (SELECT ID FROM VL_PGM "
                                      "WHERE VL_ID = ? ORDER BY ID LIMIT 1)"),
                       {sensorId}))
        return false;
    const Spalten s = zeilenSpalten(sensorId, z, heute);
    if (!SqlAusfuehren(q,
                       QStringLiteral("INSERT INTO VL_PGM (") + s.namen.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (") +
                           QStringList(s.namen.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                           QLatin1Char(')'),
                       s.werte))
        return false;
    const QString sql = z.DX ? QStringLiteral("UPDATE Sensoren SET DX = -1, VD = 0 WHERE ID = ?")
                             : QStringLiteral("UPDATE Sensoren SET DX = 0 WHERE ID = ?");
    if (!SqlAusfuehren(q, sql, {sensorId}))
        return false;
    // Counts the rows of the UPDATE just run. No match is not a failure; it only keeps Sende from
    // touching the flags of that serial.
    if (sensorDa)
        *sensorDa = q.numRowsAffected() > 0;
    return true;
}

SendeErgebnis Sende(const Sendung &s, qint32 sensorId, qint32 serial, const QDate &heute,
                    QString *meldung) {
    const QString nicht = QStringLiteral("Die Programmierung wurde nicht gesendet:\n");
    if (GSM_FolderElsewhere()) {
        *meldung = nicht + GSM_FolderElsewhereText();
        return SendeErgebnis::NichtGesendet;
    }
    if (!s.aufzeichnen) {
        if (Einreihen(s.warteschlange))
            return SendeErgebnis::Gesendet;
        *meldung = nicht + QStringLiteral("Die Sendewarteschlange nimmt die SMS nicht auf.");
        return SendeErgebnis::NichtGesendet;
    }
    DbTransaktion t(dbMain());
    bool sensorDa = false;
    if (!t.ok() || !Save_Programmierung(sensorId, s.zeile, heute, &sensorDa)) {
        *meldung = nicht + QStringLiteral("Die Programmierung konnte nicht in der Datenbank "
                                          "gespeichert werden.");
        return SendeErgebnis::NichtGesendet;
    }
    // Needed for a failed commit, where Einreihen has already succeeded and takes nothing back
    // itself.
    const int vorher = GSM_SendQueueCount();
    if (!Einreihen(s.warteschlange)) {
        *meldung = nicht + QStringLiteral("Die Sendewarteschlange hat keinen Platz für alle %1 "
                                          "SMS der Programmierung.")
                               .arg(s.warteschlange.size());
        return SendeErgebnis::NichtGesendet;
    }
    if (!t.commit()) {
        nimmZurueck(vorher, GSM_SendQueueCount());
        *meldung = nicht + QStringLiteral("Die Programmierung konnte nicht in der Datenbank "
                                          "gespeichert werden.");
        return SendeErgebnis::NichtGesendet;
    }
    // Done only after the commit, so the flags do not run ahead of the database. Without the
    // add-on only the Dualix flag changes and VD is left alone, just as in the UPDATE.
    if (sensorDa) {
        SensorKanalFlags &c = sensorKanalFlags();
        c.bSensorDualix.set(serial, s.zeile.DX);
        if (s.zeile.DX)
            c.bSensorVD.set(serial, false);
    }
    return SendeErgebnis::Gesendet;
}

}  // namespace programmierung
