// Random and damaged recordings: the decoder must neither crash nor hang, and
// must leave only whole output files behind.
#include "decoding/tests/RegistrierungTestUtil.h"

#include <QRegularExpression>

#include <map>
#include <random>

using reggen::Aufzeichnung;
using reggen::Block;

namespace {

// Builds pseudo-random recordings and runs each one through the decoder, checking its status
// against the output files it leaves. A seeded generator drives all choices: zufallsBlock
// describes one block, zufallsAufzeichnung turns such blocks or raw noise into file bytes, and the
// test writes, decodes and tallies them. One generator is passed by reference through 400 runs, so
// an added or removed draw changes the input that follows it.
class Zufall {
public:
    explicit Zufall(quint32 seed) : m_gen(seed) {}
    // Yields 0 to n - 1, so n must be at least 1; callers guard counts that can be 0.
    int bis(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_gen); }
    bool ja(int prozent) { return bis(100) < prozent; }
    char hex() { return "0123456789ABCDEF"[bis(16)]; }
    char zeichen() {
        static const char z[] = "0123456789ABCDEFabcdefXYZ :;.-\t\r\nSERIALData\xff";
        // The - 1 leaves out the terminating NUL of the literal.
        return z[bis(sizeof(z) - 1)];
    }

private:
    std::mt19937 m_gen;
};

Block zufallsBlock(Zufall &z) {
    static const int intervalle[] = {1, 2, 4, 10, 20, 60, 0, 3, 255};
    Block b;
    // Usually 1 to 31, so at least one channel is set; one time in ten any byte, including 0 and
    // bits that stand for no channel.
    b.flags = z.ja(10) ? z.bis(256) : 1 + z.bis(31);
    b.bereich = z.bis(16);
    b.intervall = intervalle[z.bis(9)];
    b.mikroNull = static_cast<quint32>(z.bis(1 << 24));
    // Days stop at 28 so that the date exists in every month.
    b.tag = 1 + z.bis(28), b.monat = 1 + z.bis(12), b.jahr = z.bis(100);
    b.stunde = z.bis(24), b.minute = z.bis(60), b.sekunde = z.bis(60);
    int bytes = 0;
    for (int f = 1; f <= 8; f <<= 1)
        bytes += (b.flags & f) ? 2 : 0;
    bytes += (b.flags & 16) ? 3 : 0;
    // With all five channels a sample takes 4 * 2 + 3 = 11 bytes, so max is 172 and n at most 171.
    // Without a channel both stay 0, which avoids dividing by 0 and calling bis(0).
    const int max = bytes ? 1900 / bytes : 0;
    const int n = max ? z.bis(max) : 0;
    for (int i = 0; i < n; ++i) {
        reggen::Probe p;
        p.dc1 = static_cast<quint16>(z.bis(65536));
        p.ac1 = static_cast<quint16>(z.bis(65536));
        p.dc2 = static_cast<quint16>(z.bis(65536));
        p.ac2 = static_cast<quint16>(z.bis(65536));
        p.mikro = z.ja(10) ? 0x3FFFFF : static_cast<quint32>(z.bis(1 << 24));
        p.nullpunkt = static_cast<quint32>(z.bis(1 << 24));
        b.proben.push_back(p);
    }
    // The header then names an end address unrelated to the samples written.
    if (z.ja(5))
        b.naechsteFeld = static_cast<quint16>(z.bis(65536));
    return b;
}

