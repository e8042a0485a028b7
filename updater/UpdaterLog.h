#pragma once
// Logging category of the updater.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
