#pragma once
// The parts of the program's start that need no window: the program folder,
// the rotation of the SMS logs into Backup/, and the version texts.
#include <QString>

#include "platform/Dateischreiber.h"

namespace mainwindow {

// `folder` with exactly one trailing "/" (a "\" or "/" at its end is kept as
// one "/").
QString programFolder(const QString &folder);

// A log is moved into Backup/ once it is larger than this many bytes.
constexpr qint64 kLogRotateBytes = 50000;

struct RotateResult {
    // The log was copied to `target` and removed.
    bool moved = false;
    // A file operation failed for another reason than a missing file; the
    // log is then still in place.
    bool accessFailure = false;
    QString target;
    // Why the copy could not be written (empty when it was, or when only
    // the removal of the log failed).
    platform::Schreibfehler fehler;
};

// Moves <appPath><name>.txt into <appPath>Backup/<name> nnnn.txt (the
// smallest free n from 1, at least four digits) when it is larger than
// kLogRotateBytes. The log is removed only after its copy is complete, so it
// is never lost; a missing log is left alone. `appPath` ends in "/".
RotateResult rotateLog(const QString &appPath, const QString &name);

// Rotates "SMS Receive.txt", then "SMS Send.txt". True when one of them met
// an access failure (the caller shows accessMessageText once, with the
// message of the first copy that could not be written, given in `fehler`).
bool rotateSmsLogs(const QString &appPath, platform::Schreibfehler *fehler = nullptr);

// The text of the "Corvane Zugriffsfehler" box: the three working folders,
// lines separated by CR LF.
QString accessMessageText(const QString &appPath);
inline const QString kAccessMessageTitle = QStringLiteral("Corvane Zugriffsfehler");

// Version texts of the program.
struct VersionTexts {
    QString sVersion;  // "major.minor"
    QString sBuild;    // "Build " + revision in at least three digits
    QString caption;   // window caption: "Corvane 1.0" + revision ("000")
};
VersionTexts versionTexts(int major, int minor, int revision);

// The program's own version (from the build).
int programMajor();
int programMinor();
int programRevision();

}  // namespace mainwindow
