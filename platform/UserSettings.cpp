/*
 * Keeps one INI file per program and treats it as a flat map from "section/key" to text. Nothing
 * is cached: each lookup reads and parses the whole file, and a change reads the map, alters it
 * and writes the whole file back, so comments and lines the parser skips do not survive a write.
 * Reading runs from naechsteZeile, which cuts out logical lines, to nameAus and wertAus, which
 * undo what nameNach and wertNach write; a change to one side needs the matching change on the
 * other. The only shared state is g_root, which redirects all paths.
 */
#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Dateischreiber.h"
#include "platform/SettingsLog.h"

namespace platform {

namespace {

// The folder between the configuration folder and the program files. With another name here the
// programs would no longer find the settings already stored.
const char *const kOrganisation = "Corvane";
// Empty means the user's own configuration folder; see userSettingsFile.
QString g_root;

// The store of one program: "section/key" -> text. The file is the INI form
// the store has always had (that of Qt's QSettings): sections in brackets,
// names with "%XX" escapes, values unquoted unless they need quotes, with
// backslash escapes. It is read and written here, so that a write goes
// through the one checked writer.
using Eintraege = std::map<QString, QString>;

// --- reading ---------------------------------------------------------------------

bool istLeer(char c) {
    // Line breaks are left out on purpose, as naechsteZeile and wertAus deal with them separately.
    return c == ' ' || c == '\t';
}

bool istHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A section or key name: "%XX" and "%UXXXX" give the character, "\" a "/".
QString nameAus(const QByteArray &roh) {
    // Decoding comes before the escapes are undone, so a name may also hold plain UTF-8
    // characters. The escapes themselves are ASCII and pass through unchanged.
    const QString text = QString::fromUtf8(roh);
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            name += QLatin1Char('/');
            continue;
        }
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const bool lang = text.at(i + 1) == QLatin1Char('U');
            // For "%2Fx" the digits begin at 1 and two are taken, giving "/". i is then set to 2,
            // the last digit, and the loop's own step moves on to "x". If the digits are cut short
            // or not hex, ok stays false and the "%" is kept as an ordinary character.
            const qsizetype erste = i + (lang ? 2 : 1);
            const int stellen = lang ? 4 : 2;
            bool ok = false;
            const ushort code =
                erste + stellen <= text.size() ? text.mid(erste, stellen).toUShort(&ok, 16) : 0;
            if (ok) {
                name += QChar(code);
                i = erste + stellen - 1;
                continue;
            }
        }
        name += c;
    }
    return name;
}

