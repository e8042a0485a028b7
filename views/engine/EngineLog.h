#pragma once
// Logging category of the table engine.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)
