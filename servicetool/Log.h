#pragma once
// Logging category of the service tool.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcServicetool)
