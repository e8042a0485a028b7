#pragma once
// The remembered places and the area export's defaults of the data exchange
// commands. Apart from ExchangeServices.h, whose exchange() the code inside
// namespace exchange cannot name beside its namespace.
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
