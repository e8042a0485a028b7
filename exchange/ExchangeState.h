#pragma once
// The settings of the area export and the start of the import dialogs,
// kept for the run of the program. Apart from ExchangeServices.h so that the
// code of namespace exchange can read them.
#include <QDate>
#include <QString>

#include <array>
#include <cstddef>

// The kinds of exchange file whose dialogs each start from their own last
// file: a handheld measurement, mask or tank file, an area file.
enum class Austauschdatei {
    Messdatei,
    Maske,
    Tank,
    Bereich,
};

// Defaults of the area export and of the import dialogs, program-wide.
struct ExchangeState {
    QString sExportPath;
    QString sImportPath;
    QDate dExportStart;  // first day of the current month
    QDate dExportEnd;    // today
    bool bExportOnlyNewValues = false;
    bool bExportMeasurements = false;
    bool bExportVLValues = true;
    // The last file of each kind imported and exported in this run (full
    // paths; empty before the first).
    std::array<QString, 4> letzterImport;
    std::array<QString, 4> letzterExport;

    QString &letzterImportVon(Austauschdatei art) { return letzterImport[std::size_t(art)]; }
    QString &letzterExportVon(Austauschdatei art) { return letzterExport[std::size_t(art)]; }

    // Everything to its start value, the dates counted from `today`.
    void reset(const QDate &today);
};
ExchangeState &exchangeState();
