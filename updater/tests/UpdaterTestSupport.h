#pragma once
// A world for the updater tests in one temporary folder: the update folder,
// the program folders of Corvane and Sentune with their calibration folders,
// the per-user store and the scripted dialogs.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "platform/UserSettings.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedUserSettings.h"
#include "updater/FileOps.h"

namespace updtest {

class World {
public:
    World() {
        QDir root(m_dir.path());
        for (const char *f : {"update", "corvane/Konsfak", "sentune/KonsFak"})
            root.mkpath(QString::fromLatin1(f));
    }

    QString path(const QString &rel) const { return m_dir.filePath(rel); }
    QString update() const { return path(QStringLiteral("update")); }
    QString cv() const { return path(QStringLiteral("corvane")); }
    QString para() const { return path(QStringLiteral("sentune")); }

    // Writes `bytes` to <root>/<rel> with `perms` (0 keeps the default).
    void put(const QString &rel, const QByteArray &bytes, QFile::Permissions perms = {}) const {
        QFileInfo fi(path(rel));
        QDir().mkpath(fi.absolutePath());
        QFile f(fi.absoluteFilePath());
        if (f.exists())
            f.setPermissions(f.permissions() | QFile::WriteOwner);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        f.close();
        if (perms)
            f.setPermissions(perms);
    }
    QByteArray get(const QString &rel) const {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool has(const QString &rel) const { return QFileInfo::exists(path(rel)); }

    // The values Corvane and Sentune record at their start.
    void recordCorvane() const {
        platform::SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                              QStringLiteral("Corvane"), cv());
        platform::SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                              QStringLiteral("Konsfak"), cv() + QStringLiteral("/Konsfak"));
    }
    void recordSentune() const {
        platform::SaveSetting(QStringLiteral("Sentune"), QStringLiteral("Folders"),
                              QStringLiteral("Sentune"), para());
        platform::SaveSetting(QStringLiteral("Sentune"), QStringLiteral("Folders"),
                              QStringLiteral("KonsFak"), para() + QStringLiteral("/KonsFak"));
    }

    // A full update: two calibration files, both programs, the histories, a
    // firmware file and the libraries.
    void fullUpdate() const {
        put(QStringLiteral("update/vlkf3512.txt"), "cal 3512 new\r\n");
        put(QStringLiteral("update/VLKF0007.TXT"), "cal 7 new\r\n");
        put(QStringLiteral("update/sentune"), "sentune new binary", executable());
        put(QStringLiteral("update/corvane"), QByteArray(300000, 'c'), executable());
        put(QStringLiteral("update/Historie_Sentune.txt"), "history S new");
        put(QStringLiteral("update/Historie_Corvane.txt"), "history C new");
        put(QStringLiteral("update/Historie_Vantrel.txt"), "history V new");
        put(QStringLiteral("update/VL990629_070101.obj"), ":00000001FF\r\n");
        put(QStringLiteral("update/rapi.dll"), "rapi");
        put(QStringLiteral("update/ceutil.dll"), "ceutil");
    }
    // What the programs' folders held before.
    void oldInstallation() const {
        put(QStringLiteral("corvane/corvane"), "corvane old", executable());
        put(QStringLiteral("sentune/sentune"), "sentune old", executable());
        put(QStringLiteral("corvane/Konsfak/vlkf3512.txt"), "cal old", readOnly());
        put(QStringLiteral("sentune/KonsFak/vlkf3512.txt"), "cal old", readOnly());
        put(QStringLiteral("corvane/Historie_Corvane.txt"), "history C old", readOnly());
    }

    static QFile::Permissions executable() {
        return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    }
    static QFile::Permissions readOnly() { return QFile::ReadOwner | QFile::ReadGroup; }

    // Every file under the root, relative, sorted.
    QStringList allFiles() const {
        QStringList out;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_dir.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // Files left behind by an unfinished copy: the writer's temporary
    // files are named after their target and six hex digits.
    QStringList temporaryFiles() const {
        static const QRegularExpression temporaer(QStringLiteral("\\.[0-9a-f]{6}$"));
        QStringList out;
        for (const QString &f : allFiles()) {
            const QString name = QFileInfo(f).fileName();
            if (name.startsWith(QLatin1Char('.')) || temporaer.match(name).hasMatch())
                out << f;
        }
        return out;
    }

    testsupport::ScopedUserSettings store;
    testsupport::ScopedFakeUi ui;

private:
    QTemporaryDir m_dir;
};

}  // namespace updtest
