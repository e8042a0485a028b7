#pragma once
// The logging category of the measurement chart ("corvane.chart").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcChart)
