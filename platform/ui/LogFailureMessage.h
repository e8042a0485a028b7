#pragma once
// How the programs tell the user about a text log they cannot write.
#include <QString>

namespace platform {

// The text shown when the text log `path` cannot be written.
QString logFailureText(const QString &path, const QString &reason);

// Installs the text logs' failure handler (platform::setLogFailureHandler)
// that shows the file and the reason in a message box (platform::ui()) titled
// "<program> Protokollfehler"; the text log reports each file once until it
// can be written again.
void installLogFailureMessages();

}  // namespace platform
