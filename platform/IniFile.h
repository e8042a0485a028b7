#pragma once
// Settings files of the "[Section]" / "Key=Value" kind as the Windows
// programs of the suite wrote and read them ("Corvane.ini", "sentune.ini"):
// section and key names compare without regard to case, values are taken raw
// (no quoting, escaping or lists), and a write changes only the line of its
// key, so comments, unknown lines, other sections and the file's line ends
// (CRLF for new files) stay byte for byte as they were. The file's text is
// Latin-1. Every call reads the file afresh; a write replaces it whole
// through the one checked writer (platform::schreibeDatei), so a failed
// write leaves it as it was.
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/Dateischreiber.h"

namespace platform {

class IniFile {
public:
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }

    // The value of `key` in `section`: the text after the first "=" of the
    // key's line with trailing blanks, tabs and CR removed (a leading blank is
    // kept). `def` when the file, the section or the key is missing. With
    // maxLen >= 0 at most maxLen characters are returned.
    QString read(const QString &section, const QString &key, const QString &def = {},
                 int maxLen = -1) const;

    // Sets `key` in `section` to `value`: rewrites the key's line when it
    // exists, else adds "key=value" after the last line of the section, else
    // adds the section at the end of the file (creating the file when it is
    // missing). Returns false when the file cannot be written, or when a name
    // or the value could not be stored as given: a line break anywhere, "]"
    // in the section, "=" in the key or a key starting with "[" or ";",
    // blanks around the key, an empty section or key, or characters outside
    // Latin-1.
    bool write(const QString &section, const QString &key, const QString &value);

    // One key and the value it is to get.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Sets every key of `entries`, in their order, as one write() after the
    // other would, and replaces the file once: it takes all of them or none
    // and ends byte for byte as those writes would leave it. False as
    // write(); when any of them is refused, nothing is written.
    bool write(const std::vector<Entry> &entries);

    // Removes the key's line. True when the key is not in the file afterwards
    // (also when it never was); false when the file cannot be written.
    bool removeKey(const QString &section, const QString &key);

    // The keys of `section` in file order, spelled as in the file.
    QStringList keys(const QString &section) const;

    // Why the file could not be written, for the first write() or
    // removeKey() of this object that failed so; empty when none did (a
    // refusal of what a call was given is no write failure).
    const Schreibfehler &fehler() const { return m_fehler; }

private:
    QString m_path;
    Schreibfehler m_fehler;
};

// A settings file read once, whole, and its keys read from that one reading
// as IniFile::read() reads them. A file that is there but cannot be read
// whole (it cannot be opened, or a read fails on the way: a failing disk, a
// share gone) is no reading: ok() is false and every key gives its default,
// so the caller must not take those for the file's. A missing file reads as
// an empty one.
class IniStand {
public:
    explicit IniStand(const QString &path);

    const QString &path() const { return m_path; }
    bool ok() const { return m_fehlernummer == 0; }
    // The system's refusal (errno) of the opening or the read; 0 when read.
    int fehlernummer() const { return m_fehlernummer; }
    // Why it could not be read, in German, naming the file: "Die Datei
    // "…" kann nicht gelesen werden (Ein-/Ausgabefehler)."; empty when read.
    QString meldung() const;

    // As IniFile::read(), from this reading.
    QString read(const QString &section, const QString &key, const QString &def = {},
                 int maxLen = -1) const;

private:
    QString m_path;
    QByteArray m_bytes;
    int m_fehlernummer = 0;
};

}  // namespace platform
