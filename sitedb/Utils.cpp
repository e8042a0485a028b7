/*
 * Reworks number texts, paths and ";"-separated lines for callers, and wraps the platform's file
 * and folder dialogs. The text helpers keep no state and return a new value, leaving their
 * argument as it was. Both path functions cut at the same place because they share one search for
 * the last separator. The dialogs go through platform::ui() and block until the user has answered.
 */
#include "sitedb/Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "platform/ui/Ui.h"

QVariant NullToStr(const QVariant &value) {
    if (value.isNull())
        return QVariant(QStringLiteral(""));
    return value;
}

QString Korrigiere_Dezimalzeichen(const QString &s) {
    if (s.isEmpty())
        return QStringLiteral("0");
    // A sample number shows which separator the locale writes: "1,23" contains a comma, so "." is
    // sought and "2.5" becomes "2,5".
    const bool komma = QLocale().toString(1.23).contains(QLatin1Char(','));
    const QChar suchen = komma ? QLatin1Char('.') : QLatin1Char(',');
    const QChar ersatz = komma ? QLatin1Char(',') : QLatin1Char('.');
    const int pos = s.indexOf(suchen);
    if (pos < 0)
        return s;
    QString r = s;
    r[pos] = ersatz;
    return r;
}

namespace {

int letzterTrenner(const QString &path) {
    // lastIndexOf gives -1 for a missing separator, so the larger index is the last of either
    // kind, or -1 without one; the file name then starts at -1 + 1 = 0.
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

}  // namespace

QString Get_PathfromFilePath(const QString &path) {
    const int pos = letzterTrenner(path);
    return pos < 0 ? QString() : path.left(pos + 1);
}

QString Get_FileNamefromPath(const QString &path) {
    const QString name = path.mid(letzterTrenner(path) + 1);
    const int punkt = name.indexOf(QLatin1Char('.'));
    return punkt < 0 ? name : name.left(punkt);
}

QString Get_Feld(const QString &line, int n) {
    if (n < 1)
        return QString();
    // The closing ";" of the last field is added, so a line with k separators
    // has k fields after it, and the part after the last separator is no field.
    const QStringList teile = (line + QLatin1Char(';')).split(QLatin1Char(';'));
    // "a;b" becomes "a;b;" and splits into "a", "b" and "": size 3, so n = 2 gives "b" and n = 3
    // is refused.
    if (n > teile.size() - 1)
        return QString();
    return teile.at(n - 1);
}

QString Entferne_Leerzeichen(const QString &s) {
    QString r = s;
    r.remove(QLatin1Char(' '));
    return r;
}

QString Trim_Rechts(const QString &s) {
    int ende = s.size();
    while (ende > 0 && s.at(ende - 1) == QLatin1Char(' '))
        --ende;
    return s.left(ende);
}

QString Trim_Links(const QString &s) {
    int anfang = 0;
    while (anfang < s.size() && s.at(anfang) == QLatin1Char(' '))
        ++anfang;
    return s.mid(anfang);
}

QString Util_FileOpenDialog(const QString &title, const QString &filter, const QString &start) {
    for (;;) {
        const QString name = platform::ui().openFile(title, filter, start);
        if (name.isEmpty() || name == start)
            return QString();
        // A folder fails this test too and is reported like a missing file.
        if (QFileInfo(name).isFile())
            return name;
        platform::ui().msgBox(name + QStringLiteral(" nicht gefunden!"),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Corvane"));
    }
}

QString Util_BrowseFolder(const QString &title) {
    const QString ordner = platform::ui().browseFolder(title, QString());
    if (ordner.isEmpty())
        return QString(512, QLatin1Char(' '));
    return ordner;
}

void Util_MakeDir(const QString &path) {
    if (path.isEmpty())
        return;
    // Makes one level only, and a relative path counts from the current directory.
    QDir().mkdir(path);
}
