#pragma once
// How the programs tell the user about settings they could not store.
#include <QString>

#include "platform/Dateischreiber.h"

namespace platform {

// The text shown when settings could not be stored in `file`: with the
// write's failure, its message (the file and the reason), else that the
// file could not take them; then that they hold for this run only.
QString settingsNotSavedText(const QString &file, const Schreibfehler &fehler = {});

// Shows that text once in a message box (platform::ui()) titled with the
// program's name.
void reportSettingsNotSaved(const QString &file, const Schreibfehler &fehler = {});

}  // namespace platform
