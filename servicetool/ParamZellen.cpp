/*
 * Translates between the sensor's raw cell bytes and the values the parameter dialog shows. The
 * decoders expect erased or odd bytes and answer with a default, -1 or an empty number instead of
 * failing. For clocking, decodeTakt reads a cycle from the lists and taktSetzbar tells whether it
 * can be edited; listenText spells out the lists that cannot. For phone numbers, decodeNummer
 * relies on nummerAnzahl to interpret the count byte.
 */
#include "servicetool/ParamZellen.h"

#include "servicetool/VLAdr.h"

#include <QRegularExpression>

namespace param {

QStringList taktEintraege() {
    return {QStringLiteral(" 4 / 2"), QStringLiteral("12 / 3"), QStringLiteral("24 / 6"),
            QStringLiteral("25 / 5"), QStringLiteral("27 / 3"), QStringLiteral("54 / 6"),
            QStringLiteral("57 / 3")};
}

std::optional<Takt> parseTakt(const QString &text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*([0-9]{1,2})\\s*/\\s*([0-9]{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const Takt t{m.captured(1).toInt(), m.captured(2).toInt()};
    // "57 / 3" adds up to exactly 60 and passes; "58 / 3" makes 61 and is refused.
    if (t.an < 1 || t.aus < 1 || t.an + t.aus > 60)
        return std::nullopt;
    return t;
}

bool istSekunde(quint8 zelle) {
    // Both nibbles are tested, so 0x59 passes while 0x5A and 0x60 fail. 0xFF fails too, which
    // keeps the end mark from counting as a second.
    return (zelle >> 4) <= 5 && (zelle & 0x0F) <= 9;
}

bool istSekundenliste(const QByteArray &zellen) {
    if (zellen.isEmpty() || quint8(zellen.back()) != 0xFF)
        return false;
    // The last byte is left out because it is the end mark. A lone FF is therefore a valid empty
    // list, while an FF further forward makes the list invalid.
    for (int i = 0; i + 1 < zellen.size(); ++i)
        if (!istSekunde(quint8(zellen.at(i))))
            return false;
    return true;
}

TaktLage decodeTakt(quint8 aus0, quint8 aus1, quint8 ein0) {
    if (!istSekunde(aus0))
        return TaktLage{};
    return sensorzeit::taktAusListen(bcdDecode(aus0), bcdDecode(aus1), bcdDecode(ein0));
}

bool taktSetzbar(const TaktLage &lage) {
    const Takt &t = lage.takt;
    // An off time of 3 s may start at second 56 (56 + 3 = 59) but not at 57, where the sum reaches
    // 60.
    return t.an >= 1 && t.aus >= 1 && t.an + t.aus <= 60 && lage.verschiebung >= 0 &&
           lage.verschiebung + t.aus < 60;
}

QString listenText(const QByteArray &abschalten, const QByteArray &einschalten) {
    const auto sekunden = [](const QByteArray &liste) {
        QStringList s;
        for (const char c : liste)
            if (quint8(c) != 0xFF)
                s << QString::number(bcdDecode(quint8(c)));
        return s.isEmpty() ? QStringLiteral("nie")
                           : s.join(QStringLiteral(", ")) + QStringLiteral(" s");
    };
    return QStringLiteral("aus %1 / ein %2").arg(sekunden(abschalten), sekunden(einschalten));
}

int taktOption(quint8 mode) {
    if (mode & 0x04)
        return 3;
    if (mode & 0x02)
        return 2;
    if (mode & 0x01)
        return 1;
    return 0;
}

void decodeBereiche(quint8 byte, int *kanal1, int *kanal2) {
    const int c1 = byte & 0x03;
    // Channel 1 sits in bits 0 and 1, channel 2 in bits 2 and 3. 0x0D holds code 1 for channel 1
    // and code 3 for channel 2, which becomes option 0.
    const int c2 = (byte & 0x0C) >> 2;
    *kanal1 = c1 == 3 ? 0 : c1;
    *kanal2 = c2 == 3 ? 0 : c2;
}

int diagOption(quint8 mode) {
    const int low = mode & 0x07;
    for (int i = 0; i < 5; ++i)
        if (kDiagCodes[i] == low)
            return i;
    return -1;
}

QList<Zelle> encodeDualix(bool eingebaut, bool kanaeleB) {
    const quint8 b = kanaeleB ? 1 : 0;
    return {{false, VLAdr::DualixFitted, static_cast<quint8>(eingebaut ? 1 : 0)},
            {false, VLAdr::DualixPreset, b},
            {true, VLAdr::RamDualixSelect, b},
            {true, VLAdr::RamDualixA, static_cast<quint8>(kanaeleB ? 0 : 1)}};
}

int nummerAnzahl(quint8 kopf, NummerArt art) {
    // An office count of 0x1B means 11 digits with the flag set. The same byte in a mobile number
    // stays 27 and so counts as empty.
    const int n = art != NummerArt::Mobil && kopf < 0x20 ? (kopf & 0x0F) : kopf;
    return n < 16 ? n : -1;
}

Nummer decodeNummer(const QByteArray &zellen, NummerArt art) {
    Nummer n;
    if (zellen.isEmpty())
        return n;
    const quint8 kopf = quint8(zellen.at(0));
    n.gesperrt = art == NummerArt::Office && kopf >= 0x10;
    const int anzahl = nummerAnzahl(kopf, art);
    for (int i = 0; i < anzahl; ++i) {
        // Two digits share a byte, high nibble first, after the count byte. Cells 03 12 3F give
        // "123": the count ends the loop before the pad F. A count of -1 skips the loop.
        const int byte = 1 + i / 2;
        if (byte >= zellen.size())
            break;
        const int ziffer =
            i % 2 == 0 ? quint8(zellen.at(byte)) >> 4 : quint8(zellen.at(byte)) & 0xF;
        if (ziffer > 9)
            break;
        n.ziffern.append(QLatin1Char(char('0' + ziffer)));
    }
    return n;
}

}  // namespace param
