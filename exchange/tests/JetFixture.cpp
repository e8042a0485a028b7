/*
 * Builds a small Jet 4 database file in memory, page by page, so that a reader can be tested on
 * real file bytes. Page 0 is the definition, page 1 holds the usage maps, and each table follows
 * with one TDEF page and its data pages, the catalogue first. jetDatei() encodes the rows, counts
 * the pages they need, and only then writes the catalogue, whose rows name the TDEF pages. A
 * table's definition must fit into one page and a row into one data page. Finished files can be
 * written to disk or damaged on purpose by flipping bits.
 */
#include "JetFixture.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cstring>

namespace jetfixture {

namespace {

constexpr int kSeite = 4096;
constexpr int kKartenLaenge = 64;    // a table's usage map row
constexpr int kZeilenAnfang = 14;    // first row offset on a data page
constexpr int kTabellenblock = 63;   // TDEF: where the column entries start
constexpr int kSpalteneintrag = 25;  // TDEF: bytes per column
constexpr quint32 kKopfSchluessel = 0x6b39dac7;

// Writes in place, low byte first: 0x0409 is stored as 09 04. The buffer must already reach beyond
// at + 1.
void setze16(QByteArray &b, int at, quint16 v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
void setze32(QByteArray &b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
QByteArray wert16(quint16 v) {
    QByteArray b(2, '\0');
    setze16(b, 0, v);
    return b;
}
QByteArray wert32(quint32 v) {
    QByteArray b(4, '\0');
    setze32(b, 0, v);
    return b;
}
QByteArray wertDouble(double d) {
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &d, 8);  // little-endian machines only
    return b;
}
// Two bytes per UTF-16 unit and no terminator, so a character outside the basic plane takes four
// bytes. Lengths stored beside such a text count bytes, not characters.
QByteArray ucs2(const QString &s) {
    QByteArray b;
    for (QChar c : s)
        b += wert16(c.unicode());
    return b;
}

// Decides in which part of a row a column is stored. zeile() and tdefSeite() both rely on it, so
// rows and column entries agree about the layout.
bool fest(Typ t) { return t != Typ::Text && t != Typ::Ole; }

quint8 typcode(Typ t) {
    switch (t) {
    case Typ::Text: return 0x0a;
    case Typ::Datum: return 0x08;
    case Typ::Zahl: return 0x07;
    case Typ::Lang: return 0x04;
    case Typ::Kurz: return 0x03;
    case Typ::Ole: return 0x0b;
    }
    return 0;
}

// For fixed types this is the exact size in the row, for text the most it may hold in bytes: 255
// characters of two bytes give 510.
quint16 laenge(Typ t) {
    switch (t) {
    case Typ::Text: return 510;
    case Typ::Datum:
    case Typ::Zahl: return 8;
    case Typ::Lang: return 4;
    case Typ::Kurz: return 2;
    case Typ::Ole: return 0;
    }
    return 0;
}

QByteArray feld(Typ t, const QVariant &v) {
    switch (t) {
    case Typ::Text: return ucs2(v.toString());
    case Typ::Zahl: return wertDouble(v.toDouble());
    // The catalogue passes flags such as 0x80000002, which exceed a signed 32-bit number; going
    // through toLongLong() keeps the bit pattern.
    case Typ::Lang: return wert32(quint32(v.toLongLong()));
    case Typ::Kurz: return wert16(quint16(v.toInt()));
    case Typ::Ole: {
        // Held in the row itself: length with the "inline" flag, two empty
        // page pointers, then the bytes.
        const QByteArray daten = v.toByteArray();
        // For 100 bytes of data the first word is 0x80000064, and the bytes start after a header
        // of 12.
        return wert32(0x80000000u | quint32(daten.size())) + wert32(0) + wert32(0) + daten;
    }
    case Typ::Datum: {
        // Days since 30 December 1899, with the time as a fraction of a day: 1 January 1900 at
        // 12:00 gives 2.5.
        const QDateTime dt = v.toDateTime();
        const double tage = double(QDate(1899, 12, 30).daysTo(dt.date())) +
                            double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
        return wertDouble(tage);
    }
    }
    return QByteArray();
}

// One row: count, fixed columns, variable columns, end offset, variable
// offsets backwards, their count, null mask.
QByteArray zeile(const std::vector<Spalte> &spalten, const QVariantList &werte) {
    // The row "Alt", "7", "P", "Feld" of four text columns has its data at 2, 8, 10 and 12, ending
    // at 20. Then come the five offsets from last to first, the count 4 and the mask 0x0f, 33
    // bytes in all.
    const int n = int(spalten.size());
    QByteArray festTeil, varTeil;
    std::vector<quint16> offsets;
    int festLaenge = 0;
    // The total is needed before the first column is handled, because variable data starts behind
    // all fixed columns, whatever their order in the table.
    for (const Spalte &s : spalten)
        if (fest(s.typ))
            festLaenge += laenge(s.typ);
    QByteArray maske((n + 7) / 8, '\0');
    for (int i = 0; i < n; ++i) {
        const QVariant v = i < werte.size() ? werte[i] : QVariant();
        const bool da = !v.isNull();
        // A set bit means that a value is present. Cells missing at the end of a short row count
        // as Null.
        if (da)
            maske[i / 8] = char(maske[i / 8] | (1 << (i % 8)));
        if (fest(spalten[size_t(i)].typ)) {
            // A Null still takes up its bytes as zeros, since fixed columns are found by their
            // offset from the TDEF.
            festTeil += da ? feld(spalten[size_t(i)].typ, v)
                           : QByteArray(laenge(spalten[size_t(i)].typ), '\0');
        } else {
            // A Null also gets an offset, the same as that of the next entry, so its length is 0;
            // only the mask tells it from an empty text.
            offsets.push_back(quint16(2 + festLaenge + varTeil.size()));
            if (da)
                varTeil += feld(spalten[size_t(i)].typ, v);
        }
    }
    offsets.push_back(quint16(2 + festLaenge + varTeil.size()));  // end of data
    QByteArray r = wert16(quint16(n)) + festTeil + varTeil;
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
        r += wert16(*it);
    r += wert16(quint16(offsets.size() - 1));
    return r + maske;
}

// Data pages holding `zeilen`, owned by the TDEF at `tdef`, as many as
// needed.
std::vector<QByteArray> datenseiten(quint32 tdef, const std::vector<QByteArray> &zeilen) {
    // Rows are stacked from the end of the page downwards while their offsets grow upwards from
    // byte 14; a page is full when the two would meet.
    std::vector<QByteArray> seiten;
    QByteArray seite;
    int anzahl = 0, ende = kSeite;
    auto neu = [&] {
        seite = QByteArray(kSeite, '\0');
        seite[0] = 0x01;
        seite[1] = 0x01;
        setze32(seite, 4, tdef);
        anzahl = 0;
        ende = kSeite;
    };
    auto fertig = [&] {
        setze16(seite, 12, quint16(anzahl));
        // The free space is the gap between the offset list and the lowest row.
        setze16(seite, 2, quint16(ende - kZeilenAnfang - 2 * anzahl));
        seiten.push_back(seite);
    };
    neu();
    for (const QByteArray &z : zeilen) {
        // The row needs two more bytes for its own offset entry, so an empty page takes a row of
        // at most 4080 bytes. Longer rows must not be passed in, as rows are not split.
        if (ende - z.size() < kZeilenAnfang + 2 * (anzahl + 1)) {
            fertig();
            neu();
        }
        ende -= int(z.size());
        seite.replace(ende, int(z.size()), z);
        setze16(seite, kZeilenAnfang + 2 * anzahl, quint16(ende));
        ++anzahl;
    }
    // Runs even without rows, so an empty table still owns one data page.
    fertig();
    return seiten;
}

// The TDEF page of `t`; its usage maps are rows `kartenZeile` and
// `kartenZeile + 1` of page 1.
QByteArray tdefSeite(const Tabelle &t, int zeilen, bool system, int kartenZeile) {
    QByteArray s(kSeite, '\0');
    s[0] = 0x02;
    s[1] = 0x01;
    const int n = int(t.spalten.size());
    int nVar = 0;
    for (const Spalte &sp : t.spalten)
        nVar += fest(sp.typ) ? 0 : 1;
    setze32(s, 16, quint32(zeilen));
    s[40] = char(system ? 0x53 : 0x4e);
    setze16(s, 41, quint16(n));
    setze16(s, 43, quint16(nVar));
    setze16(s, 45, quint16(n));
    // A map is addressed by its row in the low byte and its page above it: row 3 of page 1 gives
    // 0x103.
    setze32(s, 55, (1u << 8) | quint32(kartenZeile));
    setze32(s, 59, (1u << 8) | quint32(kartenZeile + 1));
    int pos = kTabellenblock, festOffset = 0, varIndex = 0;
    for (int i = 0; i < n; ++i, pos += kSpalteneintrag) {
        const Typ typ = t.spalten[size_t(i)].typ;
        s[pos] = char(typcode(typ));
        setze16(s, pos + 5, quint16(i));
        // Variable columns are numbered among themselves, in the order in which zeile() writes
        // their offsets. In POTMESS, K1F is column 4 but variable column 2.
        setze16(s, pos + 7, quint16(fest(typ) ? 0 : varIndex++));
        setze16(s, pos + 9, quint16(i));
        if (typ == Typ::Text)
            setze16(s, pos + 11, 0x409);  // general sort order
        s[pos + 15] = char(fest(typ) ? 0x03 : 0x02);  // fixed, may be Null
        // Counted from the end of the row's two-byte column count: in POTMESS, DAT is at 0 and K1B
        // at 8.
        setze16(s, pos + 21, quint16(fest(typ) ? festOffset : 0));
        setze16(s, pos + 23, laenge(typ));
        if (fest(typ))
            festOffset += laenge(typ);
    }
    // The names form their own list behind all column entries, in the same order, each preceded by
    // its length in bytes.
    for (const Spalte &sp : t.spalten) {
        const QByteArray name = ucs2(sp.name);
        s.replace(pos, 2, wert16(quint16(name.size())));
        s.replace(pos + 2, int(name.size()), name);
        pos += 2 + int(name.size());
    }
    setze16(s, pos, 0xffff);
    pos += 2;
    // Both numbers depend on the final pos and so come last. For POTMESS the entries end at 188,
    // the names at 242 and the end mark at 244, which leaves 3844.
    setze32(s, 8, quint32(pos));                        // length of the definition
    setze16(s, 2, quint16(kSeite - pos - 8));           // free space minus 8
    return s;
}

// A type 0 usage map: the pages `seiten` (from page 0).
QByteArray karte(const std::vector<quint32> &seiten) {
    // Five bytes precede the bits, left at 0 for type and first page. Page 10 sets bit 2 of byte
    // 6; the remaining 59 bytes reach up to page 471, the highest a file built here may use.
    QByteArray k(kKartenLaenge, '\0');
    for (quint32 p : seiten)
        k[5 + int(p / 8)] = char(k[5 + int(p / 8)] | (1 << (p % 8)));
    return k;
}

// RC4 over `b` with a 4-byte key, as the definition page is masked.
void rc4(QByteArray &b, int von, int anzahl, quint32 schluessel) {
    // The state is set up anew on each call and the stream is combined by XOR, so a second call
    // with the same key and range restores the bytes.
    quint8 st[256];
    for (int i = 0; i < 256; ++i)
        st[i] = quint8(i);
    const quint8 k[4] = {quint8(schluessel), quint8(schluessel >> 8), quint8(schluessel >> 16),
                         quint8(schluessel >> 24)};
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + st[i] + k[i % 4]) & 0xff;
        std::swap(st[i], st[j]);
    }
    for (int n = 0, x = 0, y = 0; n < anzahl; ++n) {
        x = (x + 1) & 0xff;
        y = (y + st[x]) & 0xff;
        std::swap(st[x], st[y]);
        b[von + n] = char(quint8(b[von + n]) ^ st[(st[x] + st[y]) & 0xff]);
    }
}

// The property block ("MR2") an object of the catalogue carries in LvProp:
// the list of property names, then one block of the object's properties,
// each with its type, name index and value.
QByteArray eigenschaften(const QString &beschreibung) {
    const QStringList namen = {QStringLiteral("Description"), QStringLiteral("Orientation")};
    QByteArray liste;
    for (const QString &n : namen)
        liste += wert16(quint16(2 * n.size())) + ucs2(n);
    // The entry's length includes its own header of 8 bytes: a value of 4 bytes gives 12. The name
    // is given as its position in namen, so the order there must match the numbers passed below.
    const auto eintrag = [](quint8 typ, quint16 name, const QByteArray &wert) {
        QByteArray e = wert16(quint16(8 + wert.size()));
        e += char(0);
        e += char(typ);
        return e + wert16(name) + wert16(quint16(wert.size())) + wert;
    };
    QByteArray block = wert32(0) + wert16(0);  // length (filled below), no block name
    block += eintrag(0x0a, 0, ucs2(beschreibung));
    block += eintrag(0x04, 1, wert32(0));
    // The length covers the block's own six header bytes and can only be filled in once both
    // entries are appended.
    setze32(block, 0, quint32(block.size()));
    const auto satz = [](quint16 art, const QByteArray &inhalt) {
        return wert32(quint32(6 + inhalt.size())) + wert16(art) + inhalt;
    };
    // The explicit length 4 keeps the zero byte, at which a plain C string would end.
    return QByteArray("MR2\0", 4) + satz(0x80, liste) + satz(0x00, block);
}

QByteArray definitionsseite() {
    QByteArray s(kSeite, '\0');
    s[1] = 0x01;
    s.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    setze32(s, 0x14, 1);       // Jet 4
    setze16(s, 0x3c, 1252);    // code page
    setze32(s, 0x3e, 0);       // database key: not encrypted
    setze16(s, 0x6e, 0x409);   // sort order
    // Must follow all the writes above: the range from 0x18 to 0x97 covers code page, database key
    // and sort order, while the format name and the version stay readable.
    rc4(s, 0x18, 128, kKopfSchluessel);
    return s;
}

}  // namespace

