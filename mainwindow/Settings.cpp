/*
 * Turns texts from the settings file, the per-user store and the command line into typed values.
 * Numbers pass through vb::Val and then a range-checked conversion, and a text that is rejected
 * leaves the default in place. readIniSettings needs the command line parsed beforehand, since
 * /DB= competes with the path in the file, and it fills a result struct without touching the
 * shared object behind iniSettings(). Window placement takes two steps: readStoredPlacement
 * fetches the raw texts, computePlacement checks them and converts twips to pixels.
 */
#include "mainwindow/Settings.h"

#include <QDir>
#include <QFileInfo>

#include "platform/IniFile.h"
#include "platform/UserSettings.h"
#include "platform/Vb.h"

namespace mainwindow {

namespace {

IniSettings g_settings;

const QString kIniName = QStringLiteral("Corvane.ini");

// Values longer than the reader's buffer are cut, as the file's readers
// always did.
constexpr int kValueMax = 1023;

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Whether the text begins with a number in the sense of vb::Val.
bool beginsWithNumber(const QString &s) {
    // iniInt and storedNumber ask this first because Val gives 0 for text without a number, which
    // would otherwise pass as a stored 0.
    int i = 0;
    auto skip = [&] {
        while (i < s.size() && isBlank(s.at(i)))
            ++i;
    };
    skip();
    if (i < s.size() && s.at(i) == QLatin1Char('&')) {
        // A base prefix needs its letter and at least one digit: "&H" alone fails, "&H1F" passes
        // on the 1.
        if (i + 2 >= s.size())
            return false;
        const QChar base = s.at(i + 1).toUpper();
        const QChar d = s.at(i + 2).toUpper();
        if (base == QLatin1Char('H'))
            return d.isDigit() || (d >= QLatin1Char('A') && d <= QLatin1Char('F'));
        if (base == QLatin1Char('O'))
            return d >= QLatin1Char('0') && d <= QLatin1Char('7');
        return false;
    }
    // Blanks may stand between sign and digits, so "- 5" counts as a number.
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        ++i;
        skip();
    }
    if (i < s.size() && s.at(i).isDigit())
        return true;
    if (i + 1 < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        skip();
        return i < s.size() && s.at(i).isDigit();
    }
    return false;
}

// Reads `key` into `flag` when the value is at least one character long and
// its number fits.
void readFlag(const platform::IniStand &ini, const QString &section, const QString &key,
              bool &flag) {
    const QString v = ini.read(section, key, QString(), kValueMax);
    if (v.isEmpty())
        return;
    bool ok = false;
    // Text without a number is not rejected here as it is in readInt: "abc" reads as 0 and turns
    // off even a flag that defaults to true. A number too big for 16 bits, such as 40000, keeps
    // the old value.
    const bool on = iniFlag(v, &ok);
    if (ok)
        flag = on;
}

// Leaves `value` alone unless the text passes iniInt: a Modemtyp of 7 against the range 1 to 5
// keeps the default 1.
void readInt(const platform::IniStand &ini, const QString &section, const QString &key, int min,
             int max, qint16 &value) {
    const QString v = ini.read(section, key, QString(), kValueMax);
    if (!v.isEmpty())
        iniInt(v, min, max, &value);
}

// The value of an option directly followed by a quote in `raw` (searched
// upper-cased), up to the next quote. False when it is not there or not
// closed.
bool quotedValue(const QString &raw, const QString &upper, const QString &name, QString *value,
                 bool *found) {
    const int at = upper.indexOf(name + QLatin1Char('"'));
    if (at < 0)
        return false;
    *found = true;
    // Skips the name and the opening quote: with /DB= found at 0, the value starts at 5.
    const int start = at + name.size() + 1;
    const int end = raw.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return false;
    *value = raw.mid(start, end - start);
    return true;
}

// The quoted form in the joined text is tried first and settles the matter when found, even if it
// is empty or unclosed; the single arguments are looked at only without it. `has` and `value`
// start as false and empty, and stay so when nothing valid turns up.
void option(const QStringList &args, const QString &raw, const QString &upper, const QString &name,
            bool *has, QString *value) {
    QString v;
    bool quotedFound = false;
    if (quotedValue(raw, upper, name, &v, &quotedFound)) {
        *has = !v.isEmpty();
        *value = *has ? v : QString();
        return;
    }
    if (quotedFound)
        return;  // opened but not closed: not a valid option
    for (const QString &a : args) {
        if (!a.startsWith(name, Qt::CaseInsensitive))
            continue;
        v = a.mid(name.size());
        // The first argument with this name decides: when its value is unusable, later ones are
        // not tried.
        if (v.isEmpty() || v.contains(QLatin1Char('"')))
            return;
        *has = true;
        *value = v;
        return;
    }
}

}  // namespace