QByteArray zufallsAufzeichnung(Zufall &z) {
    // Half of the draws fall to the default branch, a quarter to each of the others.
    switch (z.bis(4)) {
    case 0: {  // bytes
        QByteArray b;
        const int n = z.bis(4000);
        for (int i = 0; i < n; ++i)
            b += z.zeichen();
        return b;
    }
    case 1: {  // a preamble and lines of random hex digits
        reggen::Datei d = reggen::erzeuge(Aufzeichnung());
        // An empty description still yields a data line; the cut leaves the preamble, whose
        // entries 5 and 6 are the start and end address.
        d.zeilen = d.zeilen.mid(0, d.datenZeile);
        d.zeilen[5] = QByteArray::number(z.ja(50) ? 0x10000 : z.bis(1 << 24), 16);
        d.zeilen[6] = QByteArray::number(z.bis(1 << 24), 16);
        const int n = z.bis(400);
        for (int i = 0; i < n; ++i) {
            QByteArray zeile;
            const int laenge = z.ja(90) ? 32 : z.bis(70);
            for (int k = 0; k < laenge; ++k)
                zeile += z.ja(98) ? z.hex() : z.zeichen();
            d.zeilen << zeile;
        }
        return d.bytes();
    }
    default: {  // a recording from a random description, then damaged
        Aufzeichnung a;
        // From 0x1E800 three blocks fit before the first segment ends, so a fourth one jumps to
        // the second segment.
        a.startAdresse =
            z.ja(70) ? 0x10000
                     : (z.ja(50) ? 0x1E800 : static_cast<quint32>(0x10000 + 2048 * z.bis(40)));
        const int bloecke = 1 + z.bis(6);
        for (int i = 0; i < bloecke; ++i)
            a.bloecke.push_back(zufallsBlock(z));
        if (z.ja(10))
            a.endAdresse = a.startAdresse + static_cast<quint32>(z.bis(30000));
        reggen::Datei d = reggen::erzeuge(a);
        const int schaeden = z.bis(6);
        // Damage spares the preamble and stops once no data line is left, since bis needs a
        // non-empty range.
        for (int i = 0; i < schaeden && d.zeilen.size() > d.datenZeile; ++i) {
            const int zeile = d.datenZeile + z.bis(d.zeilen.size() - d.datenZeile);
            switch (z.bis(4)) {
            case 0:
                if (!d.zeilen[zeile].isEmpty())
                    d.zeilen[zeile][z.bis(d.zeilen[zeile].size())] = z.zeichen();
                break;
            case 1: d.zeilen.removeAt(zeile); break;
            // A doubled line shifts everything after it by 16 bytes against the addresses.
            case 2: d.zeilen.insert(zeile, d.zeilen[zeile]); break;
            default: d.zeilen = d.zeilen.mid(0, zeile); break;
            }
        }
        return d.bytes();
    }
    }
}

}  // namespace

TEST_F(RegistrierungTest, RandomAndDamagedRecordingsLeaveOnlyWholeFiles) {
    const QRegularExpression tabelle(QStringLiteral("^Log-?\\d{4,}_\\d{6}_\\d{4}\\.txt$"));
    const QRegularExpression auswertung(QStringLiteral("^-?\\d{4,}[_M]\\d{4}_\\d{4}\\.log$"));
    // The fixed seed makes a failure repeatable with the same standard library, but run n needs
    // the draws of all runs before it.
    Zufall z(20130507);
    std::map<RegistrierungStatus, int> ausgaenge;
    for (int lauf = 0; lauf < 400; ++lauf) {
        SCOPED_TRACE(lauf);
        // Files of the previous run would otherwise be counted for this one.
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        const QByteArray datei = zufallsAufzeichnung(z);
        const RegistrierungErgebnis e = Dekodiere_Registrierung(schreibe(datei));
        EXPECT_NE(e.status, RegistrierungStatus::Eingereiht);
        EXPECT_NE(e.status, RegistrierungStatus::DateiFehlt);
        ++ausgaenge[e.status];

        const QStringList dateien = loggingDateien();
        if (e.status == RegistrierungStatus::KonsFakFehlt ||
            e.status == RegistrierungStatus::KeineDaten) {
            EXPECT_TRUE(dateien.isEmpty());
        }
        EXPECT_EQ(dateien.size(), e.dateien.size());
        for (const QString &name : dateien) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray inhalt = logging(name);
            EXPECT_TRUE(inhalt.endsWith("\r\n"));
            if (name.startsWith(QLatin1String("Log"))) {
                EXPECT_TRUE(tabelle.match(name).hasMatch());
                EXPECT_EQ(zeilenVon(inhalt).value(1), QStringLiteral("Time;DC1;AC1;DC2;AC2;Micro"));
                // Two heading lines, then one line per decoded sample.
                EXPECT_EQ(zeilenVon(inhalt).size(), 2 + e.proben);
            } else {
                EXPECT_TRUE(auswertung.match(name).hasMatch());
                EXPECT_TRUE(inhalt.startsWith(";Umfang;175000\r\n"));
            }
        }
        // After a break the tallies cover only the runs so far, so the minimums below can fail
        // too.
        if (HasFailure())
            break;
    }
    // The random input reaches every way out of the decoding.
    EXPECT_GT(ausgaenge[RegistrierungStatus::Dekodiert], 20);
    EXPECT_GT(ausgaenge[RegistrierungStatus::Unvollstaendig], 20);
    EXPECT_GT(ausgaenge[RegistrierungStatus::Fehlerhaft], 20);
    EXPECT_GT(ausgaenge[RegistrierungStatus::KeineDaten], 20);
}
