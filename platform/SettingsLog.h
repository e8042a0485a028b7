#pragma once
// Logging category of the settings file and the per-user settings store:
// every refused write is logged here with its reason.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)