QByteArray jetDatei(const std::vector<Tabelle> &tabellen) {
    Tabelle katalog{QStringLiteral("MSysObjects"),
                    {{"Id", Typ::Lang}, {"ParentId", Typ::Lang}, {"Name", Typ::Text},
                     {"Type", Typ::Kurz}, {"Flags", Typ::Lang}, {"LvProp", Typ::Ole}},
                    {}};
    // Pages: 0 definition, 1 usage maps, then per table TDEF + data pages.
    std::vector<const Tabelle *> alle{&katalog};
    for (const Tabelle &t : tabellen)
        alle.push_back(&t);
    // The catalogue's rows, at index 0, stay empty for now because they need the TDEF page numbers
    // worked out below.
    std::vector<std::vector<QByteArray>> zeilen(alle.size());
    for (size_t i = 1; i < alle.size(); ++i)
        for (const QVariantList &z : alle[i]->zeilen)
            zeilen[i].push_back(zeile(alle[i]->spalten, z));
    // Where each table's pages go: the catalog's rows depend on them, and the
    // catalog's page count on its rows (it is small enough for one page).
    std::vector<quint32> tdef(alle.size());
    // With two tables of one data page each, the catalogue takes pages 2 and 3, the first table 4
    // and 5, the second 6 and 7.
    quint32 naechste = 2;
    for (size_t i = 0; i < alle.size(); ++i) {
        tdef[i] = naechste;
        // Only the number of pages matters here, and it does not depend on the owner; the pages
        // themselves are built later with the real TDEF number.
        const size_t seiten = i == 0 ? 1 : datenseiten(0, zeilen[i]).size();
        naechste += 1 + quint32(seiten);
    }
    katalog.zeilen.push_back({2, 0, "MSysObjects", 1, qint64(0x80000002), QVariant()});
    for (size_t i = 1; i < alle.size(); ++i)
        katalog.zeilen.push_back(
            {tdef[i], 0, alle[i]->name, 1, 0, eigenschaften(QStringLiteral("Tabelle ") + alle[i]->name)});
    for (const QVariantList &z : katalog.zeilen)
        zeilen[0].push_back(zeile(katalog.spalten, z));

    QByteArray karten;
    std::vector<QByteArray> kartenZeilen;
    QByteArray rest;
    for (size_t i = 0; i < alle.size(); ++i) {
        const std::vector<QByteArray> daten = datenseiten(tdef[i], zeilen[i]);
        std::vector<quint32> eigene;
        for (size_t k = 0; k < daten.size(); ++k)
            eigene.push_back(tdef[i] + 1 + quint32(k));
        kartenZeilen.push_back(karte(eigene));
        // Each table adds exactly two map rows, so table i finds its maps at rows 2 * i and 2 * i
        // + 1, as passed to tdefSeite(). The second map names no pages.
        kartenZeilen.push_back(karte({}));
        rest += tdefSeite(*alle[i], int(zeilen[i].size()), i == 0, int(2 * i));
        for (const QByteArray &d : daten)
            rest += d;
    }
    // Only one page of maps is written. A map takes 66 bytes with its offset, so 61 fit, enough
    // for 30 tables including the catalogue.
    return definitionsseite() + datenseiten(0, kartenZeilen).front() + rest;
}

