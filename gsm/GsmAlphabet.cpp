/*
 * Converts between Qt text and GSM septet codes. Both directions rest on the two constant tables:
 * encoding looks characters up in hashes built from them, while decoding indexes the default table
 * directly and uses a hash for the codes after an escape. The hashes are built once, at the first
 * conversion, and not changed afterwards.
 */
#include "gsm/GsmAlphabet.h"

#include <QHash>
#include <QVector>

namespace {

// Default alphabet, indexed by septet code.
const char32_t kDefault[128] = {
    U'@',      U'\u00A3', U'$',      U'\u00A5', U'\u00E8', U'\u00E9', U'\u00F9', U'\u00EC',
    U'\u00F2', U'\u00C7', U'\n',     U'\u00D8', U'\u00F8', U'\r',     U'\u00C5', U'\u00E5',
    U'\u0394', U'_',      U'\u03A6', U'\u0393', U'\u039B', U'\u03A9', U'\u03A0', U'\u03A8',
    U'\u03A3', U'\u0398', U'\u039E', U'\u00A0', U'\u00C6', U'\u00E6', U'\u00DF', U'\u00C9',
    U' ',      U'!',      U'"',      U'#',      U'\u00A4', U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'\u00A1', U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'\u00C4', U'\u00D6', U'\u00D1', U'\u00DC', U'\u00A7',
    U'\u00BF', U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'\u00E4', U'\u00F6', U'\u00F1', U'\u00FC', U'\u00E0',
};

struct ExtEntry {
    char code;
    char32_t ch;
};

// Extension table: the code that follows the escape.
const ExtEntry kExtension[] = {
    {0x0A, U'\f'}, {0x14, U'^'}, {0x28, U'{'}, {0x29, U'}'}, {0x2F, U'\\'},
    {0x3C, U'['},  {0x3D, U'~'}, {0x3E, U']'}, {0x40, U'|'}, {0x65, U'\u20AC'},
};

struct Tables {
    QHash<char32_t, char> fromDefault;
    QHash<char32_t, char> fromExtension;
    QHash<char, char32_t> extToChar;
    Tables() {
        for (int i = 0; i < 128; ++i) {
            // The table holds a no-break space at this place. Were it entered, such a character in
            // a text would be encoded as a bare escape and change the meaning of the septet after
            // it.
            if (i == GSM_ESCAPE)
                continue;  // the escape has no character of its own
            fromDefault.insert(kDefault[i], static_cast<char>(i));
        }
        for (const ExtEntry &e : kExtension) {
            fromExtension.insert(e.ch, e.code);
            extToChar.insert(e.code, e.ch);
        }
    }
};

const Tables &tables() {
    static const Tables t;
    return t;
}

}  // namespace

// "5€" becomes the three septets 35 1B 65 (hex), so the result can be longer than the text. "@"
// has code 0: the result may contain zero bytes and must be handled by its size, not as a
// zero-terminated string.
QByteArray GSM_TextToSeptets(const QString &text) {
    const Tables &t = tables();
    QByteArray out;
    out.reserve(text.size());
    // Works on whole code points, so a character stored as a surrogate pair gives one "?" and not
    // two.
    const QVector<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        const char32_t c = static_cast<char32_t>(cp);
        auto d = t.fromDefault.constFind(c);
        if (d != t.fromDefault.constEnd()) {
            out.append(d.value());
            continue;
        }
        auto e = t.fromExtension.constFind(c);
        if (e != t.fromExtension.constEnd()) {
            out.append(GSM_ESCAPE);
            out.append(e.value());
            continue;
        }
        out.append('?');
    }
    return out;
}

QString GSM_SeptetsToText(const QByteArray &septets) {
    const Tables &t = tables();
    QString out;
    out.reserve(septets.size());
    auto appendCp = [&out](char32_t c) {
        const char32_t buf[1] = {c};
        out.append(QString::fromUcs4(buf, 1));
    };
    for (int i = 0; i < septets.size(); ++i) {
        // Drops the top bit, which keeps the index within the 128 entries of the table.
        const char s = static_cast<char>(septets.at(i) & 0x7F);
        if (s != GSM_ESCAPE) {
            appendCp(kDefault[static_cast<unsigned char>(s)]);
            continue;
        }
        if (i + 1 >= septets.size()) {
            out.append(QLatin1Char(' '));
            break;
        }
        // Moves on past the code after the escape, so it is not decoded a second time as a
        // character of its own.
        const char next = static_cast<char>(septets.at(++i) & 0x7F);
        auto e = t.extToChar.constFind(next);
        if (e != t.extToChar.constEnd())
            appendCp(e.value());
        else
            appendCp(kDefault[static_cast<unsigned char>(next)]);
    }
    return out;
}
