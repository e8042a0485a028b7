#pragma once
// How the programs tell the user about settings they could not store.
#include <QString>

namespace platform {

// The text shown when settings could not be stored in `file`.
QString settingsNotSavedText(const QString &file);

// Shows that text once in a message box (platform::ui()) titled with the
// program's name: the settings hold for this run only.
void reportSettingsNotSaved(const QString &file);

}  // namespace platform