// A value: quoted parts, backslash escapes ("\n", "\x41", "\101", …), and
// commas outside quotes between the items of a list, which comes back
// joined by commas as it always did.
QString wertAus(const QByteArray &roh) {
    QStringList liste;
    QString wert;
    bool inAnfuehrung = false;
    bool angefuehrt = false;
    qsizetype behalten = 0;  // trailing blanks before this are the item's own
    QStringDecoder utf8(QStringDecoder::Utf8);
    qsizetype i = 0;
    const auto ueberspringeLeere = [&] {
        while (i < roh.size() && istLeer(roh.at(i)))
            ++i;
        behalten = wert.size();
    };
    // An item with a quoted part is not trimmed, since its blanks may come from inside the quotes.
    // Otherwise trimming stops at behalten, so a blank or tab that came from an escape stays.
    const auto kuerzeLeere = [&] {
        if (angefuehrt)
            return;
        while (wert.size() > behalten &&
               (wert.endsWith(QLatin1Char(' ')) || wert.endsWith(QLatin1Char('\t'))))
            wert.chop(1);
    };
    ueberspringeLeere();
    while (i < roh.size()) {
        const char c = roh.at(i);
        if (c == '\\') {
            // A lone backslash at the very end has nothing to escape and is dropped.
            if (++i >= roh.size())
                break;
            const char e = roh.at(i++);
            static const char kEinfach[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                               {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                               {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool gefunden = false;
            for (const auto &k : kEinfach) {
                if (e == k[0]) {
                    wert += QLatin1Char(k[1]);
                    gefunden = true;
                    break;
                }
            }
            // An escape that fits neither the table nor these branches adds nothing to the text:
            // the backslash and the character after it both vanish. The same holds for a backslash
            // before a line break, which is how a continued line is joined.
            if (!gefunden && (e == 'x' || (e >= '0' && e <= '7'))) {
                const bool hex = e == 'x';
                const int basis = hex ? 16 : 8;
                // In an octal escape e is already the first digit, while after "x" the digits are
                // still to come. "\101" starts with 1, then gives 1*8+0 = 8 and 8*8+1 = 65, the
                // letter "A".
                uint code = hex ? 0 : uint(e - '0');
                while (i < roh.size() &&
                       (hex ? istHex(roh.at(i)) : (roh.at(i) >= '0' && roh.at(i) <= '7'))) {
                    // Base 16 serves both cases, as the loop condition lets only octal digits
                    // through for an octal escape. The number of digits is not limited, which is
                    // why wertNach must escape a hex digit that follows "\x..".
                    code = code * uint(basis) + uint(QByteArray(1, roh.at(i)).toUInt(nullptr, 16));
                    ++i;
                }
                // Only the low 16 bits are kept, one UTF-16 unit.
                wert += QChar(char16_t(code));
            } else if (!gefunden && (e == '\n' || e == '\r') && i < roh.size() &&
                       (roh.at(i) == '\n' || roh.at(i) == '\r') && roh.at(i) != e) {
                ++i;  // a line continued after "\" and CR LF
            }
            behalten = wert.size();
        } else if (c == '"') {
            // Quotes only switch the mode and never enter the text. Blanks after a closing quote
            // are skipped, so those before a comma or the line's end do not count.
            ++i;
            angefuehrt = true;
            inAnfuehrung = !inAnfuehrung;
            if (!inAnfuehrung)
                ueberspringeLeere();
        } else if (c == ',' && !inAnfuehrung) {
            kuerzeLeere();
            liste << wert;
            wert.clear();
            angefuehrt = false;
            ++i;
            ueberspringeLeere();
        } else {
            // The search starts one past i because the byte at i may be a comma inside quotes; it
            // is taken as text here and the loop still moves on. Cutting at these ASCII characters
            // cannot split a UTF-8 sequence.
            qsizetype j = i + 1;
            while (j < roh.size() && roh.at(j) != '\\' && roh.at(j) != '"' && roh.at(j) != ',')
                ++j;
            wert += utf8(roh.mid(i, j - i));
            i = j;
        }
    }
    kuerzeLeere();
    // Without an unquoted comma there is just one value, and only that goes on to the "@" forms
    // below. "a, b" comes back as "a,b", while the quoted "a, b" keeps its blank.
    if (!liste.isEmpty()) {
        liste << wert;
        return liste.join(QLatin1Char(','));
    }
    // The forms Qt gives texts that would otherwise be read as one of them.
    if (wert.startsWith(QLatin1String("@@")))
        return wert.mid(1);
    // "@String(abc)" has 12 characters; taking off the 8 of the form and the closing bracket
    // leaves the 3 of "abc".
    if (wert.endsWith(QLatin1Char(')'))) {
        for (const QLatin1String form : {QLatin1String("@String("), QLatin1String("@ByteArray(")}) {
            if (wert.startsWith(form))
                return wert.mid(form.size(), wert.size() - form.size() - 1);
        }
    }
    return wert;
}

// One logical line from `pos`: a comment (";" first) is skipped, a line
// break inside quotes or after "\" continues it, an unquoted ";" ends it.
bool naechsteZeile(const QByteArray &daten, qsizetype &pos, QByteArray *zeile, qsizetype *gleich) {
    while (pos < daten.size()) {
        while (pos < daten.size() &&
               (istLeer(daten.at(pos)) || daten.at(pos) == '\n' || daten.at(pos) == '\r'))
            ++pos;
        if (pos < daten.size() && daten.at(pos) == ';') {
            while (pos < daten.size() && daten.at(pos) != '\n' && daten.at(pos) != '\r')
                ++pos;
            continue;
        }
        break;
    }
    const qsizetype anfang = pos;
    bool inAnfuehrung = false;
    *gleich = -1;
    while (pos < daten.size()) {
        const char c = daten.at(pos);
        // pos stays on the character that ended the line. If that was ";", the next call sees it
        // first and skips the rest as a comment.
        if ((c == '\n' || c == '\r' || c == ';') && !inAnfuehrung)
            break;
        ++pos;
        // Only the first "=" outside quotes divides name from value, counted from the start of the
        // line: "a=b=c" gives 1 and the value "b=c".
        if (c == '=' && !inAnfuehrung && *gleich < 0) {
            *gleich = pos - 1 - anfang;
        } else if (c == '"') {
            inAnfuehrung = !inAnfuehrung;
        } else if (c == '\\' && pos < daten.size()) {
            // The escaped character; "\" before CR LF continues the line.
            const char e = daten.at(pos++);
            if ((e == '\r' || e == '\n') && pos < daten.size() &&
                (daten.at(pos) == '\r' || daten.at(pos) == '\n') && daten.at(pos) != e)
                ++pos;
        }
    }
    *zeile = daten.mid(anfang, pos - anfang);
    // The first loop stops on a character that belongs to a line unless the data has run out, so
    // an empty line can only mean the end.
    return !zeile->isEmpty();
}

Eintraege liesDatei(const QString &datei) {
    Eintraege e;
    // A file that cannot be opened, such as one not yet written, gives an empty store.
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return e;
    QByteArray daten = f.readAll();
    // Drops a UTF-8 byte order mark, which would otherwise hide the "[" of the first line.
    if (daten.startsWith("\xEF\xBB\xBF"))
        daten.remove(0, 3);
    QString abschnitt;
    qsizetype pos = 0;
    QByteArray zeile;
    qsizetype gleich = -1;
    while (naechsteZeile(daten, pos, &zeile, &gleich)) {
        if (zeile.startsWith('[')) {
            qsizetype zu = zeile.indexOf(']');
            // With no closing bracket the rest of the line is the section's name.
            if (zu < 0)
                zu = zeile.size();
            const QByteArray name = zeile.mid(1, zu - 1).trimmed();
            // abschnitt carries its trailing "/", so keys under [General] get no prefix at all,
            // while a section that is itself named "General" is stored as "[%General]" and yields
            // "General/".
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                abschnitt.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                abschnitt = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                abschnitt = nameAus(name) + QLatin1Char('/');
            continue;
        }
        if (gleich < 0)
            continue;
        const QString schluessel = nameAus(zeile.left(gleich).trimmed());
        if (schluessel.isEmpty())
            continue;
        // When a key occurs twice, the later line wins.
        e[abschnitt + schluessel] = wertAus(zeile.mid(gleich + 1));
    }
    return e;
}

// --- writing ---------------------------------------------------------------------

void nameNach(const QString &name, QByteArray &aus) {
    static const char kHex[] = "0123456789ABCDEF";
    for (QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            aus += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            aus += char(c);
        } else if (c <= 0xFF) {
            // Works by UTF-16 unit: U+00E4 becomes "%E4" and U+20AC becomes "%U20AC". A real
            // backslash ends up here too, as "%5C", because a bare one stands for "/".
            aus += '%';
            aus += kHex[c >> 4];
            aus += kHex[c & 15];
        } else {
            aus += "%U";
            for (int s = 12; s >= 0; s -= 4)
                aus += kHex[(c >> s) & 15];
        }
    }
}

void wertNach(const QString &wert, QByteArray &aus) {
    // A text that begins with "@" would be read as one of the special forms.
    const QString text = wert.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + wert : wert;
    // aus already holds the file so far, so this marks where an opening quote may have to go in
    // later.
    const qsizetype anfang = aus.size();
    bool anfuehren = false;
    bool hexFolgt = false;  // a hex digit right after "\x.." is escaped too
    // Both halves of a surrogate pair count as plain and so stay in the same run; converted one by
    // one they would not give valid UTF-8.
    QString lauf;           // plain characters, written as UTF-8 in one go
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // Outside quotes ";" would end the line and "," would split the value into list items.
        if (c == u';' || c == u',' || c == u'=')
            anfuehren = true;
        const bool hexZiffer =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        const bool einfach = c > 0x1F && c != 0x7F && c != u'"' && c != u'\\';
        if (einfach && !(hexFolgt && hexZiffer)) {
            lauf += qc;
            hexFolgt = false;
            continue;
        }
        aus += lauf.toUtf8();
        lauf.clear();
        // U+0001 followed by "A" is written "\x1\x41", since "\x1A" would be read back as a single
        // character. hexFolgt stays set, so a further hex digit is escaped as well.
        if (hexFolgt && hexZiffer) {
            aus += "\\x" + QByteArray::number(int(c), 16);
            continue;
        }
        hexFolgt = false;
        switch (c) {
        case u'\a': aus += "\\a"; break;
        case u'\b': aus += "\\b"; break;
        case u'\f': aus += "\\f"; break;
        case u'\n': aus += "\\n"; break;
        case u'\r': aus += "\\r"; break;
        case u'\t': aus += "\\t"; break;
        case u'\v': aus += "\\v"; break;
        case u'"':
        case u'\\':
            aus += '\\';
            aus += char(c);
            break;
        default: aus += "\\x" + QByteArray::number(int(c), 16); hexFolgt = true;
        }
    }
    aus += lauf.toUtf8();
    // The reader drops outer blanks that are not quoted. Tabs need no check, being written as
    // "\t". An empty value stays as nothing after the "=", and the size test keeps at() within
    // bounds.
    if (anfuehren || (aus.size() > anfang && (aus.at(anfang) == ' ' || aus.endsWith(' ')))) {
        aus.insert(anfang, '"');
        aus += '"';
    }
}

QByteArray inhalt(const Eintraege &e) {
    // Keys without a section under [General], then one block per section.
    std::map<QString, std::vector<std::pair<QString, QString>>> abschnitte;
    // The split is at the first "/", so "a/b/key" goes under [a] as "b\key" and reads back as the
    // same path. Grouping first gives each section a single block, as keys without a section may
    // sort between those of others.
    for (const auto &[pfad, wert] : e) {
        const qsizetype strich = pfad.indexOf(QLatin1Char('/'));
        abschnitte[strich < 0 ? QString() : pfad.left(strich)].emplace_back(
            strich < 0 ? pfad : pfad.mid(strich + 1), wert);
    }
    QByteArray aus;
    // The empty name sorts first, so [General] leads the file when there are such keys.
    for (const auto &[abschnitt, zeilen] : abschnitte) {
        if (!aus.isEmpty())
            aus += '\n';
        if (abschnitt.isEmpty()) {
            aus += "[General]";
        } else if (abschnitt.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            aus += "[%" + abschnitt.toUtf8() + ']';
        } else {
            aus += '[';
            nameNach(abschnitt, aus);
            aus += ']';
        }
        aus += '\n';
        for (const auto &[schluessel, wert] : zeilen) {
            nameNach(schluessel, aus);
            aus += '=';
            wertNach(wert, aus);
            aus += '\n';
        }
    }
    return aus;
}

// The file is readable by the user only: it may hold secrets such as a SIM
// PIN.
bool schreibe(const QString &datei, const Eintraege &e, Schreibfehler *fehler) {
    QDir().mkpath(QFileInfo(datei).absolutePath());
    Dateischreiber w(datei);
    w.setzeModus(0600);
    const QByteArray bytes = inhalt(e);
    // The order matters: abschliessen is reached only after the full content has been accepted,
    // and a short write counts as a failure.
    if (w.oeffnen() && w.write(bytes) == bytes.size() && w.abschliessen())
        return true;
    w.verwerfen();
    qCWarning(lcSettings) << "settings store" << datei << "not written:" << w.fehler().grund;
    if (fehler && !fehler->vorhanden())
        *fehler = w.fehler();
    return false;
}

// Must build the same form as liesDatei, or lookups miss.
QString pfad(const QString &section, const QString &key) {
    return section + QLatin1Char('/') + key;
}

}  // namespace

QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &def) {
    const Eintraege e = liesDatei(userSettingsFile(app));
    const auto it = e.find(pfad(section, key));
    // A key stored with an empty text returns that text, not def.
    return it == e.end() ? def : it->second;
}

QString GetSettingAnyCase(const QString &app, const QString &section, const QString &key,
                          const QString &def) {
    const Eintraege e = liesDatei(userSettingsFile(app));
    const auto genau = e.find(pfad(section, key));
    if (genau != e.end())
        return genau->second;
    // Here the split is at the last "/", so a section may itself contain slashes. If several
    // spellings match, the first in the map's order is returned.
    for (const auto &[p, wert] : e) {
        const qsizetype strich = p.lastIndexOf(QLatin1Char('/'));
        if (strich >= 0 && p.left(strich).compare(section, Qt::CaseInsensitive) == 0 &&
            p.mid(strich + 1).compare(key, Qt::CaseInsensitive) == 0)
            return wert;
    }
    return def;
}

bool SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value, Schreibfehler *fehler) {
    return SaveSettings({{app, section, key, value}}, fehler);
}

bool SaveSettings(const std::vector<Einstellung> &werte, Schreibfehler *fehler) {
    // The files in the order their first value comes.
    std::vector<QString> dateien;
    for (const Einstellung &w : werte) {
        const QString datei = userSettingsFile(w.app);
        if (std::find(dateien.begin(), dateien.end(), datei) == dateien.end())
            dateien.push_back(datei);
    }
    bool alle = true;
    for (const QString &datei : dateien) {
        // The other keys have to be read first, because schreibe replaces the whole content. If
        // werte names a key twice, the later value stands.
        Eintraege e = liesDatei(datei);
        bool geaendert = false;
        for (const Einstellung &w : werte) {
            if (userSettingsFile(w.app) != datei)
                continue;
            const QString schluessel = pfad(w.section, w.key);
            const auto it = e.find(schluessel);
            if (it != e.end() && it->second == w.value)
                continue;  // stored already
            e[schluessel] = w.value;
            geaendert = true;
        }
        // schreibe comes before "&& alle" so that it still runs after an earlier file has failed;
        // the other way round it would be skipped.
        if (geaendert)
            alle = schreibe(datei, e, fehler) && alle;
    }
    return alle;
}

