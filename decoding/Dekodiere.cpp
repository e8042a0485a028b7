/*
 * Cuts a received message into blocks by type and hands each, with the sender put back in front,
 * to its decoder; the helpers here serve the decoding of those blocks. While a message is being
 * decoded, g_runde points to a collection shared by the sensor lookup, the transaction wrapper and
 * the calibration message. sensorId only parks a new ID there; inEinerTransaktion makes it
 * reusable by later blocks once the commit has succeeded.
 */
#include "decoding/Dekodiere.h"

#include "decoding/Bloecke.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include "decoding/DecodingLog.h"
#include "platform/KillPoint.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"

namespace sdu {

bool teile(const QString &sSDU, QString *sender, QString *block) {
    const int komma = sSDU.indexOf(QLatin1Char(','));
    if (komma < 0)
        return false;
    *sender = sSDU.left(komma);
    *block = sSDU.mid(komma + 1);
    return true;
}

bool istRufnummer(const QString &sender) {
    for (QChar c : sender) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

quint32 hexLauf(QStringView s) {
    quint32 v = 0;
    // Eight hex digits fill the 32 bits exactly; a ninth would push the first one out.
    const qsizetype n = qMin<qsizetype>(s.size(), 8);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else
            break;
        v = v * 16 + quint32(d);
    }
    return v;
}

int dezLauf(QStringView s) {
    int v = 0;
    // Nine digits reach at most 999999999, which int holds; ten could overflow.
    const qsizetype n = qMin<qsizetype>(s.size(), 9);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c - u'0');
    }
    return v;
}

namespace {

QStringView feld(const QString &block, int pos, int len) {
    if (pos < 1 || len <= 0 || pos > block.size())
        return QStringView();
    return QStringView(block).mid(pos - 1, len);
}

}  // namespace

int hex(const QString &block, int pos, int len) {
    return int(hexLauf(feld(block, pos, len)));
}

int dez(const QString &block, int pos, int len) {
    return dezLauf(feld(block, pos, len));
}

qint16 hexInt16(const QString &block, int pos) {
    return qint16(quint16(hexLauf(feld(block, pos, 4))));
}