QByteArray kippeKatalog(QByteArray datei, quint32 seed) {
    // The bytes in use: the page's header at its start, the rows at its end.
    std::vector<int> belegt;
    // Page 3 is the catalogue's data page, since its TDEF is page 2. The file must reach into it,
    // or there would be no byte to choose from.
    for (int i = 3 * kSeite; i < 4 * kSeite && i < datei.size(); ++i)
        if (i % kSeite < 320 || i % kSeite >= kSeite - 640)
            belegt.push_back(i);
    QRandomGenerator zufall(seed);
    // Between one and four bits are flipped, and the same seed gives the same damage. Two flips
    // can hit the same bit and cancel each other, so a changed file is not guaranteed.
    for (int n = 1 + int(zufall.bounded(4)); n > 0; --n) {
        const int at = belegt[zufall.bounded(quint32(belegt.size()))];
        datei[at] = char(datei[at] ^ (1 << zufall.bounded(8)));
    }
    return datei;
}

bool schreibeJetDatei(const QString &pfad, const std::vector<Tabelle> &tabellen) {
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray b = jetDatei(tabellen);
    // QFile buffers its output, so a refused write may only show in flush(); without it the
    // function could report success too early.
    return f.write(b) == b.size() && f.flush();
}

Tabelle messTabelle(const std::vector<QVariantList> &zeilen) {
    return {QStringLiteral("MESS"),
            {{"INV_OBJ", Typ::Text}, {"MSNUMM", Typ::Text}, {"BEZEICH", Typ::Text},
             {"ORT", Typ::Text}},
            zeilen};
}

// Cells are matched to columns by position, so rows must come as object, number, date, K1B, K1F.
// K1B is stored as a number and K1F as text, which takes a reader through both encodings.
Tabelle potmessTabelle(const std::vector<QVariantList> &zeilen) {
    return {QStringLiteral("POTMESS"),
            {{"INV_OBJ", Typ::Text}, {"MSNUMM", Typ::Text}, {"DAT", Typ::Datum},
             {"K1B", Typ::Zahl}, {"K1F", Typ::Text}},
            zeilen};
}

}  // namespace jetfixture
