#pragma once
// Report kind and print options, program-wide.
#include <QtGlobal>

struct PrintState {
    // The report PrintTable builds: -1 the table report, 0 the plot report.
    qint16 bPrintTable = -1;
    // Print options of the reports (-1 on, 0 off).
    qint16 bPrintMeter = -1;
    qint16 bPrintAC = -1;
    qint16 bPrintMikro = -1;
    qint16 bPrintQM = -1;
    qint32 lPlotScale = 100000;
    qint16 iPlotText = 0;
    qint16 bPlotAC = 0;

    void reset() { *this = PrintState(); }
};
PrintState &printState();
