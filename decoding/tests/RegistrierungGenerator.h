#pragma once
// Writes recording files from a description: the preamble, then the sensor's
// memory as 32 hex digits per line, blocks of 2048 bytes (32-byte header and
// samples) laid out over the two memory segments the way the sensor keeps
// them. Header only, so the benchmark can use it too.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "calibration/KonsFak.h"

namespace reggen {

// One sample: only the fields whose channel flag the block sets are written,
// in the order DC1, AC1, DC2, AC2, micro-volt. The DC and AC fields are the
// upper 16 bits of the raw value; the micro-volt value has 24 bits. After every
// tenth micro-volt sample of a block `nullpunkt` follows as the new zero.
struct Probe {
    quint16 dc1 = 0, ac1 = 0, dc2 = 0, ac2 = 0;
    quint32 mikro = 0;
    quint32 nullpunkt = 0;
};

struct Block {
    int tag = 7, monat = 5, jahr = 13, stunde = 14, minute = 23, sekunde = 45;
    int flags = 1;      // bit 0 DC1, 1 AC1, 2 DC2, 3 AC2, 4 micro-volt
    int bereich = 0;    // bits 0-1 range code of channel 1, bits 2-3 of channel 2
    int intervall = 2;  // in half seconds
    quint32 mikroNull = 0;
    std::vector<Probe> proben;
    // Replaces the header's next-address field (otherwise where the samples end).
    std::optional<quint16> naechsteFeld;
    // Single header bytes replaced after the header is built (byte index, value).
    std::vector<std::pair<int, quint8>> kopfBytes;
};

struct Aufzeichnung {
    QString serialZeile = QStringLiteral("SERIAL: 001234");
    quint32 startAdresse = 0x10000;
    // End address of line 7; by default the address where the last block's
    // samples end.
    std::optional<quint32> endAdresse;
    std::vector<Block> bloecke;
    // Sensor memory not written by a block.
    quint8 fuellByte = 0xFF;
};

struct Datei {
    QList<QByteArray> zeilen;     // without line ends
    int datenZeile = 0;           // index of the first data line
    std::vector<int> blockZeile;  // index of each block's first header line
    QByteArray bytes() const {
        QByteArray b;
        for (const QByteArray &z : zeilen)
            b += z + "\r\n";
        return b;
    }
    // The file cut after its first `n` lines.
    QByteArray ersteZeilen(int n) const {
        QByteArray b;
        for (int i = 0; i < n && i < zeilen.size(); ++i)
            b += zeilen[i] + "\r\n";
        return b;
    }
};

inline quint8 bcd(int n) {
    return static_cast<quint8>((n / 10) * 16 + n % 10);
}

// Bytes of a block's samples.
inline QByteArray probenBytes(const Block &b) {
    QByteArray out;
    auto wort = [&out](quint16 w) {
        out += static_cast<char>(w >> 8);
        out += static_cast<char>(w & 0xFF);
    };
    auto drei = [&out](quint32 w) {
        out += static_cast<char>((w >> 16) & 0xFF);
        out += static_cast<char>((w >> 8) & 0xFF);
        out += static_cast<char>(w & 0xFF);
    };
    int mikro = 0;
    for (const Probe &p : b.proben) {
        if (b.flags & 1)
            wort(p.dc1);
        if (b.flags & 2)
            wort(p.ac1);
        if (b.flags & 4)
            wort(p.dc2);
        if (b.flags & 8)
            wort(p.ac2);
        if (b.flags & 16) {
            drei(p.mikro);
            if (++mikro == 10) {
                drei(p.nullpunkt);
                mikro = 0;
            }
        }
    }
    return out;
}

// Position frame: address minus 10000 hex; the first segment ends at 65536,
// the second begins at 98304. The file holds the first segment's lines and
// then the second's, without the gap.
inline Datei erzeuge(const Aufzeichnung &a) {
    constexpr qint64 kRahmen = 65536;
    std::map<qint64, quint8> speicher;  // position -> byte
    const qint64 start = static_cast<qint64>(a.startAdresse) - kRahmen;
    qint64 pos = start;
    qint64 ende = start;
    std::vector<qint64> blockPos;
    for (const Block &b : a.bloecke) {
        blockPos.push_back(pos);
        const QByteArray proben = probenBytes(b);
        const qint64 datenStart = pos + 32;
        const qint64 naechste = datenStart + proben.size();
        QByteArray kopf(32, '\0');
        const quint16 feld =
            b.naechsteFeld ? *b.naechsteFeld : static_cast<quint16>(naechste & 0xFFFF);
        kopf[0] = static_cast<char>(feld >> 8);
        kopf[1] = static_cast<char>(feld & 0xFF);
        kopf[7] = static_cast<char>(bcd(b.tag));
        kopf[8] = static_cast<char>(bcd(b.monat));
        kopf[9] = static_cast<char>(bcd(b.jahr));
        kopf[10] = static_cast<char>(bcd(b.stunde));
        kopf[11] = static_cast<char>(bcd(b.minute));
        kopf[12] = static_cast<char>(bcd(b.sekunde));
        kopf[13] = static_cast<char>(b.flags);
        kopf[14] = static_cast<char>(b.bereich);
        kopf[15] = static_cast<char>(b.intervall);
        kopf[16] = static_cast<char>((b.mikroNull >> 16) & 0xFF);
        kopf[17] = static_cast<char>((b.mikroNull >> 8) & 0xFF);
        kopf[18] = static_cast<char>(b.mikroNull & 0xFF);
        for (const auto &[i, v] : b.kopfBytes)
            kopf[i] = static_cast<char>(v);
        for (int i = 0; i < 32; ++i)
            speicher[pos + i] = static_cast<quint8>(kopf[i]);
        for (int i = 0; i < proben.size(); ++i)
            speicher[datenStart + i] = static_cast<quint8>(proben[i]);
        ende = naechste;
        pos += 2048;
        if (pos == kRahmen)
            pos = 98304;
    }
    const qint64 endPos = a.endAdresse ? static_cast<qint64>(*a.endAdresse) - kRahmen : ende;
    const quint32 endAdresse = a.endAdresse ? *a.endAdresse : static_cast<quint32>(ende + kRahmen);

    Datei d;
    d.zeilen << "Ready for transfer" << a.serialZeile.toLatin1() << "Reg 1"
             << "Status OK"
             << "1A2B" << QByteArray::number(a.startAdresse, 16).rightJustified(6, '0').toUpper()
             << QByteArray::number(endAdresse, 16).rightJustified(6, '0').toUpper() << "Data";
    d.datenZeile = d.zeilen.size();

    // Bytes in file order from the start up to the end position; as the data
    // call writes them, up to and including the line that holds the byte after
    // the last one.
    std::vector<qint64> positionen;
    for (qint64 p = start; positionen.empty() || p <= endPos; ++p) {
        if (p >= kRahmen && p < 98304)
            p = 98304;
        positionen.push_back(p);
        if (p >= endPos)
            break;
    }
    const size_t anzahl = (positionen.size() - 1) / 16 * 16 + 16;
    std::map<qint64, int> zeileVonPos;
    for (size_t i = 0; i < anzahl; i += 16) {
        QByteArray zeile;
        for (size_t k = i; k < i + 16; ++k) {
            quint8 v = a.fuellByte;
            if (k + 1 < positionen.size()) {
                auto it = speicher.find(positionen[k]);
                if (it != speicher.end())
                    v = it->second;
            } else {
                v = 0;
            }
            zeile += QByteArray::number(v, 16).rightJustified(2, '0').toUpper();
        }
        if (i < positionen.size())
            zeileVonPos[positionen[i]] = d.zeilen.size();
        d.zeilen << zeile;
    }
    for (qint64 p : blockPos) {
        auto it = zeileVonPos.find(p);
        d.blockZeile.push_back(it == zeileVonPos.end() ? -1 : it->second);
    }
    return d;
}

// Writes a calibration file for `serial` into `ordner`: every constant 0
// except the rows given.
inline bool schreibeKonsFak(qint32 serial, const QString &ordner,
                            const std::vector<std::pair<int, qint32>> &zeilen) {
    KonsFak_Clear();
    for (int z = 1; z <= 40; ++z)
        KonsFakDaten.KonsFak_Tab.setze(z, 0);
    for (const auto &[z, v] : zeilen)
        KonsFakDaten.KonsFak_Tab.setze(z, v);
    return Schreibe_KonsFak(serial, ordner, false);
}

// Constants that make the conversion easy to follow: no offsets, the factor of
// every range 1 (so DC gives the raw value, AC the raw value times 1.128), the
// micro-volt value the raw value minus the zero (before the stepwise correction).
inline std::vector<std::pair<int, qint32>> einfacheKonstanten() {
    return {{KF_Kanal1_Faktor, 100000}, {KF_Kanal1_Faktor + 1, 10000}, {KF_Kanal1_Faktor + 2, 1000},
            {KF_Kanal2_Faktor, 100000}, {KF_Kanal2_Faktor + 1, 10000}, {KF_Kanal2_Faktor + 2, 1000},
            {KF_Mikro_Faktor, 50000}};
}

}  // namespace reggen
