/*
 * Maps text to code page 1252 bytes and back, and swaps a few letters between their code page 437
 * and 1252 positions. Both rest on one table for codes 128 to 159, as the other codes equal their
 * Unicode values. A handheld file passes through fromCp1252 first and the letter conversion
 * afterwards; writing takes the reverse order. The conversions work on characters, not bytes, so
 * they rely on that table having been used for reading.
 */
#include "exchange/Codepage.h"

#include <algorithm>
#include <array>

namespace exchange {

namespace {

// Unicode of the codes 128..159 of code page 1252.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128..135
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 136..143
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144..151
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 152..159
};

// The eleven letters: code page 437 code, code page 1252 code.
struct Pair {
    int dos;
    int win;
};
// No code stands in both columns, so a second pass in the same direction changes nothing.
constexpr std::array<Pair, 11> kPairs = {{
    {132, 228},  // ä
    {129, 252},  // ü
    {148, 246},  // ö
    {142, 196},  // Ä
    {154, 220},  // Ü
    {153, 214},  // Ö
    {225, 223},  // ß
    {230, 181},  // µ
    {130, 233},  // é
    {138, 232},  // è
    {147, 244},  // ô
}};

// Replaces every character of code `from` by the one of code `to`, for each
// pair, code for code.
QString translate(const QString &text, bool toWin) {
    QString out = text;
    for (QChar &c : out) {
        const int code = cp1252Code(c);
        // Also skips -1, so characters outside the code page stay as they are.
        if (code < 128)
            continue;
        for (const Pair &p : kPairs) {
            // Byte 132 was read as „, whose code is 132; towards Windows it becomes 228, ä. A
            // genuine „ would turn into ä too, so only handheld text may go this way.
            if (code == (toWin ? p.dos : p.win)) {
                c = cp1252Char(toWin ? p.win : p.dos);
                break;
            }
        }
    }
    return out;
}

}  // namespace

QChar cp1252Char(int code) {
    if (code >= 128 && code < 160)
        return QChar(kHigh[static_cast<size_t>(code - 128)]);
    return QChar(static_cast<char16_t>(code & 0xFF));
}

int cp1252Code(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128 || (u >= 160 && u < 256))
        return u;
    // Finds the five unassigned codes as well, so every byte survives a round trip. U+0080 gives
    // -1, because code 128 is the euro sign.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u)
            return static_cast<int>(128 + i);
    }
    return -1;
}

QString fromCp1252(const QByteArray &bytes) {
    QString out;
    out.reserve(bytes.size());
    // Without the cast a signed char would make byte 132 negative and miss the table, giving
    // U+0084 instead of „.
    for (char b : bytes)
        out.append(cp1252Char(static_cast<unsigned char>(b)));
    return out;
}

QByteArray toCp1252(const QString &text, bool *verlust) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int code = cp1252Code(c);
        // The flag is only ever set, so the caller must clear it first and can collect over
        // several calls.
        if (code < 0 && verlust)
            *verlust = true;
        out.append(code < 0 ? '?' : static_cast<char>(code));
    }
    return out;
}

void Zeichenverluste::pruefe(const QString &zeile) {
    for (const QString &feld : zeile.split(QLatin1Char(';'))) {
        const bool verliert = std::any_of(feld.cbegin(), feld.cend(),
                                          [](QChar c) { return cp1252Code(c) < 0; });
        // The comparison is on the whole field, case included.
        if (verliert && !m_texte.contains(feld))
            m_texte << feld;
    }
}

QString Zeichenverluste::meldung() const {
    if (m_texte.isEmpty())
        return QString();
    constexpr int kGenannt = 10;
    QStringList genannt;
    for (const QString &t : m_texte.mid(0, kGenannt))
        genannt << QStringLiteral("„%1“").arg(t);
    // The texts are appended after the count is filled in, so a "%1" inside one stays untouched.
    // With 12 texts the count says 12, ten are named and ", …" follows.
    QString text = m_texte.size() == 1
                       ? QStringLiteral("1 Text enthält Zeichen, die die Datei nicht darstellen "
                                        "kann: ")
                       : QStringLiteral("%1 Texte enthalten Zeichen, die die Datei nicht "
                                        "darstellen kann: ")
                             .arg(m_texte.size());
    text += genannt.join(QStringLiteral(", "));
    if (m_texte.size() > kGenannt)
        text += QStringLiteral(", …");
    return text + QStringLiteral(".\r\nDiese Zeichen stehen in der Datei als „?“.");
}

}  // namespace exchange

QString Konvertiere_DOS2Win(const QString &text) {
    QString out = exchange::translate(text, true);
    out.remove(QLatin1Char('\''));
    return out;
}

QString Konvertiere_DOS2Win_Buchstaben(const QString &text) {
    return exchange::translate(text, true);
}

QString Konvertiere_Win2DOS(const QString &text) {
    return exchange::translate(text, false);
}
