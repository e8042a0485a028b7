#pragma once
// The per-user settings store of the suite: (application, section, key) ->
// text. One organisation for all programs, the application name being the
// program's ("Corvane", "Sentune"), so each program can find the others'
// settings. Kept in the user's configuration folder in the INI form of Qt's
// QSettings, which wrote it before; the file is readable by the user only,
// as it may hold secrets such as a SIM PIN. Every change rewrites the file
// through the one checked writer (platform::Dateischreiber): a failed write
// leaves it as it was.
#include <QString>

#include <vector>

#include "platform/Dateischreiber.h"

namespace platform {

// The stored text, or `def` when the key is not there.
QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &def = {});
// As GetSetting, but the section and key are matched without regard to
// letter case (an exact match first), for stores that other programs wrote
// with their own spelling of a key.
QString GetSettingAnyCase(const QString &app, const QString &section, const QString &key,
                          const QString &def = {});
// Stores `value` (any text, blanks and commas included). False when the
// store could not be written; then `fehler`, unless it holds a failure
// already, says why.
bool SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value, Schreibfehler *fehler = nullptr);
// One key of a program's store and the text it is to hold.
struct Einstellung {
    QString app;
    QString section;
    QString key;
    QString value;
};
// Stores every value of `werte` with one write of each program's file, so
// that a file takes all of its keys or none (a file that holds them all
// already is not written). False when a file could not be written; the
// others are written all the same, and `fehler`, unless it holds a failure
// already, says why the first one failed.
bool SaveSettings(const std::vector<Einstellung> &werte, Schreibfehler *fehler = nullptr);
// Removes the key; with an empty key the whole section. False when the
// store could not be written (`fehler` as above) or the section is empty.
bool DeleteSetting(const QString &app, const QString &section, const QString &key = {},
                   Schreibfehler *fehler = nullptr);

// The file that holds the settings of `app`.
QString userSettingsFile(const QString &app);

// Tests only: keeps the store in files under `dir` instead of the user's
// configuration folder; an empty text returns to the user's store.
void setUserSettingsRoot(const QString &dir);
QString userSettingsRoot();

}  // namespace platform
