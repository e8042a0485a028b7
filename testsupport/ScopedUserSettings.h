#pragma once
// Keeps the per-user settings store in a fresh temporary folder for the
// lifetime of the object; the store used before comes back on destruction.
#include <QString>
#include <QTemporaryDir>

#include "platform/UserSettings.h"

namespace testsupport {

class ScopedUserSettings {
public:
    ScopedUserSettings() : m_previous(platform::userSettingsRoot()) {
        platform::setUserSettingsRoot(m_dir.path());
    }
    ~ScopedUserSettings() { platform::setUserSettingsRoot(m_previous); }
    ScopedUserSettings(const ScopedUserSettings &) = delete;
    ScopedUserSettings &operator=(const ScopedUserSettings &) = delete;

    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

}  // namespace testsupport
