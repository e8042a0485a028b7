#pragma once
// Names and paths on a handheld and how a device folder maps them onto the
// files of a local folder. A handheld names its files without regard to
// letter case and separates folders with "\"; a device path never leaves the
// device folder it stands for.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

namespace kartex {

// The name of a local file as the first-generation handheld writes it:
// bytes of code page 437 (the eleven letters of exchange/Codepage.h moved to
// their DOS codes; a character the code pages lack becomes "?").
QByteArray toDosName(const QString &localName);
// A code page 437 name folded for a comparison without regard to case:
// ASCII letters and the pairs ä/Ä, ö/Ö, ü/Ü, é/É in their capital form.
QByteArray foldDosName(const QByteArray &name);
// True when `name` matches the DOS pattern `pattern` ("*" any run, "?" any
// one character), letter case ignored.
bool dosNameMatches(const QByteArray &pattern, const QByteArray &name);
// The same for names of the second generation (UTF-16), case ignored.
bool ceNameMatches(const QString &pattern, const QString &name);

// The folders of a device path split at "\". A part that is empty, "." or
// "..", or holds "/", ":" or a zero character, makes the path refused
// (nullopt): a device path names folders below the device folder only.
std::optional<QStringList> splitDevicePath(const QString &path);

// The entry of `dir` (files and folders, hidden ones too) whose local name
// `same` accepts; an empty text when there is none.
template <typename Same>
QString findEntry(const QDir &dir, Same same) {
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name);
    for (const QString &n : names) {
        if (same(n))
            return n;
    }
    return {};
}

// A name that may become the last part of a local path: not empty, not "."
// or "..", without "/", "\" or a zero character, at most 255 bytes (UTF-8).
bool isPlainName(const QString &name);

}  // namespace kartex