bool DeleteSetting(const QString &app, const QString &section, const QString &key,
                   Schreibfehler *fehler) {
    if (section.isEmpty())
        return false;  // never everything at once
    const QString datei = userSettingsFile(app);
    Eintraege e = liesDatei(datei);
    const size_t vorher = e.size();
    if (key.isEmpty()) {
        // The "/" keeps "Net" from also removing "Network/..."; nested paths such as "Net/Sub/key"
        // do go with it.
        const QString vorne = section + QLatin1Char('/');
        for (auto it = e.begin(); it != e.end();)
            it = it->first.startsWith(vorne) ? e.erase(it) : std::next(it);
    } else {
        e.erase(pfad(section, key));
    }
    // Erasing can only shrink the map, so an equal size means nothing was there to remove; that
    // counts as success and the file is not touched.
    return e.size() == vorher || schreibe(datei, e, fehler);
}

// The path is worked out anew on each call, so a changed g_root applies from the next access on.
// The extension depends on it too: ".conf" in the user's folder, ".ini" under a root that was set.
QString userSettingsFile(const QString &app) {
    const QString basis =
        g_root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         : g_root;
    return basis + QLatin1Char('/') + QLatin1String(kOrganisation) + QLatin1Char('/') + app +
           (g_root.isEmpty() ? QStringLiteral(".conf") : QStringLiteral(".ini"));
}

void setUserSettingsRoot(const QString &dir) {
    g_root = dir;
}
QString userSettingsRoot() {
    return g_root;
}

}  // namespace platform
