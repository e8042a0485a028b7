#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "corvane.platform.settings")

namespace platform {

namespace {

enum class LineKind {
    Other,
    Section,
    Key,
    Comment
};

struct Line {
    int start = 0;       // first byte of the line
    int contentEnd = 0;  // end of the text, before CR LF / LF
    int end = 0;         // after the line end
    LineKind kind = LineKind::Other;
    QString name;        // section name or key, trimmed
    int valueStart = 0;  // key lines: first byte after "="
};

struct Parsed {
    QByteArray bytes;
    std::vector<Line> lines;
    QByteArray eol = "\r\n";
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

Parsed parse(const QByteArray &bytes) {
    Parsed p;
    p.bytes = bytes;
    bool eolSeen = false;
    int pos = 0;
    while (pos < bytes.size()) {
        Line l;
        l.start = pos;
        int nl = bytes.indexOf('\n', pos);
        if (nl < 0) {
            l.contentEnd = l.end = bytes.size();
        } else {
            l.end = nl + 1;
            l.contentEnd = (nl > pos && bytes[nl - 1] == '\r') ? nl - 1 : nl;
            if (!eolSeen) {
                p.eol = (l.contentEnd == nl) ? QByteArray("\n") : QByteArray("\r\n");
                eolSeen = true;
            }
        }
        int s = l.start;
        while (s < l.contentEnd && isBlank(bytes[s]))
            ++s;
        if (s < l.contentEnd && bytes[s] == '[') {
            int close = bytes.indexOf(']', s + 1);
            if (close < 0 || close > l.contentEnd)
                close = l.contentEnd;
            l.kind = LineKind::Section;
            l.name = QString::fromLatin1(bytes.mid(s + 1, close - s - 1)).trimmed();
        } else if (s < l.contentEnd && bytes[s] == ';') {
            l.kind = LineKind::Comment;
        } else {
            const int eq = bytes.indexOf('=', s);
            if (eq >= 0 && eq < l.contentEnd) {
                l.kind = LineKind::Key;
                l.name = QString::fromLatin1(bytes.mid(s, eq - s)).trimmed();
                l.valueStart = eq + 1;
            }
        }
        p.lines.push_back(l);
        pos = l.end;
    }
    return p;
}

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [first, last) of the lines of the first section named `section`
// (first = the header line); -1 when there is no such section.
int findSection(const Parsed &p, const QString &section, int *endLine) {
    const int n = static_cast<int>(p.lines.size());
    for (int i = 0; i < n; ++i) {
        if (p.lines[i].kind == LineKind::Section && sameName(p.lines[i].name, section.trimmed())) {
            int j = i + 1;
            while (j < n && p.lines[j].kind != LineKind::Section)
                ++j;
            *endLine = j;
            return i;
        }
    }
    return -1;
}

int findKey(const Parsed &p, int first, int last, const QString &key) {
    for (int i = first + 1; i < last; ++i)
        if (p.lines[i].kind == LineKind::Key && sameName(p.lines[i].name, key.trimmed()))
            return i;
    return -1;
}

// The whole file. False when it cannot be opened or a read fails on the
// way (a flaky disk): the part read before is never taken for the file, so
// a write does not put it back in place of the whole. `fehlernummer` gets
// the system's refusal.
bool load(const QString &path, QByteArray *bytes, int *fehlernummer = nullptr) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int e = fd < 0 ? errno : 0;
    QByteArray gelesen;
    while (fd >= 0) {
        char puffer[16384];
        const ssize_t n = ::read(fd, puffer, sizeof puffer);
        if (n > 0)
            gelesen.append(puffer, n);
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            e = errno;
            break;
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (fehlernummer)
        *fehlernummer = e;
    if (e != 0)
        return false;
    *bytes = gelesen;
    return true;
}

// Why a file that is there cannot be rewritten: it cannot be read whole.
Schreibfehler nichtLesbar(const QString &path, int fehlernummer) {
    Schreibfehler f;
    f.pfad = path;
    f.grund = QStringLiteral("sie ist nicht lesbar: ") + systemGrund(fehlernummer);
    f.fehlernummer = fehlernummer;
    return f;
}

// Replaces the file; a failure is logged with the system's reason and kept
// in `erster` unless it holds one already.
bool save(const QString &path, const QByteArray &bytes, Schreibfehler *erster) {
    Schreibfehler fehler;
    if (schreibeDatei(path, bytes, &fehler))
        return true;
    qCWarning(lcSettings) << "settings file" << path << "not written:" << fehler.grund;
    if (!erster->vorhanden())
        *erster = fehler;
    return false;
}

bool hasLineBreak(const QString &s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

bool isLatin1(const QString &s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

}  // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

QString IniFile::read(const QString &section, const QString &key, const QString &def,
                      int maxLen) const {
    return IniStand(m_path).read(section, key, def, maxLen);
}

IniStand::IniStand(const QString &path) : m_path(path) {
    if (!load(m_path, &m_bytes, &m_fehlernummer) && m_fehlernummer == ENOENT)
        m_fehlernummer = 0;
}

QString IniStand::meldung() const {
    if (ok())
        return QString();
    return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden (%2).")
        .arg(QDir::toNativeSeparators(m_path), systemGrund(m_fehlernummer));
}

QString IniStand::read(const QString &section, const QString &key, const QString &def,
                       int maxLen) const {
    QString result = def;
    if (ok()) {
        const Parsed p = parse(m_bytes);
        int last = 0;
        const int first = findSection(p, section, &last);
        const int k = first < 0 ? -1 : findKey(p, first, last, key);
        if (k >= 0) {
            const Line &l = p.lines[k];
            int e = l.contentEnd;
            while (e > l.valueStart && (isBlank(m_bytes[e - 1]) || m_bytes[e - 1] == '\r'))
                --e;
            result = QString::fromLatin1(m_bytes.mid(l.valueStart, e - l.valueStart));
        }
    }
    if (maxLen >= 0 && result.size() > maxLen)
        result.truncate(maxLen);
    return result;
}

namespace {

// Why `section`, `key` and `value` cannot be stored as given; empty when they can.
const char *refusal(const QString &section, const QString &key, const QString &value) {
    const QString sec = section.trimmed();
    if (sec.isEmpty() || key.isEmpty() || key != key.trimmed())
        return "empty section or key, or blanks around the key";
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return "line break in a name or the value";
    if (sec.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')) ||
        key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')))
        return "a name the file cannot hold";
    if (!isLatin1(section) || !isLatin1(key) || !isLatin1(value))
        return "characters outside Latin-1";
    return nullptr;
}

// `bytes` with `key` in `section` set to `value`: the key's line rewritten
// when it exists, else "key=value" added after the last line of the
// section, else the section added at the end.
QByteArray withValue(const QByteArray &bytes, const QString &section, const QString &key,
                     const QString &value) {
    const QString sec = section.trimmed();
    const Parsed p = parse(bytes);
    const QByteArray line = key.toLatin1() + '=' + value.toLatin1();

    QByteArray out;
    int last = 0;
    const int first = findSection(p, sec, &last);
    if (first >= 0) {
        const int k = findKey(p, first, last, key);
        if (k >= 0) {
            // Replace the value; the key as spelled in the file, the blanks
            // around "=" and the line end stay.
            const Line &l = p.lines[k];
            out = bytes.left(l.valueStart) + value.toLatin1() + bytes.mid(l.contentEnd);
        } else {
            // After the last non-blank line of the section.
            int after = first;
            for (int i = first + 1; i < last; ++i) {
                const Line &l = p.lines[i];
                bool blank = true;
                for (int b = l.start; b < l.contentEnd && blank; ++b)
                    blank = isBlank(bytes[b]) || bytes[b] == '\r';
                if (!blank)
                    after = i;
            }
            const Line &a = p.lines[after];
            out = bytes.left(a.end);
            if (a.end == a.contentEnd)  // last line of the file without a line end
                out += p.eol;
            out += line + p.eol;
            out += bytes.mid(a.end);
        }
    } else {
        out = bytes;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += p.eol;
        out += '[' + sec.toLatin1() + ']' + p.eol + line + p.eol;
    }
    return out;
}

}  // namespace

bool IniFile::write(const QString &section, const QString &key, const QString &value) {
    return write(std::vector<Entry>{{section, key, value}});
}

bool IniFile::write(const std::vector<Entry> &entries) {
    if (entries.empty())
        return true;
    for (const Entry &e : entries) {
        if (const char *why = refusal(e.section, e.key, e.value)) {
            qCWarning(lcSettings) << "settings file" << m_path << "not written:" << why << e.section
                                  << e.key;
            return false;
        }
    }
    QByteArray bytes;
    int e = 0;
    if (!load(m_path, &bytes, &e) && e != ENOENT) {
        // There but unreadable: do not replace it blindly.
        qCWarning(lcSettings) << "settings file" << m_path << "not written: it cannot be read" << e;
        if (!m_fehler.vorhanden())
            m_fehler = nichtLesbar(m_path, e);
        return false;
    }
    for (const Entry &e : entries)
        bytes = withValue(bytes, e.section, e.key, e.value);
    return save(m_path, bytes, &m_fehler);
}

bool IniFile::removeKey(const QString &section, const QString &key) {
    QByteArray bytes;
    int e = 0;
    if (!load(m_path, &bytes, &e)) {
        if (e == ENOENT)
            return true;
        qCWarning(lcSettings) << "settings file" << m_path << "not written: it cannot be read" << e;
        if (!m_fehler.vorhanden())
            m_fehler = nichtLesbar(m_path, e);
        return false;
    }
    const Parsed p = parse(bytes);
    int last = 0;
    const int first = findSection(p, section, &last);
    const int k = first < 0 ? -1 : findKey(p, first, last, key);
    if (k < 0)
        return true;
    const Line &l = p.lines[k];
    return save(m_path, bytes.left(l.start) + bytes.mid(l.end), &m_fehler);
}

QStringList IniFile::keys(const QString &section) const {
    QStringList out;
    QByteArray bytes;
    if (!load(m_path, &bytes))
        return out;
    const Parsed p = parse(bytes);
    int last = 0;
    const int first = findSection(p, section, &last);
    if (first < 0)
        return out;
    for (int i = first + 1; i < last; ++i)
        if (p.lines[i].kind == LineKind::Key)
            out << p.lines[i].name;
    return out;
}

}  // namespace platform
