#include "handheld/device/DeviceNames.h"

#include "exchange/Codepage.h"

namespace kartex {

namespace {

// Code page 437 small letters with their capitals: ä Ä, ö Ö, ü Ü, é É.
char foldDosByte(char c) {
    switch (static_cast<unsigned char>(c)) {
    case 0x84:
        return static_cast<char>(0x8E);
    case 0x94:
        return static_cast<char>(0x99);
    case 0x81:
        return static_cast<char>(0x9A);
    case 0x82:
        return static_cast<char>(0x90);
    default:
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

// "*" and "?" over two folded sequences, without recursion: on a mismatch
// the last "*" takes one more character.
template <typename Seq>
bool wildcardMatch(const Seq &pattern, const Seq &name, typename Seq::value_type star,
                   typename Seq::value_type any) {
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == star) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == any || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == star)
        ++p;
    return p == pattern.size();
}

}  // namespace

QByteArray toDosName(const QString &localName) {
    return exchange::toCp1252(Konvertiere_Win2DOS(localName));
}

QByteArray foldDosName(const QByteArray &name) {
    QByteArray out = name;
    for (char &c : out)
        c = foldDosByte(c);
    return out;
}

bool dosNameMatches(const QByteArray &pattern, const QByteArray &name) {
    return wildcardMatch(foldDosName(pattern), foldDosName(name), '*', '?');
}

bool ceNameMatches(const QString &pattern, const QString &name) {
    return wildcardMatch(pattern.toCaseFolded(), name.toCaseFolded(), QChar(u'*'), QChar(u'?'));
}

std::optional<QStringList> splitDevicePath(const QString &path) {
    const QStringList parts = path.split(QLatin1Char('\\'));
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") ||
            p.contains(QLatin1Char('/')) || p.contains(QLatin1Char(':')) ||
            p.contains(QChar(u'\0')))
            return std::nullopt;
    }
    return parts;
}

bool isPlainName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0')) && name.toUtf8().size() <= 255;
}

}  // namespace kartex
