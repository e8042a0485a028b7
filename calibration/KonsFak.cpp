#include "calibration/KonsFak.h"

#include "calibration/HexLauf.h"

#include "platform/DateiState.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtDebug>

#include <limits>

KonsFakState KonsFakDaten;

void KonsFakState::reset() {
    *this = KonsFakState();
}

namespace {

KonsFakErrorSink &errorSink() {
    static KonsFakErrorSink sink;
    return sink;
}

using Int128 = __int128;

QString int128Text(Int128 v) {
    if (v == 0)
        return QStringLiteral("0");
    const bool negativ = v < 0;
    unsigned __int128 m =
        negativ ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
    QByteArray ziffern;
    while (m > 0) {
        ziffern.prepend(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    if (negativ)
        ziffern.prepend('-');
    return QString::fromLatin1(ziffern);
}

// The check value text after the comma, read as a whole number: blanks around
// it, an optional sign and digits. Anything else is no number.
bool pruefwertLesen(const QString &t, Int128 *out) {
    const QString s = t.trimmed();
    int i = 0;
    bool negativ = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negativ = s[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= s.size())
        return false;
    // 38 digits always fit into 128 bits.
    if (s.size() - i > 38)
        return false;
    Int128 v = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *out = negativ ? -v : v;
    return true;
}

// a / b rounded to the nearest integer, halves to even (b != 0).
Int128 teileGerundet(Int128 a, Int128 b) {
    Int128 q = a / b;
    const Int128 r = a % b;
    if (r != 0) {
        const Int128 rAbs = r < 0 ? -r : r;
        const Int128 bAbs = b < 0 ? -b : b;
        const int richtung = ((a < 0) != (b < 0)) ? -1 : 1;
        if (2 * rAbs > bAbs || (2 * rAbs == bAbs && (q % 2) != 0))
            q += richtung;
    }
    return q;
}

// A value line: its leading number, rounded to an integer (halves to even).
// False when it does not fit 32 bits.
bool wertLesen(const QString &zeile, qint32 *out) {
    return vb::toCLng(vb::Val(zeile), out);
}

// Lines of a text file ended by CR LF (also a lone CR or LF). After the end of
// the file every further line is empty and `ende()` is true.
class ZeilenLeser {
public:
    explicit ZeilenLeser(QIODevice &d) : m_d(d) {}

    QString naechste() {
        QByteArray zeile;
        char c;
        if (m_ende) {
            m_fehlte = true;
            return QString();
        }
        while (m_d.getChar(&c)) {
            if (c == '\n')
                return QString::fromLatin1(zeile);
            if (c == '\r') {
                char n;
                if (m_d.getChar(&n) && n != '\n')
                    m_d.ungetChar(n);
                return QString::fromLatin1(zeile);
            }
            zeile.append(c);
        }
        // End of the file: a last line without line end still counts.
        m_ende = true;
        if (!zeile.isEmpty())
            return QString::fromLatin1(zeile);
        m_fehlte = true;
        return QString();
    }

    // True once a line was asked for that the file does not hold.
    bool zeileFehlte() const { return m_fehlte; }

private:
    QIODevice &m_d;
    bool m_ende = false;
    bool m_fehlte = false;
};

}  // namespace

namespace calibration_intern {

int hexLauf(QStringView s) {
    int v = 0;
    int n = 0;
    for (QChar c : s) {
        if (++n > 7)
            break;
        int d;
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            break;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace calibration_intern

int KonsFakTabelle::index(int zeile, int spalte) {
    if (zeile < 1 || zeile > KonsFakZeilen || spalte < 0 || spalte > KonsFakSpalten)
        return -1;
    return zeile * (KonsFakSpalten + 1) + spalte;
}

qint32 KonsFakTabelle::operator()(int zeile, int spalte) const {
    const int i = index(zeile, spalte);
    return i < 0 ? KonsFakLeer : m_zellen[static_cast<size_t>(i)];
}

void KonsFakTabelle::setze(int zeile, int spalte, qint32 wert) {
    const int i = index(zeile, spalte);
    if (i >= 0)
        m_zellen[static_cast<size_t>(i)] = wert;
}

void setKonsFakErrorSink(KonsFakErrorSink sink) {
    errorSink() = std::move(sink);
}

void KonsFak_Clear() {
    for (int z = 1; z <= KonsFakZeilen; ++z)
        for (int s = 1; s <= KonsFakSpalten; ++s)
            KonsFakDaten.KonsFak_Tab.setze(z, s, KonsFakLeer);
    KonsFakDaten.KonsFak_Status = 0;
}

QString KonsFak_Seriennummer(qint32 serial) {
    const qint64 betrag = serial < 0 ? -static_cast<qint64>(serial) : serial;
    const QString ziffern = QString::number(betrag).rightJustified(4, QLatin1Char('0'));
    return serial < 0 ? QLatin1Char('-') + ziffern : ziffern;
}

QString KonsFak_Dateipfad(qint32 serial, const QString &ordner) {
    const QString name =
        QStringLiteral("VLKF") + KonsFak_Seriennummer(serial) + QStringLiteral(".txt");
    const QDir dir(ordner);
    const QString genau = dir.filePath(name);
    if (QFileInfo::exists(genau))
        return genau;
    const QStringList namen = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : namen) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    }
    return genau;
}

void KonsFak_Fehlermeldung(qint16 n) {
    if (n != 1)
        return;
    const QString text = QStringLiteral("Die Seriennummer in der VLKF-Datei\r\nist ungültig.");
    const QString titel = QStringLiteral("Dateifehler");
    if (errorSink())
        errorSink()(text, titel);
    else
        qWarning().noquote() << titel << ":" << text;
}

qint64 Spiegel_Zahl(qint64 n) {
    quint64 betrag = n < 0 ? static_cast<quint64>(-(n + 1)) + 1 : static_cast<quint64>(n);
    quint64 umgekehrt = 0;
    while (betrag > 0) {
        umgekehrt = umgekehrt * 10 + betrag % 10;
        betrag /= 10;
    }
    if (umgekehrt > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return 0;
    return static_cast<qint64>(umgekehrt);
}

QString KonsFak_Pruefwert(qint32 serial, qint32 mikroFaktor) {
    return int128Text(static_cast<Int128>(Spiegel_Zahl(serial)) * Spiegel_Zahl(mikroFaktor));
}

qint32 Get_HexWert(QStringView s) {
    using calibration_intern::hexLauf;
    const qint32 v =
        hexLauf(s.mid(0, 1)) * 65536 + hexLauf(s.mid(1, 2)) * 256 + hexLauf(s.mid(3, 2));
    return v > 0x80000 ? v - 0xFFFFF : v;
}

namespace {

// Reads the file at `pfad` into KonsFak_Tab (see Lese_KonsFak).
KonsFakLesen liesDatei(qint32 serial, const QString &pfad, bool pruefen) {
    KonsFak_Clear();
    const QString serienText = KonsFak_Seriennummer(serial);

    KonsFakDaten.KonsFak_Status = 1;
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return KonsFakLesen::NichtGeoeffnet;

    ZeilenLeser leser(datei);
    KonsFakDaten.KonsFak_Status = 2;
    leser.naechste();  // version line, not examined
    if (leser.naechste() != serienText) {
        datei.close();
        KonsFak_Fehlermeldung(1);
        return KonsFakLesen::FalscheSeriennummer;
    }
    KonsFakDaten.KonsFak_Status = 0;

    bool beschaedigt = false;
    auto wertInZeile = [&](int zeile, const QString &text) {
        qint32 v;
        if (wertLesen(text, &v))
            KonsFakDaten.KonsFak_Tab.setze(zeile, v);
        else
            beschaedigt = true;
    };

    // Lines 3 to 30: four groups (channel 1, channel 2, AC 1, AC 2), each a
    // heading and six values for the next six rows.
    int zeile = 1;
    for (int gruppe = 0; gruppe < 4; ++gruppe) {
        leser.naechste();
        for (int i = 0; i < 6; ++i)
            wertInZeile(zeile++, leser.naechste());
    }
    leser.naechste();                                // "Mikrovolt"
    wertInZeile(KF_Mikro_Offset, leser.naechste());  // line 32

    // Line 33: the micro-volt factor, then a comma and the check value.
    const QString zeile33 = leser.naechste();
    if (leser.zeileFehlte())
        beschaedigt = true;
    const int komma = zeile33.indexOf(QLatin1Char(','));
    qint32 faktor = 0;
    if (!wertLesen(komma < 0 ? zeile33 : zeile33.left(komma), &faktor)) {
        faktor = 0;
        beschaedigt = true;
    }

    bool pruefFehler = false;
    if (pruefen) {
        const qint64 r = Spiegel_Zahl(serial);
        Int128 t = 0;
        const bool tZahl = komma >= 0 && pruefwertLesen(zeile33.mid(komma + 1), &t);
        Int128 p = 0;
        if (tZahl && r != 0) {
            const Int128 q = teileGerundet(t, r);
            if (q >= std::numeric_limits<qint64>::min() && q <= std::numeric_limits<qint64>::max())
                p = Spiegel_Zahl(static_cast<qint64>(q));
        }
        // The reversal drops zeros at the end of the factor; one or two of
        // them are accepted. A check value exactly as the writer computes it
        // is accepted too, whatever the factor's zeros or the serial.
        const bool gueltig = faktor == p || faktor == 10 * p || faktor == 100 * p ||
                             (tZahl && t == static_cast<Int128>(r) * Spiegel_Zahl(faktor));
        if (!gueltig) {
            pruefFehler = true;
            faktor = 0;
            for (int z = 1; z <= 6; ++z)
                KonsFakDaten.KonsFak_Tab.setze(z, 0);
            for (int z = 13; z <= 25; ++z)
                KonsFakDaten.KonsFak_Tab.setze(z, 0);
        }
    }
    KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, faktor);

    // Battery and temperature; a file may end before them.
    leser.naechste();  // "Batterie"
    wertInZeile(KF_Batterie_Offset, leser.naechste());
    wertInZeile(KF_Batterie_Faktor, leser.naechste());
    if (KonsFakDaten.KonsFak_Tab(KF_Batterie_Faktor) == 0)
        KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Faktor, KonsFakBatterieFaktorStandard);
    leser.naechste();  // "Temperatur"
    wertInZeile(KF_Temperatur_Offset, leser.naechste());
    wertInZeile(KF_Temperatur_Faktor, leser.naechste());
    if (KonsFakDaten.KonsFak_Tab(KF_Temperatur_Faktor) == 0)
        KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Faktor, KonsFakTemperaturFaktorStandard);

    datei.close();
    if (pruefFehler)
        return KonsFakLesen::PruefwertUngueltig;
    if (beschaedigt)
        return KonsFakLesen::Unvollstaendig;
    return KonsFakLesen::Gelesen;
}

// What a file gave when it was last read, by path and check mode. A file is
// read again when its size, modification time or inode changed; the writer
// forgets the entry of the file it replaces. Only reads that showed no
// message are kept, so a message comes again with every read as before. A
// file changed in the last seconds is not kept: file times are coarse, and a
// second change within the same tick would go unseen.
struct Gelesen {
    platform::DateiState stand;
    KonsFakTabelle tabelle;
    KonsFakLesen ergebnis = KonsFakLesen::Gelesen;
    // The round in which the file was last seen unchanged.
    quint64 runde = 0;
};
QHash<QString, Gelesen> g_gelesen;
constexpr int kHoechstensGelesen = 4096;

QString schluessel(const QString &pfad, bool pruefen) {
    return (pruefen ? QLatin1Char('P') : QLatin1Char('-')) + pfad;
}

}  // namespace

KonsFakLesen Lese_KonsFak(qint32 serial, const QString &ordner, bool pruefen) {
    const QString pfad = KonsFak_Dateipfad(serial, ordner);
    const QString key = schluessel(pfad, pruefen);
    const quint64 runde = platform::dateiRunde();
    const auto behalten = [runde](Gelesen &g) {
        g.runde = runde;
        KonsFakDaten.KonsFak_Tab = g.tabelle;
        KonsFakDaten.KonsFak_Status = 0;
        return g.ergebnis;
    };
    auto it = g_gelesen.find(key);
    if (it != g_gelesen.end() && runde != 0 && it->runde == runde)
        return behalten(*it);
    Gelesen stand;
    if (!platform::dateiStand(pfad, &stand.stand)) {
        g_gelesen.remove(key);
        return liesDatei(serial, pfad, pruefen);
    }
    if (it != g_gelesen.end() && it->stand == stand.stand)
        return behalten(*it);
    stand.ergebnis = liesDatei(serial, pfad, pruefen);
    if (KonsFakDaten.KonsFak_Status != 0 || platform::kuerzlichGeaendert(stand.stand)) {
        g_gelesen.remove(key);
        return stand.ergebnis;
    }
    if (g_gelesen.size() >= kHoechstensGelesen)
        g_gelesen.clear();
    stand.tabelle = KonsFakDaten.KonsFak_Tab;
    stand.runde = runde;
    g_gelesen.insert(key, stand);
    return stand.ergebnis;
}

bool Schreibe_KonsFak(qint32 serial, const QString &ordner, bool ohnePruefwert,
                      platform::Schreibfehler *fehler) {
    const QString ziel = KonsFak_Dateipfad(serial, ordner);
    g_gelesen.remove(schluessel(ziel, true));
    g_gelesen.remove(schluessel(ziel, false));
    const QString serienText = KonsFak_Seriennummer(serial);

    KonsFakDaten.KonsFak_Status = 1;
    platform::Dateischreiber datei(ziel);
    if (!datei.oeffnen()) {
        if (fehler)
            *fehler = datei.fehler();
        return false;
    }
    KonsFakDaten.KonsFak_Status = 2;

    QByteArray inhalt;
    auto zeile = [&inhalt](const QString &text) {
        inhalt += text.toLatin1();
        inhalt += "\r\n";
    };
    auto wert = [&zeile](int z) { zeile(QString::number(KonsFakDaten.KonsFak_Tab(z))); };

    zeile(QStringLiteral("V1.2"));
    zeile(serienText);
    static const char *const ueberschriften[] = {"Kanal 1", "Kanal 2", "AC 1", "AC 2"};
    int z = 1;
    for (const char *ueberschrift : ueberschriften) {
        zeile(QString::fromLatin1(ueberschrift));
        for (int i = 0; i < 6; ++i)
            wert(z++);
    }
    zeile(QStringLiteral("Mikrovolt"));
    wert(KF_Mikro_Offset);
    QString mikroFaktor = QString::number(KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor));
    if (!ohnePruefwert)
        mikroFaktor += QLatin1Char(',') + KonsFak_Pruefwert(serial, KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor));
    zeile(mikroFaktor);
    zeile(QStringLiteral("Batterie"));
    wert(KF_Batterie_Offset);
    wert(KF_Batterie_Faktor);
    zeile(QStringLiteral("Temperatur"));
    wert(KF_Temperatur_Offset);
    wert(KF_Temperatur_Faktor);

    if (datei.write(inhalt) != inhalt.size() || !datei.abschliessen()) {
        datei.verwerfen();
        if (fehler)
            *fehler = datei.fehler();
        KonsFakDaten.KonsFak_Status = 1;
        return false;
    }
    KonsFakDaten.KonsFak_Status = 0;
    return true;
}
