#pragma once
// How the programs tell the user about a text log they cannot write.

namespace platform {

// Installs the text logs' failure handler (platform::setLogFailureHandler)
// that shows the file and the reason in a message box (platform::ui()); the
// text log reports each file once until it can be written again.
void installLogFailureMessages();

}  // namespace platform
