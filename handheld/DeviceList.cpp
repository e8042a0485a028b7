/*
 * Holds what filling a list of device files needs: the test for files received before, the check
 * of names, and the messages about what is left out. The received state is stored nowhere but in
 * the local copy's modification time: isReceived compares it with the device's time, and
 * markNotImported breaks the match by moving it. Names refused by acceptName collect in the
 * listing, from where SkippedNamesTold passes the new ones on to reportSkippedNames.
 */
#include "handheld/DeviceList.h"

#include <QFile>
#include <QFileInfo>

#include "handheld/device/DeviceNames.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"

namespace kartex {

namespace {

// Whether two wall-clock times show the same minute: date, hour and minute
// as each holds them, with no conversion through the time zone.
bool gleicheMinute(const QDateTime &a, const QDateTime &b) {
    // Seconds do not count: 10:05:01 and 10:05:59 match, 10:05:59 and 10:06:00 do not.
    return a.date() == b.date() && a.time().hour() == b.time().hour() &&
           a.time().minute() == b.time().minute();
}

// A name as it can be shown: control characters (a zero among them) as "?".
QString printable(const QString &name) {
    QString s = name;
    for (QChar &c : s) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return s;
}

}  // namespace

QString receiveFolder() {
    return Programm.sAppPath + QStringLiteral("Kartex/");
}

bool isReceived(const QString &rcvFolder, const QString &name, const QDateTime &deviceTime) {
    // The name becomes part of a path below, so one that is not plain is refused before the file
    // system is asked. An invalid time matches nothing.
    if (!deviceTime.isValid() || !isPlainName(name))
        return false;
    // The folder and the name are simply joined, so rcvFolder has to end with a separator, as
    // receiveFolder() does.
    const QFileInfo fi(rcvFolder + name);
    return fi.exists() && gleicheMinute(fi.lastModified().toLocalTime(), deviceTime);
}

void markNotImported(const QString &path) {
    QFile f(path);
    const QDateTime geraet = QFileInfo(path).lastModified().toLocalTime();
    QDateTime jetzt = QDateTime::currentDateTime();
    // If the present minute is the device file's own, the current time would still match. A minute
    // more is enough: 14:20:30 becomes 14:21:30.
    if (gleicheMinute(jetzt, geraet))
        jetzt = jetzt.addSecs(60);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(jetzt, QFileDevice::FileModificationTime);
}

QString listDateText(const QDateTime &t) {
    return t.toString(Programm.sDateTimeFormat);
}

// Decides on the name and records a refusal; it appends nothing to listing.rows, so on true the
// row is left to the caller.
bool acceptName(DeviceListing &listing, const QString &name) {
    if (isPlainName(name))
        return true;
    if (!name.isEmpty())
        listing.skipped << UnlistedFile{name, NameProblem::NoLocalName};
    return false;
}

namespace {

QString problemText(NameProblem p) {
    // There is no default branch, so a compiler can warn when a new NameProblem has no text here.
    switch (p) {
    case NameProblem::TooLong: return QStringLiteral("Name länger als 12 Zeichen");
    case NameProblem::Unreadable: return QStringLiteral("Name nicht lesbar");
    case NameProblem::ForeignCharacters:
        return QStringLiteral("Zeichen, die die Kartex nicht kennt");
    case NameProblem::Blanks: return QStringLiteral("Leerzeichen am Anfang oder Ende");
    case NameProblem::NoLocalName: return QStringLiteral("hier kein gültiger Dateiname");
    }
    return {};
}

}  // namespace

void reportSkippedNames(const QList<UnlistedFile> &files) {
    if (files.isEmpty())
        return;
    QStringList shown;
    for (const UnlistedFile &f : files)
        shown << QStringLiteral("'") + printable(f.name) + QStringLiteral("' (") +
                     problemText(f.problem) + QStringLiteral(")");
    platform::ui().msgBox(QStringLiteral("Folgende Dateien der Kartex werden nicht angezeigt:\r\n\r\n") +
                              shown.join(QStringLiteral("\r\n")),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Kartex-Transfer"));
}

void SkippedNamesTold::report(const QString &folder, const QList<UnlistedFile> &files) {
    QList<UnlistedFile> neu;
    for (const UnlistedFile &f : files) {
        // The folder is part of the key, so the same name in two folders is told once for each.
        const QString key = folder + QLatin1Char('\\') + f.name;
        if (m_told.contains(key))
            continue;
        // Noted inside the loop, so a name that comes twice in one list is told once too.
        m_told << key;
        neu << f;
    }
    reportSkippedNames(neu);
}

void reportUnreadableFolder(const QString &device, const QString &folder,
                            const QString &consequence) {
    platform::ui().msgBox(QStringLiteral("Der Ordner \"") + folder + QStringLiteral("\" der ") +
                              device + QStringLiteral(" kann nicht gelesen werden.\r\n") +
                              consequence,
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          device + QStringLiteral("-Transfer"));
}

}  // namespace kartex
