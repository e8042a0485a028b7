#pragma once
// The logging category of the site database layer ("corvane.sitedb") and the
// one helper that logs a failed step of it.
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSitedb)

// Logs that step `wo` failed with `grund` and returns false, so a failing
// step can end with `return LogFehler(...)`.
bool LogFehler(const char *wo, const QString &grund);
