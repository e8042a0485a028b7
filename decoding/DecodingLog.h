#pragma once
// The decoders' logging category. Statements run through SqlAusfuehren
// (sitedb/Datenbank.h), which logs a failure with its statement and reason.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDecoding)
