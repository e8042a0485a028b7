#pragma once
// The logging category of the programming dialog ("corvane.programming").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcProgramming)
