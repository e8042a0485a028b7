/*
 * Converts and compares file names for both handheld generations and turns local folder entries
 * into names the program can use. The DOS and UTF-16 matchers each fold pattern and name first and
 * then run the same wildcard loop, so case is settled before any character is compared. Folder
 * reading works on raw bytes, and textName() decides afterwards which of them can be handled as
 * text. Nothing here keeps state between calls, but a failed readFolder() leaves its reason in
 * errno, to be read at once.
 */
#include "handheld/device/DeviceNames.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

#include "exchange/Codepage.h"

namespace kartex {

namespace {

// Code page 437 small letters with their capitals: ä Ä, ö Ö, ü Ü, é É.
char foldDosByte(char c) {
    // The cast matters where char is signed: 0x84 would arrive as a negative value and match none
    // of the cases.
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
    // Example "A*C" on "ABCC": the star is noted at n = 1, "B" fails against "C", so the star
    // takes it; "C" then fits, but one "C" is left over, so the star grows again and the last "C"
    // ends the match.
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
    // Stars left at the end match an empty rest, so "A*" accepts "A".
    while (p < pattern.size() && pattern[p] == star)
        ++p;
    return p == pattern.size();
}

}  // namespace

QByteArray toDosName(const QString &localName) {
    return exchange::toCp1252(Konvertiere_Win2DOS(localName));
}

QString fromDosName(const QByteArray &dosName) {
    return Konvertiere_DOS2Win_Buchstaben(exchange::fromCp1252(dosName));
}

QByteArray foldDosName(const QByteArray &name) {
    QByteArray out = name;
    for (char &c : out)
        c = foldDosByte(c);
    return out;
}

QByteArray dosNameKey(const QByteArray &name) {
    QByteArray key = foldDosName(name);
    // "TALVIN.." becomes "TALVIN", while "..." stops at ".." and stays there.
    while (key.endsWith('.') && key != "." && key != "..")
        key.chop(1);
    return key;
}

bool dosNameMatches(const QByteArray &pattern, const QByteArray &name) {
    return wildcardMatch(foldDosName(pattern), foldDosName(name), '*', '?');
}

bool ceNameMatches(const QString &pattern, const QString &name) {
    return wildcardMatch(pattern.toCaseFolded(), name.toCaseFolded(), QChar(u'*'), QChar(u'?'));
}

QString upperHandheldName(const QString &name) {
    QString out = name;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - u'a' + u'A'));
        else if (u == u'ä')
            c = QChar(u'Ä');
        else if (u == u'ö')
            c = QChar(u'Ö');
        else if (u == u'ü')
            c = QChar(u'Ü');
    }
    return out;
}

std::optional<QStringList> splitDevicePath(const QString &path) {
    // An empty path, a doubled "\" or one at either end gives an empty part and is refused, so a
    // returned list has at least one part.
    const QStringList parts = path.split(QLatin1Char('\\'));
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") ||
            p.contains(QLatin1Char('/')) || p.contains(QLatin1Char(':')) ||
            p.contains(QChar(u'\0')))
            return std::nullopt;
    }
    return parts;
}

std::optional<QList<QByteArray>> readFolder(const QByteArray &localPath) {
    DIR *dir = ::opendir(localPath.constData());
    if (!dir)
        return std::nullopt;
    QList<QByteArray> names;
    // readdir() returns null both at the end and on an error; only errno tells them apart.
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    }
    // Saved first because closedir() may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<QString> textName(const QByteArray &localName) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(localName);
    // The text must also encode back to the same bytes, or opening it would miss the file.
    if (utf8.hasError() || QFile::encodeName(text) != localName)
        return std::nullopt;
    return text;
}

bool isPlainName(const QString &name) {
    // The limit counts bytes: 127 "ä" (254 bytes) pass, 128 do not.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0')) && name.toUtf8().size() <= 255;
}

}  // namespace kartex
