#pragma once
// Names and paths on a handheld and how a device folder maps them onto the
// files of a local folder. A handheld names its files without regard to
// letter case and separates folders with "\"; a device path never leaves the
// device folder it stands for. A local folder may hold names that differ
// only in case: a name is found by itself first, and only when there is no
// such entry by a name that differs in case alone.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kartex {

// The name of a local file as the first-generation handheld writes it:
// bytes of code page 437 (the eleven letters of exchange/Codepage.h moved to
// their DOS codes; a character the code pages lack becomes "?").
QByteArray toDosName(const QString &localName);
// The local form of a code page 437 name: the letters of exchange/Codepage.h
// as Windows letters, every other byte as the code page 1252 character of
// its code. toDosName() gives the bytes back.
QString fromDosName(const QByteArray &dosName);
// A code page 437 name folded for a comparison without regard to case:
// ASCII letters and the pairs ä/Ä, ö/Ö, ü/Ü, é/É in their capital form.
QByteArray foldDosName(const QByteArray &name);
// What makes two DOS names one: the folded name without trailing dots
// ("TALVIN." and "talvin" are one name).
QByteArray dosNameKey(const QByteArray &name);
// True when `name` matches the DOS pattern `pattern` ("*" any run, "?" any
// one character), letter case ignored.
bool dosNameMatches(const QByteArray &pattern, const QByteArray &name);
// The same for names of the second generation (UTF-16), case ignored.
bool ceNameMatches(const QString &pattern, const QString &name);

// The capital form of a handheld file name: the letters a-z and ä, ö, ü
// become capitals, everything else stays as it is. Any other capital form
// would change what the code page conversion makes of the name (ß would
// become "SS", é an "É" that code page 437 keeps elsewhere), and the name
// would no longer reach the file it stands for.
QString upperHandheldName(const QString &name);

// The folders of a device path split at "\". A part that is empty, "." or
// "..", or holds "/", ":" or a zero character, makes the path refused
// (nullopt): a device path names folders below the device folder only.
std::optional<QStringList> splitDevicePath(const QString &path);

// Of `names`, the one that is `wanted` itself; when there is none, the one
// whose `key` equals wanted's (the same name in another letter case). None
// when nothing matches, or when several names match only by their key: a
// twin that differs in case is never taken for another.
template <typename Name, typename Key>
std::optional<Name> pickName(const QList<Name> &names, const Name &wanted, Key key) {
    for (const Name &n : names) {
        if (n == wanted)
            return n;
    }
    const auto k = key(wanted);
    std::optional<Name> found;
    for (const Name &n : names) {
        if (key(n) != k)
            continue;
        if (found)
            return std::nullopt;
        found = n;
    }
    return found;
}

// The entries of a local folder as the file system names them (bytes, "."
// and ".." left out). nullopt when the folder cannot be read; errno then
// tells why.
std::optional<QList<QByteArray>> readFolder(const QByteArray &localPath);
// A local name as text, when its bytes are a name the program can open by
// text (UTF-8 that converts back to the same bytes); nullopt otherwise.
std::optional<QString> textName(const QByteArray &localName);

// A name that may become the last part of a local path: not empty, not "."
// or "..", without "/", "\" or a zero character, at most 255 bytes (UTF-8).
bool isPlainName(const QString &name);

// Why a file of the device is not in the list of its files.
enum class NameProblem {
    TooLong,            // longer than a name of the device can be
    Unreadable,         // its bytes are no name this program can read
    ForeignCharacters,  // characters the device's code page lacks
    Blanks,             // begins or ends with a blank
    NoLocalName,        // cannot be the name of a local file
};

struct UnlistedFile {
    QString name;  // as far as it can be shown
    NameProblem problem = NameProblem::Unreadable;
};

}  // namespace kartex
