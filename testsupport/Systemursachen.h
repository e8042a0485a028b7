#pragma once
// The refusals of the system a file of the site database meets, by error
// number, with the German sentence every message of the program names the
// cause with (written out here, as the user reads it), and what the opening
// of a database shows for each: message 37 for write protection, else a
// message naming the file and the cause.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cerrno>

#include "sitedb/Meldungen.h"

namespace testsupport {

struct Systemursache {
    int nummer;
    const char *name;
    const char *satz;
    bool schreibschutz;  // the opening shows message 37
};

inline constexpr const char *kSatzSchreibschutz =
    "Die Datenbank ist schreibgeschützt, oder es fehlen die Rechte, in sie zu schreiben.";
inline constexpr const char *kSatzZuVieleDateien =
    "Eine Datei der Datenbank lässt sich nicht öffnen: es sind zu viele Dateien geöffnet.";

// Every cause named as what it is.
inline const Systemursache kSystemursachen[] = {
    {ENOSPC, "ENOSPC", "Der Datenträger der Datenbank ist voll.", false},
    // The user's quota on the disk used up: full for this user.
    {EDQUOT, "EDQUOT", "Der Datenträger der Datenbank ist voll.", false},
    {EIO, "EIO",
     "Die Datenbankdatei konnte nicht gelesen oder geschrieben werden (Ein-/Ausgabefehler).",
     false},
    {EMFILE, "EMFILE", kSatzZuVieleDateien, false},
    {ENFILE, "ENFILE", kSatzZuVieleDateien, false},
    {ENOENT, "ENOENT", "Eine Datei der Datenbank wurde nicht gefunden.", false},
    {EACCES, "EACCES", kSatzSchreibschutz, true},
    {EPERM, "EPERM", kSatzSchreibschutz, true},
    {EROFS, "EROFS", kSatzSchreibschutz, true},
};

// The four a single refused call of open() is tried with at each call of
// an opening: a full disk, a read error, no rights, too many open files.
inline const int kOpenVerweigerungen[] = {ENOSPC, EIO, EACCES, EMFILE};

inline const Systemursache &systemursache(int nummer) {
    for (const Systemursache &u : kSystemursachen)
        if (u.nummer == nummer)
            return u;
    return kSystemursachen[0];
}

// The file of the database `pfad` a refused call of open() named (SQLite
// names the database's files by its full path: `verweigert`), as the user
// names the database: `pfad` itself, or its log or the log's index.
inline QString alsBenannt(const QString &pfad, const QString &verweigert) {
    return pfad + verweigert.mid(QFileInfo(pfad).canonicalFilePath().size());
}

// Whether `text` is what the opening of the database `pfad` shows for `u`:
// the whole of message 37 naming the file the system refused (`verweigert`,
// the database itself when empty), or a message naming the database and
// the cause (and what the user can do after it), in German alone.
inline ::testing::AssertionResult istOeffnungsmeldung(const QString &text, const QString &pfad,
                                                      const Systemursache &u,
                                                      const QString &verweigert = QString()) {
    const QString erwartet =
        u.schreibschutz
            ? Meldung_Bauen(meldung::KeinSchreibzugriff, verweigert.isEmpty() ? pfad : verweigert)
                  .text
            : QStringLiteral("Die Datenbank\r\n") + QDir::toNativeSeparators(pfad) +
                  QStringLiteral("\r\nkann nicht geöffnet werden.\r\n\r\n") +
                  QString::fromUtf8(u.satz);
    // SQLite's English words for it stay in the log.
    const bool englisch = text.contains(QLatin1String("unable to open")) ||
                          text.contains(QLatin1String("disk I/O error")) ||
                          text.contains(QLatin1String("disk is full")) ||
                          text.contains(QLatin1String("readonly database"));
    if (!englisch && (u.schreibschutz ? text == erwartet : text.startsWith(erwartet)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text.toStdString() << "\n-- is not (or does not begin "
                                         << "with) --\n" << erwartet.toStdString();
}

}  // namespace testsupport
