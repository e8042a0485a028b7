#pragma once
// The program's text logs ("SMS Receive.txt", "SMS Send.txt", "GSM_Msg.Log",
// "LKS-Logbuch.txt", …): plain files appended a line at a time with CR LF, in
// the Windows code page their readers expect (Latin-1; a character outside it
// is written as "?").
//
// A line is appended whole or not at all (platform::haengeAn): a failed
// write leaves no part of it. A log that cannot be written never stops the
// program: the line is reported to the failure handler once per file (the
// programs show it to the user, the default only logs it) and the caller
// gets false; a later success re-arms the report for that file.
#include <QString>
#include <functional>

namespace platform {

// Appends `line` and CR LF to the file `path` (created when missing).
// Returns false when the whole line could not be written.
bool appendLogLine(const QString &path, const QString &line);

// Called with the file's path and the reason when a log cannot be written.
using LogFailureHandler = std::function<void(const QString &path, const QString &reason)>;
// Installs the handler (an empty one restores the default, a warning).
void setLogFailureHandler(LogFailureHandler handler);

}  // namespace platform