bool seriennummer(const QString &block, qint32 *serial) {
    if (block.size() < 6)
        return false;
    // Built in a local, so a bad character at any place leaves the caller's serial alone. Six
    // digits reach 999999 at most.
    qint32 v = 0;
    for (int i = 0; i < 6; ++i) {
        const char16_t c = block[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *serial = v;
    return true;
}

int korrigiereMonat(int monat, int tag, const QDate &heute) {
    const int m = heute.month();
    const int abstand = m - monat;
    if (abstand < 7 || abstand > 9)
        return monat;
    // Month 2 received in October: 10 - 2 = 8, so 2 + 8 gives 10. Month 3 differs by 7 and gives
    // 11.
    if (m >= 10)
        return monat + 8;
    if (m == 8)
        return 8;
    // Received on 5 September with month 1 (difference 8): day 20 has not come yet, so August; day
    // 3 gives September.
    if (m == 9)
        return heute.day() < tag ? 8 : 9;
    // Reached only when M is 7 or less and monat is 0 or less, such as 7 - 0.
    return monat;
}

QString meldungsEinschub(const QString &block, const QString &sender) {
    return block.left(6) + QStringLiteral("\rMobil: +") + sender;
}

bool angenommen(Lesart lesart, const QString &einschub) {
    if (lesart == Lesart::Gelesen)
        return true;
    if (lesart != Lesart::Uebergangen)
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
    return false;
}

namespace {

// The message being decoded: the serials told about their calibration file
// and the sensor IDs known. An ID goes into `sensoren` only once the block
// that looked it up is stored: a block rolled back may have added the sensor
// or changed its phone. Null outside Dekodiere_SDU.
struct Runde {
    QSet<QString> gemeldet;
    QHash<QPair<qint32, QString>, qint32> sensoren;
    QHash<QPair<qint32, QString>, qint32> offen;  // looked up by the block being stored
};
Runde *g_runde = nullptr;

}  // namespace

bool inEinerTransaktion(const std::function<bool()> &schritte) {
    // A block that failed earlier may have left IDs here; merging them would publish sensors whose
    // rows were rolled back.
    if (g_runde)
        g_runde->offen.clear();
    DbTransaktion tr(dbMain());
    if (!tr.ok())
        return false;
    if (schritte()) {
        platform::killPoint(platform::kill::kBlockWritten);
        // A refused commit falls through to the rollback, so its IDs are not merged either.
        if (tr.commit()) {
            platform::killPoint(platform::kill::kBlockReleased);
            if (g_runde)
                g_runde->sensoren.insert(g_runde->offen);
            return true;
        }
    }
    tr.rollback();
    return false;
}

qint32 sensorId(qint32 serial, const QString &sender) {
    const QPair<qint32, QString> schluessel(serial, sender);
    if (g_runde) {
        // Finds only IDs from stored blocks; a new sensor looked up twice within one block goes to
        // Get_SensorID both times.
        const auto it = g_runde->sensoren.constFind(schluessel);
        if (it != g_runde->sensoren.constEnd())
            return *it;
    }
    bool ok = true;
    const qint32 id = Get_SensorID(serial, sender, &ok);
    if (!ok)
        return 0;
    if (g_runde && id != 0)
        g_runde->offen.insert(schluessel, id);
    return id;
}

bool ohnePruefwertBrauchbar(int kanal) {
    return kanal == 2 || kanal == 4;
}

// Collects what is learnt while one message is decoded. A message decoded
// while a box of another one is open gets its own collection.
class MeldungsRunde {
public:
    // m_vorher takes the old pointer before the body replaces it, so nested collections unwind in
    // order.
    MeldungsRunde() : m_vorher(g_runde) { g_runde = &m_runde; }
    ~MeldungsRunde() { g_runde = m_vorher; }
    MeldungsRunde(const MeldungsRunde &) = delete;
    MeldungsRunde &operator=(const MeldungsRunde &) = delete;

private:
    Runde m_runde;
    Runde *m_vorher;
};

void meldeKalibrierung(const QString &serial) {
    if (g_runde) {
        if (g_runde->gemeldet.contains(serial))
            return;
        // Noted before the message is shown, so a repeat for this serial is already suppressed by
        // then.
        g_runde->gemeldet.insert(serial);
    }
    Zeige_Meldung(meldung::KeineVlkfDatei, serial);
}

}  // namespace sdu

SduErgebnis Dekodiere_SDU(const QString &sSDU) {
    MainFlags.bNeueDaten = true;

    SduErgebnis ergebnis;
    QString sender;
    QString rest;
    if (!sdu::teile(sSDU, &sender, &rest))
        return ergebnis;
    if (!rest.startsWith(QLatin1String("02")))
        return ergebnis;
    if (!sdu::istRufnummer(sender)) {
        qCInfo(lcDecoding).noquote() << "message from" << sender << "is no sensor message";
        return ergebnis;
    }
    // With the marker gone, the serial is at positions 1 to 6 and the type at 7 and 8, where the
    // loop reads it.
    rest.remove(0, 2);

    const QString vorsatz = sender + QLatin1Char(',');
    const sdu::MeldungsRunde runde;
    // Each pass removes at least 58 characters or clears the rest, so the loop ends.
    while (rest.size() > 10) {
        switch (sdu::hex(rest, 7, 2)) {
        case 1: {
            const QString block = rest.left(64);
            if (rest.size() >= 64)
                rest.remove(0, 64);
            else
                rest.clear();
            DekodiereSDU_Typ1(vorsatz + block);
            break;
        }
        case 2: {
            const QString block = rest.left(54);
            // A rest of 54 to 57 characters still gives a full block, but ends the message; from
            // 58 on, the four characters after the block are skipped.
            if (rest.size() >= 58)
                rest.remove(0, 58);
            else
                rest.clear();
            Dekodiere_SDUStatistik(vorsatz + block);
            break;
        }
        case 3: {
            const QString block = rest.left(274);
            // Must be measured before the rest is cleared. With 276 characters the last two are
            // dropped.
            const bool ganz = rest.size() == 274 || rest.size() == 276;
            rest.clear();
            if (ganz && Dekodiere_SDUOfficeInfo(vorsatz + block))
                ergebnis.tabelleNeu = true;
            break;
        }
        default: rest.clear(); break;
        }
    }
    return ergebnis;
}
