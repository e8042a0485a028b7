/*
 * Plays the receiving end of programming by SMS and keeps what it was sent as memory cells and
 * settings. empfange() goes through the modem's sent PDUs from where it last stopped and passes
 * data messages to empfangeDaten() and text to empfangeText(). A data message is first taken apart
 * completely by lies() and liesSatz() into a Nachricht, and the state changes only if no fault was
 * found. Such a message may also set m_angefordert; antworte() then builds the report from the
 * state of that moment, stores it on the SIM and clears the request.
 */
#include "testsupport/ProgrammedSensor.h"

#include <QList>
#include <QRegularExpression>

#include <array>

#include "testsupport/SimModem.h"
#include "testsupport/SmsSubmit.h"

namespace testsupport {

namespace {

constexpr quint8 kKopfStart = 0x42;
constexpr quint8 kTrenner = 0x0D;
constexpr quint8 kHoleDaten = 0x04;  // header flag: fetch data from the sensor
constexpr int kBerichtAnfrage = 0x0118;

// One memory write of a message.
struct Satz {
    // First cell of the write; daten fills the cells from there upwards. typ is 0 when more
    // records follow and 1 for the last.
    int adresse = 0;
    int typ = 0;
    QByteArray daten;
};

// A programming message taken apart.
struct Nachricht {
    // When set, kopf holds the whole header: the start byte at 0, the settings at 1 to 4 and the
    // closing 00 at 5.
    bool mitKopf = false;
    std::array<quint8, 6> kopf{};
    QList<Satz> saetze;
};

quint8 byteAt(const QByteArray &b, int i) {
    return quint8(b.at(i));
}

QString hex4(int adresse) {
    return QStringLiteral("%1").arg(adresse, 4, 16, QLatin1Char('0')).toUpper();
}

// The record at `pos`, which is moved past it and its separator. The fault
// when there is one.
QString liesSatz(const QByteArray &b, int &pos, Satz *s) {
    // Five bytes surround the data: length, two of address, type and checksum. The first test
    // makes sure that the length byte may be read for the second.
    const int rest = int(b.size()) - pos;
    if (rest < 5 || rest < 5 + byteAt(b, pos))
        return QStringLiteral("record cut short");
    const int laenge = byteAt(b, pos);
    s->adresse = (byteAt(b, pos + 1) << 8) | byteAt(b, pos + 2);
    s->typ = byteAt(b, pos + 3);
    s->daten = b.mid(pos + 4, laenge);
    // The sum runs over the checksum byte too and must end in 00. Record 01 01 18 01 01 E4 writes
    // 01 to cell 0118: its bytes add up to 0x100.
    int summe = 0;
    for (int i = 0; i < 5 + laenge; ++i)
        summe += byteAt(b, pos + i);
    if ((summe & 0xFF) != 0)
        return QStringLiteral("wrong checksum in the record of cell ") + hex4(s->adresse);
    if (s->typ > 0x01)
        return QStringLiteral("record type %1 for cell ").arg(s->typ) + hex4(s->adresse);
    // Keeps the later replace() inside the image, so its size never changes. One byte at 03FF ends
    // at 0x400 and fits; two do not.
    if (s->adresse + laenge > ProgrammedSensor::kZellen)
        return QStringLiteral("record beyond the memory at cell ") + hex4(s->adresse);
    pos += 5 + laenge;
    if (pos >= b.size() || byteAt(b, pos) != kTrenner)
        return QStringLiteral("no separator 0D after the record of cell ") + hex4(s->adresse);
    ++pos;
    return {};
}

// Prefix, header (when the message has one), marker, the records up to the
// one of type 01, end byte. The fault when there is one.
QString lies(const QByteArray &b, Nachricht *n) {
    if (b.isEmpty() || byteAt(b, 0) > 0x01)
        return QStringLiteral("prefix is neither 00 nor 01");
    int pos = 1;
    // The header is optional and known by its first byte; without it the marker must follow the
    // prefix directly.
    if (pos < b.size() && byteAt(b, pos) == kKopfStart) {
        if (b.size() < pos + 6 || byteAt(b, pos + 5) != 0x00)
            return QStringLiteral("header does not end with 00");
        for (int i = 0; i < 6; ++i)
            n->kopf[size_t(i)] = byteAt(b, pos + i);
        n->mitKopf = true;
        pos += 6;
    }
    // mid() returns fewer bytes at the end of the message, so a message cut off here also fails
    // the comparison.
    if (b.mid(pos, 2) != QByteArray("\x55\x45", 2))
        return QStringLiteral("no marker 5545");
    pos += 2;
    for (;;) {
        Satz s;
        const QString fehler = liesSatz(b, pos, &s);
        if (!fehler.isEmpty())
            return fehler;
        n->saetze << s;
        if (s.typ == 0x01)
            break;
        // A lone 00 after a record of type 00 is the end byte, not a new record. Caught here, it
        // gets its own fault text; liesSatz() would call it a record cut short.
        if (pos == b.size() - 1 && byteAt(b, pos) == 0x00)
            return QStringLiteral("the last record has type 00");
    }
    if (pos >= b.size() || byteAt(b, pos) != 0x00)
        return QStringLiteral("no end byte 00 after the record of type 01");
    if (pos != b.size() - 1)
        return QStringLiteral("bytes after the end byte");
    return {};
}

}  // namespace

ProgrammedSensor::ProgrammedSensor(qint32 serial, const QString &nummer)
    : m_serial(serial), m_nummer(nummer), m_zellen(kZellen, char(0xFF)) {}

void ProgrammedSensor::setKennung(const QString &cpu, const QString &firmware) {
    m_cpu = cpu;
    m_firmware = firmware;
}

bool ProgrammedSensor::empfangeDaten(const QString &nutzdaten) {
    // Checked beforehand because fromHex() skips characters that are not hex digits, which would
    // hide a damaged message. Empty text is refused too.
    static const QRegularExpression hexText(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    Nachricht n;
    const QString fehler = hexText.match(nutzdaten).hasMatch()
                               ? lies(QByteArray::fromHex(nutzdaten.toLatin1()), &n)
                               : QStringLiteral("not hex bytes");
    if (!fehler.isEmpty()) {
        m_fehler << fehler + QStringLiteral(": ") + nutzdaten;
        return false;
    }
    // Records are written in message order, so where two overlap the later one wins.
    for (const Satz &s : std::as_const(n.saetze)) {
        m_zellen.replace(s.adresse, s.daten.size(), s.daten);
        // Just a one-byte record at this very cell asks for the report; a longer one that covers
        // the cell is stored without asking.
        if (s.adresse == kBerichtAnfrage && s.daten == QByteArray(1, '\x01'))
            m_angefordert = true;
    }
    if (n.mitKopf) {
        // A header replaces all four settings at once; a message without one leaves them as they
        // were.
        m_einstellungen = Einstellungen{n.kopf[1], n.kopf[2], n.kopf[3], n.kopf[4]};
        if (n.kopf[4] & kHoleDaten)
            m_angefordert = true;
    }
    ++m_nachrichten;
    return true;
}

bool ProgrammedSensor::empfangeText(const QString &text) {
    if (text.size() != 1 || !text.at(0).isLetter()) {
        m_fehler << QStringLiteral("a command SMS is one letter: ") + text;
        return false;
    }
    m_befehle << text;
    return true;
}

// m_gelesen is an index into this modem's list, so successive calls must pass the same modem. It
// also moves past unreadable PDUs and those for other numbers, so an unreadable one is reported
// once. The count returned includes messages that were then refused.
int ProgrammedSensor::empfange(const SimModem &sim) {
    int genommen = 0;
    for (; m_gelesen < sim.sentPdus().size(); ++m_gelesen) {
        const GesendeteSms g = leseSubmit(sim.sentPdus().at(m_gelesen), sim.modemType());
        if (!g.ok) {
            m_fehler << QStringLiteral("unreadable SMS-SUBMIT: ") + sim.sentPdus().at(m_gelesen);
            continue;
        }
        if (g.ziel != m_nummer)
            continue;
        ++genommen;
        if (g.daten)
            empfangeDaten(g.nutzdaten);
        else
            empfangeText(g.text);
    }
    return genommen;
}

// adresse must lie in 0 to kZellen - 1, as at() does not allow an index outside the array.
quint8 ProgrammedSensor::zelle(int adresse) const {
    return quint8(m_zellen.at(adresse));
}

QByteArray ProgrammedSensor::zellen(int adresse, int anzahl) const {
    return m_zellen.mid(adresse, anzahl);
}

QString ProgrammedSensor::hex(int adresse, int anzahl) const {
    return QString::fromLatin1(zellen(adresse, anzahl).toHex().toUpper());
}

// A number takes 16 cells: at 0340 the count byte, at 0341 to 034F the digits, which become 30 hex
// characters.
OfficeInfoblock::Nummer ProgrammedSensor::nummer(int adresse) const {
    OfficeInfoblock::Nummer n;
    n.zaehler = zelle(adresse);
    n.ziffern = hex(adresse + 1, 15);
    return n;
}

// Two cells make one entry, so entry 2 from 0240 is read at 0244; cells 08 30 give "0830".
QStringList ProgrammedSensor::zeiten(int adresse, int eintraege) const {
    QStringList l;
    for (int i = 0; i < eintraege; ++i)
        l << hex(adresse + 2 * i, 2);
    return l;
}

OfficeInfoblock ProgrammedSensor::bericht() const {
    const Einstellungen &e = m_einstellungen;
    OfficeInfoblock o;
    o.serial = dezText(m_serial, 6);
    o.cpu = m_cpu;
    o.firmware = m_firmware;
    o.ziele = {nummer(0x0340), nummer(0x0310), nummer(0x0320), nummer(0x0330)};
    o.mobile = {nummer(0x0360), nummer(0x0370), nummer(0x0380), nummer(0x0390)};
    // The cells must hold exactly 01, so an erased cell (FF) counts as off.
    o.flags1 = (zelle(0x0119) == 0x01 ? 0x01 : 0) | (zelle(0x011A) == 0x01 ? 0x02 : 0) |
               (e.flags & 0x20 ? 0x04 : 0);
    // One byte carries two fields: 0x83 gives diagnosis 8 and ranges 3.
    o.diagnose = (e.bereichModus >> 4) & 0x0F;
    o.bereiche = e.bereichModus & 0x0F;
    // Gathers bits from two header bytes, and flag 0x08 changes its place to 0x20. With takt 0x85
    // and flags 0x18 the result is 0x05 + 0x10 + 0x20 = 0x35; the 0x80 of takt goes to flags2
    // below.
    o.takt = (e.takt & 0x07) | (e.flags & 0x10 ? 0x10 : 0) | (e.flags & 0x08 ? 0x20 : 0);
    o.mittel = e.mittel;
    o.flags2 = (e.flags & 0x01 ? 0x01 : 0) | (e.takt & 0x80 ? 0x80 : 0);
    o.a1 = hex(0x0200, 1);
    o.a2 = hex(0x0201, 1);
    o.b1 = hex(0x0220, 1);
    o.b2 = hex(0x0221, 1);
    o.messzeiten = zeiten(0x0240, 7);
    o.funkzeiten = zeiten(0x0250, 7);
    o.sendezeiten = zeiten(0x0260, 3);
    o.r0 = hex(0x02C2, 1);
    o.regDiff = hex(0x02C3, 1);
    o.r1 = hex(0x02C4, 1);
    o.regStart = hex(0x02C5, 4);
    o.regEnd = hex(0x02C9, 4);
    o.regRate = zelle(0x02CD);
    o.regKanal = zelle(0x02CE);
    o.r2 = zelle(0x02CF);
    o.batterieWechsel = hex(0x02FC, 3);
    return o;
}

QString ProgrammedSensor::berichtPdu() const {
    const QString nutzdaten = QStringLiteral("02") + bericht().text();
    return SimModem::deliverPdu(m_nummer, QByteArray::fromHex(nutzdaten.toLatin1()));
}

// Several requests before a call lead to one report, and it shows the cells as they are now,
// including writes made after the request.
bool ProgrammedSensor::antworte(SimModem &sim) {
    if (!m_angefordert)
        return false;
    sim.receiveSms(berichtPdu());
    m_angefordert = false;
    return true;
}

}  // namespace testsupport
