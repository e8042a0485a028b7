#pragma once
// The logging category of the modem code.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGsm)
