#pragma once
// Device folders for the handheld tests: a temporary program folder (with
// its receive folder "Kartex/"), a first-generation device folder with the
// OVIN layout and a second-generation root with the Wegmate layout.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <string>

#include "handheld/DeviceList.h"
#include "handheld/device/FolderCeRemote.h"
#include "testsupport/TempAppDir.h"

namespace handheld_test {

// A row of the receive list as the dialog hands it to a run.
inline kartex::DeviceFileRow rowOf(const QString &name, qint64 size = -1) {
    kartex::DeviceFileRow row;
    row.name = name;
    if (size >= 0)
        row.size = QString::number(size);
    return row;
}

// The names of the files a listing left out.
inline QStringList namesOf(const QList<kartex::UnlistedFile> &files) {
    QStringList names;
    for (const kartex::UnlistedFile &f : files)
        names << f.name;
    return names;
}

inline bool writeFile(const QString &path, const QByteArray &bytes,
                      const QDateTime &modified = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    f.flush();
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

inline QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using Snapshot = std::map<QString, QByteArray>;

// Every file below `dir` (by its path relative to it) with its bytes; the
// filler of a full file system and the second generation's side file of
// creation times left aside.
inline Snapshot snapshot(const QString &dir) {
    Snapshot files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name != QLatin1String(".fueller") &&
            name != QLatin1String(kartex::FolderCeRemote::kCreationTimesFile))
            files[QDir(dir).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

inline std::string show(const Snapshot &s) {
    std::string out;
    for (const auto &[name, bytes] : s)
        out += name.toStdString() + " (" + std::to_string(bytes.size()) + ") ";
    return out;
}

struct Folders {
    testsupport::TempAppDir app;

    Folders() {
        QDir().mkpath(rcv(QString()));
        QDir().mkpath(kartex(QStringLiteral("OVIN/NEU")));
        QDir().mkpath(kartex(QStringLiteral("OVIN/ALT")));
        QDir().mkpath(kartex2(QStringLiteral("Program Files/Wegmate/Neu")));
    }
    // The receive folder, with a trailing "/".
    QString rcv(const QString &rel) const { return app.filePath(QStringLiteral("Kartex/") + rel); }
    QString kartex(const QString &rel) const {
        return app.filePath(QStringLiteral("geraet1/") + rel);
    }
    QString kartex2(const QString &rel) const {
        return app.filePath(QStringLiteral("geraet2/") + rel);
    }
};

}  // namespace handheld_test