IniSettings &iniSettings() {
    return g_settings;
}

// Negative numbers are on as well, so "-1" counts; "0.5" rounds to 0 and is off.
bool iniFlag(const QString &value, bool *ok) {
    qint16 n = 0;
    const bool fits = vb::toCInt(vb::Val(value), &n);
    if (ok)
        *ok = fits;
    return fits && n != 0;
}

// `out` is written only on success, so callers can pass a variable that already holds its default.
bool iniInt(const QString &value, int min, int max, qint16 *out) {
    if (!beginsWithNumber(value))
        return false;
    qint16 n = 0;
    if (!vb::toCInt(vb::Val(value), &n) || n < min || n > max)
        return false;
    *out = n;
    return true;
}

CommandLine parseCommandLine(const QStringList &args) {
    CommandLine c;
    c.raw = args.join(QLatin1Char(' '));
    if (c.raw.isEmpty())
        return c;
    const QString upper = c.raw.toUpper();
    option(args, c.raw, upper, QStringLiteral("/DB="), &c.hasDb, &c.db);
    option(args, c.raw, upper, QStringLiteral("/OBJECT="), &c.hasObject, &c.object);
    option(args, c.raw, upper, QStringLiteral("/DATUM="), &c.hasDatum, &c.datum);
    c.modem0 = upper.contains(QLatin1String("/MODEM=0"));
    c.modem1 = upper.contains(QLatin1String("/MODEM=1"));
    return c;
}

QString portIniPath(const QString &appPath, const QString &exeName, const QString &kundenProfil) {
    return kundenProfil == QLatin1String("ZEB")
               ? findFileIgnoringCase(appPath, exeName + QStringLiteral(".ini"))
               : appPath + kIniName;
}

QString findFileIgnoringCase(const QString &folder, const QString &name) {
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Sorting by name makes the choice repeatable when several spellings exist; hidden files are
    // included, folders are not.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(name);
}

IniReadResult readIniSettings(const QString &appPath, const QString &exeName,
                              const QString &kundenProfil, const CommandLine &cmd,
                              const QString &defaultDb) {
    IniReadResult r;
    IniSettings &s = r.settings;
    // Set before anything can fail, so the early returns below still carry the default path.
    s.sDBPath = defaultDb;

    // Each file read once, whole: a value is never a default that stands
    // in for a part of the file that could not be read.
    const platform::IniStand ini(appPath + kIniName);
    const platform::IniStand portIni(portIniPath(appPath, exeName, kundenProfil));
    // Both files are checked before any value is taken, so a failure here never leaves a mix of
    // file values and defaults. Only the first failing file is reported.
    for (const platform::IniStand *datei : {&ini, &portIni}) {
        if (!datei->ok()) {
            r.nichtGelesen = datei->meldung();
            return r;
        }
    }
    const QString start = QStringLiteral("Startoptionen");
    readFlag(ini, start, QStringLiteral("ClrDuplicate"), s.bStartClrDuplicate);
    readFlag(ini, start, QStringLiteral("Modem"), s.bStartModem);

    const QString port = QStringLiteral("Schnittstelle");
    readInt(portIni, port, QStringLiteral("Modemtyp"), 1, 5, s.iModemTyp);
    readInt(portIni, port, QStringLiteral("Com"), 1, 32767, s.iComPort);

    const QString table = QStringLiteral("Tabellenoptionen");
    readFlag(ini, table, QStringLiteral("Rundung"), s.bOptRunden);
    readFlag(ini, table, QStringLiteral("Zeilenfarbe"), s.bOptZeilenfarbe);
    readFlag(ini, table, QStringLiteral("Wertfarbe"), s.bOptWertfarbe);
    const QString chart = QStringLiteral("Grafikoptionen");
    readFlag(ini, chart, QStringLiteral("Cursor"), s.bOptGrafikCursor);
    readFlag(ini, chart, QStringLiteral("Achsenoptimierung"), s.bOptAchsenoptimierung);

    readFlag(ini, QStringLiteral("Verzeichnisse"), QStringLiteral("DatenbankImNetz"), s.bDBImNetz);
    const QString db = ini.read(QStringLiteral("Verzeichnisse"), QStringLiteral("Datenbank"),
                                QString(), kValueMax);
    // Without a path in the file, /DB= is neither applied nor reported as missing.
    if (db.isEmpty())
        return r;
    s.sDBPath = db;
    if (cmd.hasDb) {
        // A folder fails this test as well; the file's own path then stays in force and the
        // rejected one goes to missingDbPath.
        if (QFileInfo(cmd.db).isFile())
            s.sDBPath = cmd.db;
        else
            r.missingDbPath = cmd.db;
    }
    return r;
}

