#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "platform/SettingsLog.h"

namespace platform {

namespace {

const char *const kOrganisation = "Corvane";
QString g_root;

std::unique_ptr<QSettings> open(const QString &app) {
    if (g_root.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QLatin1String(kOrganisation), app);
    return std::make_unique<QSettings>(g_root + QLatin1Char('/') + QLatin1String(kOrganisation) +
                                           QLatin1Char('/') + app + QStringLiteral(".ini"),
                                       QSettings::IniFormat);
}

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser;

// Creates the file empty and private before the first write, so the settings
// are never readable by others, not even for a moment.
void prepareFile(const QString &file) {
    if (file.isEmpty() || QFile::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        f.setPermissions(kOwnerOnly);
        f.close();
    }
}

// Writes the store out; a refused write is logged with the file's name.
bool finish(QSettings &s) {
    s.sync();
    const QString file = s.fileName();
    if (!file.isEmpty() && QFile::exists(file))
        QFile::setPermissions(file, kOwnerOnly);
    if (s.status() == QSettings::NoError)
        return true;
    qCWarning(lcSettings) << "settings store" << file << "not written:"
                          << (s.status() == QSettings::AccessError ? "no access" : "format error");
    return false;
}

QString path(const QString &section, const QString &key) {
    return section + QLatin1Char('/') + key;
}

}  // namespace

QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &def) {
    const auto s = open(app);
    const QVariant v = s->value(path(section, key));
    if (!v.isValid())
        return def;
    // A hand-edited value with commas comes back as a list.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QString GetSettingAnyCase(const QString &app, const QString &section, const QString &key,
                          const QString &def) {
    const auto s = open(app);
    if (s->contains(path(section, key)))
        return GetSetting(app, section, key, def);
    const QStringList groups = s->childGroups();
    for (const QString &g : groups) {
        if (g.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        s->beginGroup(g);
        const QStringList keys = s->childKeys();
        s->endGroup();
        for (const QString &k : keys) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return GetSetting(app, g, k, def);
        }
    }
    return def;
}

bool SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value) {
    auto s = open(app);
    prepareFile(s->fileName());
    s->setValue(path(section, key), value);
    return finish(*s);
}

bool DeleteSetting(const QString &app, const QString &section, const QString &key) {
    if (section.isEmpty())
        return false;  // never everything at once
    auto s = open(app);
    s->remove(key.isEmpty() ? section : path(section, key));
    return finish(*s);
}

QString userSettingsFile(const QString &app) {
    return open(app)->fileName();
}

void setUserSettingsRoot(const QString &dir) {
    g_root = dir;
}
QString userSettingsRoot() {
    return g_root;
}

}  // namespace platform
