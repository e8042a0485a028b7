#pragma once
// Logging category of the area tree's view builders.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcViews)