DateFormats dateFormats(const QString &shortDateText) {
    if (shortDateText.contains(QLatin1Char('/')))
        return {QStringLiteral("dd/MM/yy"), QStringLiteral("dd/MM/yy HH:mm")};
    return {QStringLiteral("dd.MM.yy"), QStringLiteral("dd.MM.yy HH:mm")};
}

namespace {

// A stored number, or `def` when it is missing, not a number or outside
// [min, max].
qint32 storedNumber(const QString &text, qint32 def, qint32 min, qint32 max) {
    if (text.isEmpty() || !beginsWithNumber(text))
        return def;
    qint32 n = 0;
    // Out of range means the default, not the nearest limit: a stored state of 5 becomes 0.
    if (!vb::toCLng(vb::Val(text), &n) || n < min || n > max)
        return def;
    return n;
}

}  // namespace

Placement computePlacement(const StoredPlacement &stored, QSize screenPx, int twipsPerPixel,
                           qint32 currentSplitter) {
    Placement p;
    const int tpp = qMax(1, twipsPerPixel);
    p.state = storedNumber(stored.state, 0, 0, 2);
    p.splitterTwips = storedNumber(stored.splitter, currentSplitter, INT32_MIN, INT32_MAX);

    qint32 left = 0, top = 0, width = 0, height = 0;
    // In the other states the four numbers stay 0, so the test further down picks a default size
    // for a minimised window too.
    if (p.state == 0) {
        left = storedNumber(stored.left, 0, INT32_MIN, INT32_MAX);
        top = storedNumber(stored.top, 0, INT32_MIN, INT32_MAX);
        width = storedNumber(stored.width, 0, 0, INT32_MAX);
        height = storedNumber(stored.height, 0, 0, 32767);
    }
    // Dividing as double rounds to the nearest pixel: at 15 twips per pixel 7808 gives 521, where
    // integer division would give 520.
    auto px = [tpp](qint32 twips) { return qRound(double(twips) / tpp); };
    int wPx = px(width);
    int hPx = px(height);
    if (p.state == 2 || (left == 0 && top == 0 && width == 0 && height == 0)) {
        const bool gross = screenPx.width() >= 1024 && screenPx.height() >= 768;
        // The large size needs both screen sides to qualify; otherwise each side is judged alone.
        // 1920 x 1080 gives 1000 x 700, 1280 x 720 gives 795 x 550, and 640 x 480 gives 640 x 480.
        wPx = gross ? 1000 : screenPx.width() >= 700 ? 795 : screenPx.width();
        hPx = gross ? 700 : screenPx.height() >= 500 ? 550 : screenPx.height();
    }
    p.normalPx = QRect(px(left), px(top), wPx, hPx);
    return p;
}

// The texts are handed on unchecked; computePlacement decides which of them count.
StoredPlacement readStoredPlacement() {
    const QString sec = QStringLiteral("Settings");
    auto get = [&](const char *key) {
        return platform::GetSetting(kStoreApp, sec, QString::fromLatin1(key));
    };
    StoredPlacement s;
    s.state = get("MainState");
    s.left = get("MainLeft");
    s.top = get("MainTop");
    s.width = get("MainWidth");
    s.height = get("MainHeight");
    s.splitter = get("MainSplitter");
    return s;
}

}  // namespace mainwindow
