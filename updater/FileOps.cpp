#include "updater/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/ProgramLock.h"

namespace updater {

namespace {

constexpr qint64 kChunk = 64 * 1024;

CopyResult failed(const QString &why) {
    CopyResult r;
    r.kind = CopyResult::Failed;
    r.error = why;
    return r;
}

}  // namespace

FileOps::~FileOps() = default;

bool FileOps::writeChunk(QFile &out, const QByteArray &chunk) {
    return out.write(chunk) == chunk.size();
}

bool FileOps::makeDir(const QString &path) {
    return QDir().mkpath(path);
}

bool FileOps::programRunning(const QString &folder, const QString &program) {
    return platform::ProgramLock::isHeld(folder, program);
}

CopyResult FileOps::copy(const QString &source, const QString &target) {
    const QFileInfo to(target);
    if (to.isSymLink())
        return failed(QStringLiteral("das Ziel ist eine symbolische Verknüpfung"));
    if (to.exists() && !to.isFile())
        return failed(QStringLiteral("das Ziel ist keine Datei"));
    const QFileInfo from(source);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return CopyResult{CopyResult::SameFile, {}};

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("die Quelle ist nicht lesbar: ") + in.errorString());

    QTemporaryFile tmp(to.absolutePath() + QStringLiteral("/.") + to.fileName() +
                       QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        return failed(QStringLiteral("im Zielordner kann nicht geschrieben werden: ") +
                      tmp.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return failed(QStringLiteral("Lesefehler: ") + in.errorString());
        if (!writeChunk(tmp, chunk))
            return failed(QStringLiteral("Schreibfehler: ") + tmp.errorString());
    }
    if (!tmp.flush() || ::fsync(tmp.handle()) != 0)
        return failed(QStringLiteral("Schreibfehler: ") + tmp.errorString());
    if (!tmp.setPermissions(from.permissions()))
        return failed(QStringLiteral("die Rechte der Datei lassen sich nicht setzen"));
    const QString tmpName = tmp.fileName();
    tmp.close();
    if (std::rename(QFile::encodeName(tmpName).constData(),
                    QFile::encodeName(to.absoluteFilePath()).constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    tmp.setAutoRemove(false);  // it is the target now
    return CopyResult{CopyResult::Copied, {}};
}

}  // namespace updater
