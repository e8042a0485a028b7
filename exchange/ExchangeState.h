#pragma once
// The settings of the area export and the start of the import dialogs,
// kept for the run of the program. Apart from ExchangeServices.h so that the
// code of namespace exchange can read them.
#include <QDate>
#include <QString>

// Defaults of the area export and of the import dialogs, program-wide.
struct ExchangeState {
    QString sExportPath;
    QString sImportPath;
    QDate dExportStart;  // first day of the current month
    QDate dExportEnd;    // today
    bool bExportOnlyNewValues = false;
    bool bExportMeasurements = false;
    bool bExportVLValues = true;

    // Everything to its start value, the dates counted from `today`.
    void reset(const QDate &today);
};
ExchangeState &exchangeState();
