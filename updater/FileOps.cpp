/*
 * File operations of the updater: creating folders with their parents, asking whether a program's
 * lock is held, and copying. A copy checks the target first and reports Copied, SameFile or Failed
 * with a reason.
 */
#include "updater/FileOps.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Dateischreiber.h"
#include "platform/ProgramLock.h"

namespace updater {

namespace {

CopyResult failed(const QString &why) {
    CopyResult r;
    r.kind = CopyResult::Failed;
    r.error = why;
    return r;
}

}  // namespace

FileOps::~FileOps() = default;

bool FileOps::makeDir(const QString &path) {
    return QDir().mkpath(path);
}

bool FileOps::programRunning(const QString &folder, const QString &program, QString *otherHost) {
    return platform::ProgramLock::isHeld(folder, program, otherHost);
}

CopyResult FileOps::copy(const QString &source, const QString &target) {
    const QFileInfo to(target);
    // Asked before exists(), which follows links and would report a dangling one as absent.
    if (to.isSymLink())
        return failed(QStringLiteral("das Ziel ist eine symbolische Verknüpfung"));
    if (to.exists() && !to.isFile())
        return failed(QStringLiteral("das Ziel ist keine Datei"));
    const QFileInfo from(source);
    // Paths are compared with links resolved. A missing file has an empty canonical path, hence
    // exists() first.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return CopyResult{CopyResult::SameFile, {}};

    platform::Schreibfehler fehler;
    if (!platform::kopiereDatei(source, to.absoluteFilePath(), &fehler,
                                platform::KopieRechte::WieQuelle))
        return failed(fehler.meldung());
    return CopyResult{CopyResult::Copied, {}};
}

}  // namespace updater
