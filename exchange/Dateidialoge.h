#pragma once
// The file choices of the data exchange commands: the open dialog insists
// on an existing, visible file, the save dialog takes any name (the dialog
// itself asks before overwriting and refuses a folder that does not exist).
#include <QString>

namespace exchange {

// Shows the open dialog with `titel` and `filter` (pairs of description and
// pattern separated by "|"), starting in `startOrdner` with `vorschlag`
// trimmed as the proposed name; `vorschlag` receives the trimmed name. A
// chosen name that is no visible existing file (hidden files and folders
// count as missing) is reported as "<path> nicht gefunden!" and the dialog
// opens again as at first. Returns the chosen path, or an empty text on
// cancel.
QString GetPathOpen(const QString &titel, const QString &filter, const QString &startOrdner,
                    QString &vorschlag);

// The save dialog with the same arguments; returns the chosen path, or an
// empty text on cancel. A name chosen without extension gets the extension
// of the filter's first pattern (as the proposal writes it when it has the
// same one).
QString GetPathSave(const QString &titel, const QString &filter, const QString &startOrdner,
                    QString &vorschlag);

}  // namespace exchange
